// A parent allocator for the allocator tests: blocks cut in address order from one region of its own, each
// rounded up to a granule, with an optional gap after each; it counts its calls and can be told to fail.
#pragma once

#include <stdlib.h>

#include <cstddef>

#include "jutils/allocator.h"

namespace UtilsTest {

class RegionSource final : public Utils::Allocator {
 public:
  RegionSource(std::size_t regionBytes, std::size_t granule, std::size_t gap = 0)
      : region_(static_cast<char*>(aligned_alloc(4096, regionBytes))),
        regionBytes_(regionBytes),
        granule_(granule),
        gap_(gap),
        used_(0),
        lastSize_(0) {}
  ~RegionSource() { ::free(region_); }
  RegionSource(const RegionSource&) = delete;
  RegionSource& operator=(const RegionSource&) = delete;

  using Allocator::alloc;
  void* alloc(std::size_t size) override {
    ++calls;
    const std::size_t bytes = (size + granule_ - 1) / granule_ * granule_;
    if (failing || !region_ || bytes > regionBytes_ - used_) return nullptr;
    char* const block = region_ + used_;
    used_ += bytes + gap_ < regionBytes_ - used_ ? bytes + gap_ : regionBytes_ - used_;
    lastSize_ = bytes;
    return block;
  }
  void free(void*) override { ++frees; }
  std::size_t size(const void*) override { return lastSize_; }
  std::size_t allocatedMemory() override { return used_; }
  std::size_t internalFree() override { return 0; }

  char* region() const { return region_; }

  int calls = 0;
  int frees = 0;
  bool failing = false;

 private:
  char* region_;
  std::size_t regionBytes_;
  std::size_t granule_;
  std::size_t gap_;
  std::size_t used_;
  std::size_t lastSize_;
};

}  // namespace UtilsTest
