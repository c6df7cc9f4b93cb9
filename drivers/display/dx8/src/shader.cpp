/*
 * Turns a list of shading stages into Direct3D 8 state and draws primitives with it. Stages are
 * converted once, when they are set, and the same step looks for a base in stage 0 with a specular
 * map in stage 1. Drawing then takes one of two paths: a pass per stage, blended in the frame
 * buffer, or a single pass with a pixel shader when the two stages are paired or a shadow buffer
 * is active.
 */
#include "jdisplaydx8/shader.h"

#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/pixel_shaders.h"
#include "jdisplaydx8/vertex_array.h"
#include "jdraw/driver_types.h"
#include "jdraw/managed_texture.h"

namespace Draw {

namespace {

constexpr uint32_t kDepthStatesAtFirst = 3;
constexpr uint32_t kBaseBit = 1;
constexpr uint32_t kSpecularBit = 2;
constexpr uint32_t kProjectiveBit = 4;

// Indexed by the blend factor number of a stage, so the order is fixed: 6 gives D3DBLEND_SRCALPHA.
// blendFactor() turns numbers from 10 up into D3DBLEND_ONE.
const D3DBLEND kBlendFactors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,          D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
                                  D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                  D3DBLEND_DESTALPHA,    D3DBLEND_INVDESTALPHA};

DWORD blendFactor(uint32_t factor) { return factor < 10 ? kBlendFactors[factor] : D3DBLEND_ONE; }

// Null when the stage has no texture or one of another kind; bindTextureOf() then empties the
// texture stage.
ManagedTexture* managedTextureOf(const ShaderStage& stage) {
  return dynamic_cast<ManagedTexture*>(static_cast<DisplayTexture*>(stage.texture));
}

// A stage without a texture samples none, and so reads white, whatever an earlier draw bound there.
void bindTextureOf(DX8DisplayDevice* device, ManagedTexture* texture, unsigned int textureStage,
                   unsigned int addressing) {
  if (texture) {
    texture->activate(textureStage, addressing);
  } else {
    device->check(device->direct3DDevice()->SetTexture(textureStage, nullptr), "shaderStage activate");
  }
}

}  // namespace

DX8Shader::DX8Shader(DX8DisplayDevice* device)
    : stateBits_(kDepthStatesAtFirst), alphaFunction_(D3DCMP_ALWAYS), alphaReference_(0), paired_(false),
      device_(device) {}

// The base bit must be absent, because detectPair() adds the specular bit to a paired base: states
// 2 can be a specular map, states 3 cannot.
bool DX8Shader::isSpecularMapStage(const ShaderStage& stage) {
  return (stage.states & kSpecularBit) && !(stage.states & kBaseBit) &&
         (stage.first == kBlendOne || stage.first == kBlendSourceAlpha);
}

void DX8Shader::setStage(unsigned int index, const ShaderStage& stage) {
  // Setting a stage beyond the end fills the gap with empty records.
  if (index >= records_.size()) records_.resize(index + 1, StageRecord{ShaderStage(), 0, false, nullptr});
  records_[index] = converted(stage);
  // Covers the specular map being set before its base; converted() covers the other order.
  if (index == 0 && records_.size() > 1 && isSpecularMapStage(records_[1].stage)) detectPair();
}

// A specular map blends by its alpha; the pairing is looked for before the record is stored.
DX8Shader::StageRecord DX8Shader::converted(const ShaderStage& stage) {
  StageRecord record{stage, 0, (stage.states & kProjectiveBit) != 0, managedTextureOf(stage)};
  if (isSpecularMapStage(stage)) {
    record.stage.first = kBlendSourceAlpha;
    detectPair();
  }
  // Taken after the first factor may have been replaced, so that the key matches what activate()
  // sets. Each factor has four bits: 6 and 1 give 6 + 16 = 22.
  record.blendKey = record.stage.first | record.stage.second << 4;
  return record;
}

// Pairs only an opaque base, one whose destination factor is zero, and only if the device has the
// pixel shader. Nothing here takes a pairing back once it is made.
void DX8Shader::detectPair() {
  if (records_.size() < 2) return;
  StageRecord& base = records_[0];
  if (base.projective) {
    records_[1].stage.states |= kProjectiveBit;
    records_[1].projective = true;
  }
  // An empty stage 0 is no base: it pairs once its stage is set.
  if (!paired_ && !base.stage.isDefault && device_->hasPixelShader(kSpecularMapShader) &&
      base.stage.second == kBlendZero && (base.stage.states & kBaseBit)) {
    paired_ = true;
    base.stage.states |= kSpecularBit;
  }
}

