// How a model's surface is drawn: an ordered list of stages (each a texture with its settings), shader-wide
// feature bits and an alpha test. A shader does not count the textures of its stages: whoever sets one keeps
// it alive while the shader uses it.
#pragma once

#include "jdraw/export.h"
#include "jdraw/shader_stage.h"
#include "jutils/object.h"

namespace Draw {

class Renderer;

class JDRAW_API Shader : public Utils::Object {
 public:
  virtual Renderer* renderer() = 0;
  // A stage without a texture hands the device a null texture.
  virtual void setStage(unsigned int index, const ShaderStage& stage) = 0;
  // The empty stage for an index never set.
  virtual void getStage(unsigned int index, ShaderStage& out) = 0;
  virtual int stageCount() = 0;
  // Feature bits 0 to 31; 0, 1 and 2 are on from the start.
  virtual void enable(unsigned int feature) = 0;
  virtual void disable(unsigned int feature) = 0;
  // An AlphaFunction.
  virtual void setAlphaCompare(unsigned int function) = 0;
  // The low 8 bits are used.
  virtual void setAlphaReference(unsigned int reference) = 0;
  // Each reads the stage, changes its state mask or third value and sets it again.
  virtual void setStageState(unsigned int index, ShaderStage::State state) = 0;
  virtual void clearStageState(unsigned int index, ShaderStage::State state) = 0;
  virtual void setStageValue(unsigned int index, unsigned int value) = 0;
};

}  // namespace Draw
