// A shader of the recording device: its stages, state bits and alpha test, as set.
#pragma once

#include <vector>

#include "jdraw/simple_shader.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingShader : public Draw::SimpleShader {
 public:
  RecordingShader();
  ~RecordingShader() override;

  void setStage(unsigned int index, const Draw::ShaderStage& stage) override;
  void stage(unsigned int index, Draw::ShaderStage& out) override;
  unsigned int stageCount() override;
  void enableState(unsigned int bit) override;
  void disableState(unsigned int bit) override;
  void setAlphaFunction(unsigned int function) override;
  void setAlphaReference(unsigned int reference) override;

 private:
  std::vector<Draw::ShaderStage> stages_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
