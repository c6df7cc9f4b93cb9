/*
 * Takes chunks from the parent, counts their sizes in whole multiples of 16 and notes their ranges
 * for readers without a lock, giving back a chunk it cannot note.
 */
#include "chunk_ranges.h"

namespace Utils {

namespace {

constexpr std::size_t kAlign = 16;

}  // namespace

ChunkRanges::ChunkRanges(Allocator* parent) : parent_(parent), starts_(), ends_(), count_(0) {}

void* ChunkRanges::alloc(std::size_t size) {
  void* const chunk = parent_->alloc(size);
  if (!chunk) return nullptr;
  const std::size_t chunkBytes = parent_->size(chunk) & ~(kAlign - 1);
  const uintptr_t start = reinterpret_cast<uintptr_t>(chunk);
  // Rounding down can cut below the request: for 100 bytes, a parent size of 104 becomes 96 and
  // the chunk is refused.
  if (chunkBytes < size || !record(start, start + chunkBytes)) {
    parent_->free(chunk);
    return nullptr;
  }
  return chunk;
}

bool ChunkRanges::record(uintptr_t start, uintptr_t end) {
  const std::size_t count = count_.load(std::memory_order_relaxed);
  if (count > 0 && ends_[count - 1].load(std::memory_order_relaxed) == start) {
    ends_[count - 1].store(end, std::memory_order_release);
    return true;
  }
  // Tested after the merge, so a full table still accepts a chunk that extends the last range.
  if (count == kRanges) return false;
  starts_[count].store(start, std::memory_order_relaxed);
  ends_[count].store(end, std::memory_order_relaxed);
  // Stored last, so a reader that sees the new count also sees both bounds.
  count_.store(count + 1, std::memory_order_release);
  return true;
}

void ChunkRanges::free(void* block) { parent_->free(block); }

std::size_t ChunkRanges::size(const void* block) { return parent_->size(block) & ~(kAlign - 1); }

std::size_t ChunkRanges::allocatedMemory() { return parent_->allocatedMemory(); }

std::size_t ChunkRanges::internalFree() { return parent_->internalFree(); }

}  // namespace Utils
