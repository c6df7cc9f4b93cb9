// A mipmapped image on the display device, filled level by level from pixmaps. Levels are numbered from the
// smallest: level n of a full chain is 2^n pixels on a side. While any level of any texture is locked, the
// renderer's window buffer refuses to be resized.
#pragma once

#include "jdraw/driver_types.h"
#include "jdraw/export.h"
#include "jimage/pixmap.h"
#include "jutils/object.h"

namespace Draw {

class Renderer;

class JDRAW_API Texture : public Utils::Object {
 public:
  using Purpose = TexturePurpose;

  virtual Renderer* renderer() = 0;
  // The levels the display texture holds now; both counts agree in every driver.
  virtual int levels() = 0;
  virtual unsigned int levelCount() = 0;
  // Reaches the display texture only when it changes.
  virtual void setPriority(int priority) = 0;
  // The level's pixels for writing, or null when it is locked already or cannot be locked.
  virtual Image::Pixmap* lockLevel(unsigned int level) = 0;
  virtual void unlockLevel(unsigned int level) = 0;
  // Asks the display texture to hold that many levels: 0 it does, 1 not within its budget, 2 it declines.
  virtual int requestLevels(unsigned int count) = 0;
  virtual Utils::Ref<Image::Pixmap> readTopLevel() = 0;
  // Copies the pixmap into the level and makes every lower level from it, each half the size of the one
  // above; levels that refuse to lock are skipped with a scratch pixmap in their place.
  virtual void setLevels(unsigned int level, Image::Pixmap* pixmap) = 0;
};

}  // namespace Draw
