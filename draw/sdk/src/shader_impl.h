// The renderer's shader over a shader of the display device: it keeps the renderer's texture of every stage
// and the feature bits, whose top bit marks a shader drawn translucent, so that its draws are deferred.
#pragma once

#include <memory>
#include <vector>

#include "asset.h"
#include "jdraw/shader.h"
#include "jdraw/export.h"
#include "jdraw/simple_shader.h"

namespace Draw {

class RendererImpl;
class Texture;

class JDRAW_API ShaderImpl final : public Shader, public Asset {
 public:
  static constexpr unsigned int kTranslucent = 0x80000000u;

  // An asset of the renderer, with features 0, 1 and 2 on.
  ShaderImpl(RendererImpl* renderer, SimpleShader* display);
  ~ShaderImpl() override;

  Renderer* renderer() override;
  void setStage(unsigned int index, const ShaderStage& stage) override;
  void getStage(unsigned int index, ShaderStage& out) override;
  int stageCount() override;
  void enable(unsigned int feature) override;
  void disable(unsigned int feature) override;
  void setAlphaCompare(unsigned int function) override;
  void setAlphaReference(unsigned int reference) override;
  void setStageState(unsigned int index, ShaderStage::State state) override;
  void clearStageState(unsigned int index, ShaderStage::State state) override;
  void setStageValue(unsigned int index, unsigned int value) override;

  unsigned int references() const override { return refCount(); }
  unsigned int flags() const { return flags_; }
  SimpleShader* display() const { return display_.get(); }

 private:
  void updateTranslucency(const ShaderStage& stage);

  RendererImpl* renderer_;
  std::unique_ptr<SimpleShader> display_;
  std::vector<Texture*> textures_;
  unsigned int flags_;
};

}  // namespace Draw
