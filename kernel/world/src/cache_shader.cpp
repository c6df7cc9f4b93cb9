/*
 * Builds the renderer shader, and on request the material, for a surface and its textures.
 * Construction first chooses texture stages and blending, then lets the material's opacity adjust
 * them; blended_ and depthWriteWanted_ carry the first decision into the second. Drawing is
 * bracketed by startRendering and endRendering, which must get the same fade data. A second shader
 * for fading is made the first time a fade is asked for and kept in fade_.
 */
#include "jkworld/cache_shader.h"

#include <cmath>

#include "jdraw/renderer.h"
#include "jkworld/cache_body.h"
#include "jkworld/surface.h"
#include "jmaths/color.h"

namespace {

const Draw::ShaderStage::State kSpecularState = static_cast<Draw::ShaderStage::State>(1);
const Draw::ShaderStage::State kAnimatedState = static_cast<Draw::ShaderStage::State>(2);
const Draw::ShaderStage::State kTranslucentState = static_cast<Draw::ShaderStage::State>(3);
const unsigned int kDepthWrite = 1;
const unsigned int kAlphaFeature = 2;

// A highlight needs both a nonzero colour channel and a nonzero shininess.
bool shines(const JtSurface& surface) {
  const Maths::Color4b specular(surface.specular());
  return (specular.red() | specular.green() | specular.blue()) != 0 && surface.shininess() != 0.0f;
}

// The diffuse alpha scaled to 256 steps, ties to even: opaque from 255 on.
bool opaque(const JtSurface& surface) { return std::nearbyint(surface.diffuse().w * 256.0f) >= 255.0f; }

}  // namespace

CacheShader::CacheShader(JtSurface* surface, JtTextureEffect* texture, JtTextureEffect* specular, JtGeomCache* cache,
                         bool additive, bool makeMaterial, bool highPriority)
    : CacheObject(cache) {
  if (surface) {
    surface_ = surface->self();
    cache->addShader(this, surface_);
  }
  texture_ = cache->createTexture(texture, Draw::kColorMap, highPriority);
  if (specular) specular_ = cache->createTexture(specular, Draw::kSpecularMap, highPriority);
  shader_ = cache->renderer()->createShader();
  // Must precede updateMaterial, which reads the blending and depth-write flags that this call
  // sets.
  setUpStages(surface, additive);
  if (makeMaterial && surface) {
    material_ = cache->renderer()->createMaterial();
    updateMaterial(*surface);
  }
  if (surface) surface->cacheObject(this);
}

// Makes the fading twin: it shares the source's textures but has its own renderer shader. It
// neither registers with the cache nor becomes the surface's cache object, so the source keeps
// both roles.
CacheShader::CacheShader(const CacheShader& source)
    : CacheObject(source.cache_), surface_(source.surface_), texture_(source.texture_), specular_(source.specular_) {
  shader_ = cache_->renderer()->createShader();
  JtProtector<JtSurface> surface;
  if (surface_.valid()) surface = JtProtector<JtSurface>(surface_.demand());
  setUpStages(surface.valid() ? &*surface : nullptr, false);
  // Comes last so that the fade's blending replaces whatever setUpStages chose.
  setFadeStages();
}

CacheShader::~CacheShader() {
  if (surface_.valid() && surface_.resident()) {
    JtProtector<JtSurface> surface(surface_.demand());
    // The surface may point to another shader, as it does when a fading twin is destroyed, and
    // that pointer must survive.
    if (surface.valid() && surface->cacheObject() == this) surface->cacheObject(nullptr);
  }
  if (!cache_->shutdown() && surface_.valid()) cache_->removeShader(this);
}

void CacheShader::setFadeStages() {
  depthWriteWanted_ = false;
  shader_->disable(kDepthWrite);
  shader_->disable(kAlphaFeature);
  shader_->setStageState(0, kTranslucentState);
  setStageValues(6, 7);
}

// Reads the stage back before changing it, so its state and texture are kept.
void CacheShader::setStageValues(unsigned int first, unsigned int second) {
  Draw::ShaderStage stage;
  shader_->getStage(0, stage);
  stage.first = first;
  stage.second = second;
  shader_->setStage(0, stage);
}

void CacheShader::setUpStages(const JtSurface* surface, bool additive) {
  if (!shader_) return;
  setUpColourStage(surface, additive);
  CacheTexture* specular = specular_.get();
  // A specular map takes the second stage and has precedence; the plain specular state on stage 0
  // is used only without one.
  if (specular && specular->effect()) {
    shader_->setStage(1, Draw::ShaderStage(kSpecularState, specular->texture(), 1, 1));
    if (surface && surface->clampedTextureAddressing()) shader_->setStageValue(1, 1);
  } else if (surface && shines(*surface)) {
    shader_->setStageState(0, kSpecularState);
  }
  if (!surface) return;
  if (surface->depthWriteDisable()) {
    shader_->disable(kDepthWrite);
    depthWriteWanted_ = false;
  }
  // The value is 2 when V is not clamped, 1 when both directions are, and 3 when V alone is.
  if (surface->clampedTextureAddressing())
    shader_->setStageValue(0, !surface->clampV() ? 2 : surface->clampU() ? 1 : 3);
}

