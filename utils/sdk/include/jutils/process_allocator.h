// The process allocator behind Allocator::theAllocator and the global allocation operators: the arena of the
// whole process, with a cache of free blocks per thread and size class in front of it, for any thread. Requests
// above the largest class take the arena's path under its lock. Blocks the arena cannot serve (larger than its
// largest block, or aligned beyond 16 bytes) and, for an allocator on the system heap, every block come from
// the system heap, accounted in their colours all the same; blocks of the system heap that it did not hand
// out are given back to the system heap.
//
// The colour totals are exact: a call sees every allocation and free that happened before it, on its own
// thread or on others that synchronised with it, whichever thread allocated or freed the blocks. A block that
// waits in a thread's cache, or between caches, is free: it counts in internalFree and in the free bytes of
// colour 0, never as allocated, from the moment its free returns. A thread's cache goes back to the arena
// when the thread ends; in a forked child the caches of the threads that did not come along go back too.
#pragma once

#include <cstddef>

#include "jutils/export.h"
#include "jutils/memory_allocator.h"

namespace Utils {

class ProcessAllocatorImpl;

// Holds the process allocator's state, so that it is built before the arena and kept until the arena has
// given its chunks back.
class JUTILS_API ProcessAllocatorState {
 protected:
  ProcessAllocatorState(Allocator* parent, bool systemHeap);
  ~ProcessAllocatorState();
  ProcessAllocatorState(const ProcessAllocatorState&) = delete;
  ProcessAllocatorState& operator=(const ProcessAllocatorState&) = delete;

  // The parent of the arena.
  Allocator* chunkSource() const;

  ProcessAllocatorImpl* impl_;
};

class JUTILS_API ProcessAllocator final : private ProcessAllocatorState, public MemoryAllocator {
 public:
  // An allocator over the parent's chunks, or over the system heap alone; the constructing thread hosts the
  // cooperative tasks whose default colours it reads. Other threads allocate in colour 0 unless they name one.
  ProcessAllocator(Allocator* parent, bool systemHeap);
  ~ProcessAllocator() override;

  void* alloc(std::size_t size) override;
  void* alloc(std::size_t size, int color) override;
  // A block of at least `size` bytes at a multiple of `alignment` (a power of two; 0 for the default of 16),
  // in the calling task's colour; null when there is no memory.
  void* allocAligned(std::size_t size, std::size_t alignment);
  void free(void* block) override;
  std::size_t size(const void* block) override;
  int color(const void* block) override;
  bool valid(const void* block) override;
  unsigned int setColor(void* block, int color) override;
  std::size_t allocatedMemory() override;
  std::size_t internalFree() override;
  unsigned int setDefaultColor(int color, int* previous) override;
  int defaultColor() override;
  std::size_t allocatedColorMemory(int color) override;
  std::size_t freeColorMemory(int color) override;
  void adjustColorMemory(int color, std::ptrdiff_t delta) override;

 private:
  friend class ProcessAllocatorImpl;
};

// The process allocator's allocation and release for the global operators; release takes any block of the
// process allocator or of the system heap, and ignores null.
JUTILS_API void* processAllocate(std::size_t size, std::size_t alignment);
JUTILS_API void processRelease(void* block) noexcept;

}  // namespace Utils
