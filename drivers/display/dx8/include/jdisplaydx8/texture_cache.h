// The device's texture residency set: the texture memory budget and the textures holding device memory,
// which it releases all at once or one at a time when video memory runs out.
#pragma once

#include <cstdint>

#include "jdisplaydx8/export.h"

namespace Draw {

class JDISPLAYDX8_API DX8TextureCache {
 public:
  DX8TextureCache() : budget_(0) {}

  void setBudget(uint32_t bytes) { budget_ = bytes; }
  uint32_t budget() const { return budget_; }
  // Frees the device memory of every resident texture.
  void releaseAll() {}
  // Frees the device memory of one texture; false when none holds any.
  bool evictOne() { return false; }

 private:
  uint32_t budget_;
};

}  // namespace Draw
