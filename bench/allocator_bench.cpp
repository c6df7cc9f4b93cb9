// Allocation churn: every thread keeps 4,096 live blocks and makes steps of one free and one allocation, for
// the global operator new of the process (the kit's allocator), one kit arena per thread without a lock, the C
// library's malloc, jemalloc and mimalloc, on 1, 2, 4 and 8 threads. Sizes are 8-256 bytes, or 1 byte to
// 16 KiB evenly spread over the binary orders. jemalloc and mimalloc are loaded as private libraries, so that
// they replace nothing else in the process; jemalloc's thread-local state needs more static TLS than the
// loader keeps for libraries loaded late, so the program starts itself again with a larger reserve. A last case makes small requests while 10^5 blocks of mixed sizes
// are live, a quarter of them freed again, against malloc in the same state.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "jutils/host_allocator.h"
#include "jutils/memory_allocator.h"
#include "own_configuration.h"

namespace {

constexpr std::size_t kChunkBytes = std::size_t{64} << 20;

// Chunks of 64 MiB from the C library's heap, given back with the arena.
class HeapChunks final : public Utils::Allocator {
 public:
  using Allocator::alloc;
  void* alloc(std::size_t size) override {
    lastSize_ = (size + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    return aligned_alloc(4096, lastSize_);
  }
  void free(void* block) override { ::free(block); }
  std::size_t size(const void*) override { return lastSize_; }
  std::size_t allocatedMemory() override { return 0; }
  std::size_t internalFree() override { return 0; }

 private:
  std::size_t lastSize_ = 0;
};

struct FreshArena {
  FreshArena() : arena(&chunks) { arena.init(); }
  void* get(std::size_t size) { return arena.alloc(size, 0); }
  void put(void* block) { arena.free(block); }
  HeapChunks chunks;
  Utils::MemoryAllocator arena;
};

struct GlobalNew {
  void* get(std::size_t size) { return ::operator new(size); }
  void put(void* block) { ::operator delete(block); }
};

struct SystemHeap {
  void* get(std::size_t size) { return malloc(size); }
  void put(void* block) { free(block); }
};

// The malloc and free of a library loaded on its own.
struct LoadedHeap {
  using Malloc = void* (*)(std::size_t);
  using Free = void (*)(void*);
  LoadedHeap(const char* path, const char* mallocName, const char* freeName) {
    void* const library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      fprintf(stderr, "%s\n", dlerror());
      abort();
    }
    get = reinterpret_cast<Malloc>(dlsym(library, mallocName));
    put = reinterpret_cast<Free>(dlsym(library, freeName));
    if (!get || !put) abort();
  }
  Malloc get;
  Free put;
};

const LoadedHeap& jemallocHeap() {
  static const LoadedHeap heap(JEMALLOC_LIBRARY, "malloc", "free");
  return heap;
}
const LoadedHeap& mimallocHeap() {
  static const LoadedHeap heap(MIMALLOC_LIBRARY, "mi_malloc", "mi_free");
  return heap;
}

struct Jemalloc {
  void* get(std::size_t size) { return jemallocHeap().get(size); }
  void put(void* block) { jemallocHeap().put(block); }
};

struct Mimalloc {
  void* get(std::size_t size) { return mimallocHeap().get(size); }
  void put(void* block) { mimallocHeap().put(block); }
};

constexpr std::size_t kSlots = 4096;
constexpr std::size_t kSteps = 1 << 16;
constexpr int64_t kStepsPerThread = int64_t{1} << 21;

struct Step {
  uint32_t slot;
  uint32_t size;
};

std::vector<Step> makeSteps(bool mixed, int thread) {
  std::mt19937 random(12345 + static_cast<unsigned int>(thread));
  std::vector<Step> steps(kSteps);
  for (Step& step : steps) {
    step.slot = static_cast<uint32_t>(random() % kSlots);
    if (mixed) {
      const uint32_t order = static_cast<uint32_t>(random() % 14);
      step.size = (1u << order) + static_cast<uint32_t>(random() % (1u << order));
    } else {
      step.size = 8 + static_cast<uint32_t>(random() % 249);
    }
  }
  return steps;
}

// state.range(0): 0 for 8-256 bytes, 1 for 1 byte to 16 KiB.
template <class Heap>
void churn(benchmark::State& state) {
  Heap heap;
  const std::vector<Step> steps = makeSteps(state.range(0) != 0, state.thread_index());
  std::vector<void*> live(kSlots);
  for (std::size_t slot = 0; slot < kSlots; ++slot) live[slot] = heap.get(steps[slot].size);
  std::size_t next = 0;
  for (auto _ : state) {
    const Step& step = steps[next];
    next = (next + 1) & (kSteps - 1);
    heap.put(live[step.slot]);
    void* const block = heap.get(step.size);
    static_cast<char*>(block)[0] = 1;
    live[step.slot] = block;
    benchmark::DoNotOptimize(block);
  }
  for (void* block : live) heap.put(block);
  state.SetItemsProcessed(state.iterations());
}

void threadCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("mixed")->Arg(0)->Arg(1)->Iterations(kStepsPerThread)->UseRealTime();
  for (int threads : {1, 2, 4, 8}) benchmark->Threads(threads);
}

