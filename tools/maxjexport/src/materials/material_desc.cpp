/*
 * Turns a material into an engine shader in two steps: the colours and textures are gathered into
 * a description, then a shader is created from it under a name chosen by the caller. That name
 * carries data both ways: its leading tags record how the mesh uses colours and depth writes, and
 * its ending switches on blending and clamping. The default path fills the same description with
 * fixed values and goes through the same creation, so tagging, suffixes and flags apply to it as
 * well.
 */
#include "materials/material_desc.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include "export_options.h"
#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/material.h"

namespace {

#define STDMAT2_CLASS_ID Class_ID(3, 0)

// The casts to StdMat in this file rely on this test, so it must come before them. The material
// must not be null.
bool isStandard(Mtl* material) {
  const Class_ID id = material->ClassID();
  return id == DMTL_CLASS_ID || id == STDMAT2_CLASS_ID;
}

// Ignores case. The length test comes first, so the pointer never moves in front of a name shorter
// than the suffix.
bool endsWith(const char* name, const char* suffix) {
  const size_t length = strlen(name), suffixLength = strlen(suffix);
  return length >= suffixLength && strcasecmp(name + length - suffixLength, suffix) == 0;
}

void copy(const Point3& from, float to[3]) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
}

Maths::Vec4<float> opaque(const float c[3]) { return Maths::Vec4<float>(c[0], c[1], c[2], 1.0f); }

// A texture that the database holds: a shader stored there cannot refer to the run time's own default, which
// the creator gives when the database's default cannot be used.
J::TextureEffect stored(const J::TextureEffect& texture) { return texture.isPersistent() ? texture : J::TextureEffect(); }

// Gives an empty texture for a missing map, for a map that is not a bitmap, and for a texture the
// database does not hold.
J::TextureEffect bitmapTexture(JExport& run, Texmap* map) {
  if (!map || map->ClassID() != BMTEX_CLASS_ID) return J::TextureEffect();
  return stored(run.textureCreator->textureForMap(static_cast<BitmapTex*>(map)->GetMapName(), true));
}

}  // namespace

// Vertex alpha shares the diffuse tag, as createShader treats both alike. With the new naming,
// diffuse colours and dwd give "dvc:dwd:"; with the old one, "vc__dwd__". The buffer must hold at
// least 13 characters, the longest result and its terminator.
const char* shaderNameTags(bool oldNaming, bool ambientColours, bool diffuseColours, bool vertexAlpha, bool dwd,
                           char* tags) {
  tags[0] = 0;
  if (oldNaming) {
    if (ambientColours || diffuseColours || vertexAlpha) strcat(tags, "vc__");
    if (dwd) strcat(tags, "dwd__");
    return tags;
  }
  if (ambientColours) strcat(tags, "avc:");
  if (diffuseColours || vertexAlpha) strcat(tags, "dvc:");
  if (dwd) strcat(tags, "dwd:");
  return tags;
}

bool isTwoSided(Mtl* material) {
  return material && isStandard(material) && static_cast<StdMat*>(material)->GetTwoSided();
}

void applyShaderSuffixes(const char* name, J::Shader& shader) {
  if (endsWith(name, "_BLENDADD")) shader.setAdditiveBlend(true);
  if (endsWith(name, "_CLAMP")) {
    shader.setClampedTextureAddressing(true);
  } else if (endsWith(name, "_CLAMPU")) {
    shader.setClampedTextureAddressing(true);
    shader.setTextureClampingType(2);
  } else if (endsWith(name, "_CLAMPV")) {
    shader.setClampedTextureAddressing(true);
    shader.setTextureClampingType(3);
  }
  // The tests above see only the last suffix, so a pair needs its own: "_CLAMPU_BLENDADD" has only
  // its blend set so far, and gets clamping and type 2 here.
  if (endsWith(name, "_BLENDADD_CLAMP") || endsWith(name, "_CLAMP_BLENDADD")) {
    shader.setAdditiveBlend(true);
    shader.setClampedTextureAddressing(true);
  } else if (endsWith(name, "_BLENDADD_CLAMPU") || endsWith(name, "_CLAMPU_BLENDADD")) {
    shader.setAdditiveBlend(true);
    shader.setClampedTextureAddressing(true);
    shader.setTextureClampingType(2);
  } else if (endsWith(name, "_BLENDADD_CLAMPV") || endsWith(name, "_CLAMPV_BLENDADD")) {
    shader.setAdditiveBlend(true);
    shader.setClampedTextureAddressing(true);
    shader.setTextureClampingType(3);
  }
}

