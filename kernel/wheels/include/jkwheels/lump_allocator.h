// An allocator of fixed-size objects carved from large blocks ("lumps") of the process allocator. Freed
// objects are recycled, last freed first; memory goes back to the system only when the allocator is
// destroyed, all lumps at once. It holds no lock: each user serialises its calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jkwheels/export.h"
#include "jutils/allocator.h"

// The head of each lump.
struct LumpHeader {
  // The next older lump.
  LumpHeader* next;
  // The offset from the lump's start of the first byte not yet carved.
  uint32_t used;
  // The lump's size, header included.
  uint32_t size;
};

class JKWHEELS_API LumpAllocator : public Utils::Allocator {
 public:
  // Sizes in bytes; the alignment is a power of two and every object starts at a multiple of it.
  LumpAllocator(unsigned int objectSize, unsigned int firstLumpSize, unsigned int lumpSize, unsigned int alignment);
  // Copies share the lumps and the free list: only one of them may be destroyed.
  LumpAllocator(const LumpAllocator&) = default;
  LumpAllocator& operator=(const LumpAllocator&) = default;
  // Releases every lump; objects still inside are not destroyed.
  virtual ~LumpAllocator();

  void init();

  // Serves one object; the size asked must not exceed the object size.
  void* alloc(std::size_t size) override;
  // Serves nothing.
  void* alloc(unsigned int size, char color);
  // Null when no object can be served.
  void* allocObj();
  // Pointers that lie in no lump are ignored.
  void free(void* object) override;
  std::size_t size(const void* object) override;
  // The sum of the sizes of all lumps.
  std::size_t allocatedMemory() override;
  // The object size times the number of free objects.
  std::size_t internalFree() override;

  // A new lump of that size, or null.
  LumpHeader* newLump(unsigned int size);

  uint32_t slotSize() const { return slotSize_; }

 private:
  // Where a lump's memory starts and ends, kept apart from the lump so that a release reads no lump.
  struct LumpRange {
    std::uintptr_t start;
    std::uintptr_t end;
  };

  void* carve(LumpHeader* lump);
  bool linkLump(LumpHeader* lump);
  bool ownsObject(const void* object) const;
  // Slots that can hold a pointer are chained through their first bytes; smaller ones are listed apart.
  bool chainsFreeSlots() const { return slotSize_ >= sizeof(void*); }
  bool pushFree(void* object);
  void* popFree();

  uint32_t objectSize_;
  uint32_t lumpSize_;
  uint32_t firstLumpSize_;
  uint32_t alignment_;
  uint32_t slotSize_ = 0;
  LumpHeader* lumps_ = nullptr;
  // The free slots: a chain from the newest through the slots themselves, or, for slots smaller than a
  // pointer, a list newest last in a block of the process allocator that grows as needed.
  void* newestFree_ = nullptr;
  void** freeList_ = nullptr;
  uint32_t freeCount_ = 0;
  uint32_t freeCapacity_ = 0;
  // Every lump's range, by ascending start address, so that a release finds its lump by binary search.
  LumpRange* lumpsByStart_ = nullptr;
  uint32_t lumpCount_ = 0;
  uint32_t lumpCapacity_ = 0;
  // The position in that list of the lump the last release found: releases in a row mostly share a lump.
  mutable uint32_t lastFound_ = 0;
};
