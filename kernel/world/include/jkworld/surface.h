// A surface: the stored material that triangles name and fonts hold: four colours, a shininess, the texture
// effects of the texture and the specular map, and flags for lighting, blending and texture addressing.
// While a world is drawn the render cache keeps one shader per surface, which the surface remembers as its
// cache object (run-time only).
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class CacheShader;
class JtSimpleLoadObject;
class JtTextureEffect;

class JKWORLD_API JtSurface : public JtKnowable<JtSurface> {
  JT_WORLD_IMAGE_MEMBERS(JtSurface, 265)

 public:
  // Flag bits.
  static constexpr uint32_t kUseAmbient = 0x1;
  static constexpr uint32_t kUseDiffuse = 0x2;
  static constexpr uint32_t kAdditiveBlend = 0x10;
  static constexpr uint32_t kDepthWriteDisable = 0x20;
  static constexpr uint32_t kAlphaMask = 0x40;
  static constexpr uint32_t kClampedTextureAddressing = 0x80;
  static constexpr uint32_t kClampU = 0x100;
  static constexpr uint32_t kClampV = 0x200;

  // Ambient and diffuse used, emissive black, ambient and diffuse white, specular 0.3 grey, shininess 15.
  JtSurface();
  // The defaults with the texture, when it is not null.
  explicit JtSurface(const JtOIDRef<JtTextureEffect>& texture);
  // The blank prototype: references and cache object null, nothing else set.
  explicit JtSurface(JtRegBlank* blank);
  // Copies every stored field; the copy starts without a cache object.
  JtSurface(const JtSurface& other);
  JtSurface& operator=(const JtSurface& other);
  ~JtSurface() override;

  JtOIDRef<JtSurface> self() const { return JtOIDRef<JtSurface>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtTextureEffect>& texture() const { return texture_; }
  const JtOIDRef<JtTextureEffect>& specularTexture() const { return specularTexture_; }
  const Maths::Vec4<float>& emissive() const { return emissive_; }
  const Maths::Vec4<float>& ambient() const { return ambient_; }
  const Maths::Vec4<float>& diffuse() const { return diffuse_; }
  const Maths::Vec4<float>& specular() const { return specular_; }
  float shininess() const { return shininess_; }
  CacheShader* cacheObject() const { return cacheObject_; }
  unsigned int flags() const { return flags_; }
  bool useAmbient() const { return has(kUseAmbient); }
  bool useDiffuse() const { return has(kUseDiffuse); }
  bool additiveBlend() const { return has(kAdditiveBlend); }
  bool depthWriteDisable() const { return has(kDepthWriteDisable); }
  bool alphaMask() const { return has(kAlphaMask); }
  bool clampedTextureAddressing() const { return has(kClampedTextureAddressing); }
  bool clampU() const { return has(kClampU); }
  bool clampV() const { return has(kClampV); }

  // Each setter stores its value, marks the surface modified and returns 0.
  unsigned int texture(const JtOIDRef<JtTextureEffect>& texture);
  unsigned int specularTexture(const JtOIDRef<JtTextureEffect>& texture);
  unsigned int emissive(const Maths::Vec4<float>& color);
  unsigned int ambient(const Maths::Vec4<float>& color);
  unsigned int diffuse(const Maths::Vec4<float>& color);
  unsigned int specular(const Maths::Vec4<float>& color);
  unsigned int shininess(float shininess);
  unsigned int useAmbient(bool on) { return setFlag(kUseAmbient, on); }
  unsigned int useDiffuse(bool on) { return setFlag(kUseDiffuse, on); }
  unsigned int additiveBlend(bool on) { return setFlag(kAdditiveBlend, on); }
  unsigned int depthWriteDisable(bool on) { return setFlag(kDepthWriteDisable, on); }
  unsigned int alphaMask(bool on) { return setFlag(kAlphaMask, on); }
  unsigned int clampU(bool on) { return setFlag(kClampU, on); }
  unsigned int clampV(bool on) { return setFlag(kClampV, on); }
  // Sets or clears its bit; then, when neither clamp bit is set, sets both.
  unsigned int clampedTextureAddressing(bool on);
  // The render cache's shader of this surface; 0.
  unsigned int cacheObject(CacheShader* shader);
  // Takes the shader its cache kept for it while it was away.
  void loaded() override;
  // Gives the shader up: out of its cache's shader map, and deleted unless something still draws with it.
  void clearUp();
  // Decides the alpha-mask flag from the texture's top level; without a texture there is nothing to decide.
  unsigned int optimize();

  // Asks for the texture and the specular texture.
  void preLoad(JtSimpleLoadObject* loader);
  // Appends what the texture effects may release, then the surface itself: its data need not stay resident
  // once the renderable is built.
  void postLoad(Utils::Vector<JtOIDRefBase>& releasable);
  // Forgets the shader, then removes the name and the stored object.
  unsigned int destroy() override;

 private:
  bool has(uint32_t bit) const { return (flags_ & bit) != 0; }
  unsigned int setFlag(uint32_t bit, bool on);
  unsigned int setColor(Maths::Vec4<float>& field, const Maths::Vec4<float>& color);
  void copyFields(const JtSurface& other);

  uint32_t flags_;
  Maths::Vec4<float> emissive_;
  Maths::Vec4<float> ambient_;
  Maths::Vec4<float> diffuse_;
  Maths::Vec4<float> specular_;
  float shininess_;
  JtOIDRef<JtTextureEffect> texture_;
  JtOIDRef<JtTextureEffect> specularTexture_;
  CacheShader* cacheObject_;
};
