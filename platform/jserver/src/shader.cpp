/*
 * Gives access to the colours, maps and flags of a kernel surface through a Shader handle. The
 * handle holds no values itself: each call pins the JtSurface behind it for as long as the call
 * lasts and reads or writes there, so handles to the same surface see each other's changes. Most
 * accessors pass a JtSurface member function to a small helper that does the pinning and supplies
 * the answer for a handle without a surface: zeros, false or an empty map when reading, kFailure
 * when writing.
 */
#include "jserver/shader.h"

#include "jkworld/surface.h"
#include "jkworld/texture.h"
#include "kernel_object.h"
#include "kind_lookup.h"

namespace J {

namespace {

JtProtector<JtSurface> surfaceOf(const Shader& shader) { return kernelObject<JtSurface>(shader, Shader::classType()); }

JtOIDRef<JtTextureEffect> effectOf(const TextureEffect& map) {
  return referenceOf<JtTextureEffect>(map, TextureEffect::classType());
}

// Returns a copy, because the getter's reference leads into the surface and the pin ends with this
// function.
Maths::Vec4<float> colorOf(const Shader& shader, const Maths::Vec4<float>& (JtSurface::*get)() const) {
  const JtProtector<JtSurface> pin = surfaceOf(shader);
  return pin.valid() ? ((*pin.operator->()).*get)() : Maths::Vec4<float>(0.0f, 0.0f, 0.0f, 0.0f);
}

// An invalid handle reads as false, the same as a flag that is off.
bool flagOf(const Shader& shader, bool (JtSurface::*get)() const) {
  const JtProtector<JtSurface> pin = surfaceOf(shader);
  return pin.valid() && ((*pin.operator->()).*get)();
}

// Callers spell out Value: the setters share their names with the getters, and for reference
// parameters the two arguments would deduce different types. The setter's own result is passed on.
template <class Value>
unsigned int set(Shader& shader, unsigned int (JtSurface::*setter)(Value), Value value) {
  const JtProtector<JtSurface> pin = surfaceOf(shader);
  return pin.valid() ? ((*pin.operator->()).*setter)(value) : kFailure;
}

// The handle is made while the surface is still pinned, since the getter returns a reference into
// it.
TextureEffect mapOf(const Shader& shader, const JtOIDRef<JtTextureEffect>& (JtSurface::*get)() const) {
  const JtProtector<JtSurface> pin = surfaceOf(shader);
  return pin.valid() ? handleOf<TextureEffect>(((*pin.operator->()).*get)()) : TextureEffect();
}

}  // namespace

// The new surface takes the diffuse map at construction; it is then recorded under the name in the
// database, and the Shader is a handle to that record.
Shader Shader::create(const char* name, const TextureEffect& diffuseMap, const Database& database) {
  return Shader(recordOfNew(new JtSurface(effectOf(diffuseMap)), name, database));
}

// For an invalid handle the alpha is 0 as well, so the result cannot be told from a surface set to
// that colour.
Maths::Vec4<float> Shader::diffuseColor() const { return colorOf(*this, &JtSurface::diffuse); }
Maths::Vec4<float> Shader::ambientColor() const { return colorOf(*this, &JtSurface::ambient); }
Maths::Vec4<float> Shader::specularColor() const { return colorOf(*this, &JtSurface::specular); }
Maths::Vec4<float> Shader::emissiveColor() const { return colorOf(*this, &JtSurface::emissive); }

float Shader::shininess() const {
  const JtProtector<JtSurface> pin = surfaceOf(*this);
  return pin.valid() ? pin->shininess() : 0.0f;
}

TextureEffect Shader::diffuseMap() const { return mapOf(*this, &JtSurface::texture); }
TextureEffect Shader::specularMap() const { return mapOf(*this, &JtSurface::specularTexture); }
bool Shader::useMaterialAmbient() const { return flagOf(*this, &JtSurface::useAmbient); }
bool Shader::useMaterialDiffuse() const { return flagOf(*this, &JtSurface::useDiffuse); }
bool Shader::additiveBlend() const { return flagOf(*this, &JtSurface::additiveBlend); }
bool Shader::depthWriteDisable() const { return flagOf(*this, &JtSurface::depthWriteDisable); }
bool Shader::clampedTextureAddressing() const { return flagOf(*this, &JtSurface::clampedTextureAddressing); }
bool Shader::alphaMask() const { return flagOf(*this, &JtSurface::alphaMask); }

// The type given to set picks the overload of JtSurface::diffuse that takes a colour over the one
// that returns it; the other setters work the same way.
unsigned int Shader::setDiffuseColor(const Maths::Vec4<float>& color) {
  return set<const Maths::Vec4<float>&>(*this, &JtSurface::diffuse, color);
}
unsigned int Shader::setAmbientColor(const Maths::Vec4<float>& color) {
  return set<const Maths::Vec4<float>&>(*this, &JtSurface::ambient, color);
}
unsigned int Shader::setSpecularColor(const Maths::Vec4<float>& color) {
  return set<const Maths::Vec4<float>&>(*this, &JtSurface::specular, color);
}
unsigned int Shader::setEmissiveColor(const Maths::Vec4<float>& color) {
  return set<const Maths::Vec4<float>&>(*this, &JtSurface::emissive, color);
}
unsigned int Shader::setShininess(float shininess) { return set<float>(*this, &JtSurface::shininess, shininess); }
// The map's handle is turned into a kernel reference first; the surface stores the effect by that
// reference.
unsigned int Shader::setDiffuseMap(const TextureEffect& map) {
  return set<const JtOIDRef<JtTextureEffect>&>(*this, &JtSurface::texture, effectOf(map));
}
unsigned int Shader::setSpecularMap(const TextureEffect& map) {
  return set<const JtOIDRef<JtTextureEffect>&>(*this, &JtSurface::specularTexture, effectOf(map));
}
unsigned int Shader::setUseMaterialAmbient(bool on) { return set<bool>(*this, &JtSurface::useAmbient, on); }
unsigned int Shader::setUseMaterialDiffuse(bool on) { return set<bool>(*this, &JtSurface::useDiffuse, on); }
unsigned int Shader::setAdditiveBlend(bool on) { return set<bool>(*this, &JtSurface::additiveBlend, on); }
unsigned int Shader::setDepthWriteDisable(bool on) { return set<bool>(*this, &JtSurface::depthWriteDisable, on); }
unsigned int Shader::setClampedTextureAddressing(bool on) {
  return set<bool>(*this, &JtSurface::clampedTextureAddressing, on);
}
unsigned int Shader::setAlphaMask(bool on) { return set<bool>(*this, &JtSurface::alphaMask, on); }

// Type 2 clamps U only, type 3 clamps V only, and 1 or another value clamps both. With type 2,
// type != 3 turns U on and type != 2 turns V off. An unknown type is not refused.
unsigned int Shader::setTextureClampingType(unsigned int type) {
  const JtProtector<JtSurface> pin = surfaceOf(*this);
  if (!pin.valid()) return kFailure;
  pin->clampU(type != 3);
  pin->clampV(type != 2);
  return 0;
}

// The reverse of the setter: U alone gives 2, V alone gives 3, both or neither give 1. As 0 is no
// clamping type, it marks an invalid handle.
unsigned int Shader::textureClampingType() const {
  const JtProtector<JtSurface> pin = surfaceOf(*this);
  if (!pin.valid()) return 0;
  if (pin->clampU() && !pin->clampV()) return 2;
  if (pin->clampV() && !pin->clampU()) return 3;
  return 1;
}

unsigned int Shader::optimize() {
  const JtProtector<JtSurface> pin = surfaceOf(*this);
  return pin.valid() ? pin->optimize() : kFailure;
}

}  // namespace J
