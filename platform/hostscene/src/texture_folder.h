// The private folder a scene's embedded images are written to: made exclusively on the first image, owned and
// removed by the scene.
#pragma once

#include <assimp/texture.h>

#include <map>
#include <set>
#include <string>

#include "hostscene/scene.h"

namespace HostScene {

class TextureFolder {
 public:
  explicit TextureFolder(Scene& scene) : scene_(scene) {}

  // Writes the image (embedded image `index` of the file) once under its own file name (with the image type's
  // extension when it has none), else as texture_<index>.<format>; the name it was written under, or empty when it could not be written (a warning
  // says why).
  std::string write(const aiTexture& image, unsigned int index);

 private:
  bool makeFolder();
  std::string nameFor(const aiTexture& image, unsigned int index) const;

  Scene& scene_;
  std::string folder_;
  std::set<std::string> written_;
  std::map<unsigned int, std::string> nameOfImage_;
};

}  // namespace HostScene
