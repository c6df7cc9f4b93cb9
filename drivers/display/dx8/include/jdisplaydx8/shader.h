// The shader of the Direct3D 8 device: its texture stages as 32-byte records with their blend keys, the depth
// and alpha-test settings, and how its primitives are drawn: one pass per stage through the fixed-function
// stages, or one pass through a built-in pixel shader when a base texture pairs with a specular map or a
// shadow buffer is bound.
#pragma once

#include <cstdint>
#include <vector>

#include "jdisplaydx8/export.h"
#include "jdraw/shader_stage.h"
#include "jdraw/simple_shader.h"

namespace Draw {

class DX8DisplayDevice;
class DX8PrimitiveArray;
class ManagedTexture;

class JDISPLAYDX8_API DX8Shader final : public SimpleShader {
 public:
  struct StageRecord {
    ShaderStage stage;
    uint32_t blendKey;
    bool projective;
    // The stage's texture as the residency set knows it (null for none).
    ManagedTexture* texture;
  };

  explicit DX8Shader(DX8DisplayDevice* device);

  // A stage of state bit 1 (specular) without bit 0 whose source blend factor is one or source alpha.
  static bool isSpecularMapStage(const ShaderStage& stage);

  void setStage(unsigned int index, const ShaderStage& stage) override;
  void stage(unsigned int index, ShaderStage& out) override;
  unsigned int stageCount() override { return static_cast<unsigned int>(records_.size()); }
  void enableState(unsigned int bit) override { stateBits_ = static_cast<uint16_t>(stateBits_ | (1u << bit)); }
  void disableState(unsigned int bit) override { stateBits_ = static_cast<uint16_t>(stateBits_ & ~(1u << bit)); }
  void setAlphaFunction(unsigned int function) override;
  void setAlphaReference(unsigned int reference) override { alphaReference_ = reference & 0xFF; }

  // Draws the primitives from the device's vertex source, in the passes the stages and the device ask for.
  void drawPrimitives(DX8PrimitiveArray* primitives);
  // The depth and alpha states, then every stage in turn on texture stage 0 with one draw each (the passes of
  // models drawn without indices).
  template <class Pass>
  void drawPasses(Pass draw) {
    applyShaderStates();
    for (const StageRecord& record : records_) {
      activate(record, 0);
      draw();
    }
  }

  bool paired() const { return paired_; }
  uint16_t stateBits() const { return stateBits_; }
  uint16_t alphaFunction() const { return alphaFunction_; }
  uint16_t alphaReference() const { return alphaReference_; }
  const StageRecord& record(unsigned int index) const { return records_[index]; }

 private:
  StageRecord converted(const ShaderStage& stage);
  void detectPair();
  void applyShaderStates();
  void activate(const StageRecord& record, unsigned int textureStage);
  void beginSpecular(const StageRecord& record, unsigned int textureStage);
  void endSpecular(const StageRecord& record, unsigned int textureStage);

  std::vector<StageRecord> records_;
  uint16_t stateBits_;
  uint16_t alphaFunction_;
  uint16_t alphaReference_;
  bool paired_;
  DX8DisplayDevice* device_;
};

}  // namespace Draw
