// The texture creator's state: its listeners, the index of image files by upper-cased base name and the
// database it makes objects in; and the steps from a map's name to a texture.
#pragma once

#include <string>

#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/texture.h"
#include "jserverhelpers/texture_creator.h"
#include "jutils/avl_tree.h"
#include "jutils/string.h"
#include "jutils/vector.h"

namespace JServerHelpers {

// A map file name taken apart: "c:\maps\wall_256.png" gives the folder "c:/maps", the extension "png", the
// base name "wall_256" and the plain base name "wall" (the base name without a mip suffix).
struct MapName {
  explicit MapName(const char* mapFileName);

  std::string directory;
  std::string extension;
  std::string baseName;
  std::string plainBaseName;
};

class TextureCreatorImpl : public TextureCreator {
 public:
  TextureCreatorImpl() = default;
  ~TextureCreatorImpl() override;

  void addSearchDirectory(const char* directory) override;
  void addListener(TextureCreatorListener* listener) override;
  void setDatabase(const J::Database& database) override;
  J::Database database() const override;
  void resampleImagesToLevels() override { resampling_ = true; }
  J::Texture textureForMap(const char* mapFileName, bool useDefault) override;
  J::Texture databaseDefaultTexture() override;

 private:
  // The bitmap of an image clip (found, or made over it) and its mip level; false, with a warning for a
  // clip that is there, when it is no mip image.
  bool bitmapForClip(const J::Clip& clip, J::Bitmap& bitmap, unsigned int& level);
  // A texture over the image clip NAME, or over the chain NAME_1 ... NAME_2048 that the database holds.
  J::Texture textureFromClips(const std::string& name);
  // The image clip made from the file, of the expected level unless it is -1, in place of an image clip of
  // that name; invalid, leaving nothing made and the clip of the name as it was, when the file cannot be read
  // or is no image of that level (the warning gives the reason). A single image that is no level is resampled
  // to one when resampling is on.
  J::Clip importClip(const std::string& clipName, const std::string& path, int expectedLevel);
  // A new clip of the clip's image resampled to a level, with the warning that names the file; invalid when
  // the image cannot be read or written.
  J::Clip resampledLevel(const J::Clip& clip, const std::string& clipName, const std::string& path);
  // importClip of the base name's file, tried with the extension, then with each image extension, then as
  // indexed.
  J::Clip importImageFile(const std::string& baseName, const MapName& map, int expectedLevel);
  // Imports the mip chain from level 0 up until a level is missing after one was found; whether any was.
  bool importMipFiles(const MapName& map);
  J::Texture importSingleFile(const std::string& baseName, const MapName& map);
  void report(const J::Object& object);

  Utils::Vector<TextureCreatorListener*> listeners_;
  Utils::AVLTree<Utils::String, Utils::String> imageIndex_;
  J::Database database_;
  bool resampling_ = false;
};

}  // namespace JServerHelpers
