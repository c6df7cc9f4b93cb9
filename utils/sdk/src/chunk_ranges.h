// The parent of the process allocator's arena: it passes requests on to the real parent and records the address
// ranges of the chunks it hands out, so that any thread can tell without a lock whether an address lies in the
// arena. Chunks are recorded only while the arena's lock is held; chunks that follow each other make one range.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "jutils/allocator.h"

namespace Utils {

class ChunkRanges final : public Allocator {
 public:
  explicit ChunkRanges(Allocator* parent);

  using Allocator::alloc;
  // A chunk of the parent of at least `size` bytes, recorded; null when the parent has none or the table of
  // ranges is full.
  void* alloc(std::size_t size) override;
  void free(void* block) override;
  std::size_t size(const void* block) override;
  std::size_t allocatedMemory() override;
  std::size_t internalFree() override;

  // Whether the address lies in a chunk handed out; safe from any thread. A range is published by its count
  // (a new range) or its end (a chunk that follows the last one), both loaded with acquire, so a thread that
  // obtained a block through any synchronisation with its allocation sees the range that holds it.
  bool contains(const void* address) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    const std::size_t count = count_.load(std::memory_order_acquire);
    for (std::size_t range = 0; range < count; ++range) {
      if (at >= starts_[range].load(std::memory_order_relaxed) && at < ends_[range].load(std::memory_order_acquire)) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr std::size_t kRanges = 64;

  bool record(uintptr_t start, uintptr_t end);

  Allocator* parent_;
  std::atomic<uintptr_t> starts_[kRanges];
  std::atomic<uintptr_t> ends_[kRanges];
  std::atomic<std::size_t> count_;
};

}  // namespace Utils
