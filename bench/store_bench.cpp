// Storing and loading small objects: N objects of a built-in class interned into a volume mounted in the
// store state and flushed once, against the same packed bytes in an SQLite (oid, blob) table with a primary
// key, inserted in one transaction. Then 1% of the objects change and are written again (one flush, one
// transaction), and random demand loads run against the file re-attached by the store state (a fresh mount:
// no record or object of the file is in memory) or against a fresh SQLite connection. Counters: objects per
// second, and the bytes the process wrote (write calls, /proc/self/io) per stored and per changed object.
// Durable commits side by side: the store's synced flush, LMDB's synced commit and SQLite in WAL mode with
// synchronous=FULL, at 10^4, 10^5 and 10^6 objects; cold random loads of the store and of LMDB (a fresh
// environment) at the same sizes. And at the same sizes: a flush with nothing changed and
// the detach of a volume whose records are all in memory. Each figure is reported as the median of three
// repetitions.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "lmdb_database.h"
#include "scratch_folder.h"
#include "sqlite_database.h"

namespace {

constexpr unsigned int kCreatable = 4;
constexpr int kLoads = 10000;
constexpr int kChangedPercent = 1;

// A small object: an id, a weight and a short name.
class BenchItem : public JtStorable<BenchItem> {
 public:
  BenchItem() {}
  explicit BenchItem(JtRegBlank* blank) : JtStorable<BenchItem>(blank) {}
  unsigned int pack(DStream& stream) const override {
    unsigned int result = stream.put(id);
    if (result == 0) result = stream.put(weight);
    if (result == 0) result = stream.put(name);
    return result;
  }
  unsigned int unpack(DStream& stream) override {
    unsigned int result = stream.get(id);
    if (result == 0) result = stream.get(weight);
    if (result == 0) result = stream.get(name);
    return result;
  }
  unsigned int loadSize() const override { return sizeof(BenchItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(BenchItem)

  int id = 0;
  float weight = 0.0f;
  String name;
};

void fill(BenchItem& item, int id) {
  item.id = id;
  item.weight = static_cast<float>(id) * 0.25f;
  const std::string text = "item-" + std::to_string(id);
  item.name = String(text.c_str());
}

// The bytes this process has passed to write calls so far.
uint64_t bytesWritten() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

std::vector<int> randomPicks(int count, int range, unsigned int seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, range - 1);
  std::vector<int> picks(count);
  for (int& p : picks) p = pick(random);
  return picks;
}

JtVolume* mount(const std::string& path) {
  JtVolume* volume = nullptr;
  const unsigned int result =
      JtStoreState::theStoreState().attachVol(path.c_str(), 4, 1, kCreatable, &volume);
  return (result & 0x80000000u) ? nullptr : volume;
}

// Stores `count` new items in a new volume file and flushes; their OIDs in `oids`.
bool storeItems(const std::string& path, int count, std::vector<OID>& oids, std::vector<JtOIDRefBase>& held) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = mount(path);
  if (!volume) return false;
  for (int i = 0; i < count; ++i) {
    BenchItem* item = new BenchItem;
    fill(*item, i);
    held.push_back(item->self());
    oids.push_back(item->oid());
    if (!state.intern(held.back(), volume)) return false;
  }
  state.flush();
  return true;
}

void BM_StoreWriteAndFlush(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  double perChanged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("store-bench");
    const std::string path = scratch.file("objects.j");
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    const uint64_t before = bytesWritten();
    state.ResumeTiming();
    if (!storeItems(path, count, oids, held)) {
      state.SkipWithError("store failed");
      break;
    }
    state.PauseTiming();
    perObject = static_cast<double>(bytesWritten() - before) / count;
    const int changed = count * kChangedPercent / 100;
    for (int pick : randomPicks(changed, count, 7)) {
      JtProtector<BenchItem> item(held[pick].demand());
      item->weight += 1.0f;
      item->modified(true);
    }
    const uint64_t beforeChange = bytesWritten();
    JtStoreState::theStoreState().flush();
    perChanged = static_cast<double>(bytesWritten() - beforeChange) / changed;
    held.clear();
    JtStoreState::theStoreState().detatchVol(JtStoreState::theStoreState().findVolume(1u));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
  state.counters["bytes_per_changed_object"] = perChanged;
}
BENCHMARK(BM_StoreWriteAndFlush)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreRandomDemandLoads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  const std::string path = scratch.file("objects.j");
  std::vector<OID> oids;
  {
    std::vector<JtOIDRefBase> held;
    if (!storeItems(path, count, oids, held)) {
      state.SkipWithError("store failed");
      return;
    }
    held.clear();
    JtStoreState::theStoreState().detatchVol(JtStoreState::theStoreState().findVolume(1u));
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  JtStoreState& store = JtStoreState::theStoreState();
  for (auto _ : state) {
    state.PauseTiming();
    JtVolume* volume = mount(path);
    state.ResumeTiming();
    for (int pick : picks) {
      JtOIDRefBase found;
      store.queryObject(oids[pick], found, nullptr);
      JtProtector<BenchItem> item(found.demand());
      if (!item.valid() || item->id != pick) {
        state.SkipWithError("load failed");
        break;
      }
    }
    state.PauseTiming();
    store.detatchVol(volume);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLoads);
}
BENCHMARK(BM_StoreRandomDemandLoads)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The packed bytes of an item, as the store writes them (meta OID, then the fields).
std::string packed(int id) {
  BenchItem item(static_cast<JtRegBlank*>(nullptr));
  fill(item, id);
  DStream stream;
  stream.put(static_cast<const JtStreamable&>(item));
  return std::string(stream.data(), stream.size());
}

std::string keyOf(const OID& oid) {
  uint32_t words[3] = {oid.machineNum(), oid.timeBits(), oid.tickBits()};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

bool bindAndStep(sqlite3_stmt* statement, const std::string& first, const std::string& second) {
  sqlite3_bind_blob(statement, 1, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement, 2, second.data(), static_cast<int>(second.size()), SQLITE_TRANSIENT);
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

bool sqliteStore(const std::string& path, int count, std::vector<std::string>& keys, bool durable = false) {
  SqliteDatabase db(path);
  if (durable && !(db.exec("PRAGMA journal_mode=WAL") && db.exec("PRAGMA synchronous=FULL"))) return false;
  if (!db.ok() || !db.exec("CREATE TABLE objects(oid BLOB PRIMARY KEY, data BLOB NOT NULL)")) return false;
  sqlite3_stmt* insert = db.prepare("INSERT INTO objects(oid, data) VALUES(?, ?)");
  bool ok = insert && db.exec("BEGIN");
  for (int i = 0; ok && i < count; ++i) {
    OID oid;
    oid.generate();
    keys.push_back(keyOf(oid));
    ok = bindAndStep(insert, keys.back(), packed(i));
  }
  sqlite3_finalize(insert);
  return ok && db.exec("COMMIT");
}

void BM_SqliteInsertAndCommit(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  double perChanged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("store-bench");
    const std::string path = scratch.file("objects.db");
    std::vector<std::string> keys;
    keys.reserve(count);
    const uint64_t before = bytesWritten();
    state.ResumeTiming();
    if (!sqliteStore(path, count, keys)) {
      state.SkipWithError("insert failed");
      break;
    }
    state.PauseTiming();
    perObject = static_cast<double>(bytesWritten() - before) / count;
    const int changed = count * kChangedPercent / 100;
    SqliteDatabase db(path);
    sqlite3_stmt* update = db.prepare("UPDATE objects SET data = ? WHERE oid = ?");
    const uint64_t beforeChange = bytesWritten();
    bool ok = update && db.exec("BEGIN");
    for (int pick : randomPicks(changed, count, 7)) {
      if (!ok) break;
      ok = bindAndStep(update, packed(pick + count), keys[pick]);
    }
    sqlite3_finalize(update);
    if (!ok || !db.exec("COMMIT")) {
      state.SkipWithError("update failed");
      break;
    }
    perChanged = static_cast<double>(bytesWritten() - beforeChange) / changed;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
  state.counters["bytes_per_changed_object"] = perChanged;
}
BENCHMARK(BM_SqliteInsertAndCommit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteRandomLoads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  const std::string path = scratch.file("objects.db");
  std::vector<std::string> keys;
  if (!sqliteStore(path, count, keys)) {
    state.SkipWithError("insert failed");
    return;
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  for (auto _ : state) {
    state.PauseTiming();
    SqliteDatabase db(path);
    sqlite3_stmt* select = db.prepare("SELECT data FROM objects WHERE oid = ?");
    state.ResumeTiming();
    for (int pick : picks) {
      sqlite3_bind_blob(select, 1, keys[pick].data(), static_cast<int>(keys[pick].size()), SQLITE_STATIC);
      bool ok = sqlite3_step(select) == SQLITE_ROW;
      BenchItem item(static_cast<JtRegBlank*>(nullptr));
      if (ok) {
        DStream data;
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
        for (int i = 0; i < sqlite3_column_bytes(select, 0); ++i) data.putChar(bytes[i]);
        ok = data.get(static_cast<JtStreamable&>(item)) == 0 && item.id == pick;
      }
      sqlite3_reset(select);
      if (!ok) {
        state.SkipWithError("load failed");
        break;
      }
    }
    state.PauseTiming();
    sqlite3_finalize(select);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLoads);
}
BENCHMARK(BM_SqliteRandomLoads)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same keys, big-endian so that the peers' byte order is the OIDs' order.
std::string bigEndianKeyOf(const OID& oid) {
  const uint32_t words[3] = {oid.machineNum(), oid.timeBits(), oid.tickBits()};
  std::string key;
  for (uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>(word >> shift));
  }
  return key;
}

void BM_StoreDurableFlush(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("store-bench");
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    state.ResumeTiming();
    if (!storeItems(scratch.file("objects.j"), count, oids, held)) {
      state.SkipWithError("store failed");
      break;
    }
    state.PauseTiming();
    held.clear();
    JtStoreState::theStoreState().detatchVol(JtStoreState::theStoreState().findVolume(1u));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StoreDurableFlush)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_SqliteWalFullInsertAndCommit(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("store-bench");
    std::vector<std::string> keys;
    keys.reserve(count);
    state.ResumeTiming();
    if (!sqliteStore(scratch.file("objects.db"), count, keys, true)) {
      state.SkipWithError("insert failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SqliteWalFullInsertAndCommit)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// One write transaction of `count` puts, committed with LMDB's default sync; the keys in `keys` when given.
bool lmdbStore(const std::string& path, int count, std::vector<std::string>* keys = nullptr) {
  LmdbDatabase database(path, LmdbDatabase::kWrite);
  bool ok = database.ok();
  for (int i = 0; ok && i < count; ++i) {
    OID oid;
    oid.generate();
    std::string key = bigEndianKeyOf(oid);
    if (keys) keys->push_back(key);
    std::string data = packed(i);
    ok = database.put(key, data);
  }
  return ok && database.commit();
}

void BM_LmdbPutAndCommit(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("store-bench");
    state.ResumeTiming();
    if (!lmdbStore(scratch.file("objects.mdb"), count)) {
      state.SkipWithError("lmdb failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LmdbPutAndCommit)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Random loads through a fresh environment and one read transaction, each item unpacked as the store's are.
void BM_LmdbRandomLoads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  const std::string path = scratch.file("objects.mdb");
  std::vector<std::string> keys;
  keys.reserve(count);
  if (!lmdbStore(path, count, &keys)) {
    state.SkipWithError("lmdb failed");
    return;
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  for (auto _ : state) {
    LmdbDatabase database(path, LmdbDatabase::kReadOnly);
    bool ok = database.ok();
    for (size_t i = 0; ok && i < picks.size(); ++i) {
      MDB_val dataValue = {0, nullptr};
      ok = database.get(keys[picks[i]], dataValue);
      BenchItem item(static_cast<JtRegBlank*>(nullptr));
      if (ok) {
        DStream data;
        const char* bytes = static_cast<const char*>(dataValue.mv_data);
        for (size_t b = 0; b < dataValue.mv_size; ++b) data.putChar(bytes[b]);
        ok = data.get(static_cast<JtStreamable&>(item)) == 0 && item.id == picks[i];
      }
    }
    if (!ok) {
      state.SkipWithError("load failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLoads);
}
BENCHMARK(BM_LmdbRandomLoads)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// A flush of the store right after a flush: nothing has changed.
void BM_StoreFlushWithNothingChanged(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  std::vector<OID> oids;
  std::vector<JtOIDRefBase> held;
  if (!storeItems(scratch.file("objects.j"), count, oids, held)) {
    state.SkipWithError("store failed");
    return;
  }
  const uint64_t before = bytesWritten();
  for (auto _ : state) JtStoreState::theStoreState().flush();
  state.counters["bytes_written"] = static_cast<double>(bytesWritten() - before);
  held.clear();
  JtStoreState::theStoreState().detatchVol(JtStoreState::theStoreState().findVolume(1u));
}
BENCHMARK(BM_StoreFlushWithNothingChanged)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The detach of a saved volume whose records (and objects) are all in memory: every record is freed.
void BM_StoreDetachOfResidentRecords(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("store-bench");
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    if (!storeItems(scratch.file("objects.j"), count, oids, held)) {
      state.SkipWithError("store failed");
      break;
    }
    held.clear();
    state.ResumeTiming();
    JtStoreState::theStoreState().detatchVol(JtStoreState::theStoreState().findVolume(1u));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StoreDetachOfResidentRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

JT_DEFINE_STORABLE(BenchItem)
