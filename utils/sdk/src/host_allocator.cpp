/*
 * Hands out chunks from JIF_MemAllocMin and does not take them back, since free does nothing. The
 * call rounds the size up in place, and alloc keeps the result for size to report. A failed alloc
 * raises an error and, if that returns, gives null.
 */
#include "jutils/host_allocator.h"

#include "jsys/mempool.h"
#include "jutils/result.h"

namespace Utils {

namespace {

constexpr unsigned int kOutOfMemory = 0x80000002;

// Raising an error allocates; a failure while one is raised on this thread returns null quietly.
thread_local bool raisingOutOfMemory = false;

class RaisingScope {
 public:
  RaisingScope() { raisingOutOfMemory = true; }
  // Runs also when raiseError leaves by an exception, so later failures on this thread are raised
  // again.
  ~RaisingScope() { raisingOutOfMemory = false; }
  RaisingScope(const RaisingScope&) = delete;
  RaisingScope& operator=(const RaisingScope&) = delete;
};

void raiseOutOfMemory() {
  if (raisingOutOfMemory) return;
  RaisingScope raising;
  raiseError(kOutOfMemory);
}

}  // namespace

void* HostAllocator::alloc(std::size_t size) {
  std::size_t rounded = size;
  void* const chunk = JIF_MemAllocMin(&rounded);
  if (!chunk) {
    lastSize_ = 0;
    raiseOutOfMemory();
    return nullptr;
  }
  lastSize_ = rounded;
  return chunk;
}

void HostAllocator::free(void*) {}

// Answers for the latest alloc whatever the pointer, so it must be asked before the next one.
std::size_t HostAllocator::size(const void*) { return lastSize_; }

std::size_t HostAllocator::allocatedMemory() { return 0; }

std::size_t HostAllocator::internalFree() { return 0; }

void* HostAllocator::alloc(std::size_t size, char) { return alloc(size); }

}  // namespace Utils
