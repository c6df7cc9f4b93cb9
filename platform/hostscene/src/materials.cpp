// Materials: colours, opacity, shininess, sidedness and the diffuse and specular maps; an embedded image is
// written to the scene's texture folder and named by the name it was written under, a map that a relative path
// finds in the file's folder by its full path there.
#include <assimp/material.h>

#include <cctype>

#include "conversion.h"
#include "jsys/file.h"
#include "texture_folder.h"

namespace HostScene {

namespace {

Color colourOf(const aiMaterial& material, const char* key, unsigned int type, unsigned int index, Color fallback) {
  aiColor4D colour;
  if (material.Get(key, type, index, colour) != AI_SUCCESS) return fallback;
  return {colour.r, colour.g, colour.b, colour.a};
}

// The embedded image a map names ("*<n>", or the file name of one the file carries), or null.
const aiTexture* embeddedImage(const aiScene& source, const std::string& name, unsigned int& index) {
  if (name.size() > 1 && name[0] == '*') {
    unsigned long number = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > source.mNumTextures) return nullptr;
      number = number * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    if (number >= source.mNumTextures) return nullptr;
    index = static_cast<unsigned int>(number);
    return source.mTextures[index];
  }
  auto [image, found] = source.GetEmbeddedTextureAndIndex(name.c_str());
  if (!image || found < 0) return nullptr;
  index = static_cast<unsigned int>(found);
  return image;
}

// A file there, its name matched case-insensitively where the exact one is missing (files made on Windows name
// their maps in any case), as the map is opened later.
bool fileThere(const std::string& path) {
  JIF_FileHandle* file = JIF_Open(path.c_str(), 0);
  if (file == JIF_INVALID_FILE) return false;
  JIF_Close(file);
  return true;
}

// A map named by a path relative to the file, folders and all, is the file of that path in the file's folder
// when there is one there. A path that starts with a backslash (a Windows path from its drive's root) is taken
// from the file's folder too.
std::string besideTheFile(const std::string& name, const std::string& sceneFolder) {
  if (name.empty() || name[0] == '/' || name.find_first_of("/\\") == std::string::npos) return name;
  std::string path = sceneFolder + "/" + name.substr(name[0] == '\\' ? 1 : 0);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return fileThere(path) ? path : name;
}

std::string mapName(const aiScene& source, const aiMaterial& material, aiTextureType type, TextureFolder& folder,
                    const std::string& sceneFolder) {
  aiString path;
  if (material.GetTexture(type, 0, &path) != AI_SUCCESS) return {};
  std::string name = path.C_Str();
  unsigned int index = 0;
  if (const aiTexture* image = embeddedImage(source, name, index)) {
    std::string written = folder.write(*image, index);
    if (!written.empty()) return written;
  }
  return besideTheFile(name, sceneFolder);
}

// assimp's default material, which it gives the faces that the file gives none: after the materials of a
// glTF file, else under its default name.
bool madeUpMaterial(const Conversion& conversion, unsigned int index, const std::string& name) {
  if (conversion.format == FileFormat::Gltf && conversion.gltf.read) return index >= conversion.gltf.materialCount;
  return name == AI_DEFAULT_MATERIAL_NAME;
}

}  // namespace

void convertMaterials(Conversion& conversion) {
  const aiScene& source = conversion.source;
  TextureFolder folder(conversion.scene);
  for (unsigned int i = 0; i < source.mNumMaterials; ++i) {
    const aiMaterial& from = *source.mMaterials[i];
    Material material;
    aiString name;
    if (from.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) material.name = name.C_Str();
    material.madeUp = madeUpMaterial(conversion, i, material.name);
    material.ambient = colourOf(from, AI_MATKEY_COLOR_AMBIENT, material.ambient);
    material.diffuse = colourOf(from, AI_MATKEY_COLOR_DIFFUSE, material.diffuse);
    material.specular = colourOf(from, AI_MATKEY_COLOR_SPECULAR, material.specular);
    material.emissive = colourOf(from, AI_MATKEY_COLOR_EMISSIVE, material.emissive);
    from.Get(AI_MATKEY_OPACITY, material.opacity);
    from.Get(AI_MATKEY_SHININESS, material.shininess);
    int twoSided = 0;
    if (from.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS) material.twoSided = twoSided != 0;
    const std::string& sceneFolder = conversion.scene.folder;
    material.diffuseMap = mapName(source, from, aiTextureType_DIFFUSE, folder, sceneFolder);
    if (material.diffuseMap.empty()) {
      material.diffuseMap = mapName(source, from, aiTextureType_BASE_COLOR, folder, sceneFolder);
    }
    material.specularMap = mapName(source, from, aiTextureType_SPECULAR, folder, sceneFolder);
    conversion.scene.materials.push_back(material);
  }
}

}  // namespace HostScene
