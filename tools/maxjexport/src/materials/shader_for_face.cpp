// The shader of a face: from the node's material and the face's sub-material, named with the mesh's colour
// tags, found by name or made, and cached for the rest of the mesh.
#include <string.h>

#include "exporter_log.h"
#include "jexport.h"
#include "jutils/string.h"
#include "materials/material_desc.h"
#include "maxsdk/inode.h"
#include "maxsdk/material.h"
#include "meshes/mesh_mgr.h"

namespace {

// The new naming uses ':' to end tags and to part material from sub-material, so the names
// themselves may not contain it.
Utils::String withoutColons(const char* name) {
  Utils::String kept;
  for (const char* c = name; *c; ++c) {
    if (*c != ':') kept += *c;
  }
  return kept;
}

}  // namespace

// Looked up by name on each call, so there is one default shader per tag combination, such as
// "dvc:DEFAULT". It does not enter the mesh's shader cache.
J::Shader MeshMgr::defaultShader(bool ambientColours, bool diffuseColours, bool vertexAlpha, bool dwd) {
  char tags[32];
  Utils::String name = shaderNameTags(run_.oldShaderNaming, ambientColours, diffuseColours, vertexAlpha, dwd, tags);
  name += "DEFAULT";
  J::Shader shader = J::Shader::find(name);
  if (shader.valid()) return shader;
  MaterialDesc description;
  return description.createDefaultShader(run_, name, ambientColours, diffuseColours, vertexAlpha, dwd);
}

// The caller must pass firstFace for the first face of each mesh: it empties the cache and limits
// the missing-material message to one per mesh. twoSided is returned separately and stays false
// for the default shader.
J::Shader MeshMgr::shaderForFace(INode* node, uint16_t materialId, bool ambientColours, bool diffuseColours,
                                 bool vertexAlpha, bool dwd, bool firstFace, bool& twoSided) {
  if (firstFace) shaderCache_.purge();
  twoSided = false;
  Mtl* material = node->GetMtl();
  const int subCount = material ? material->NumSubMtls() : 0;
  // An id past the last sub-material counts as no material: with 3 sub-materials, ids 0 to 2 are
  // usable and 3 gets the default. A material without sub-materials accepts every id.
  if (!material || (subCount != 0 && materialId >= subCount)) {
    if (firstFace) {
      EXPORTER_INFO("Node '%s' doesn't have a valid material, using the default shader", node->GetName());
    }
    return defaultShader(ambientColours, diffuseColours, vertexAlpha, dwd);
  }
  Mtl* subMaterial = material->GetSubMtl(materialId);
  for (uint32_t i = 0; i < shaderCache_.count(); ++i) {
    const ShaderCacheEntry& entry = shaderCache_[i];
    if (entry.matches(material, subMaterial, ambientColours, diffuseColours, vertexAlpha, dwd)) {
      twoSided = entry.twoSided;
      return entry.shader;
    }
  }
  char tags[32];
  Utils::String name = shaderNameTags(run_.oldShaderNaming, ambientColours, diffuseColours, vertexAlpha, dwd, tags);
  if (run_.oldShaderNaming) {
    name += material->GetName();
    if (subMaterial) {
      name += "_";
      name += subMaterial->GetName();
    }
  } else {
    if (strchr(material->GetName(), ':')) {
      EXPORTER_WARNING(
          "Material name '%s' contains reserved ':' character(s) and may cause duplicate name clash when they "
          "are removed.",
          material->GetName());
    }
    // Material "wall:a" with sub-material "brick" and diffuse colours becomes "dvc:walla:brick".
    name += withoutColons(material->GetName());
    if (subMaterial) {
      if (strchr(subMaterial->GetName(), ':')) {
        EXPORTER_WARNING("Submaterial name '%s' contains reserved ':' character(s) and may cause duplicate name clash",
                         subMaterial->GetName());
      }
      name += ":";
      name += withoutColons(subMaterial->GetName());
    }
  }
  // The name alone decides reuse: when a shader of that name exists, the material's colours and
  // textures are not read, and the first material to claim the name sets them.
  J::Shader shader = J::Shader::find(name);
  if (!shader.valid()) {
    MaterialDesc description;
    description.readMaterial(run_, subMaterial ? subMaterial : material, name);
    shader = description.createShader(run_, name, ambientColours, diffuseColours, vertexAlpha, dwd);
  }
  twoSided = isTwoSided(subMaterial ? subMaterial : material);
  // An empty shader is cached too, so a failed creation is not repeated for the mesh's other faces
  // that match.
  ShaderCacheEntry entry;
  entry.material = material;
  entry.subMaterial = subMaterial;
  entry.ambientColours = ambientColours;
  entry.diffuseColours = diffuseColours;
  entry.vertexAlpha = vertexAlpha;
  entry.dwd = dwd;
  entry.twoSided = twoSided;
  entry.shader = shader;
  shaderCache_.add(entry);
  return shader;
}
