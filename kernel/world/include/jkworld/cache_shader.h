// The render cache's shader objects: one per surface (and the cache's default shader), a renderer shader set
// up from the surface's textures and blend flags, with the material of its colours. A fading body draws with
// the shader's fade variant, made on first use.
#pragma once

#include <cstdint>

#include "jdraw/light.h"
#include "jdraw/shader.h"
#include "jkworld/cache_texture.h"
#include "jkworld/geom_cache.h"

// How far a body has faded: its factor scales the material's diffuse alpha; with `depthWriteOff` the fade
// stops the body writing depth.
struct JKWORLD_API JtFadeData {
  float factor = 1.0f;
  bool depthWriteOff = false;
};

class JKWORLD_API CacheShader : public CacheObject {
 public:
  // A shader of the surface (or of none), filed under the surface in the cache when it has one, and stored
  // as the surface's cache object.
  CacheShader(JtSurface* surface, JtTextureEffect* texture, JtTextureEffect* specular, JtGeomCache* cache,
              bool additive, bool makeMaterial, bool highPriority);
  // The fade variant of the shader: its surface and textures, no material, blended.
  explicit CacheShader(const CacheShader& source);
  ~CacheShader() override;
  CacheShader& operator=(const CacheShader&) = delete;

  // The material and the opacity follow the surface's colours.
  void updateMaterial(const JtSurface& surface);
  // The surface leaves memory and has taken the shader out of the map itself.
  void surfaceGone() { surface_ = JtOIDRef<JtSurface>(); }
  // The Draw shader to draw the body with; marks the textures used.
  Draw::Shader* startRendering(CacheBody* body, const JtFadeData* fade);
  unsigned int endRendering(const JtFadeData* fade);

  Draw::Shader* shader() const { return shader_.get(); }
  Draw::Material* material() const { return material_.get(); }
  const JtOIDRef<JtSurface>& surface() const { return surface_; }
  CacheTexture* texture() const { return texture_.get(); }
  CacheTexture* specularTexture() const { return specular_.get(); }
  CacheShader* fadeVariant() const { return fade_.get(); }
  bool blended() const { return blended_; }
  bool depthWriteWanted() const { return depthWriteWanted_; }

  void takeUse() { ++useCount_; }
  unsigned int dropUse() { return --useCount_; }
  unsigned int useCount() const { return useCount_; }

 private:
  void setUpStages(const JtSurface* surface, bool additive);
  void setUpColourStage(const JtSurface* surface, bool additive);
  void setStageValues(unsigned int first, unsigned int second);
  void setFadeStages();
  void animate(CacheBody* body);
  void applyOpacity(bool opaque);
  void applySpecular(const JtSurface& surface);

  uint16_t useCount_ = 0;
  JtOIDRef<JtSurface> surface_;
  Utils::Ref<Draw::Shader> shader_;
  Utils::Ref<Draw::Material> material_;
  CacheRef<CacheTexture> texture_;
  CacheRef<CacheTexture> specular_;
  CacheRef<CacheShader> fade_;
  bool animated_ = false;
  bool depthWriteWanted_ = true;
  bool blended_ = false;
};
