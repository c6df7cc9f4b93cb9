/*
 * Passes the renderer's shader calls on to a device shader, exchanging textures on the way:
 * setStage sends down the display texture and remembers the renderer's own, and getStage puts that
 * one back. The setters of a single stage field read the stage with getStage, change the field and
 * write it back through setStage, so they pass its translucency check too. flags_ mirrors the
 * enabled features and gives its top bit to the translucent mark.
 */
#include "shader_impl.h"

#include "jutils/memory_allocator.h"
#include "renderer_impl.h"
#include "texture_impl.h"

namespace Draw {

namespace {

const int kRendererColor = 1;
const unsigned int kInitialFeatures = 3;
const uint32_t kFirstState = 0x1;
const uint32_t kAlphaState = 0x8;

// The casts are unchecked: a stage's texture has to be null or a TextureImpl.
TextureImpl* textureOf(const ShaderStage& stage) {
  return static_cast<TextureImpl*>(static_cast<Texture*>(stage.texture));
}

}  // namespace

ShaderImpl::ShaderImpl(RendererImpl* renderer, SimpleShader* display)
    : Asset(renderer), renderer_(renderer), display_(display), flags_(0) {
  // Going through enable switches the features on in the device as well and leaves flags_ at 0x7.
  for (unsigned int feature = 0; feature < kInitialFeatures; ++feature) enable(feature);
}

ShaderImpl::~ShaderImpl() = default;

Renderer* ShaderImpl::renderer() { return renderer_; }

void ShaderImpl::setStage(unsigned int index, const ShaderStage& stage) {
  Utils::MemoryColor color(kRendererColor);
  TextureImpl* texture = textureOf(stage);
  ShaderStage onDevice = stage;
  onDevice.texture = texture ? texture->display() : nullptr;
  display_->setStage(index, onDevice);
  // A first write to a high index fills the skipped entries with null: stage 2 on an empty list
  // makes three entries.
  if (index >= textures_.size()) textures_.resize(index + 1, nullptr);
  textures_[index] = texture;
  if (index == 0 && (stage.states & kFirstState)) updateTranslucency(stage);
}

void ShaderImpl::updateTranslucency(const ShaderStage& stage) {
  const TextureImpl* texture = textureOf(stage);
  const bool alpha = (texture && texture->hasAlpha()) || (stage.states & kAlphaState);
  // Alpha alone is not enough: with an alpha texture, first = 1 clears the mark and first = 2 sets
  // it.
  if (alpha && stage.first > 1) {
    flags_ |= kTranslucent;
  } else {
    flags_ &= ~kTranslucent;
  }
}

void ShaderImpl::getStage(unsigned int index, ShaderStage& out) {
  Utils::MemoryColor color(kRendererColor);
  out = ShaderStage();
  display_->stage(index, out);
  out.texture = index < textures_.size() ? textures_[index] : nullptr;
}

int ShaderImpl::stageCount() {
  Utils::MemoryColor color(kRendererColor);
  return static_cast<int>(display_->stageCount());
}

void ShaderImpl::enable(unsigned int feature) {
  Utils::MemoryColor color(kRendererColor);
  // The feature number is the bit index, so feature 2 sets 0x4; bit 31 belongs to kTranslucent.
  flags_ |= 1u << feature;
  display_->enableState(feature);
}

void ShaderImpl::disable(unsigned int feature) {
  Utils::MemoryColor color(kRendererColor);
  flags_ &= ~(1u << feature);
  display_->disableState(feature);
}

void ShaderImpl::setAlphaCompare(unsigned int function) {
  Utils::MemoryColor color(kRendererColor);
  display_->setAlphaFunction(function);
}

void ShaderImpl::setAlphaReference(unsigned int reference) {
  Utils::MemoryColor color(kRendererColor);
  // Only the low eight bits go down: 0x1FF reaches the device as 0xFF.
  display_->setAlphaReference(reference & 0xFFu);
}

void ShaderImpl::setStageState(unsigned int index, ShaderStage::State state) {
  ShaderStage stage;
  getStage(index, stage);
  stage.states |= 1u << state;
  setStage(index, stage);
}

void ShaderImpl::clearStageState(unsigned int index, ShaderStage::State state) {
  ShaderStage stage;
  getStage(index, stage);
  stage.states &= ~(1u << state);
  setStage(index, stage);
}

void ShaderImpl::setStageValue(unsigned int index, unsigned int value) {
  ShaderStage stage;
  getStage(index, stage);
  stage.third = value;
  setStage(index, stage);
}

}  // namespace Draw
