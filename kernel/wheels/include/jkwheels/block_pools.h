// Blocks for the kernel's small objects that are made and released by the million (B-tree nodes, concepts,
// named objects, index keys, label texts): up to 512 bytes, each 16 bytes of size served by a lump
// allocator of its own behind a lock of its own. A release names the size its allocation asked for; blocks
// above 512 bytes, and blocks that no lump of that size holds, are the process heap's, so a block that the
// heap served may be released here too. The lumps last as long as the process.
#pragma once

#include <cstddef>

#include "jkwheels/export.h"

class JKWHEELS_API JtBlockPools {
 public:
  // Throws std::bad_alloc when no memory is left.
  static void* allocate(std::size_t size);
  // A null block is ignored.
  static void release(void* block, std::size_t size);
};

// The class-specific allocation of a class whose objects come from the pools.
#define JT_POOLED_BLOCKS                                                                  \
  static void* operator new(std::size_t size) { return JtBlockPools::allocate(size); } \
  static void operator delete(void* block, std::size_t size) { JtBlockPools::release(block, size); }