BENCHMARK_TEMPLATE(churn, GlobalNew)->Apply(threadCounts);
BENCHMARK_TEMPLATE(churn, FreshArena)->Apply(threadCounts);
BENCHMARK_TEMPLATE(churn, SystemHeap)->Apply(threadCounts);
BENCHMARK_TEMPLATE(churn, Jemalloc)->Apply(threadCounts);
BENCHMARK_TEMPLATE(churn, Mimalloc)->Apply(threadCounts);

constexpr std::size_t kLiveBlocks = 100000;
constexpr std::size_t kSmallRequests = 100000;

// Live blocks of 1 byte to 4 KiB spread over the binary orders, a random quarter of them freed; then the
// small requests, which alone are timed.
template <class Heap>
void smallAmongLive(benchmark::State& state) {
  std::mt19937 random(4242);
  std::vector<uint32_t> liveSizes(kLiveBlocks);
  for (uint32_t& size : liveSizes) {
    const uint32_t order = static_cast<uint32_t>(random() % 12);
    size = (1u << order) + static_cast<uint32_t>(random() % (1u << order));
  }
  std::vector<bool> freed(kLiveBlocks);
  for (std::size_t i = 0; i < kLiveBlocks; ++i) freed[i] = random() % 4 == 0;
  std::vector<uint32_t> smallSizes(kSmallRequests);
  for (uint32_t& size : smallSizes) size = 1 + static_cast<uint32_t>(random() % 56);
  std::vector<void*> live(kLiveBlocks);
  std::vector<void*> small(kSmallRequests);
  for (auto _ : state) {
    state.PauseTiming();
    Heap* const heap = new Heap;
    for (std::size_t i = 0; i < kLiveBlocks; ++i) live[i] = heap->get(liveSizes[i]);
    for (std::size_t i = 0; i < kLiveBlocks; ++i) {
      if (freed[i]) heap->put(live[i]);
    }
    state.ResumeTiming();
    for (std::size_t i = 0; i < kSmallRequests; ++i) {
      void* const block = heap->get(smallSizes[i]);
      static_cast<char*>(block)[0] = 1;
      small[i] = block;
    }
    benchmark::DoNotOptimize(small.data());
    state.PauseTiming();
    for (void* block : small) heap->put(block);
    for (std::size_t i = 0; i < kLiveBlocks; ++i) {
      if (!freed[i]) heap->put(live[i]);
    }
    delete heap;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSmallRequests));
}

void BM_ArenaSmallAmongLive(benchmark::State& state) { smallAmongLive<FreshArena>(state); }
void BM_MallocSmallAmongLive(benchmark::State& state) { smallAmongLive<SystemHeap>(state); }

BENCHMARK(BM_ArenaSmallAmongLive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocSmallAmongLive)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kStaticTls = "glibc.rtld.optional_static_tls=65536";
  const char* const tunables = getenv("GLIBC_TUNABLES");
  if (!tunables || !strstr(tunables, "optional_static_tls")) {
    const std::string value = tunables ? std::string(tunables) + ":" + kStaticTls : kStaticTls;
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    return 1;
  }
  OwnConfiguration configuration;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
