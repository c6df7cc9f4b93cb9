// The process allocator: a MemoryAllocator over the host allocator behind one recursive lock (an error raised
// while memory runs out allocates again on the same thread). Only the host thread of the cooperative tasks
// reads the task-local default colour; other threads allocate in colour 0.
#include "process_allocator.h"

#include <pthread.h>
#include <stdlib.h>

#include <new>

#include "jsys/mempool.h"
#include "jutils/host_allocator.h"
#include "jutils/memory_allocator.h"
#include "system_blocks.h"

namespace Utils {

namespace {

#ifdef JUTILS_SYSTEM_HEAP
constexpr bool kSystemHeap = true;
#else
constexpr bool kSystemHeap = false;
#endif

constexpr std::size_t kArenaAlignment = 16;
constexpr unsigned int kNotImplemented = 0x80000001;
constexpr unsigned int kInvalidArgument = 0x80000003;

pthread_mutex_t processLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

class Locked {
 public:
  Locked() { pthread_mutex_lock(&processLock); }
  ~Locked() { pthread_mutex_unlock(&processLock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

void lockForFork() { pthread_mutex_lock(&processLock); }
void unlockInParent() { pthread_mutex_unlock(&processLock); }
// The child's only thread has a new id, so it cannot unlock what the parent's thread locked: it starts afresh.
void resetInChild() { processLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP; }

class ProcessAllocator final : public MemoryAllocator {
 public:
  explicit ProcessAllocator(Allocator* parent)
      : MemoryAllocator(parent), systemBlocks_(), systemBytes_(0), hostThread_(pthread_self()) {}

  void* alloc(std::size_t size) override {
    Locked locked;
    return allocate(size, kArenaAlignment, currentColor());
  }
  void* alloc(std::size_t size, int color) override {
    Locked locked;
    return allocate(size, kArenaAlignment, color & (kColors - 1));
  }
  void* allocAligned(std::size_t size, std::size_t alignment) {
    Locked locked;
    return allocate(size, alignment, currentColor());
  }
  void free(void* block) override {
    if (!block) return;
    Locked locked;
    if (inArena(block)) {
      MemoryAllocator::free(block);
      return;
    }
    SystemBlocks::Entry entry;
    if (systemBlocks_.remove(block, &entry)) {
      systemBytes_ -= entry.size;
      MemoryAllocator::adjustColorMemory(entry.color, -static_cast<std::ptrdiff_t>(entry.size));
    }
    ::free(block);
  }

  std::size_t size(const void* block) override {
    Locked locked;
    if (inArena(block)) return MemoryAllocator::size(block);
    const SystemBlocks::Entry* const entry = systemBlocks_.find(block);
    return entry ? entry->size : 0;
  }
  int color(const void* block) override {
    Locked locked;
    if (inArena(block)) return MemoryAllocator::color(block);
    const SystemBlocks::Entry* const entry = systemBlocks_.find(block);
    return entry ? entry->color : 0;
  }
  bool valid(const void* block) override {
    Locked locked;
    if (inArena(block)) return MemoryAllocator::valid(block);
    return systemBlocks_.find(block) != nullptr;
  }
  unsigned int setColor(void* block, int color) override {
    Locked locked;
    if (inArena(block)) return MemoryAllocator::setColor(block, color);
    SystemBlocks::Entry* const entry = block ? systemBlocks_.find(block) : nullptr;
    const int newColor = color & (kColors - 1);
    if (!entry || newColor == 0 || entry->color != 0) return kInvalidArgument;
    MemoryAllocator::adjustColorMemory(0, -static_cast<std::ptrdiff_t>(entry->size));
    MemoryAllocator::adjustColorMemory(newColor, static_cast<std::ptrdiff_t>(entry->size));
    entry->color = newColor;
    return 0;
  }

  std::size_t allocatedMemory() override {
    Locked locked;
    return MemoryAllocator::allocatedMemory() + systemBytes_;
  }
  std::size_t internalFree() override {
    Locked locked;
    return MemoryAllocator::internalFree();
  }
  unsigned int setDefaultColor(int color, int* previous) override {
    if (!onHostThread()) {
      if (previous) *previous = 0;
      return kNotImplemented;
    }
    Locked locked;
    return MemoryAllocator::setDefaultColor(color, previous);
  }
  int defaultColor() override { return onHostThread() ? MemoryAllocator::defaultColor() : 0; }
  std::size_t allocatedColorMemory(int color) override {
    Locked locked;
    return MemoryAllocator::allocatedColorMemory(color);
  }
  std::size_t freeColorMemory(int color) override {
    Locked locked;
    return MemoryAllocator::freeColorMemory(color);
  }
  void adjustColorMemory(int color, std::ptrdiff_t delta) override {
    Locked locked;
    MemoryAllocator::adjustColorMemory(color, delta);
  }

 private:
  bool onHostThread() const { return pthread_equal(pthread_self(), hostThread_) != 0; }
  int currentColor() { return onHostThread() ? MemoryAllocator::defaultColor() & (kColors - 1) : 0; }
  bool inArena(const void* block) const { return !kSystemHeap && block && contains(block); }

  void* allocate(std::size_t size, std::size_t alignment, int color) {
    if (!kSystemHeap && size <= kMaxRequest && alignment <= kArenaAlignment) {
      return MemoryAllocator::alloc(size, color);
    }
    return allocateSystem(size, alignment, color);
  }

  void* allocateSystem(std::size_t size, std::size_t alignment, int color) {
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
    MemoryAllocator::adjustColorMemory(color, static_cast<std::ptrdiff_t>(size));
    return block;
  }

  SystemBlocks systemBlocks_;
  std::size_t systemBytes_;
  pthread_t hostThread_;
};

ProcessAllocator* buildProcessAllocator() {
  JIF_MemInit();
  alignas(HostAllocator) static unsigned char hostStorage[sizeof(HostAllocator)];
  alignas(ProcessAllocator) static unsigned char storage[sizeof(ProcessAllocator)];
  HostAllocator* const host = new (hostStorage) HostAllocator();
  ProcessAllocator* const allocator = new (storage) ProcessAllocator(host);
  allocator->init();
  pthread_atfork(lockForFork, unlockInParent, resetInChild);
  return allocator;
}

ProcessAllocator& theProcessAllocator() {
  static ProcessAllocator* const allocator = buildProcessAllocator();
  return *allocator;
}

// Built when the library loads, so that the loading thread hosts the cooperative tasks.
[[maybe_unused]] const bool builtAtLoad = (theProcessAllocator(), true);

}  // namespace

Allocator* processAllocator() { return &theProcessAllocator(); }

void* processAllocate(std::size_t size, std::size_t alignment) {
  return theProcessAllocator().allocAligned(size, alignment);
}

void processRelease(void* block) noexcept { theProcessAllocator().free(block); }

}  // namespace Utils
