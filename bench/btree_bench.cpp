// The persistent B-tree held in memory against absl::btree_map and std::map, over 10^6 OID keys in random
// order: building the map by insertion, finding every key, and removing every key. The B-tree runs at the OID
// index's order (1020) and at the class-name index's (120). The peers hold the OIDs' three words as a plain
// value with an inline comparison and take their memory from the C library's heap, as a program of their own
// would. Each figure is the median of three repetitions.
#include <absl/container/btree_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/oid.h"

namespace {

typedef BTree<OID, OID, 0> Tree;

constexpr uint32_t kKeys = 1000000;

const std::vector<OID>& keys() {
  static const std::vector<OID> theKeys = [] {
    std::vector<OID> made;
    made.reserve(kKeys);
    for (uint32_t i = 1; i <= kKeys; ++i) made.push_back(OID(1, i * 2654435761u, i));
    std::shuffle(made.begin(), made.end(), std::mt19937(2026));
    return made;
  }();
  return theKeys;
}

std::unique_ptr<Tree> filledTree(unsigned int order) {
  std::unique_ptr<Tree> tree(new Tree(order));
  for (const OID& key : keys()) tree->insert(key, key);
  return tree;
}

// The three words of an OID as a plain value, ordered inline.
struct PlainKey {
  uint32_t machine;
  uint32_t time;
  uint32_t tick;
  bool operator<(const PlainKey& other) const {
    if (machine != other.machine) return machine < other.machine;
    if (time != other.time) return time < other.time;
    return tick < other.tick;
  }
};

const std::vector<PlainKey>& plainKeys() {
  static const std::vector<PlainKey> theKeys = [] {
    std::vector<PlainKey> made;
    made.reserve(kKeys);
    for (const OID& key : keys()) made.push_back({key.machineNum(), key.timeBits(), key.tickBits()});
    return made;
  }();
  return theKeys;
}

// The C library's heap, for the peers: the process's own operator new is the kit's allocator.
template <class T>
struct HeapAllocator {
  typedef T value_type;
  HeapAllocator() = default;
  template <class U>
  HeapAllocator(const HeapAllocator<U>&) {}
  T* allocate(std::size_t count) {
    if (void* block = std::malloc(count * sizeof(T))) return static_cast<T*>(block);
    throw std::bad_alloc();
  }
  void deallocate(T* block, std::size_t) { std::free(block); }
  template <class U>
  bool operator==(const HeapAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const HeapAllocator<U>&) const { return false; }
};

typedef HeapAllocator<std::pair<const PlainKey, PlainKey>> PairAllocator;
typedef absl::btree_map<PlainKey, PlainKey, std::less<PlainKey>, PairAllocator> AbslMap;
typedef std::map<PlainKey, PlainKey, std::less<PlainKey>, PairAllocator> StdMap;

template <class Map>
void filledPlain(Map& map) {
  for (const PlainKey& key : plainKeys()) map.emplace(key, key);
}

template <class Map>
void plainInsert(benchmark::State& state) {
  plainKeys();
  for (auto _ : state) {
    Map map;
    filledPlain(map);
    state.PauseTiming();
    map.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class Map>
void plainFind(benchmark::State& state) {
  Map map;
  filledPlain(map);
  for (auto _ : state) {
    uint32_t found = 0;
    for (const PlainKey& key : plainKeys()) found += map.find(key) != map.end() ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class Map>
void plainRemove(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Map> map(new Map);
    filledPlain(*map);
    state.ResumeTiming();
    for (const PlainKey& key : plainKeys()) map->erase(key);
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void treeInsert(benchmark::State& state) {
  const unsigned int order = static_cast<unsigned int>(state.range(0));
  keys();
  for (auto _ : state) {
    std::unique_ptr<Tree> tree(new Tree(order));
    for (const OID& key : keys()) tree->insert(key, key);
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void treeFind(benchmark::State& state) {
  std::unique_ptr<Tree> tree = filledTree(static_cast<unsigned int>(state.range(0)));
  Tree::Cursor cursor(*tree, true);
  for (auto _ : state) {
    uint32_t found = 0;
    for (const OID& key : keys()) {
      cursor.reset();
      found += cursor.seek(key) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void treeRemove(benchmark::State& state) {
  const unsigned int order = static_cast<unsigned int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Tree> tree = filledTree(order);
    state.ResumeTiming();
    for (const OID& key : keys()) tree->remove(key, key);
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void medianOfThree(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(treeInsert)->Arg(1020)->Arg(120)->Apply(medianOfThree);
BENCHMARK_TEMPLATE(plainInsert, AbslMap)->Apply(medianOfThree);
BENCHMARK_TEMPLATE(plainInsert, StdMap)->Apply(medianOfThree);
BENCHMARK(treeFind)->Arg(1020)->Arg(120)->Apply(medianOfThree);
BENCHMARK_TEMPLATE(plainFind, AbslMap)->Apply(medianOfThree);
BENCHMARK_TEMPLATE(plainFind, StdMap)->Apply(medianOfThree);
BENCHMARK(treeRemove)->Arg(1020)->Arg(120)->Apply(medianOfThree);
BENCHMARK_TEMPLATE(plainRemove, AbslMap)->Apply(medianOfThree);
BENCHMARK_TEMPLATE(plainRemove, StdMap)->Apply(medianOfThree);
