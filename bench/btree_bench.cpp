// The persistent B-tree held in memory against std::map, both over 10^6 OID keys in random order: building
// the map by insertion, finding every key, and removing every key. The B-tree runs at the OID index's order
// (1020) and at the class-name index's (120). Random insertion also runs against absl::btree_map and a plain
// std::map over the OIDs' three words with an inline comparison, each the median of three repetitions.
#include <absl/container/btree_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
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

std::map<OID, OID> filledMap() {
  std::map<OID, OID> map;
  for (const OID& key : keys()) map.emplace(key, key);
  return map;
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

template <class Map>
void plainInsert(benchmark::State& state) {
  plainKeys();
  for (auto _ : state) {
    Map map;
    for (const PlainKey& key : plainKeys()) map.emplace(key, key);
    state.PauseTiming();
    map.clear();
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

void mapInsert(benchmark::State& state) {
  keys();
  for (auto _ : state) {
    std::map<OID, OID> map;
    for (const OID& key : keys()) map.emplace(key, key);
    state.PauseTiming();
    map.clear();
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

void mapFind(benchmark::State& state) {
  const std::map<OID, OID> map = filledMap();
  for (auto _ : state) {
    uint32_t found = 0;
    for (const OID& key : keys()) found += map.find(key) != map.end() ? 1 : 0;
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

void mapRemove(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::map<OID, OID> map = filledMap();
    state.ResumeTiming();
    for (const OID& key : keys()) map.erase(key);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

}  // namespace

BENCHMARK(treeInsert)->Arg(1020)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(treeInsert)->Name("treeInsertMedian")->Arg(1020)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(plainInsert, absl::btree_map<PlainKey, PlainKey>)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(plainInsert, std::map<PlainKey, PlainKey>)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(mapInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(treeFind)->Arg(1020)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(mapFind)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(treeRemove)->Arg(1020)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(mapRemove)->Unit(benchmark::kMillisecond)->Iterations(3);
