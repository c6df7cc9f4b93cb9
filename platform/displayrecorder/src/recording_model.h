// A static model of the recording device: its vertex array and its own copy of the indices, which render
// records. render and validate give the script's answers.
#pragma once

#include <vector>

#include "jdraw/simple_model.h"
#include "jdraw/simple_vertex_array.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingModel : public Draw::SimpleModel {
 public:
  RecordingModel(Utils::Ref<Draw::SimpleVertexArray> vertices, const unsigned short* indices, unsigned int type,
                 unsigned int count);
  ~RecordingModel() override;

  unsigned int primitiveCount() override;
  void prepare() override;
  unsigned int render(Draw::SimpleShader* shader, Draw::SimpleMaterial* material, Draw::SimpleLightList* lights,
                      unsigned int ignored) override;
  unsigned int validate() override;

 private:
  std::string indicesText() const;
  static unsigned int answer(std::vector<unsigned int>& queued, unsigned int standing);

  Utils::Ref<Draw::SimpleVertexArray> vertices_;
  std::vector<unsigned short> indices_;
  unsigned int type_;
  unsigned int count_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
