// A shader: the material that triangles name. Four colours, a shininess, the texture effects of the diffuse
// and the specular map, and six flags for lighting, blending, alpha masking, depth writes and texture
// addressing. Every
// setter stores its value at once and returns 0, or a failure (bit 0x80000000) for an invalid handle.
#pragma once

#include "jmaths/vec.h"
#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/kinds.h"
#include "jserver/texture.h"

namespace J {

class JSERVER_API Shader : public Object {
  J_KIND_MEMBERS(Shader, Object)
  // A new shader with the default material and the texture effect as its diffuse map (none for an invalid
  // handle); invalid when it cannot be made.
  static Shader create(const char* name, const TextureEffect& diffuseMap, const Database& database = Database());

  Maths::Vec4<float> diffuseColor() const;
  Maths::Vec4<float> ambientColor() const;
  Maths::Vec4<float> specularColor() const;
  Maths::Vec4<float> emissiveColor() const;
  float shininess() const;
  TextureEffect diffuseMap() const;
  TextureEffect specularMap() const;
  bool useMaterialAmbient() const;
  bool useMaterialDiffuse() const;
  bool additiveBlend() const;
  bool depthWriteDisable() const;
  bool clampedTextureAddressing() const;
  // Whether the diffuse map's alpha only cuts holes (drawn without blending); `optimize` also sets it.
  bool alphaMask() const;
  // 2 when only u is clamped, 3 when only v is, 1 when both are.
  unsigned int textureClampingType() const;

  unsigned int setDiffuseColor(const Maths::Vec4<float>& color);
  unsigned int setAmbientColor(const Maths::Vec4<float>& color);
  unsigned int setSpecularColor(const Maths::Vec4<float>& color);
  unsigned int setEmissiveColor(const Maths::Vec4<float>& color);
  unsigned int setShininess(float shininess);
  unsigned int setDiffuseMap(const TextureEffect& map);
  unsigned int setSpecularMap(const TextureEffect& map);
  unsigned int setUseMaterialAmbient(bool on);
  unsigned int setUseMaterialDiffuse(bool on);
  unsigned int setAdditiveBlend(bool on);
  unsigned int setDepthWriteDisable(bool on);
  unsigned int setClampedTextureAddressing(bool on);
  unsigned int setAlphaMask(bool on);
  // Which coordinates clamped addressing clamps: 2 u only, 3 v only, any other type both.
  unsigned int setTextureClampingType(unsigned int type);

  // Decides from the diffuse map's top level whether the shader blends or only masks: a map whose alpha is
  // everywhere 0 or 255 turns the alpha mask on; any other map leaves the flag as it is.
  unsigned int optimize();
};

}  // namespace J
