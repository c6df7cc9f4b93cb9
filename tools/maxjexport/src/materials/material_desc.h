// What a shader is made from: the colours, shininess and textures read from a material (or the defaults), and
// the making of the engine shader with the flags its name and the mesh's colour use ask for.
#pragma once

#include "jserver/shader.h"
#include "jserver/texture.h"

class JExport;
class Mtl;
class Texmap;

// The tags that start a shader's name for the mesh's colour use and depth writes.
const char* shaderNameTags(bool oldNaming, bool ambientColours, bool diffuseColours, bool vertexAlpha, bool dwd,
                           char* tags);
// Whether a standard material shows both sides of its faces.
bool isTwoSided(Mtl* material);
// The additive blend, clamped addressing and clamping type that the end of a shader's name asks for.
void applyShaderSuffixes(const char* name, J::Shader& shader);

struct MaterialDesc {
  void readMaterial(JExport& run, Mtl* material, const char* shaderName);
  J::Shader createShader(JExport& run, const char* name, bool ambientColours, bool diffuseColours,
                         bool vertexAlpha, bool dwd);
  J::Shader createDefaultShader(JExport& run, const char* name, bool ambientColours, bool diffuseColours,
                                bool vertexAlpha, bool dwd);
  // An animated map's coordinate transform becomes the animation named after the shader, an asset of the
  // texture.
  void exportTextureAnimation(Texmap* map, const J::TextureEffect& texture, const char* shaderName);

  J::TextureEffect diffuseTexture;
  J::TextureEffect specularTexture;
  float ambient[3] = {0, 0, 0};
  float diffuse[3] = {0, 0, 0};
  float diffuseAlpha = 1.0f;
  float specular[3] = {0, 0, 0};
  float emissive[3] = {0, 0, 0};
  float shininess = 0.0f;
};