// Gives the stage as converted, so the first factor of a specular map comes back as source alpha
// even if it was set as one. An index out of range leaves out untouched.
void DX8Shader::stage(unsigned int index, ShaderStage& out) {
  if (index < records_.size()) out = records_[index].stage;
}

void DX8Shader::setAlphaFunction(unsigned int function) {
  // Direct3D's comparison values begin at 1, so function 0 becomes D3DCMP_NEVER. A number that is
  // too large keeps the previous function.
  if (function <= kAlphaAlways) alphaFunction_ = static_cast<uint16_t>(function + 1);
}

void DX8Shader::applyShaderStates() { device_->setShaderStates(stateBits_, alphaFunction_, alphaReference_); }

void DX8Shader::drawPrimitives(DX8PrimitiveArray* primitives) {
  applyShaderStates();
  const bool shadowed = device_->shadowBuffer() != nullptr;
  // Without a shader each record gets a pass of its own, all on texture stage 0, and the blend
  // factors combine the passes in the frame buffer.
  if (!shadowed && !paired_) {
    device_->clearPixelShader();
    for (const StageRecord& record : records_) {
      activate(record, 0);
      primitives->render();
    }
    return;
  }
  if (records_.empty()) return;
  // Under a shadow buffer stage 0 samples the shadow map: the base moves to stage 1, the specular map to 2.
  const unsigned int base = shadowed ? 1 : 0;
  activate(records_[0], base);
  if (paired_ && records_.size() > 1) {
    beginSpecular(records_[1], base + 1);
    device_->setPixelShader(shadowed ? kShadowMapWithSpecularShader : kSpecularMapShader);
    primitives->render();
    endSpecular(records_[1], base + 1);
    return;
  }
  // Only a shadowed draw without a pair arrives here: pairing needs two records, and records_
  // never shrinks.
  device_->setPixelShader(kShadowMapNoSpecularShader);
  primitives->render();
}

void DX8Shader::activate(const StageRecord& record, unsigned int textureStage) {
  if (record.stage.isDefault) return;
  bindTextureOf(device_, record.texture, textureStage, record.stage.third);
  // The three blend states are set together, and only when setBlendKey() returns true for this
  // key. A destination factor of zero switches blending off altogether.
  if (device_->setBlendKey(record.blendKey)) {
    IDirect3DDevice8* d3d = device_->direct3DDevice();
    device_->check(d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, record.stage.second != kBlendZero),
                   "shaderStage activate");
    device_->check(d3d->SetRenderState(D3DRS_SRCBLEND, blendFactor(record.stage.first)), "shaderStage activate");
    device_->check(d3d->SetRenderState(D3DRS_DESTBLEND, blendFactor(record.stage.second)), "shaderStage activate");
  }
  device_->setShaderStageStates(record.stage.states, textureStage);
}

// Sets no blend state, since the pixel shader adds the specular map within the pass that
// activate() has already prepared for the base.
void DX8Shader::beginSpecular(const StageRecord& record, unsigned int textureStage) {
  if (record.projective) {
    if (textureStage != 0) {
      D3DMATRIX matrix;
      const Maths::Matrix4f& texture = device_->textureMatrix();
      // Texture stage 1, or 2 under a shadow buffer, has a transform of its own, so the device's
      // texture matrix is copied into it.
      for (unsigned int row = 0; row < 4; ++row) {
        for (unsigned int column = 0; column < 4; ++column) matrix.m[row][column] = texture[row][column];
      }
      device_->check(device_->direct3DDevice()->SetTransform(
                         static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + textureStage), &matrix),
                     "shaderStage activate");
    }
    device_->setStageState(textureStage, DX8DisplayDevice::kTransformFlagsState, D3DTTFF_COUNT2);
  }
  bindTextureOf(device_, record.texture, textureStage, record.stage.third);
}

// Undoes beginSpecular() after the draw, so that later draws do not inherit the transform or the
// specular map on this stage.
void DX8Shader::endSpecular(const StageRecord& record, unsigned int textureStage) {
  if (record.projective) device_->setStageState(textureStage, DX8DisplayDevice::kTransformFlagsState, 0);
  if (record.texture) record.texture->deactivate(textureStage);
}

}  // namespace Draw
