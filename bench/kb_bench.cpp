// Naming objects and finding them by name: N knowable objects interned into a volume and named through the
// knowledge base (the volume's scope, its label index and its object map), flushed once. Lookups by name run
// against the file re-attached in the same process (a fresh mount whose scope is added again to the
// knowledge base: no record of the file is in memory), against an SQLite table (name TEXT PRIMARY KEY, oid
// BLOB, in WAL mode with synchronous=FULL) read through a fresh connection and against LMDB (name to OID)
// read through a fresh environment, once more with every page of its map read before the timing starts; each
// peer's lookups in one read transaction, at 10^4, 10^5 and 10^6 names, each figure the median of three runs
// (opening the file is not timed); the unmount of a volume whose named objects are all still in memory, at
// 10^4, 10^5 and 10^6, each run in a process of its own, as the first such volume of the process and as the
// fourth; and the floor of the lookups by name, the reads and checks of the index nodes they loaded.
// Counters: names, lookups or unmounted objects per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "jkkb/kb.h"
#include "jkkb/knowable.h"
#include "jkstore/btree.h"
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_iref.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jutils/process_allocator.h"
#include "lmdb_database.h"
#include "scratch_folder.h"
#include "sqlite_database.h"

// A small named object.
class BenchThing : public JtKnowable<BenchThing> {
 public:
  BenchThing() {}
  explicit BenchThing(JtRegBlank* blank) : JtKnowable<BenchThing>(blank) {}
  unsigned int pack(DStream& stream) const override { return stream.put(id); }
  unsigned int unpack(DStream& stream) override { return stream.get(id); }
  unsigned int loadSize() const override { return sizeof(BenchThing); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(BenchThing)

  int id = 0;
};

JT_DEFINE_STORABLE(BenchThing)

namespace {

constexpr unsigned int kCreatable = 4;
constexpr int kLookups = 10000;
// A request above the thread caches' classes, served by a search of the arena.
constexpr std::size_t kArenaSearch = 32768;

std::string nameOf(int id) { return "thing-" + std::to_string(id); }

std::vector<int> randomPicks(int count, int range, unsigned int seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, range - 1);
  std::vector<int> picks(count);
  for (int& p : picks) p = pick(random);
  return picks;
}

JtVolume* mount(const std::string& path) {
  JtVolume* volume = nullptr;
  const unsigned int result = JtStoreState::theStoreState().attachVol(path.c_str(), 4, 1, kCreatable, &volume);
  return (result & 0x80000000u) ? nullptr : volume;
}

void unmount(JtVolume* volume) {
  JtKB::theKB().removeScope(volume);
  JtStoreState::theStoreState().detatchVol(volume);
}

// Interns and names `count` objects in the volume and flushes it; their OIDs in `oids`. The objects stay in
// memory, no longer held.
bool nameInto(JtVolume* volume, int count, std::vector<OID>& oids) {
  JtStoreState& state = JtStoreState::theStoreState();
  bool ok = true;
  std::vector<JtProtector<BenchThing>> held;
  held.reserve(count);
  for (int i = 0; ok && i < count; ++i) {
    held.emplace_back(new BenchThing);
    held.back()->id = i;
    oids.push_back(held.back()->oid());
    ok = state.intern(held.back()->self(), volume) && held.back()->name(nameOf(i).c_str());
  }
  state.flush();
  return ok;
}

// Interns and names `count` objects in a new volume file, flushes and unmounts it; their OIDs in `oids`.
bool nameThings(const std::string& path, int count, std::vector<OID>& oids) {
  JtVolume* volume = mount(path);
  if (!volume) return false;
  const bool ok = nameInto(volume, count, oids);
  unmount(volume);
  return ok;
}

// The path of a new file in `scratch` holding `count` named objects, made by nameThings; empty, with the
// benchmark skipped, when naming failed.
std::string namedFile(benchmark::State& state, const ScratchFolder& scratch, int count, std::vector<OID>& oids) {
  const std::string path = scratch.file("named.j");
  if (nameThings(path, count, oids)) return path;
  state.SkipWithError("naming failed");
  return std::string();
}

void BM_KBNameObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("kb-bench");
    const std::string path = scratch.file("named.j");
    std::vector<OID> oids;
    oids.reserve(count);
    state.ResumeTiming();
    if (!nameThings(path, count, oids)) {
      state.SkipWithError("naming failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_KBNameObjects)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The seconds of the unmount of a volume whose `count` named objects were just made and flushed, after
// `cycles - 1` volumes like it were made and unmounted in the process; negative when naming fails. Every
// object, name, label and index node is still in memory. The arena files the blocks given back into its free
// tree at its next search, which is timed with the unmount.
double timeUnmountOfNamedObjects(int count, int cycles) {
  ScratchFolder scratch("kb-bench");
  double seconds = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    std::vector<OID> oids;
    oids.reserve(count);
    JtVolume* volume = mount(scratch.file("named.j"));
    if (!volume || !nameInto(volume, count, oids)) return -1;
    const auto started = std::chrono::steady_clock::now();
    unmount(volume);
    Utils::processRelease(Utils::processAllocate(kArenaSearch, 16));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  return seconds;
}

// Runs the timing in a child forked from the benchmark's process, so that every repetition starts from the
// same arena, whatever the runs before it left there; negative when the child fails.
double timeInChild(int count, int cycles) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const double seconds = timeUnmountOfNamedObjects(count, cycles);
    const bool sent = write(channel[1], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  double seconds = -1;
  if (child < 0 || read(channel[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds)) seconds = -1;
  close(channel[0]);
  int status = 0;
  if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    seconds = -1;
  }
  return seconds;
}

void unmountNamedObjects(benchmark::State& state, int cycles) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double seconds = timeInChild(count, cycles);
    if (seconds < 0) {
      state.SkipWithError("naming failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The unmount of the first volume of named objects made in a process.
void BM_KBUnmountNamedObjects(benchmark::State& state) { unmountNamedObjects(state, 1); }
BENCHMARK(BM_KBUnmountNamedObjects)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

// The unmount of the fourth volume of named objects made in a process: the memory of the three before it is
// free again, in the pieces that their teardowns left.
void BM_KBUnmountNamedObjectsAfterThree(benchmark::State& state) { unmountNamedObjects(state, 4); }
BENCHMARK(BM_KBUnmountNamedObjectsAfterThree)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KBFindByName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  std::vector<OID> oids;
  const std::string path = namedFile(state, scratch, count, oids);
  if (path.empty()) return;
  const std::vector<int> picks = randomPicks(kLookups, count, 11);
  std::vector<std::string> names;
  for (int pick : picks) names.push_back(nameOf(pick));
  JtKB& kb = JtKB::theKB();
  for (auto _ : state) {
    state.PauseTiming();
    JtVolume* volume = mount(path);
    if (!volume || kb.addScope(volume) != 0) {
      state.SkipWithError("re-attach failed");
      break;
    }
    state.ResumeTiming();
    for (int i = 0; i < kLookups; ++i) {
      JtOIDRef<BenchThing> found;
      BenchThing::findByName(names[i].c_str(), found);
      if (!found.valid() || found.oid().compare(oids[picks[i]]) != 0) {
        state.SkipWithError("lookup failed");
        break;
      }
    }
    state.PauseTiming();
    unmount(volume);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_KBFindByName)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Where a stored element lies and how long it is.
struct Element {
  unsigned int position;
  unsigned int size;
};

void noteElement(const OIDInfo* record, std::vector<Element>& elements) {
  if (record && record->pPos() != 0) elements.push_back({record->pPos(), record->pSize()});
}

// Each resident node of the OID index, and each resident B-tree node its built entries hold (the nodes of the
// label index and of the object map).
void noteLoadedNodes(OIDIndexNode& node, void* argument) {
  std::vector<Element>& elements = *static_cast<std::vector<Element>*>(argument);
  noteElement(node.self().info(), elements);
  for (unsigned int i = 0; i < node.keyCount(); ++i) {
    const JtOIDiRef* value = node.builtValue(i);
    const OIDInfo* record = value ? value->info() : nullptr;
    if (record && record->resident() && record->object()->brand() == OIDIndexNode::kBrand) {
      noteElement(record, elements);
    }
  }
}

// The floor of the lookups by name: the index nodes they loaded, read again into one stream and checked as a
// load reads and checks them, nothing decoded. Their count and bytes are counters.
void BM_KBFindByNameNodeReads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  std::vector<OID> oids;
  const std::string path = namedFile(state, scratch, count, oids);
  if (path.empty()) return;
  JtVolume* volume = mount(path);
  if (!volume || JtKB::theKB().addScope(volume) != 0) {
    state.SkipWithError("re-attach failed");
    return;
  }
  for (int pick : randomPicks(kLookups, count, 11)) {
    JtOIDRef<BenchThing> found;
    BenchThing::findByName(nameOf(pick).c_str(), found);
    if (!found.valid() || found.oid().compare(oids[pick]) != 0) {
      state.SkipWithError("lookup failed");
      unmount(volume);
      return;
    }
  }
  std::vector<Element> elements;
  volume->index()->tree().walk(noteLoadedNodes, &elements, false);
  double bytes = 0;
  for (const Element& element : elements) bytes += element.size;
  Volume& file = volume->vol();
  DStream stream;
  for (auto _ : state) {
    for (const Element& element : elements) {
      if (file.getElement(stream, element.position, element.size) != 0) {
        state.SkipWithError("read failed");
        break;
      }
    }
  }
  unmount(volume);
  state.counters["nodes"] = static_cast<double>(elements.size());
  state.counters["bytes"] = bytes;
}
BENCHMARK(BM_KBFindByNameNodeReads)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

std::string keyOf(const OID& oid) {
  const uint32_t words[3] = {oid.machineNum(), oid.timeBits(), oid.tickBits()};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

bool sqliteNames(const std::string& path, int count, std::vector<std::string>& keys) {
  SqliteDatabase db(path);
  if (!db.ok() || !db.exec("PRAGMA journal_mode=WAL") || !db.exec("PRAGMA synchronous=FULL") ||
      !db.exec("CREATE TABLE names(name TEXT PRIMARY KEY, oid BLOB NOT NULL)")) {
    return false;
  }
  sqlite3_stmt* insert = db.prepare("INSERT INTO names(name, oid) VALUES(?, ?)");
  bool ok = insert && db.exec("BEGIN");
  for (int i = 0; ok && i < count; ++i) {
    OID oid;
    oid.generate();
    keys.push_back(keyOf(oid));
    const std::string name = nameOf(i);
    sqlite3_bind_text(insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, keys.back().data(), static_cast<int>(keys.back().size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return ok && db.exec("COMMIT");
}

void BM_SqliteFindByName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  const std::string path = scratch.file("names.db");
  std::vector<std::string> keys;
  if (!sqliteNames(path, count, keys)) {
    state.SkipWithError("insert failed");
    return;
  }
  const std::vector<int> picks = randomPicks(kLookups, count, 11);
  std::vector<std::string> names;
  for (int pick : picks) names.push_back(nameOf(pick));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(path));
    sqlite3_stmt* select = db->prepare("SELECT oid FROM names WHERE name = ?");
    state.ResumeTiming();
    bool ok = select != nullptr && db->exec("BEGIN");
    for (int i = 0; ok && i < kLookups; ++i) {
      sqlite3_bind_text(select, 1, names[i].c_str(), static_cast<int>(names[i].size()), SQLITE_STATIC);
      ok = sqlite3_step(select) == SQLITE_ROW &&
           std::string(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                       static_cast<size_t>(sqlite3_column_bytes(select, 0))) == keys[picks[i]];
      sqlite3_reset(select);
    }
    if (!ok || !db->exec("COMMIT")) {
      state.SkipWithError("lookup failed");
      break;
    }
    state.PauseTiming();
    sqlite3_finalize(select);
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_SqliteFindByName)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The names and their OIDs in one write transaction, committed with LMDB's default sync.
bool lmdbNames(const std::string& path, int count, std::vector<std::string>& keys) {
  LmdbDatabase database(path, LmdbDatabase::kWrite);
  bool ok = database.ok();
  for (int i = 0; ok && i < count; ++i) {
    OID oid;
    oid.generate();
    keys.push_back(keyOf(oid));
    std::string name = nameOf(i);
    ok = database.put(name, keys.back());
  }
  return ok && database.commit();
}

// Touching the map first takes the page faults of the file's first reads out of the timed lookups.
void lmdbFindByName(benchmark::State& state, bool touchMap) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  const std::string path = scratch.file("names.mdb");
  std::vector<std::string> keys;
  keys.reserve(count);
  if (!lmdbNames(path, count, keys)) {
    state.SkipWithError("insert failed");
    return;
  }
  const std::vector<int> picks = randomPicks(kLookups, count, 11);
  std::vector<std::string> names;
  for (int pick : picks) names.push_back(nameOf(pick));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<LmdbDatabase> database(new LmdbDatabase(path, LmdbDatabase::kReadOnly));
    if (touchMap) database->touchMap();
    state.ResumeTiming();
    bool ok = database->ok();
    for (int i = 0; ok && i < kLookups; ++i) {
      MDB_val oidValue = {0, nullptr};
      ok = database->get(names[i], oidValue) &&
           std::string(static_cast<const char*>(oidValue.mv_data), oidValue.mv_size) == keys[picks[i]];
    }
    if (!ok) {
      state.SkipWithError("lookup failed");
      break;
    }
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
void BM_LmdbFindByName(benchmark::State& state) { lmdbFindByName(state, false); }
BENCHMARK(BM_LmdbFindByName)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_LmdbFindByNameMapTouched(benchmark::State& state) { lmdbFindByName(state, true); }
BENCHMARK(BM_LmdbFindByNameMapTouched)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
