// A shader of a display device: a list of stages (textures with their settings), state bits and an alpha test.
// Plain object: its creator deletes it.
#pragma once

#include "jdraw/driver_types.h"
#include "jdraw/shader_stage.h"

namespace Draw {

class SimpleShader {
 public:
  // State bits of enableState and disableState.
  enum StateBit : unsigned int { kDepthTest = 0, kDepthWrite = 1 };

  virtual ~SimpleShader() = default;

  // Sets a stage, growing the list to hold it; the stage's texture is the display texture.
  virtual void setStage(unsigned int index, const ShaderStage& stage) = 0;
  // A copy of the stage; `out` stays as it is for an index at or past the stage count.
  virtual void stage(unsigned int index, ShaderStage& out) = 0;
  virtual unsigned int stageCount() = 0;
  virtual void enableState(unsigned int bit) = 0;
  virtual void disableState(unsigned int bit) = 0;
  // An AlphaFunction.
  virtual void setAlphaFunction(unsigned int function) = 0;
  // 0 to 255.
  virtual void setAlphaReference(unsigned int reference) = 0;

 protected:
  SimpleShader() = default;
  SimpleShader(const SimpleShader&) = delete;
  SimpleShader& operator=(const SimpleShader&) = delete;
};

}  // namespace Draw
