// The process allocator. A thread's cache holds, for each size class, a stack of listed blocks of the arena
// (busy to the arena's walks and merges), and for each colour the bytes that the thread allocated from or
// freed into caches since they were last counted into the arena's totals. Only the owning thread touches its
// stacks and counts outside a lock; a stack grows by storing the block before its count, so a forked child
// finds every stack whole. Batches of blocks move between the stacks and a depot per class under the depot's
// own lock, and between the stacks and the arena under the arena's lock, which the depots give their blocks
// to once no thread holds a cache; with each batch that goes through the arena the cache's counts move into
// the arena's totals, and readers add the counts still in the caches under the arena's lock. A depot's
// blocks are free to the arena's totals, so moving them changes no total. The arena's lock is recursive: an
// error raised while memory runs out allocates again on the same thread; it is taken before a depot's.
#include "jutils/process_allocator.h"

#include <pthread.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "chunk_ranges.h"
#include "jsys/assertion.h"
#include "jsys/mempool.h"
#include "jutils/host_allocator.h"
#include "size_classes.h"
#include "system_blocks.h"

namespace Utils {

struct ThreadCache;

namespace {

#ifdef JUTILS_SYSTEM_HEAP
constexpr bool kSystemHeap = true;
#else
constexpr bool kSystemHeap = false;
#endif

constexpr std::size_t kArenaAlignment = 16;
constexpr unsigned int kNotImplemented = 0x80000001;
constexpr unsigned int kInvalidArgument = 0x80000003;
constexpr int kColorMask = MemoryAllocator::kColors - 1;
constexpr int kTaskColor = -1;
constexpr uint32_t kStateBits = MemHeadBase::kBusyBit | MemHeadBase::kBoundBit | MemHeadBase::kListedBit;

class Locked {
 public:
  explicit Locked(pthread_mutex_t& lock) : lock_(lock) { pthread_mutex_lock(&lock_); }
  ~Locked() { pthread_mutex_unlock(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pthread_mutex_t& lock_;
};

MemHead* headOf(const void* block) {
  return static_cast<MemHead*>(reinterpret_cast<MemHeadBase*>(static_cast<char*>(const_cast<void*>(block)) - 4));
}
void* userOf(MemHead* head) { return reinterpret_cast<char*>(head) + 4; }

// The arena reads the heads of blocks that threads hand out or take back without its lock; their size and
// busy bit never change meanwhile.
void storeHead(MemHead* head, uint32_t word) { __atomic_store_n(&head->sizeandcolor, word, __ATOMIC_RELAXED); }

// The value of a thread's cache key once the cache went back: the thread allocates through the lock.
char endedMark;
void* const kEnded = &endedMark;

// Every allocator has its own number, never used again, so that a thread finds its cache of the allocator it
// used last without asking for its key; a null cache there means that the thread's cache went back.
std::atomic<uint64_t> allocatorNumbers{1};
struct LastCache {
  uint64_t allocator;
  ThreadCache* cache;
};
thread_local LastCache lastCache __attribute__((tls_model("initial-exec"))) = {0, nullptr};

// The blocks of one class, the latest on top.
template <std::size_t kCapacity>
struct BlockStack {
  std::atomic<std::size_t> count;
  MemHead* blocks[kCapacity];
};

constexpr std::size_t kHeldBlocks = SizeClasses::kMostHeld;
// Beyond these bytes in its stacks, a thread gives a batch back whenever a stack holds one.
constexpr std::size_t kCacheBytes = std::size_t{4} << 20;
constexpr std::size_t kDepotBlocks = 1024;
constexpr std::size_t kDepotBytes = std::size_t{1} << 20;

// The bound of a class's depot.
constexpr std::size_t depotBlocks(int sizeClass) {
  const std::size_t blocks = kDepotBytes / SizeClasses::blockBytes(sizeClass);
  return blocks < kDepotBlocks ? blocks : kDepotBlocks;
}

// The batches of one class that threads gave back, under a lock of its own, on cache lines of its own.
struct alignas(64) Depot {
  pthread_mutex_t lock;
  BlockStack<kDepotBlocks> stack;
};

}  // namespace

// One thread's blocks at hand, and the bytes it counted since its last batch, by colour; in the owner's list.
struct ThreadCache {
  ProcessAllocatorImpl* owner;
  bool onHostThread;
  ThreadCache* previous;
  ThreadCache* next;
  BlockStack<kHeldBlocks> stacks[SizeClasses::kCount];
  // The bytes of the blocks on the stacks, each counted at its class's size.
  std::size_t heldBytes;
  std::atomic<std::ptrdiff_t> colorBytes[MemoryAllocator::kColors];