// Alpha in the texture leads to blending without depth writes, unless the surface asks for an
// alpha mask, which tests against 127 and keeps depth writes. The additive flag matters for a
// blended texture or when the first condition fails; a texture without alpha beside a specular map
// ignores it.
void CacheShader::setUpColourStage(const JtSurface* surface, bool additive) {
  CacheTexture* texture = texture_.get();
  Draw::Texture* colour = texture ? texture->texture() : nullptr;
  const Draw::ShaderStage::State plain = static_cast<Draw::ShaderStage::State>(0);
  const bool withSpecular = specular_ && specular_->effect();
  if (texture && texture->effect() && (texture->hasAlpha() || withSpecular)) {
    blended_ = texture->hasAlpha() && !(surface && surface->alphaMask());
    if (blended_) {
      shader_->disable(kDepthWrite);
      depthWriteWanted_ = false;
      shader_->setStage(0, Draw::ShaderStage(plain, colour, 6, additive ? 1 : 7));
    } else if (texture->hasAlpha()) {
      shader_->disable(kAlphaFeature);
      shader_->setAlphaCompare(4);
      shader_->setAlphaReference(127);
      depthWriteWanted_ = true;
      shader_->setStage(0, Draw::ShaderStage(plain, colour, 1, 0));
    } else {
      shader_->setStage(0, Draw::ShaderStage(plain, colour, 1, 0));
    }
  } else if (additive) {
    shader_->disable(kAlphaFeature);
    blended_ = true;
    shader_->setStage(0, Draw::ShaderStage(plain, colour, 1, 1));
  } else {
    shader_->setStage(0, Draw::ShaderStage(plain, colour, 1, 0));
  }
}

void CacheShader::updateMaterial(const JtSurface& surface) {
  if (!material_) return;
  material_->setEmissive(surface.emissive());
  material_->setAmbient(surface.ambient());
  material_->setDiffuse(surface.diffuse());
  material_->setSpecular(surface.specular());
  material_->setPower(surface.shininess());
  // An alpha of 0.997 scales to 255.2, rounds to 255 and counts as opaque; 0.99 rounds to 253 and
  // is translucent.
  applyOpacity(opaque(surface));
  if (!surface.specularTexture().valid()) applySpecular(surface);
}

// When the texture or additive mode already set up blending, only the translucent state changes
// and the stage values stay. Otherwise returning to opaque enables depth writes only if
// depthWriteWanted_ allows it, so a surface that turned them off keeps them off.
void CacheShader::applyOpacity(bool isOpaque) {
  if (isOpaque) {
    shader_->clearStageState(0, kTranslucentState);
    if (blended_) return;
    setStageValues(1, 0);
    if (depthWriteWanted_) shader_->enable(kDepthWrite);
  } else {
    shader_->setStageState(0, kTranslucentState);
    if (blended_) return;
    setStageValues(6, 7);
    shader_->disable(kDepthWrite);
  }
}

void CacheShader::applySpecular(const JtSurface& surface) {
  if (shines(surface))
    shader_->setStageState(0, kSpecularState);
  else
    shader_->clearStageState(0, kSpecularState);
}

// Precondition: texture_ has an effect. The stage state is touched only when the answer changes,
// and then on the fading shader too if it exists.
void CacheShader::animate(CacheBody* body) {
  JtTextureEffect* effect = texture_->effect();
  const JtOIDRef<JtBody> bodyRef = body ? body->body()->self() : JtOIDRef<JtBody>();
  const bool animated = effect->animated(bodyRef, surface_);
  if (animated != animated_) {
    animated_ = animated;
    for (CacheShader* shader : {this, fade_.get()}) {
      if (!shader) continue;
      if (animated)
        shader->shader_->setStageState(0, kAnimatedState);
      else
        shader->shader_->clearStageState(0, kAnimatedState);
    }
  }
  if (animated_) effect->startRendering(cache_->renderer(), bodyRef, surface_);
}

Draw::Shader* CacheShader::startRendering(CacheBody* body, const JtFadeData* fade) {
  if (texture_) {
    if (texture_->effect()) animate(body);
    texture_->markUsed();
  }
  if (specular_) specular_->markUsed();
  if (!fade) return shader_.get();
  if (!fade_) fade_ = new CacheShader(*this);
  if (depthWriteWanted_ && fade->depthWriteOff) fade_->shader_->disable(kDepthWrite);
  const float diffuseAlpha = material_ ? material_->diffuse().w : 1.0f;
  // The fade multiplies the material's own alpha: a factor of 0.5 on an alpha of 0.8 gives 0.4.
  // Without a material the alpha counts as 1. endRendering clears the override, so it does not
  // reach the next draw.
  cache_->renderer()->setMaterialOverride(11, fade->factor * diffuseAlpha);
  return fade_->shader_.get();
}

unsigned int CacheShader::endRendering(const JtFadeData* fade) {
  // Uses the animated_ value that startRendering settled, so the effect's start and end calls stay
  // paired.
  if (animated_ && texture_ && texture_->effect()) texture_->effect()->endRendering(cache_->renderer());
  if (!fade) return 0;
  if (depthWriteWanted_ && fade->depthWriteOff && fade_) fade_->shader_->enable(kDepthWrite);
  cache_->renderer()->clearMaterialOverrides();
  return 0;
}
