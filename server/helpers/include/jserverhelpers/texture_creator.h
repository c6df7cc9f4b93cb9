// Engine textures from the file names of texture maps (c:/maps/wall_256.png), as 3-D packages and users give
// them. A creator reuses a texture or image clips that the database holds, and otherwise imports the image
// files of the map's mip chain, or a single image, as clips, with a bitmap per clip and a texture over them.
// Each texture and clip it makes is reported to its listeners. A map that cannot be found is a warning.
#pragma once

#include "jserverhelpers/export.h"
#include "jutils/object.h"

namespace J {
class Database;
class Object;
class Texture;
}  // namespace J

namespace JServerHelpers {

class JSERVERHELPERS_API TextureCreatorListener {
 public:
  virtual ~TextureCreatorListener() = default;
  // A texture or a clip just made; a texture's levels are not set yet.
  virtual void objectCreated(const J::Object& object) = 0;
};

class JSERVERHELPERS_API TextureCreator : public Utils::Object {
 public:
  // A creator with no listeners, no indexed folder and no database.
  static Utils::Ref<TextureCreator> create();

  // Indexes the image files of the folder ("$ROOT$" allowed) by their upper-cased base names; a name
  // indexed already keeps its first file.
  virtual void addSearchDirectory(const char* directory) = 0;
  // Not owned; told in the order added.
  virtual void addListener(TextureCreatorListener* listener) = 0;
  // Where textures, clips and bitmaps are made.
  virtual void setDatabase(const J::Database& database) = 0;
  virtual J::Database database() const = 0;
  // From now on an image file that is no texture level (no square whose side is a power of two, or larger
  // than 2048 x 2048) is resampled to the square power of two that holds its larger side, at most 2048, with a
  // warning naming it, where it would be refused.
  virtual void resampleImagesToLevels() = 0;
  // The texture of the map, found or made; the database's default texture when nothing fits and the default
  // is wanted, else an invalid handle.
  virtual J::Texture textureForMap(const char* mapFileName, bool useDefault) = 0;
  // The texture "DEFAULT", made from the image clip "DEFAULT" when missing; the run time's own default when
  // that clip is no mip image.
  virtual J::Texture databaseDefaultTexture() = 0;
};

}  // namespace JServerHelpers