  void count(int color, std::ptrdiff_t bytes) {
    std::atomic<std::ptrdiff_t>& counted = colorBytes[color];
    counted.store(counted.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
  }
};

class ProcessAllocatorImpl {
 public:
  ProcessAllocatorImpl(Allocator* parent, bool systemHeap);
  ~ProcessAllocatorImpl();
  ProcessAllocatorImpl(const ProcessAllocatorImpl&) = delete;
  ProcessAllocatorImpl& operator=(const ProcessAllocatorImpl&) = delete;

  void attach(ProcessAllocator* owner);
  void detach();

  // A colour below 0 stands for the calling task's.
  void* allocate(std::size_t size, std::size_t alignment, int color);
  void release(void* block);
  int currentColor() { return onHostThread() ? hostColor() : 0; }
  int hostColor() { return owner_->MemoryAllocator::defaultColor() & kColorMask; }
  bool onHostThread() const { return pthread_equal(pthread_self(), hostThread_) != 0; }
  bool inArena(const void* block) const { return block && chunks_.contains(block); }
  // The bytes that caches counted since their last batch: of one colour, or of all.
  std::ptrdiff_t cachedBytes(int color) const;
  std::ptrdiff_t cachedBytes() const;

  static void lockForFork();
  static void unlockInParent();
  static void resetInChild();

  // What every call reads comes first; the lock and what it guards stay off those cache lines, which other
  // threads would otherwise lose with each batch.
  ChunkRanges chunks_;

 private:
  ProcessAllocator* owner_;
  const uint64_t number_;
  pthread_key_t cacheKey_;
  const pthread_t hostThread_;
  const bool systemHeap_;

 public:
  alignas(64) pthread_mutex_t lock_;
  SystemBlocks systemBlocks_;
  std::size_t systemBytes_;

 private:
  static void cacheEnds(void* cache);

  ThreadCache* threadCache();
  ThreadCache* newThreadCache();
  void* allocateCached(ThreadCache& cache, int sizeClass, int color);
  std::size_t refill(ThreadCache& cache, int sizeClass);
  std::size_t refillFromArena(ThreadCache& cache, int sizeClass);
  void cacheBlock(ThreadCache& cache, MemHead* head, uint32_t word);
  std::size_t drain(ThreadCache& cache, int sizeClass);
  std::size_t drainToArena(ThreadCache& cache, int sizeClass);
  static std::size_t keepAfterBatch(BlockStack<kHeldBlocks>& stack, std::size_t batch);
  void countBatch(ThreadCache& cache);
  // Gives the cache's blocks and counts to the arena and forgets the cache; under the lock.
  void retire(ThreadCache* cache);
  // Frees the blocks into the arena; reorders them.
  void giveBack(MemHead** blocks, std::size_t count);
  void* allocateSystem(std::size_t size, std::size_t alignment, int color);
  void releaseSystem(void* block);

