// The lump allocator: a pop from the free list or a bump of the newest lump's carving offset.
#include "jkwheels/lump_allocator.h"

#include <cstring>

#include "jutils/log.h"

namespace {

// The category of this allocator, registered when the library is loaded.
const int lumpAllocatorCategory = Utils::Log::theLog()->getCategory("LumpAllocator");

// The mask works only when the alignment is a power of two: 13 rounded to 8 is 20 with its low
// three bits cleared, 16.
std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

const uint32_t kMinimumSlotSize = 4;
const uint32_t kFirstFreeCapacity = 64;
const uint32_t kFirstLumpCapacity = 16;

// Makes room for one more entry in a growing array; false when no memory is left.
template <typename T>
bool reserveOneMore(T*& array, uint32_t count, uint32_t& capacity, uint32_t firstCapacity) {
  if (count < capacity) return true;
  const uint32_t grownCapacity = capacity == 0 ? firstCapacity : capacity * 2;
  Utils::Allocator* const global = Utils::Allocator::theAllocator();
  void* const grown = global->alloc(grownCapacity * sizeof(T), 0);
  // On failure the old array and its capacity are untouched, so the caller's entries remain valid.
  if (!grown) return false;
  if (array) {
    std::memcpy(grown, array, count * sizeof(T));
    global->free(array);
  }
  array = static_cast<T*>(grown);
  capacity = grownCapacity;
  return true;
}

}  // namespace

LumpAllocator::LumpAllocator(unsigned int objectSize, unsigned int firstLumpSize, unsigned int lumpSize,
                             unsigned int alignment)
    : objectSize_(objectSize), lumpSize_(lumpSize), firstLumpSize_(firstLumpSize), alignment_(alignment) {
  init();
}

LumpAllocator::~LumpAllocator() {
  Utils::Allocator* const global = Utils::Allocator::theAllocator();
  while (lumps_) {
    // The link lies inside the lump, so it must be read before the lump is freed.
    LumpHeader* const older = lumps_->next;
    global->free(lumps_);
    lumps_ = older;
  }
  if (freeList_) global->free(freeList_);
  if (lumpsByStart_) global->free(lumpsByStart_);
}

void LumpAllocator::init() {
  // Slots are a multiple of the alignment, so once the first slot of a lump is aligned the
  // following ones are too. Objects of 10 bytes at alignment 8 take 16 bytes.
  const uint32_t rounded = static_cast<uint32_t>(roundUp(objectSize_, alignment_));
  slotSize_ = rounded < kMinimumSlotSize ? kMinimumSlotSize : rounded;
  lumps_ = nullptr;
  newestFree_ = nullptr;
  freeList_ = nullptr;
  freeCount_ = 0;
  freeCapacity_ = 0;
  lumpsByStart_ = nullptr;
  lumpCount_ = 0;
  lastFound_ = 0;
  lumpCapacity_ = 0;
}

// The requested size is ignored: the caller gets one slot, whatever it asks for.
void* LumpAllocator::alloc(std::size_t) { return allocObj(); }

void* LumpAllocator::alloc(unsigned int, char) { return nullptr; }

void* LumpAllocator::allocObj() {
  if (freeCount_ != 0) return popFree();
  if (!lumps_) {
    // The first lump is linked before it is carved. One with room for a header but not for a slot
    // therefore stays, and the request moves on to a lump of lumpSize_.
    LumpHeader* const first = newLump(firstLumpSize_);
    if (!first) return nullptr;
    if (!linkLump(first)) {
      Utils::Allocator::theAllocator()->free(first);
      return nullptr;
    }
  }
  // Only the newest lump is carved, since a new one is made only when this one has no room for
  // another slot.
  if (void* const slot = carve(lumps_)) return slot;
  LumpHeader* const fresh = newLump(lumpSize_);
  if (!fresh) return nullptr;
  void* const slot = carve(fresh);
  // A later lump that cannot hold one slot would be made again at every call.
  if (!slot || !linkLump(fresh)) {
    Utils::Allocator::theAllocator()->free(fresh);
    return nullptr;
  }
  return slot;
}

