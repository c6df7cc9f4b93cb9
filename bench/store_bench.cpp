// Storing and loading small objects: N objects of a built-in class interned into a volume mounted in the
// store state and flushed once, against the same packed bytes under big-endian OID keys in LMDB, LevelDB and
// an SQLite (oid, blob) table with a primary key, all in one transaction or batch.
// - Durable commits side by side at 10^4, 10^5 and 10^6 objects: the store's synced flush, LMDB's synced
//   commit, a LevelDB batch written with sync and SQLite in WAL mode with synchronous=FULL.
// - The unsynced pair at 10^4, 10^5 and 10^6: the store's flush without its syncs and SQLite with
//   synchronous=OFF.
// - The update round at 10^4, 10^5 and 10^6, durable on both sides: after the objects are stored, 1% of them
//   change and are written again, by one synced flush of the store and by one transaction of SQLite in WAL
//   mode with synchronous=FULL. SQLite's bytes are counted until its connection has closed, so that the
//   checkpoint that copies the changed pages from the log into the database is counted as the store's
//   writes into its one file are.
// - Cold random loads after a reopen: the file re-attached by the store state (a fresh mount: no record or
//   object of the file is in memory), writable and read only, a fresh LMDB environment, a fresh LevelDB
//   handle (its block cache empty) and a fresh SQLite connection, the peers' loads in one read transaction;
//   each item is unpacked as the store's are. LMDB runs once more with every page of its map read before the timing starts, since its
//   cold figure is mostly the page faults of its first reads and moves with the machine.
// - A flush with nothing changed and the detach of a volume whose records are all in memory.
// Counters: objects per second, and the bytes the process passed to write calls (/proc/self/io) until the
// commit returned, per stored and per changed object. Opening, closing and removing the files are not timed.
// Each figure is the median of three repetitions.
#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jutils/process_allocator.h"
#include "lmdb_database.h"
#include "scratch_folder.h"
#include "sqlite_database.h"

namespace {

constexpr unsigned int kCreatable = 4;
constexpr int kLoads = 10000;
// A request above the thread caches' classes, served by a search of the arena.
constexpr std::size_t kArenaSearch = 32768;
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

// The bytes written since it was made, per object.
class WriteMeter {
 public:
  WriteMeter() : start_(bytesWritten()) {}
  double perObject(int count) const { return static_cast<double>(bytesWritten() - start_) / count; }

 private:
  uint64_t start_;
};

JtVolume* mount(const std::string& path) {
  JtVolume* volume = nullptr;
  const unsigned int result =
      JtStoreState::theStoreState().attachVol(path.c_str(), 4, 1, kCreatable, &volume);
  return (result & 0x80000000u) ? nullptr : volume;
}

JtVolume* mountReadOnly(const std::string& path) {
  JtVolume* volume = nullptr;
  const unsigned int result = JtStoreState::theStoreState().attachVol(path.c_str(), 0, 1, 0, &volume);
  return (result & 0x80000000u) ? nullptr : volume;
}

void detachTheVolume() {
  JtStoreState::theStoreState().detatchVol(JtStoreState::theStoreState().findVolume(1u));
}

enum Sync { kSynced, kUnsynced };

// Stores `count` new items in a new volume file and flushes, with or without the volume's syncs; their OIDs in
// `oids`.
bool storeItems(const std::string& path, int count, std::vector<OID>& oids, std::vector<JtOIDRefBase>& held,
                Sync sync = kSynced) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = mount(path);
  if (!volume) return false;
  volume->vol().syncFlushes(sync == kSynced);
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

// The packed bytes of an item, as the store writes them (meta OID, then the fields).
std::string packed(int id) {
  BenchItem item(static_cast<JtRegBlank*>(nullptr));
  fill(item, id);
  DStream stream;
  stream.put(static_cast<const JtStreamable&>(item));
  return std::string(stream.data(), stream.size());
}

// The packed bytes of an item after the update round's change to it.
std::string packedChanged(int id) {
  BenchItem item(static_cast<JtRegBlank*>(nullptr));
  fill(item, id);
  item.weight += 1.0f;
  DStream stream;
  stream.put(static_cast<const JtStreamable&>(item));
  return std::string(stream.data(), stream.size());
}

// An item unpacked from the bytes a peer gave back, as the store unpacks it; whether it is the item `id`.
bool unpacksAs(const char* bytes, size_t size, int id) {
  DStream data;
  for (size_t i = 0; i < size; ++i) data.putChar(bytes[i]);
  BenchItem item(static_cast<JtRegBlank*>(nullptr));
  return data.get(static_cast<JtStreamable&>(item)) == 0 && item.id == id;
}

// The OID's words, big-endian so that the peers' byte order is the OIDs' order.
std::string keyOf(const OID& oid) {
  const uint32_t words[3] = {oid.machineNum(), oid.timeBits(), oid.tickBits()};
  std::string key;
  for (uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>(word >> shift));
  }
  return key;
}