void MaterialDesc::readMaterial(JExport& run, Mtl* material, const char* shaderName) {
  copy(material->GetAmbient(0, FALSE), ambient);
  copy(material->GetDiffuse(0, FALSE), diffuse);
  copy(material->GetSpecular(0, FALSE), specular);
  shininess = material->GetShininess(0, FALSE);
  diffuseAlpha = isStandard(material) ? static_cast<StdMat*>(material)->GetOpacity(0) : 1.0f;
  if (material->GetSelfIllumColorOn(0, FALSE)) {
    copy(material->GetSelfIllumColor(0, FALSE), emissive);
  } else {
    // A fully transparent material keeps its diffuse colour as it is: the division has no value there.
    const float divisor = diffuseAlpha != 0.0f ? diffuseAlpha : 1.0f;
    // Without an own colour, the glow is the diffuse colour divided by the opacity and scaled by
    // the amount: diffuse 0.4, opacity 0.5 and amount 0.5 give 0.4.
    const float amount = material->GetSelfIllum(0, FALSE);
    for (int i = 0; i < 3; ++i) emissive[i] = diffuse[i] / divisor * amount;
  }
  // The colours are already set at this point, so leaving early costs only the textures.
  if (noTextures || material->NumSubTexmaps() < 1) return;
  diffuseTexture = bitmapTexture(run, material->GetSubTexmap(1));
  if (diffuseTexture.valid()) exportTextureAnimation(material->GetSubTexmap(1), diffuseTexture, shaderName);
  specularTexture = bitmapTexture(run, material->GetSubTexmap(2));
}

J::Shader MaterialDesc::createShader(JExport& run, const char* name, bool ambientColours, bool diffuseColours,
                                     bool vertexAlpha, bool dwd) {
  // Also reached by default shaders, whose textures are always cleared first. The replacement may
  // itself be empty, and the shader is then made without a diffuse texture.
  if (!diffuseTexture.valid() && run.defaultMissingMap) {
    EXPORTER_WARNING("Invalid diffuse map for shader '%s' using default", name);
    diffuseTexture = stored(run.textureCreator->databaseDefaultTexture());
  }
  J::Shader shader = J::Shader::create(name, diffuseTexture, J::Database());
  if (!shader.valid()) {
    EXPORTER_ERROR("Can't create shader '%s'", name);
    return J::Shader();
  }
  run.tagCreated(shader);
  applyShaderSuffixes(name, shader);
  float alpha = diffuseAlpha;
  // With vertex alpha, a material alpha within 0.001 of 1 is lowered to 0.98; an alpha of 0.5
  // stays.
  if (vertexAlpha && fabsf(alpha - 1.0f) <= 0.001f) alpha = 0.98f;
  shader.setDiffuseColor(Maths::Vec4<float>(diffuse[0], diffuse[1], diffuse[2], alpha));
  shader.setAmbientColor(opaque(ambient));
  shader.setSpecularColor(opaque(specular));
  shader.setEmissiveColor(opaque(emissive));
  shader.setShininess(shininess * 100.0f);
  shader.setUseMaterialAmbient(!ambientColours);
  shader.setUseMaterialDiffuse(!(diffuseColours || vertexAlpha));
  shader.setDepthWriteDisable(dwd);
  if (specularTexture.valid()) shader.setSpecularMap(specularTexture);
  shader.optimize();
  if (diffuseTexture.valid()) diffuseTexture.adviseResidency(1, 1, nullptr);
  if (specularTexture.valid()) specularTexture.adviseResidency(1, 1, nullptr);
  return shader;
}

// Overwrites whatever the description held, so it can be called without readMaterial.
J::Shader MaterialDesc::createDefaultShader(JExport& run, const char* name, bool ambientColours,
                                            bool diffuseColours, bool vertexAlpha, bool dwd) {
  for (int i = 0; i < 3; ++i) {
    ambient[i] = diffuse[i] = 1.0f;
    specular[i] = 0.3f;
    emissive[i] = 0.0f;
  }
  diffuseAlpha = 1.0f;
  shininess = 0.0f;
  diffuseTexture = specularTexture = J::TextureEffect();
  return createShader(run, name, ambientColours, diffuseColours, vertexAlpha, dwd);
}
