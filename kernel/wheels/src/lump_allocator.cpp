// The lump allocator: a pop from the free list or a bump of the newest lump's carving offset.
#include "jkwheels/lump_allocator.h"

#include <cstring>

#include "jutils/log.h"

namespace {

// The category of this allocator, registered when the library is loaded.
const int lumpAllocatorCategory = Utils::Log::theLog()->getCategory("LumpAllocator");

std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

const uint32_t kMinimumSlotSize = 4;
const uint32_t kFirstFreeCapacity = 64;

}  // namespace

LumpAllocator::LumpAllocator(unsigned int objectSize, unsigned int firstLumpSize, unsigned int lumpSize,
                             unsigned int alignment)
    : objectSize_(objectSize), lumpSize_(lumpSize), firstLumpSize_(firstLumpSize), alignment_(alignment) {
  init();
}

LumpAllocator::~LumpAllocator() {
  Utils::Allocator* const global = Utils::Allocator::theAllocator();
  while (lumps_) {
    LumpHeader* const older = lumps_->next;
    global->free(lumps_);
    lumps_ = older;
  }
  if (freeList_) global->free(freeList_);
}

void LumpAllocator::init() {
  const uint32_t rounded = static_cast<uint32_t>(roundUp(objectSize_, alignment_));
  slotSize_ = rounded < kMinimumSlotSize ? kMinimumSlotSize : rounded;
  lumps_ = nullptr;
  freeList_ = nullptr;
  freeCount_ = 0;
  freeCapacity_ = 0;
}

void* LumpAllocator::alloc(std::size_t) { return allocObj(); }

void* LumpAllocator::alloc(unsigned int, char) { return nullptr; }

void* LumpAllocator::allocObj() {
  if (freeCount_ != 0) return freeList_[--freeCount_];
  if (!lumps_) {
    lumps_ = newLump(firstLumpSize_);
    if (!lumps_) return nullptr;
  }
  if (void* const slot = carve(lumps_)) return slot;
  LumpHeader* const fresh = newLump(lumpSize_);
  if (!fresh) return nullptr;
  void* const slot = carve(fresh);
  if (!slot) {
    // A later lump that cannot hold one slot would be made again at every call.
    Utils::Allocator::theAllocator()->free(fresh);
    return nullptr;
  }
  fresh->next = lumps_;
  lumps_ = fresh;
  return slot;
}

void* LumpAllocator::carve(LumpHeader* lump) {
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
  lump->used = static_cast<uint32_t>(roundUp(start + sizeof(LumpHeader), alignment_) - start);
  lump->size = size;
  return lump;
}

bool LumpAllocator::inLump(const LumpHeader* lump, const void* object) const {
  const char* const start = reinterpret_cast<const char*>(lump);
  const char* const p = static_cast<const char*>(object);
  return start < p && p < start + lump->size;
}

void LumpAllocator::free(void* object) {
  for (const LumpHeader* lump = lumps_; lump; lump = lump->next) {
    if (inLump(lump, object)) {
      pushFree(object);
      return;
    }
  }
}

bool LumpAllocator::pushFree(void* object) {
  if (freeCount_ == freeCapacity_) {
    const uint32_t capacity = freeCapacity_ == 0 ? kFirstFreeCapacity : freeCapacity_ * 2;
    void* const grown = Utils::Allocator::theAllocator()->alloc(capacity * sizeof(void*), 0);
    if (!grown) return false;
    if (freeList_) {
      std::memcpy(grown, freeList_, freeCount_ * sizeof(void*));
      Utils::Allocator::theAllocator()->free(freeList_);
    }
    freeList_ = static_cast<void**>(grown);
    freeCapacity_ = capacity;
  }
  freeList_[freeCount_++] = object;
  return true;
}

std::size_t LumpAllocator::size(const void*) { return 0; }

std::size_t LumpAllocator::allocatedMemory() {
  std::size_t total = 0;
  for (const LumpHeader* lump = lumps_; lump; lump = lump->next) total += lump->size;
  return total;
}

std::size_t LumpAllocator::internalFree() { return static_cast<std::size_t>(objectSize_) * freeCount_; }