std::string newKey() {
  OID oid;
  oid.generate();
  return keyOf(oid);
}

// --- The store ---

void BM_StoreDurableFlush(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    const WriteMeter meter;
    state.ResumeTiming();
    if (!storeItems(scratch->file("objects.j"), count, oids, held)) {
      state.SkipWithError("store failed");
      break;
    }
    state.PauseTiming();
    perObject = meter.perObject(count);
    held.clear();
    detachTheVolume();
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
}

void BM_StoreUnsyncedFlush(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  double perChanged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    const WriteMeter meter;
    state.ResumeTiming();
    if (!storeItems(scratch->file("objects.j"), count, oids, held, kUnsynced)) {
      state.SkipWithError("store failed");
      break;
    }
    state.PauseTiming();
    perObject = meter.perObject(count);
    held.clear();
    detachTheVolume();
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
}

// 1% of the stored items change and one synced flush writes them; the flush is timed.
void BM_StoreUpdateRound(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int changed = count * kChangedPercent / 100;
  double perChanged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    if (!storeItems(scratch->file("objects.j"), count, oids, held)) {
      state.SkipWithError("store failed");
      break;
    }
    for (int pick : randomPicks(changed, count, 7)) {
      JtProtector<BenchItem> item(held[pick].demand());
      item->weight += 1.0f;
      item->modified(true);
    }
    const WriteMeter changeMeter;
    state.ResumeTiming();
    JtStoreState::theStoreState().flush();
    state.PauseTiming();
    perChanged = changeMeter.perObject(changed);
    held.clear();
    detachTheVolume();
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * changed);
  state.counters["bytes_per_changed_object"] = perChanged;
}

enum Access { kWritable, kReadOnly };

