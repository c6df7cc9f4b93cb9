// A mipmapped square texture of a display device, filled level by level: level n is 2^n pixels square,
// counted from the smallest. Counted; Utils::Object is a virtual base (see DisplayBuffer).
#pragma once

#include "jimage/pixmap.h"
#include "jutils/object.h"

namespace Draw {

class DisplayTexture : public virtual Utils::Object {
 public:
  // Answers of addLevels.
  enum GrowResult : unsigned int { kGrown = 0, kNotNow = 1, kRefused = 2 };

  // The number of levels the texture holds now; both counts are the same in every driver texture.
  virtual unsigned int levelCount() = 0;
  virtual unsigned int mipLevelCount() = 0;
  // The residency class: 0, 1 or 2.
  virtual void setPriority(unsigned int priority) = 0;
  // The level's pixels for writing, in the texture's format; null when the level is out of range, locked
  // already or cannot be locked.
  virtual Image::Pixmap* lockLevel(unsigned int level) = 0;
  // 0, or kDriverFailure for a level out of range or not locked; marks the level for upload.
  virtual unsigned int unlockLevel(unsigned int level) = 0;
  // Grows the texture by up to `count` larger levels: a GrowResult.
  virtual unsigned int addLevels(unsigned int count) = 0;
  // A copy of the largest level.
  virtual void readTopLevel(Utils::Ref<Image::Pixmap>& out) = 0;
};

}  // namespace Draw
