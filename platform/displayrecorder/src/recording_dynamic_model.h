// A dynamic model of the recording device: the vertices added since the last reset, kept in memory.
#pragma once

#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/simple_dynamic_model.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingDynamicModel : public Draw::SimpleDynamicModel {
 public:
  RecordingDynamicModel(unsigned int type, unsigned int format);
  ~RecordingDynamicModel() override;

  unsigned int add(const void* vertices, unsigned int count) override;
  void reset() override;
  void render(Draw::SimpleShader* shader, Draw::SimpleMaterial* material, Draw::SimpleLightList* lights,
              unsigned int ignored) override;

 private:
  unsigned int vertexCount() const;
  unsigned int primitiveCount() const;

  unsigned int type_;
  Draw::CompiledFVF layout_;
  std::vector<unsigned char> bytes_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
