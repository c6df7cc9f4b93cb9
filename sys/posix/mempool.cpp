// The memory pool: one large range of address space is reserved on first use and committed from its start in
// order, so blocks come out ascending and adjacent. The page size and the total are plain values without a
// lock; the process allocator calls the pool from one thread.
#include "jsys/mempool.h"

#include <sys/mman.h>
#include <unistd.h>

#include "jsys/assertion.h"

namespace {

constexpr size_t kReservedBytes = size_t{16} << 30;
constexpr size_t kMinimumGranularity = 0x4000000;

size_t pageSize_ = 0;
uint32_t total_ = 0;
char* reserved_ = nullptr;
size_t committed_ = 0;

// `granularity` is a power of two; a size that overflows the rounding becomes 0.
size_t roundUp(size_t size, size_t granularity) {
  if ((size & (granularity - 1)) == 0) return size;
  return (size | (granularity - 1)) + 1;
}

bool reserve() {
  if (reserved_) return true;
  void* range = mmap(nullptr, kReservedBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return false;
  // The heap's memory is first touched in bulk as objects load; in large pages, where the system offers them,
  // a first touch costs one fault for 2 MiB in place of one for each 4 KiB page.
  madvise(range, kReservedBytes, MADV_HUGEPAGE);
  reserved_ = static_cast<char*>(range);
  return true;
}

// Commits the next `size` bytes of the reservation; `size` is a whole number of pages.
void* commit(size_t size) {
  total_ += static_cast<uint32_t>(size);
  if (size == 0 || !reserve() || size > kReservedBytes - committed_) return nullptr;
  char* block = reserved_ + committed_;
  if (mprotect(block, size, PROT_READ | PROT_WRITE) != 0) return nullptr;
  committed_ += size;
  return block;
}

}  // namespace

extern "C" size_t JIF_MemInit(void) {
  if (pageSize_ == 0) {
    const long pageSize = sysconf(_SC_PAGESIZE);
    pageSize_ = pageSize > 0 ? static_cast<size_t>(pageSize) : 0;
    JF_ASSERT(pageSize_);
  }
  return pageSize_;
}

extern "C" void* JIF_MemAlloc(size_t size) { return commit(roundUp(size, pageSize_)); }

extern "C" void* JIF_MemAllocMin(size_t* size) {
  *size = roundUp(*size, kMinimumGranularity);
  return commit(*size);
}

extern "C" uint32_t JIF_MemTotal(void) { return total_; }
