// The allocator under the process allocator: whole 64 MiB chunks of committed memory from the memory pool of
// the system interface. Chunks are never given back.
#pragma once

#include <cstddef>

#include "jutils/allocator.h"
#include "jutils/export.h"

namespace Utils {

class JUTILS_API HostAllocator final : public Allocator {
 public:
  HostAllocator() : lastSize_(0) {}

  using Allocator::alloc;
  // A chunk of the size rounded up to a multiple of 64 MiB; null after raising "Out of memory".
  void* alloc(std::size_t size) override;
  void free(void* block) override;
  // The size of the last chunk handed out (0 after a failure), whatever the block.
  std::size_t size(const void* block) override;
  std::size_t allocatedMemory() override;
  std::size_t internalFree() override;
  virtual void* alloc(std::size_t size, char unused);

 private:
  std::size_t lastSize_;
};

}  // namespace Utils