bool LumpAllocator::linkLump(LumpHeader* lump) {
  // Growing the index comes first, so a failure changes neither the index nor the list and the
  // caller can still free the lump.
  if (!reserveOneMore(lumpsByStart_, lumpCount_, lumpCapacity_, kFirstLumpCapacity)) return false;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(lump);
  uint32_t at = lumpCount_;
  // Shifts higher starts up to keep the index sorted, as the binary search in ownsObject needs.
  // With starts 100 and 300, a lump at 200 moves 300 to place 2 and takes place 1.
  for (; at > 0 && lumpsByStart_[at - 1].start > start; --at) lumpsByStart_[at] = lumpsByStart_[at - 1];
  lumpsByStart_[at] = {start, start + lump->size};
  ++lumpCount_;
  lump->next = lumps_;
  lumps_ = lump;
  return true;
}

void* LumpAllocator::carve(LumpHeader* lump) {
  // The sum is formed in 64 bits, so a huge slot size cannot wrap around and seem to fit.
  if (lump->used + static_cast<uint64_t>(slotSize_) > lump->size) return nullptr;
  void* const slot = reinterpret_cast<char*>(lump) + lump->used;
  lump->used += slotSize_;
  return slot;
}

LumpHeader* LumpAllocator::newLump(unsigned int size) {
  if (size < sizeof(LumpHeader)) return nullptr;
  void* const block = Utils::Allocator::theAllocator()->alloc(size, 0);
  if (!block) return nullptr;
  LumpHeader* const lump = static_cast<LumpHeader*>(block);
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  lump->next = nullptr;
  // The address is aligned, not the offset. If a block at 0x1008 had a header ending at 0x1018,
  // alignment 16 would put the first slot at 0x1020, so used would start at 0x18.
  lump->used = static_cast<uint32_t>(roundUp(start + sizeof(LumpHeader), alignment_) - start);
  lump->size = size;
  return lump;
}

// The lump that starts last below the object, found by binary search, must also end above it.
bool LumpAllocator::ownsObject(const void* object) const {
  const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(object);
  // Tries the lump of the last hit first. An insertion may have moved another lump to this place,
  // so both bounds are tested again.
  if (lastFound_ < lumpCount_) {
    const LumpRange& last = lumpsByStart_[lastFound_];
    if (last.start < p && p < last.end) return true;
  }
  uint32_t low = 0;
  uint32_t high = lumpCount_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (lumpsByStart_[middle].start < p) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // Here low is the number of lumps that start below the object, so low - 1 is the nearest of
  // them, and zero means there is none.
  if (low == 0 || p >= lumpsByStart_[low - 1].end) return false;
  lastFound_ = low - 1;
  return true;
}

void LumpAllocator::free(void* object) {
  // A pointer outside the lumps, null included, is ignored.
  if (ownsObject(object)) pushFree(object);
}

bool LumpAllocator::pushFree(void* object) {
  if (chainsFreeSlots()) {
    // The link to the previously freed slot is stored in the freed slot itself, overwriting the
    // start of the object. Copying bytes avoids asking pointer alignment of the slot.
    std::memcpy(object, &newestFree_, sizeof newestFree_);
    newestFree_ = object;
  } else {
    if (!reserveOneMore(freeList_, freeCount_, freeCapacity_, kFirstFreeCapacity)) return false;
    freeList_[freeCount_] = object;
  }
  ++freeCount_;
  return true;
}

void* LumpAllocator::popFree() {
  // Needs a nonzero freeCount_, which allocObj checks; otherwise the count would wrap. After the
  // decrement it is the index of the last entry.
  --freeCount_;
  if (!chainsFreeSlots()) return freeList_[freeCount_];
  void* const slot = newestFree_;
  std::memcpy(&newestFree_, slot, sizeof newestFree_);
  return slot;
}

std::size_t LumpAllocator::size(const void*) { return 0; }

std::size_t LumpAllocator::allocatedMemory() {
  std::size_t total = 0;
  for (const LumpHeader* lump = lumps_; lump; lump = lump->next) total += lump->size;
  return total;
}

// Counts object bytes without the rounding of slots: three free objects of 10 bytes give 30, even
// where each slot takes 16.
std::size_t LumpAllocator::internalFree() { return static_cast<std::size_t>(objectSize_) * freeCount_; }
