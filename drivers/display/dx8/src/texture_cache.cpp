/*
 * Keeps the textures that hold device memory in one list, sorted so that the first to be
 * sacrificed stands at the front, and tracks the bytes they use. makeResident() and makeRoomFor()
 * gain space by shrinking textures that rank below the one in need, starting at the front;
 * evictOne() shrinks the front texture with no rank to compare. The list holds plain pointers and
 * deletes no texture.
 */
#include "jdisplaydx8/texture_cache.h"

#include <algorithm>
#include <functional>

#include "jdraw/managed_texture.h"

namespace Draw {

namespace {

// Class 0 grown beyond its first size 0, class 1 2, class 0 at or below it 3, class 2 4.
unsigned int keyOf(ManagedTexture* texture) {
  const unsigned int priority = texture->priority();
  const bool initialSize = priority == 0 && texture->levelCount() <= texture->initialLevelCount();
  return 2 * priority + (initialSize ? 3 : 0);
}

}  // namespace

// Among equal keys the larger texture ranks lower, so 1 MB is given up before 256 KB. The address
// comparison at the end leaves no ties between different textures.
bool DX8TextureCache::ranksBelow(ManagedTexture* a, ManagedTexture* b) {
  const unsigned int keyA = keyOf(a), keyB = keyOf(b);
  if (keyA != keyB) return keyA < keyB;
  const unsigned int sizeA = a->byteSize(), sizeB = b->byteSize();
  if (sizeA != sizeB) return sizeA > sizeB;
  const unsigned int levelsA = a->levelCount(), levelsB = b->levelCount();
  if (levelsA != levelsB) return levelsA > levelsB;
  return std::greater<ManagedTexture*>()(a, b);
}

void DX8TextureCache::insert(ManagedTexture* texture) {
  if (contains(texture)) return;
  textures_.insert(std::upper_bound(textures_.begin(), textures_.end(), texture, ranksBelow), texture);
  bytesInUse_ += texture->byteSize();
}

void DX8TextureCache::remove(ManagedTexture* texture) {
  auto found = std::find(textures_.begin(), textures_.end(), texture);
  if (found == textures_.end()) return;
  textures_.erase(found);
  bytesInUse_ -= texture->byteSize();
}

void DX8TextureCache::evict(ManagedTexture* texture) {
  remove(texture);
  texture->release();
}

bool DX8TextureCache::contains(ManagedTexture* texture) const {
  return std::find(textures_.begin(), textures_.end(), texture) != textures_.end();
}

void DX8TextureCache::shrink(ManagedTexture* texture) {
  // The texture leaves the list before reduce() changes its size, since both its place and the
  // bytes to subtract belong to the old size. If reduce() fails, it stays out.
  remove(texture);
  if (texture->reduce()) insert(texture);
}

bool DX8TextureCache::makeResident(ManagedTexture* texture, bool force) {
  int64_t need = texture->byteSize();
  int64_t free = freeBytes();
  if (need < free && texture->allocate()) {
    insert(texture);
    return true;
  }
  // Set once the texture itself can shrink no further, and good for a single shrink of the current
  // entry.
  bool evictAnyway = false;
  std::size_t at = 0;
  while (at < textures_.size()) {
    ManagedTexture* current = textures_[at];
    if (evictAnyway || ranksBelow(current, texture)) {
      shrink(current);
      const bool gained = freeBytes() != free;
      free = freeBytes();
      evictAnyway = false;
      // After a gain the order may have changed: the walk starts again from the front.
      at = gained ? 0 : at + 1;
    } else {
      // The texture itself gives a level, staying at the same place of the walk; once it has nothing more
      // to give, the current texture is shrunk whatever its rank.
      if (!force) return false;
      const unsigned int before = texture->byteSize();
      texture->reduce();
      need = texture->byteSize();
      evictAnyway = need == before;
    }
    if (need < free && texture->allocate()) {
      insert(texture);
      return true;
    }
  }
  return false;
}

// Shrinks at most one texture and then tries once more. The requesting texture is never shrunk to
// make its own room, as ranksBelow() is false for a texture compared with itself.
bool DX8TextureCache::makeRoomFor(ManagedTexture* texture, unsigned int levels, uint32_t bytes) {
  if (textures_.empty()) return texture->allocateGrown(levels);
  bool reduced = false;
  for (;;) {
    if (int64_t{bytes} <= freeBytes() && texture->allocateGrown(levels)) return true;
    if (reduced) return false;
    ManagedTexture* lowest = textures_.front();
    if (lowest->priority() == 2 || !ranksBelow(lowest, texture)) return false;
    shrink(lowest);
    reduced = true;
  }
}

// True says only that there was a texture to shrink, not that memory was gained.
bool DX8TextureCache::evictOne() {
  if (textures_.empty()) return false;
  shrink(textures_.front());
  return true;
}

void DX8TextureCache::releaseAll() {
  // The list is emptied first, so contains() is already false while the textures release their
  // memory.
  const std::vector<ManagedTexture*> all = std::move(textures_);
  textures_.clear();
  for (ManagedTexture* texture : all) texture->release();
  bytesInUse_ = 0;
}

}  // namespace Draw
