// Allocation churn: a window of live blocks in which every step frees one block and allocates another, for
// the arena allocator (a MemoryAllocator over the host allocator), the C library's malloc, and the global
// operator new of the process (the arena behind its lock). Small requests are 1-56 bytes; mixed ones run
// from 1 byte to 16 KiB, evenly spread over the binary orders.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <random>
#include <vector>

#include "jutils/host_allocator.h"
#include "jutils/memory_allocator.h"

namespace {

constexpr std::size_t kSlots = 4096;
constexpr std::size_t kSteps = 1 << 16;

struct Step {
  uint32_t slot;
  uint32_t size;
};

std::vector<Step> makeSteps(bool mixed) {
  std::mt19937 random(12345);
  std::vector<Step> steps(kSteps);
  for (Step& step : steps) {
    step.slot = static_cast<uint32_t>(random() % kSlots);
    if (mixed) {
      const uint32_t order = static_cast<uint32_t>(random() % 14);
      step.size = (1u << order) + static_cast<uint32_t>(random() % (1u << order));
    } else {
      step.size = 1 + static_cast<uint32_t>(random() % 56);
    }
  }
  return steps;
}

struct ArenaHeap {
  ArenaHeap() : arena(&host) { arena.init(); }
  void* get(std::size_t size) { return arena.alloc(size, 0); }
  void put(void* block) { arena.free(block); }
  Utils::HostAllocator host;
  Utils::MemoryAllocator arena;
};

struct SystemHeap {
  void* get(std::size_t size) { return malloc(size); }
  void put(void* block) { free(block); }
};

struct GlobalNew {
  void* get(std::size_t size) { return ::operator new(size); }
  void put(void* block) { ::operator delete(block); }
};

template <class Heap>
void churn(benchmark::State& state, bool mixed) {
  static Heap heap;
  const std::vector<Step> steps = makeSteps(mixed);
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

void BM_ArenaSmall(benchmark::State& state) { churn<ArenaHeap>(state, false); }
void BM_MallocSmall(benchmark::State& state) { churn<SystemHeap>(state, false); }
void BM_GlobalNewSmall(benchmark::State& state) { churn<GlobalNew>(state, false); }
void BM_ArenaMixed(benchmark::State& state) { churn<ArenaHeap>(state, true); }
void BM_MallocMixed(benchmark::State& state) { churn<SystemHeap>(state, true); }
void BM_GlobalNewMixed(benchmark::State& state) { churn<GlobalNew>(state, true); }

BENCHMARK(BM_ArenaSmall);
BENCHMARK(BM_MallocSmall);
BENCHMARK(BM_GlobalNewSmall);
BENCHMARK(BM_ArenaMixed);
BENCHMARK(BM_MallocMixed);
BENCHMARK(BM_GlobalNewMixed);

}  // namespace
