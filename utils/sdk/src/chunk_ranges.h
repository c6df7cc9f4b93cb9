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

  // Whether the address lies in a chunk handed out; safe from any thread.
  bool contains(const void* address) const;

 private:
  static constexpr std::size_t kRanges = 64;

  bool record(uintptr_t start, uintptr_t end);

  Allocator* parent_;
  std::atomic<uintptr_t> starts_[kRanges];
  std::atomic<uintptr_t> ends_[kRanges];
  std::atomic<std::size_t> count_;
};

}  // namespace Utils