  ThreadCache* caches_;
  Depot depots_[SizeClasses::kCount];
  ProcessAllocatorImpl* nextAllocator_;
};

namespace {

// Every allocator of the process, so that a fork finds them all.
pthread_mutex_t allocatorsLock = PTHREAD_MUTEX_INITIALIZER;
ProcessAllocatorImpl* allocators = nullptr;
pthread_once_t forkHandlers = PTHREAD_ONCE_INIT;

void installForkHandlers() {
  pthread_atfork(ProcessAllocatorImpl::lockForFork, ProcessAllocatorImpl::unlockInParent,
                 ProcessAllocatorImpl::resetInChild);
}

}  // namespace

ProcessAllocatorImpl::ProcessAllocatorImpl(Allocator* parent, bool systemHeap)
    : chunks_(parent),
      owner_(nullptr),
      number_(allocatorNumbers.fetch_add(1)),
      cacheKey_(),
      hostThread_(pthread_self()),
      systemHeap_(systemHeap),
      lock_(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP),
      systemBlocks_(),
      systemBytes_(0),
      caches_(nullptr),
      depots_(),
      nextAllocator_(nullptr) {
  for (Depot& depot : depots_) depot.lock = PTHREAD_MUTEX_INITIALIZER;
}

ProcessAllocatorImpl::~ProcessAllocatorImpl() {
  for (Depot& depot : depots_) pthread_mutex_destroy(&depot.lock);
  pthread_mutex_destroy(&lock_);
}

void ProcessAllocatorImpl::attach(ProcessAllocator* owner) {
  owner_ = owner;
  JF_ASSERT(pthread_key_create(&cacheKey_, cacheEnds) == 0);
  pthread_once(&forkHandlers, installForkHandlers);
  pthread_mutex_lock(&allocatorsLock);
  nextAllocator_ = allocators;
  allocators = this;
  pthread_mutex_unlock(&allocatorsLock);
}

void ProcessAllocatorImpl::detach() {
  pthread_mutex_lock(&allocatorsLock);
  ProcessAllocatorImpl** link = &allocators;
  while (*link != this) link = &(*link)->nextAllocator_;
  *link = nextAllocator_;
  pthread_mutex_unlock(&allocatorsLock);
  pthread_key_delete(cacheKey_);
  Locked locked(lock_);
  while (caches_) retire(caches_);
}

// Allocation and release.

void* ProcessAllocatorImpl::allocate(std::size_t size, std::size_t alignment, int color) {
  if (!systemHeap_ && alignment <= kArenaAlignment) {
    if (size <= SizeClasses::kLargestRequest) {
      if (ThreadCache* const cache = threadCache()) {
        if (color < 0) color = cache->onHostThread ? hostColor() : 0;
        return allocateCached(*cache, SizeClasses::ofRequest(size), color);
      }
    }
    if (color < 0) color = currentColor();
    if (size <= MemoryAllocator::kMaxRequest) {
      Locked locked(lock_);
      return owner_->MemoryAllocator::alloc(size, color);
    }
  }
  if (color < 0) color = currentColor();
  Locked locked(lock_);
  return allocateSystem(size, alignment, color);
}

void* ProcessAllocatorImpl::allocateCached(ThreadCache& cache, int sizeClass, int color) {
  BlockStack<kHeldBlocks>& stack = cache.stacks[sizeClass];
  std::size_t count = stack.count.load(std::memory_order_relaxed);
  if (count == 0 && (count = refill(cache, sizeClass)) == 0) return nullptr;
  stack.count.store(--count, std::memory_order_relaxed);
  cache.heldBytes -= SizeClasses::blockBytes(sizeClass);
  MemHead* const head = stack.blocks[count];
  const uint32_t bytes = head->sizeandcolor & MemHeadBase::kSizeMask;
  storeHead(head, bytes | MemHeadBase::kBusyBit | static_cast<uint32_t>(color) << MemHeadBase::kColorShift);
  cache.count(color, static_cast<std::ptrdiff_t>(bytes));
  return userOf(head);
}

// A batch from the class's depot, or else carved from the arena; gives the blocks on the stack. The stack
// changes under the lock that the blocks come through, so that a forked child finds every block in one place.
std::size_t ProcessAllocatorImpl::refill(ThreadCache& cache, int sizeClass) {
  BlockStack<kHeldBlocks>& stack = cache.stacks[sizeClass];
  std::size_t count = 0;
  {
    BlockStack<kDepotBlocks>& depot = depots_[sizeClass].stack;
    Locked locked(depots_[sizeClass].lock);
    const std::size_t inDepot = depot.count.load(std::memory_order_relaxed);
    if (inDepot > 0) {
      count = std::min(inDepot, SizeClasses::batch(sizeClass));
      std::copy(depot.blocks + inDepot - count, depot.blocks + inDepot, stack.blocks);
      depot.count.store(inDepot - count, std::memory_order_relaxed);
      stack.count.store(count, std::memory_order_release);
    }
  }
  if (count == 0) count = refillFromArena(cache, sizeClass);
  cache.heldBytes += count * SizeClasses::blockBytes(sizeClass);
  return count;
}

// With the blocks, the cache's colour counts go into the arena's totals.
std::size_t ProcessAllocatorImpl::refillFromArena(ThreadCache& cache, int sizeClass) {
  BlockStack<kHeldBlocks>& stack = cache.stacks[sizeClass];
  Locked locked(lock_);
  countBatch(cache);
  MemHead* block = nullptr;
  owner_->takeListedBlocks(SizeClasses::blockBytes(sizeClass), SizeClasses::batch(sizeClass), &block);
  std::size_t count = 0;
  for (; block; block = *block->nextSmall()) stack.blocks[count++] = block;
  stack.count.store(count, std::memory_order_release);
  return count;
}

void ProcessAllocatorImpl::release(void* block) {
  if (!block) return;
  if (inArena(block)) {
    MemHead* const head = headOf(block);
    const uint32_t word = head->sizeandcolor;
    if ((word & kStateBits) == MemHeadBase::kBusyBit && (word & MemHeadBase::kSizeMask) <= SizeClasses::kLargestBlock) {
      if (ThreadCache* const cache = threadCache()) {
        cacheBlock(*cache, head, word);
        return;
      }
    }
    Locked locked(lock_);
    owner_->MemoryAllocator::free(block);
    return;
  }
  Locked locked(lock_);
  releaseSystem(block);
}

void ProcessAllocatorImpl::cacheBlock(ThreadCache& cache, MemHead* head, uint32_t word) {
  const uint32_t bytes = word & MemHeadBase::kSizeMask;
  cache.count(static_cast<int>(word >> MemHeadBase::kColorShift), -static_cast<std::ptrdiff_t>(bytes));
  storeHead(head, bytes | MemHeadBase::kBusyBit | MemHeadBase::kListedBit);
  const int sizeClass = SizeClasses::ofBlock(bytes);
  BlockStack<kHeldBlocks>& stack = cache.stacks[sizeClass];
  std::size_t count = stack.count.load(std::memory_order_relaxed);
  const bool full = cache.heldBytes > kCacheBytes;
  if (count >= (full ? SizeClasses::batch(sizeClass) : SizeClasses::held(sizeClass))) count = drain(cache, sizeClass);
  stack.blocks[count] = head;
  stack.count.store(count + 1, std::memory_order_release);
  cache.heldBytes += SizeClasses::blockBytes(sizeClass);
}

// Moves the oldest batch of the stack to the class's depot, or to the arena when the depot is full; gives
// the blocks left on the stack.
std::size_t ProcessAllocatorImpl::drain(ThreadCache& cache, int sizeClass) {
  BlockStack<kHeldBlocks>& stack = cache.stacks[sizeClass];
  const std::size_t batch = SizeClasses::batch(sizeClass);
  cache.heldBytes -= batch * SizeClasses::blockBytes(sizeClass);
  {
    BlockStack<kDepotBlocks>& depot = depots_[sizeClass].stack;
    Locked locked(depots_[sizeClass].lock);
    const std::size_t inDepot = depot.count.load(std::memory_order_relaxed);
    if (inDepot + batch <= depotBlocks(sizeClass)) {
      std::copy(stack.blocks, stack.blocks + batch, depot.blocks + inDepot);
      depot.count.store(inDepot + batch, std::memory_order_relaxed);
      return keepAfterBatch(stack, batch);
    }
  }
  return drainToArena(cache, sizeClass);
}

// With the blocks, the cache's colour counts go into the arena's totals.
std::size_t ProcessAllocatorImpl::drainToArena(ThreadCache& cache, int sizeClass) {
  BlockStack<kHeldBlocks>& stack = cache.stacks[sizeClass];
  Locked locked(lock_);
  countBatch(cache);
  giveBack(stack.blocks, SizeClasses::batch(sizeClass));
  return keepAfterBatch(stack, SizeClasses::batch(sizeClass));
}

// Moves the blocks above the first batch down; gives their number.
std::size_t ProcessAllocatorImpl::keepAfterBatch(BlockStack<kHeldBlocks>& stack, std::size_t batch) {
  const std::size_t kept = stack.count.load(std::memory_order_relaxed) - batch;
  std::copy(stack.blocks + batch, stack.blocks + batch + kept, stack.blocks);
  stack.count.store(kept, std::memory_order_release);
  return kept;
}

void ProcessAllocatorImpl::giveBack(MemHead** blocks, std::size_t count) { owner_->freeListedBlocks(blocks, count); }

void ProcessAllocatorImpl::countBatch(ThreadCache& cache) {
  for (int color = 0; color < MemoryAllocator::kColors; ++color) {
    const std::ptrdiff_t bytes = cache.colorBytes[color].load(std::memory_order_relaxed);
    if (bytes == 0) continue;
    owner_->countListedBytes(color, bytes);
    cache.colorBytes[color].store(0, std::memory_order_relaxed);
  }
}

std::ptrdiff_t ProcessAllocatorImpl::cachedBytes(int color) const {
  std::ptrdiff_t bytes = 0;
  for (const ThreadCache* cache = caches_; cache; cache = cache->next) {
    bytes += cache->colorBytes[color].load(std::memory_order_relaxed);
  }
  return bytes;
}

std::ptrdiff_t ProcessAllocatorImpl::cachedBytes() const {
  std::ptrdiff_t bytes = 0;
  for (int color = 0; color < MemoryAllocator::kColors; ++color) bytes += cachedBytes(color);
  return bytes;
}

// Thread caches.

ThreadCache* ProcessAllocatorImpl::threadCache() {
  if (lastCache.allocator == number_) return lastCache.cache;
  void* const value = pthread_getspecific(cacheKey_);
  ThreadCache* const cache = value == kEnded ? nullptr : value ? static_cast<ThreadCache*>(value) : newThreadCache();
  if (cache || value == kEnded) lastCache = {number_, cache};
  return cache;
}

// The record lives on the system heap, so that it never counts in the colours.
ThreadCache* ProcessAllocatorImpl::newThreadCache() {
  void* const memory = calloc(1, sizeof(ThreadCache));
  if (!memory) return nullptr;
  ThreadCache* const cache = new (memory) ThreadCache();
  cache->owner = this;
  cache->onHostThread = onHostThread();
  Locked locked(lock_);
  if (pthread_setspecific(cacheKey_, cache) != 0) {
    ::free(memory);
    return nullptr;
  }
  cache->next = caches_;
  if (caches_) caches_->previous = cache;
  caches_ = cache;
  return cache;
}

// Runs when a thread ends. An allocation after it goes through the lock.
void ProcessAllocatorImpl::cacheEnds(void* value) {
  if (value == kEnded) return;
  ThreadCache* const cache = static_cast<ThreadCache*>(value);
  ProcessAllocatorImpl* const allocator = cache->owner;
  {
    Locked locked(allocator->lock_);
    allocator->retire(cache);
  }
  pthread_setspecific(allocator->cacheKey_, kEnded);
  if (lastCache.allocator == allocator->number_) lastCache.cache = nullptr;
}

// The last cache to go takes the depots along.
void ProcessAllocatorImpl::retire(ThreadCache* cache) {
  countBatch(*cache);
  for (BlockStack<kHeldBlocks>& stack : cache->stacks) giveBack(stack.blocks, stack.count.load(std::memory_order_relaxed));
  (cache->previous ? cache->previous->next : caches_) = cache->next;
  if (cache->next) cache->next->previous = cache->previous;
  cache->~ThreadCache();
  ::free(cache);
  if (caches_) return;
  for (Depot& depot : depots_) {
    Locked locked(depot.lock);
    giveBack(depot.stack.blocks, depot.stack.count.load(std::memory_order_relaxed));
    depot.stack.count.store(0, std::memory_order_relaxed);
  }
}

// Fork: the child's only thread keeps its cache; the caches of the others go back to the arena.

void ProcessAllocatorImpl::lockForFork() {
  pthread_mutex_lock(&allocatorsLock);
  for (ProcessAllocatorImpl* allocator = allocators; allocator; allocator = allocator->nextAllocator_) {
    pthread_mutex_lock(&allocator->lock_);
    for (Depot& depot : allocator->depots_) pthread_mutex_lock(&depot.lock);
  }
}

void ProcessAllocatorImpl::unlockInParent() {
  for (ProcessAllocatorImpl* allocator = allocators; allocator; allocator = allocator->nextAllocator_) {
    for (Depot& depot : allocator->depots_) pthread_mutex_unlock(&depot.lock);
    pthread_mutex_unlock(&allocator->lock_);
  }
  pthread_mutex_unlock(&allocatorsLock);
}

// The child's thread has a new id, so it cannot unlock what the parent's thread locked: locks start afresh.
void ProcessAllocatorImpl::resetInChild() {
  allocatorsLock = PTHREAD_MUTEX_INITIALIZER;
  for (ProcessAllocatorImpl* allocator = allocators; allocator; allocator = allocator->nextAllocator_) {
    allocator->lock_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    for (Depot& depot : allocator->depots_) depot.lock = PTHREAD_MUTEX_INITIALIZER;
    const void* const own = pthread_getspecific(allocator->cacheKey_);
    ThreadCache* cache = allocator->caches_;
    while (cache) {
      ThreadCache* const next = cache->next;
      if (cache != own) allocator->retire(cache);
      cache = next;
    }
  }
}

// The system heap.

void* ProcessAllocatorImpl::allocateSystem(std::size_t size, std::size_t alignment, int color) {
  const std::size_t bytes = size ? size : 1;
  void* block = nullptr;
  if (alignment <= kArenaAlignment) {
    block = malloc(bytes);
  } else if (posix_memalign(&block, alignment, bytes) != 0) {
    block = nullptr;
  }
  if (!block) return nullptr;
  if (!systemBlocks_.insert(block, size, color)) {
    ::free(block);
    return nullptr;
  }
  systemBytes_ += size;
  owner_->MemoryAllocator::adjustColorMemory(color, static_cast<std::ptrdiff_t>(size));
  return block;
}

void ProcessAllocatorImpl::releaseSystem(void* block) {
  SystemBlocks::Entry entry;
  if (systemBlocks_.remove(block, &entry)) {
    systemBytes_ -= entry.size;
    owner_->MemoryAllocator::adjustColorMemory(entry.color, -static_cast<std::ptrdiff_t>(entry.size));
  }
  ::free(block);
}

// The allocator's state.

ProcessAllocatorState::ProcessAllocatorState(Allocator* parent, bool systemHeap) : impl_(nullptr) {
  void* const memory = aligned_alloc(alignof(ProcessAllocatorImpl), sizeof(ProcessAllocatorImpl));
  JF_ASSERT(memory);
  impl_ = new (memory) ProcessAllocatorImpl(parent, systemHeap);
}

ProcessAllocatorState::~ProcessAllocatorState() {
  impl_->~ProcessAllocatorImpl();
  ::free(impl_);
}

Allocator* ProcessAllocatorState::chunkSource() const { return &impl_->chunks_; }

// The allocator.

ProcessAllocator::ProcessAllocator(Allocator* parent, bool systemHeap)
    : ProcessAllocatorState(parent, systemHeap), MemoryAllocator(chunkSource()) {
  init();
  impl_->attach(this);
}

ProcessAllocator::~ProcessAllocator() { impl_->detach(); }

void* ProcessAllocator::alloc(std::size_t size) { return impl_->allocate(size, kArenaAlignment, kTaskColor); }

void* ProcessAllocator::alloc(std::size_t size, int color) {
  return impl_->allocate(size, kArenaAlignment, color & kColorMask);
}

void* ProcessAllocator::allocAligned(std::size_t size, std::size_t alignment) {
  return impl_->allocate(size, alignment, kTaskColor);
}

void ProcessAllocator::free(void* block) { impl_->release(block); }

std::size_t ProcessAllocator::size(const void* block) {
  Locked locked(impl_->lock_);
  if (impl_->inArena(block)) return MemoryAllocator::size(block);
  const SystemBlocks::Entry* const entry = impl_->systemBlocks_.find(block);
  return entry ? entry->size : 0;
}

int ProcessAllocator::color(const void* block) {
  Locked locked(impl_->lock_);
  if (impl_->inArena(block)) return MemoryAllocator::color(block);
  const SystemBlocks::Entry* const entry = impl_->systemBlocks_.find(block);
  return entry ? entry->color : 0;
}

bool ProcessAllocator::valid(const void* block) {
  Locked locked(impl_->lock_);
  if (impl_->inArena(block)) return MemoryAllocator::valid(block);
  return impl_->systemBlocks_.find(block) != nullptr;
}

unsigned int ProcessAllocator::setColor(void* block, int color) {
  Locked locked(impl_->lock_);
  if (impl_->inArena(block)) return MemoryAllocator::setColor(block, color);
  SystemBlocks::Entry* const entry = block ? impl_->systemBlocks_.find(block) : nullptr;
  const int newColor = color & kColorMask;
  if (!entry || newColor == 0 || entry->color != 0) return kInvalidArgument;
  MemoryAllocator::adjustColorMemory(0, -static_cast<std::ptrdiff_t>(entry->size));
  MemoryAllocator::adjustColorMemory(newColor, static_cast<std::ptrdiff_t>(entry->size));
  entry->color = newColor;
  return 0;
}

std::size_t ProcessAllocator::allocatedMemory() {
  Locked locked(impl_->lock_);
  return MemoryAllocator::allocatedMemory() + impl_->systemBytes_ + static_cast<std::size_t>(impl_->cachedBytes());
}

std::size_t ProcessAllocator::internalFree() {
  Locked locked(impl_->lock_);
  return MemoryAllocator::internalFree() - static_cast<std::size_t>(impl_->cachedBytes());
}

unsigned int ProcessAllocator::setDefaultColor(int color, int* previous) {
  if (!impl_->onHostThread()) {
    if (previous) *previous = 0;
    return kNotImplemented;
  }
  Locked locked(impl_->lock_);
  return MemoryAllocator::setDefaultColor(color, previous);
}

int ProcessAllocator::defaultColor() { return impl_->onHostThread() ? MemoryAllocator::defaultColor() : 0; }

std::size_t ProcessAllocator::allocatedColorMemory(int color) {
  Locked locked(impl_->lock_);
  return MemoryAllocator::allocatedColorMemory(color) + static_cast<std::size_t>(impl_->cachedBytes(color & kColorMask));
}

// Blocks in the caches are free bytes of colour 0.
std::size_t ProcessAllocator::freeColorMemory(int color) {
  Locked locked(impl_->lock_);
  const std::ptrdiff_t cached = (color & kColorMask) == 0 ? impl_->cachedBytes() : 0;
  return MemoryAllocator::freeColorMemory(color) - static_cast<std::size_t>(cached);
}

void ProcessAllocator::adjustColorMemory(int color, std::ptrdiff_t delta) {
  Locked locked(impl_->lock_);
  MemoryAllocator::adjustColorMemory(color, delta);
}

// The process's allocator.

namespace {

ProcessAllocator* buildProcessAllocator() {
  JIF_MemInit();
  alignas(HostAllocator) static unsigned char hostStorage[sizeof(HostAllocator)];
  alignas(ProcessAllocator) static unsigned char storage[sizeof(ProcessAllocator)];
  HostAllocator* const host = new (hostStorage) HostAllocator();
  return new (storage) ProcessAllocator(host, kSystemHeap);
}

ProcessAllocator& theProcessAllocator() {
  static ProcessAllocator* const allocator = buildProcessAllocator();
  return *allocator;
}

// Built when the library loads, so that the loading thread hosts the cooperative tasks.
[[maybe_unused]] const bool builtAtLoad = (theProcessAllocator(), true);

}  // namespace

Allocator* Allocator::theAllocator() { return &theProcessAllocator(); }

void* processAllocate(std::size_t size, std::size_t alignment) {
  return theProcessAllocator().allocAligned(size, alignment);
}

void processRelease(void* block) noexcept { theProcessAllocator().free(block); }

}  // namespace Utils