void storeRandomDemandLoads(benchmark::State& state, Access access) {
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
    detachTheVolume();
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  JtStoreState& store = JtStoreState::theStoreState();
  for (auto _ : state) {
    state.PauseTiming();
    JtVolume* volume = access == kWritable ? mount(path) : mountReadOnly(path);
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

void BM_StoreRandomDemandLoads(benchmark::State& state) { storeRandomDemandLoads(state, kWritable); }
// The same loads through a read-only mount, as the viewer and every reader mount a volume.
void BM_StoreRandomDemandLoadsReadOnly(benchmark::State& state) { storeRandomDemandLoads(state, kReadOnly); }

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
  detachTheVolume();
}

// The detach of a saved volume whose records (and objects) are all in memory: every record is freed. The
// arena files the blocks given back into its free tree at its next search, which is timed with the detach.
void BM_StoreDetachOfResidentRecords(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    std::vector<OID> oids;
    std::vector<JtOIDRefBase> held;
    held.reserve(count);
    if (!storeItems(scratch->file("objects.j"), count, oids, held)) {
      state.SkipWithError("store failed");
      break;
    }
    held.clear();
    state.ResumeTiming();
    detachTheVolume();
    Utils::processRelease(Utils::processAllocate(kArenaSearch, 16));
    state.PauseTiming();
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// --- LMDB: one write transaction of all puts, committed with LMDB's default sync ---

bool lmdbFill(LmdbDatabase& database, int count, std::vector<std::string>* keys = nullptr) {
  bool ok = database.ok();
  for (int i = 0; ok && i < count; ++i) {
    std::string key = newKey();
    if (keys) keys->push_back(key);
    std::string data = packed(i);
    ok = database.put(key, data);
  }
  return ok && database.commit();
}

void BM_LmdbPutAndCommit(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    const WriteMeter meter;
    state.ResumeTiming();
    {
      LmdbDatabase database(scratch->file("objects.mdb"), LmdbDatabase::kWrite);
      if (!lmdbFill(database, count)) {
        state.SkipWithError("lmdb failed");
        break;
      }
      state.PauseTiming();
      perObject = meter.perObject(count);
    }
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
}

// Touching the map first takes the page faults of the file's first reads out of the timed loads.
void lmdbRandomLoads(benchmark::State& state, bool touchMap) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  const std::string path = scratch.file("objects.mdb");
  std::vector<std::string> keys;
  keys.reserve(count);
  {
    LmdbDatabase database(path, LmdbDatabase::kWrite);
    if (!lmdbFill(database, count, &keys)) {
      state.SkipWithError("lmdb failed");
      return;
    }
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<LmdbDatabase> database(new LmdbDatabase(path, LmdbDatabase::kReadOnly));
    if (touchMap) database->touchMap();
    state.ResumeTiming();
    bool ok = database->ok();
    for (size_t i = 0; ok && i < picks.size(); ++i) {
      MDB_val data = {0, nullptr};
      ok = database->get(keys[picks[i]], data) &&
           unpacksAs(static_cast<const char*>(data.mv_data), data.mv_size, picks[i]);
    }
    if (!ok) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLoads);
}

void BM_LmdbRandomLoads(benchmark::State& state) { lmdbRandomLoads(state, false); }
void BM_LmdbRandomLoadsMapTouched(benchmark::State& state) { lmdbRandomLoads(state, true); }

// --- LevelDB: one batch of all puts, written with sync; default options ---

std::unique_ptr<leveldb::DB> levelDbOpen(const std::string& path) {
  leveldb::Options options;
  options.create_if_missing = true;
  leveldb::DB* db = nullptr;
  if (!leveldb::DB::Open(options, path, &db).ok()) return nullptr;
  return std::unique_ptr<leveldb::DB>(db);
}

bool levelDbFill(leveldb::DB& db, int count, std::vector<std::string>* keys = nullptr) {
  leveldb::WriteBatch batch;
  for (int i = 0; i < count; ++i) {
    const std::string key = newKey();
    if (keys) keys->push_back(key);
    batch.Put(key, packed(i));
  }
  leveldb::WriteOptions synced;
  synced.sync = true;
  return db.Write(synced, &batch).ok();
}

void BM_LevelDbWriteAndSync(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    const WriteMeter meter;
    state.ResumeTiming();
    std::unique_ptr<leveldb::DB> db = levelDbOpen(scratch->file("objects.ldb"));
    if (!db || !levelDbFill(*db, count)) {
      state.SkipWithError("leveldb failed");
      break;
    }
    state.PauseTiming();
    perObject = meter.perObject(count);
    db.reset();
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
}

void BM_LevelDbRandomLoads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  const std::string path = scratch.file("objects.ldb");
  std::vector<std::string> keys;
  keys.reserve(count);
  {
    std::unique_ptr<leveldb::DB> db = levelDbOpen(path);
    if (!db || !levelDbFill(*db, count, &keys)) {
      state.SkipWithError("leveldb failed");
      return;
    }
  }
  // The first reopen turns the log into a table; every timed reopen then starts from the same files.
  if (!levelDbOpen(path)) {
    state.SkipWithError("leveldb reopen failed");
    return;
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<leveldb::DB> db = levelDbOpen(path);
    state.ResumeTiming();
    bool ok = db != nullptr;
    std::string data;
    for (size_t i = 0; ok && i < picks.size(); ++i) {
      ok = db->Get(leveldb::ReadOptions(), keys[picks[i]], &data).ok() &&
           unpacksAs(data.data(), data.size(), picks[i]);
    }
    if (!ok) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLoads);
}

// --- SQLite: one transaction of all inserts ---

