// A display texture whose device memory belongs to its device's texture residency set: the set allocates,
// grows, reduces and releases it to keep the textures in use within the device's budget.
#pragma once

#include "jdraw/display_texture.h"
#include "jdraw/driver_types.h"

namespace Draw {

class ManagedTexture : public DisplayTexture {
 public:
  // Frees the device memory (evicts).
  virtual void release() = 0;
  // Creates the device texture for the current levels.
  virtual bool allocate() = 0;
  // Creates a second device texture with more levels, for addLevels.
  virtual bool allocateGrown(unsigned int extraLevels) = 0;
  // Drops the largest level; true when the texture still holds device memory afterwards or had none.
  virtual bool reduce() = 0;
  // Device bytes of the current levels.
  virtual unsigned int byteSize() = 0;
  virtual unsigned int priority() = 0;
  // Uploads what is pending and binds the texture to a stage with a TextureAddressing mode.
  virtual void activate(unsigned int stage, unsigned int addressing) = 0;
  virtual void deactivate(unsigned int stage) = 0;
  // The level count given at creation.
  virtual unsigned int initialLevelCount() = 0;
};

}  // namespace Draw
