// The pools: one lump allocator per size class, made on first use and never destroyed.
#include "jkwheels/block_pools.h"

#include <new>

#include "jkwheels/lump_allocator.h"
#include "jkwheels/spin_lock.h"

namespace {

constexpr std::size_t kPoolStep = 16;
constexpr std::size_t kPooledBytes = 512;
constexpr std::size_t kPoolCount = kPooledBytes / kPoolStep;
constexpr unsigned int kFirstLump = 0x10000u;
constexpr unsigned int kLump = 0x40000u;

// The blocks of one size class: a lump allocator, which holds no lock, behind a spin lock.
class Pool {
 public:
  explicit Pool(unsigned int slotSize) : lumps_(slotSize, kFirstLump, kLump, kPoolStep) {}

  void* allocate() {
    JtSpinLocker locker(lock_);
    return lumps_.allocObj();
  }
  // False, leaving the block alone, when no lump of the pool holds it.
  bool release(void* block) {
    JtSpinLocker locker(lock_);
    return lumps_.release(block);
  }

 private:
  JtSpinLock lock_;
  LumpAllocator lumps_;
};

Pool* makePools() {
  Pool* const pools = static_cast<Pool*>(::operator new(kPoolCount * sizeof(Pool)));
  for (std::size_t i = 0; i < kPoolCount; ++i) ::new (&pools[i]) Pool(static_cast<unsigned int>((i + 1) * kPoolStep));
  return pools;
}

bool pooled(std::size_t size) { return size != 0 && size <= kPooledBytes; }

// The pool of a size from 1 to kPooledBytes.
Pool& poolOf(std::size_t size) {
  static Pool* const pools = makePools();
  return pools[(size - 1) / kPoolStep];
}

}  // namespace

void* JtBlockPools::allocate(std::size_t size) {
  if (!pooled(size)) return ::operator new(size);
  void* const block = poolOf(size).allocate();
  if (!block) throw std::bad_alloc();
  return block;
}

void JtBlockPools::release(void* block, std::size_t size) {
  if (!block || (pooled(size) && poolOf(size).release(block))) return;
  ::operator delete(block);
}
