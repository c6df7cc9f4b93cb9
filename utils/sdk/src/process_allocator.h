// The process allocator behind Allocator::theAllocator and the global allocation operators: the arena of the
// whole process, shared with threads other than the host thread of the cooperative tasks under a lock. Blocks
// the arena cannot serve (larger than its largest block, or aligned beyond 16 bytes) and, in builds with
// JUTILS_SYSTEM_HEAP, every block come from the system heap, accounted in their colours all the same; blocks
// of the system heap that it did not hand out are given back to the system heap.
#pragma once

#include <cstddef>

#include "jutils/export.h"

namespace Utils {

class Allocator;

Allocator* processAllocator();

// A block of at least `size` bytes at a multiple of `alignment` (a power of two; 0 for the default of 16), in
// the calling task's colour; null when there is no memory.
JUTILS_API void* processAllocate(std::size_t size, std::size_t alignment);
// Any block of the process allocator or of the system heap; null is ignored.
JUTILS_API void processRelease(void* block) noexcept;

}  // namespace Utils