bool bindAndStep(sqlite3_stmt* statement, const std::string& first, const std::string& second) {
  sqlite3_bind_blob(statement, 1, first.data(), static_cast<int>(first.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement, 2, second.data(), static_cast<int>(second.size()), SQLITE_TRANSIENT);
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

enum Journal { kRollbackUnsynced, kWalFull };

bool sqliteFill(SqliteDatabase& db, int count, std::vector<std::string>& keys, Journal journal) {
  if (journal == kWalFull && !(db.exec("PRAGMA journal_mode=WAL") && db.exec("PRAGMA synchronous=FULL"))) {
    return false;
  }
  if (!db.ok() || !db.exec("CREATE TABLE objects(oid BLOB PRIMARY KEY, data BLOB NOT NULL)")) return false;
  sqlite3_stmt* insert = db.prepare("INSERT INTO objects(oid, data) VALUES(?, ?)");
  bool ok = insert && db.exec("BEGIN");
  for (int i = 0; ok && i < count; ++i) {
    keys.push_back(newKey());
    ok = bindAndStep(insert, keys.back(), packed(i));
  }
  sqlite3_finalize(insert);
  return ok && db.exec("COMMIT");
}

void BM_SqliteWalFullInsertAndCommit(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    std::vector<std::string> keys;
    keys.reserve(count);
    const WriteMeter meter;
    state.ResumeTiming();
    {
      SqliteDatabase db(scratch->file("objects.db"));
      if (!sqliteFill(db, count, keys, kWalFull)) {
        state.SkipWithError("insert failed");
        break;
      }
      state.PauseTiming();
      perObject = meter.perObject(count);
    }
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
}

void BM_SqliteUnsyncedInsertAndCommit(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double perObject = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    std::vector<std::string> keys;
    keys.reserve(count);
    const WriteMeter meter;
    state.ResumeTiming();
    {
      SqliteDatabase db(scratch->file("objects.db"));
      if (!sqliteFill(db, count, keys, kRollbackUnsynced)) {
        state.SkipWithError("insert failed");
        break;
      }
      state.PauseTiming();
      perObject = meter.perObject(count);
    }
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["bytes_per_object"] = perObject;
}

// The changed items' new bytes, made beforehand as the store's changes are, in one transaction; false when a
// statement fails.
bool sqliteUpdate(SqliteDatabase& db, const std::vector<std::string>& keys, const std::vector<int>& picks,
                  const std::vector<std::string>& changedBytes) {
  sqlite3_stmt* update = db.prepare("UPDATE objects SET data = ? WHERE oid = ?");
  bool ok = update && db.exec("BEGIN");
  for (size_t i = 0; ok && i < picks.size(); ++i) ok = bindAndStep(update, changedBytes[i], keys[picks[i]]);
  sqlite3_finalize(update);
  return ok && db.exec("COMMIT");
}

// 1% of the stored rows change in one transaction in WAL mode with synchronous=FULL; the transaction and the
// close that checkpoints the log are timed.
void BM_SqliteWalFullUpdateRound(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int changed = count * kChangedPercent / 100;
  double perChanged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ScratchFolder> scratch(new ScratchFolder("store-bench"));
    const std::string path = scratch->file("objects.db");
    std::vector<std::string> keys;
    keys.reserve(count);
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(path));
    if (!sqliteFill(*db, count, keys, kWalFull)) {
      state.SkipWithError("insert failed");
      break;
    }
    const std::vector<int> picks = randomPicks(changed, count, 7);
    std::vector<std::string> changedBytes;
    changedBytes.reserve(picks.size());
    for (int pick : picks) changedBytes.push_back(packedChanged(pick));
    const WriteMeter changeMeter;
    state.ResumeTiming();
    const bool ok = sqliteUpdate(*db, keys, picks, changedBytes);
    db.reset();
    state.PauseTiming();
    if (!ok) {
      state.SkipWithError("update failed");
      break;
    }
    perChanged = changeMeter.perObject(changed);
    scratch.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * changed);
  state.counters["bytes_per_changed_object"] = perChanged;
}

void BM_SqliteRandomLoads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("store-bench");
  const std::string path = scratch.file("objects.db");
  std::vector<std::string> keys;
  {
    SqliteDatabase db(path);
    if (!sqliteFill(db, count, keys, kRollbackUnsynced)) {
      state.SkipWithError("insert failed");
      return;
    }
  }
  const std::vector<int> picks = randomPicks(kLoads, count, 11);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(path));
    sqlite3_stmt* select = db->prepare("SELECT data FROM objects WHERE oid = ?");
    state.ResumeTiming();
    bool ok = select != nullptr && db->exec("BEGIN");
    for (size_t i = 0; ok && i < picks.size(); ++i) {
      const std::string& key = keys[picks[i]];
      sqlite3_bind_blob(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      ok = sqlite3_step(select) == SQLITE_ROW &&
           unpacksAs(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                     static_cast<size_t>(sqlite3_column_bytes(select, 0)), picks[i]);
      sqlite3_reset(select);
    }
    if (!ok || !db->exec("COMMIT")) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    sqlite3_finalize(select);
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLoads);
}

// Each store figure beside its peers, every one the median of three single runs.
void medianOfThree(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StoreDurableFlush)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_LmdbPutAndCommit)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_LevelDbWriteAndSync)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_SqliteWalFullInsertAndCommit)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);

BENCHMARK(BM_StoreUnsyncedFlush)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_SqliteUnsyncedInsertAndCommit)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);

BENCHMARK(BM_StoreUpdateRound)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_SqliteWalFullUpdateRound)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);

BENCHMARK(BM_StoreRandomDemandLoads)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_StoreRandomDemandLoadsReadOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_LmdbRandomLoads)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_LmdbRandomLoadsMapTouched)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_LevelDbRandomLoads)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);
BENCHMARK(BM_SqliteRandomLoads)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);

BENCHMARK(BM_StoreFlushWithNothingChanged)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreDetachOfResidentRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Apply(medianOfThree);

}  // namespace

JT_DEFINE_STORABLE(BenchItem)
