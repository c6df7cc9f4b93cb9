// The device's texture residency set: the textures that hold device memory, kept in the order in which they
// give it back (idle, grown and large ones first), and the texture memory budget. A texture that needs memory
// shrinks the ones ranked below it a level at a time, and itself as a last resort; a reset releases them all.
#pragma once

#include <cstdint>
#include <vector>

#include "jdisplaydx8/export.h"

namespace Draw {

class ManagedTexture;

class JDISPLAYDX8_API DX8TextureCache {
 public:
  DX8TextureCache() : bytesInUse_(0), budget_(0) {}
  DX8TextureCache(const DX8TextureCache&) = delete;
  DX8TextureCache& operator=(const DX8TextureCache&) = delete;

  // True when a gives memory back before b.
  static bool ranksBelow(ManagedTexture* a, ManagedTexture* b);

  void setBudget(uint32_t bytes) { budget_ = bytes; }
  uint32_t budget() const { return budget_; }
  uint32_t bytesInUse() const { return bytesInUse_; }
  std::size_t size() const { return textures_.size(); }
  // The texture that gives memory back first; null for an empty set.
  ManagedTexture* first() const { return textures_.empty() ? nullptr : textures_.front(); }

  // Allocates the texture's device memory within the budget, shrinking what ranks below it and, when forced,
  // the texture itself; true when it is resident.
  bool makeResident(ManagedTexture* texture, bool force);
  // Makes room for the texture to grow by `levels` levels to `bytes` in all, shrinking at most one texture
  // ranked below it; true when the grown device texture exists.
  bool makeRoomFor(ManagedTexture* texture, unsigned int levels, uint32_t bytes);
  void insert(ManagedTexture* texture);
  void remove(ManagedTexture* texture);
  // Takes the texture out and frees its device memory.
  void evict(ManagedTexture* texture);
  bool contains(ManagedTexture* texture) const;
  // Shrinks the first texture by a level (a vertex or index buffer ran out of video memory); true when there
  // was one.
  bool evictOne();
  // Frees the device memory of every texture and empties the set.
  void releaseAll();

 private:
  int64_t freeBytes() const { return int64_t{budget_} - int64_t{bytesInUse_}; }
  // Takes the texture out, shrinks it and puts it back when it still holds memory.
  void shrink(ManagedTexture* texture);

  std::vector<ManagedTexture*> textures_;
  uint32_t bytesInUse_;
  uint32_t budget_;
};

}  // namespace Draw
