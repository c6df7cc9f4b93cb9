// Naming objects and finding them by name: N knowable objects interned into a volume and named through the
// knowledge base (the volume's scope, its label index and its object map), flushed once, at 10^5 and 10^6,
// beside the same names and OIDs put into SQLite (WAL, synchronous=FULL) and LMDB. Lookups by name run
// in a fresh process, the benchmark's own program started again in its lookup mode, which opens the file
// (untimed), times its lookups and hands back their wall and CPU seconds: against the kit's file mounted
// (writable, and read only as the viewer mounts it) and its scope added to the knowledge base, against an
// SQLite table (name TEXT PRIMARY KEY, oid BLOB, in WAL mode with synchronous=FULL) and against LMDB (name
// to OID), once more with every page of its map read before the timing starts; each peer's lookups in one read transaction, at 10^4, 10^5 and 10^6 names, each
// figure the median of three runs; the unmount of a volume whose named objects are all still in memory, at
// 10^4, 10^5 and 10^6, each run in a process of its own, as the first such volume of the process and as the
// fourth; and the floor of the lookups by name, the reads and checks of the index nodes they loaded.
// Counters: names, lookups or unmounted objects per second; the CPU milliseconds of the lookups and of the
// unmounts.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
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
#include "own_configuration.h"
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

// The volume as the viewer and every reader mount it.
JtVolume* mountReadOnly(const std::string& path) {
  JtVolume* volume = nullptr;
  const unsigned int result = JtStoreState::theStoreState().attachVol(path.c_str(), 0, 1, 0, &volume);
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
BENCHMARK(BM_KBNameObjects)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);

// Wall and CPU seconds; negative when not measured.
struct Times {
  double wall = -1;
  double cpu = -1;
};

double cpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The wall and CPU seconds from its making to `stop`.
class Stopwatch {
 public:
  Times stop() const {
    Times times;
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    times.cpu = cpuSeconds() - cpu_;
    return times;
  }

 private:
  std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
  double cpu_ = cpuSeconds();
};

// The times of the unmount of a volume whose `count` named objects were just made and flushed, after
// `cycles - 1` volumes like it were made and unmounted in the process; negative when naming fails. Every
// object, name, label and index node is still in memory. The arena files the blocks given back into its free
// tree at its next search, which is timed with the unmount.
Times timeUnmountOfNamedObjects(int count, int cycles) {
  ScratchFolder scratch("kb-bench");
  Times times;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    std::vector<OID> oids;
    oids.reserve(count);
    JtVolume* volume = mount(scratch.file("named.j"));
    if (!volume || !nameInto(volume, count, oids)) return Times();
    const Stopwatch stopwatch;
    unmount(volume);
    Utils::processRelease(Utils::processAllocate(kArenaSearch, 16));
    times = stopwatch.stop();
  }
  return times;
}

// Runs the timing in a child forked from the benchmark's process, so that every repetition starts from the
// same arena, whatever the runs before it left there; negative times when the child fails.
Times timeInChild(int count, int cycles) {
  int channel[2];
  if (pipe(channel) != 0) return Times();
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    const Times times = timeUnmountOfNamedObjects(count, cycles);
    const bool sent = write(channel[1], &times, sizeof times) == static_cast<ssize_t>(sizeof times);
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  Times times;
  if (child < 0 || read(channel[0], &times, sizeof times) != static_cast<ssize_t>(sizeof times)) times = Times();
  close(channel[0]);
  int status = 0;
  if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    times = Times();
  }
  return times;
}

void unmountNamedObjects(benchmark::State& state, int cycles) {
  const int count = static_cast<int>(state.range(0));
  Times times;
  for (auto _ : state) {
    times = timeInChild(count, cycles);
    if (times.wall < 0) {
      state.SkipWithError("naming failed");
      break;
    }
    state.SetIterationTime(times.wall);
  }
  state.counters["cpu_ms"] = times.cpu * 1000;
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

std::string keyOf(const OID& oid) {
  const uint32_t words[3] = {oid.machineNum(), oid.timeBits(), oid.tickBits()};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// The stores the lookups by name run against, named as the lookup mode takes them.
enum Store { kKit, kKitReadOnly, kSqlite, kLmdb, kLmdbMapTouched };
const char* const kStoreNames[] = {"kit", "kit-read-only", "sqlite", "lmdb", "lmdb-touched"};
// The first argument of the program started again to run lookups in a fresh process.
constexpr const char* kLookupMode = "--lookups-in-fresh-process";
constexpr std::size_t kKeySize = 12;

// Each of these opens the store's file at `path` untimed, then times the lookups of `names` in it into
// `times`; true when the i-th lookup found the key `expected[i]`.
bool kitLookups(const std::string& path, bool readOnly, const std::vector<std::string>& names,
                const std::vector<std::string>& expected, Times& times) {
  JtVolume* volume = readOnly ? mountReadOnly(path) : mount(path);
  if (!volume || JtKB::theKB().addScope(volume) != 0) return false;
  bool ok = true;
  const Stopwatch clock;
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    JtOIDRef<BenchThing> found;
    BenchThing::findByName(names[i].c_str(), found);
    ok = found.valid() && keyOf(found.oid()) == expected[i];
  }
  times = clock.stop();
  unmount(volume);
  return ok;
}

bool sqliteLookups(const std::string& path, const std::vector<std::string>& names,
                   const std::vector<std::string>& expected, Times& times) {
  SqliteDatabase db(path);
  sqlite3_stmt* select = db.prepare("SELECT oid FROM names WHERE name = ?");
  const Stopwatch clock;
  bool ok = select != nullptr && db.exec("BEGIN");
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    sqlite3_bind_text(select, 1, names[i].c_str(), static_cast<int>(names[i].size()), SQLITE_STATIC);
    ok = sqlite3_step(select) == SQLITE_ROW &&
         std::string(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                     static_cast<size_t>(sqlite3_column_bytes(select, 0))) == expected[i];
    sqlite3_reset(select);
  }
  ok = ok && db.exec("COMMIT");
  times = clock.stop();
  sqlite3_finalize(select);
  return ok;
}

// Touching the map first takes the page faults of the file's first reads out of the timed lookups.
bool lmdbLookups(const std::string& path, bool touchMap, std::vector<std::string>& names,
                 const std::vector<std::string>& expected, Times& times) {
  LmdbDatabase database(path, LmdbDatabase::kReadOnly);
  if (touchMap && !database.touchMap()) return false;
  bool ok = database.ok();
  const Stopwatch clock;
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    MDB_val oidValue = {0, nullptr};
    ok = database.get(names[i], oidValue) &&
         std::string(static_cast<const char*>(oidValue.mv_data), oidValue.mv_size) == expected[i];
  }
  times = clock.stop();
  return ok;
}

// The lookup mode: `store path count expected-file`, the lookups of the random picks of `count` names, whose
// keys the expected file holds one after the other. Prints the wall and CPU seconds; 0 when every lookup
// found its key.
int runLookups(char** argv) {
  const std::string store = argv[2];
  const std::string path = argv[3];
  const int count = atoi(argv[4]);
  std::ifstream file(argv[5], std::ios::binary);
  const std::string keys((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (count <= 0 || keys.size() != kKeySize * kLookups) return 2;
  std::vector<std::string> names;
  std::vector<std::string> expected;
  const std::vector<int> picks = randomPicks(kLookups, count, 11);
  for (std::size_t i = 0; i < picks.size(); ++i) {
    names.push_back(nameOf(picks[i]));
    expected.push_back(keys.substr(i * kKeySize, kKeySize));
  }
  Times times;
  bool ok = false;
  if (store == kStoreNames[kKit]) ok = kitLookups(path, false, names, expected, times);
  if (store == kStoreNames[kKitReadOnly]) ok = kitLookups(path, true, names, expected, times);
  if (store == kStoreNames[kSqlite]) ok = sqliteLookups(path, names, expected, times);
  if (store == kStoreNames[kLmdb]) ok = lmdbLookups(path, false, names, expected, times);
  if (store == kStoreNames[kLmdbMapTouched]) ok = lmdbLookups(path, true, names, expected, times);
  printf("%.9f %.9f\n", times.wall, times.cpu);
  return ok ? 0 : 1;
}

// Runs the lookups of the random picks of `count` names against the store's file in a fresh process, which
// checks them against the keys in the file at `expectedPath`; false when the process fails or a lookup missed.
bool lookupsInFreshProcess(Store store, const std::string& path, int count, const std::string& expectedPath,
                           Times& times) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  const std::string countText = std::to_string(count);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (dup2(channel[1], STDOUT_FILENO) >= 0) {
      execl("/proc/self/exe", "kb_bench", kLookupMode, kStoreNames[store], path.c_str(), countText.c_str(),
            expectedPath.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(channel[1]);
  char reply[128] = {0};
  std::size_t received = 0;
  ssize_t got = 0;
  while (child > 0 && received + 1 < sizeof reply &&
         (got = read(channel[0], reply + received, sizeof reply - 1 - received)) > 0) {
    received += static_cast<std::size_t>(got);
  }
  close(channel[0]);
  int status = 0;
  const bool exited = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                      WEXITSTATUS(status) == 0;
  return exited && sscanf(reply, "%lf %lf", &times.wall, &times.cpu) == 2;
}

// The lookups by name against the store's file, each repetition in a fresh process; `keys` holds the key
// of each name the file holds.
void findByNameInFreshProcess(benchmark::State& state, Store store, const ScratchFolder& scratch,
                              const std::string& path, const std::vector<std::string>& keys) {
  const int count = static_cast<int>(state.range(0));
  const std::string expectedPath = scratch.file("expected");
  {
    std::ofstream expected(expectedPath, std::ios::binary);
    for (int pick : randomPicks(kLookups, count, 11)) expected << keys[pick];
  }
  Times times;
  for (auto _ : state) {
    if (!lookupsInFreshProcess(store, path, count, expectedPath, times)) {
      state.SkipWithError("lookup failed");
      break;
    }
    state.SetIterationTime(times.wall);
  }
  state.counters["cpu_ms"] = times.cpu * 1000;
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void kitFindByName(benchmark::State& state, Store store) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  std::vector<OID> oids;
  const std::string path = namedFile(state, scratch, count, oids);
  if (path.empty()) return;
  std::vector<std::string> keys;
  keys.reserve(count);
  for (const OID& oid : oids) keys.push_back(keyOf(oid));
  findByNameInFreshProcess(state, store, scratch, path, keys);
}

void BM_KBFindByName(benchmark::State& state) { kitFindByName(state, kKit); }
BENCHMARK(BM_KBFindByName)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same lookups through a read-only mount.
void BM_KBFindByNameReadOnly(benchmark::State& state) { kitFindByName(state, kKitReadOnly); }
BENCHMARK(BM_KBFindByNameReadOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// Naming the objects in a peer, each run in a fresh file: `names` stores the names and their OIDs.
void namePeerObjects(benchmark::State& state, const char* file,
                     bool (*names)(const std::string& path, int count, std::vector<std::string>& keys)) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder scratch("kb-bench");
    std::vector<std::string> keys;
    keys.reserve(count);
    state.ResumeTiming();
    if (!names(scratch.file(file), count, keys)) {
      state.SkipWithError("insert failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Naming the objects in SQLite: the names and their OIDs inserted in one transaction and committed.
void BM_SqliteNameObjects(benchmark::State& state) { namePeerObjects(state, "names.db", &sqliteNames); }
BENCHMARK(BM_SqliteNameObjects)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SqliteFindByName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  const std::string path = scratch.file("names.db");
  std::vector<std::string> keys;
  if (!sqliteNames(path, count, keys)) {
    state.SkipWithError("insert failed");
    return;
  }
  findByNameInFreshProcess(state, kSqlite, scratch, path, keys);
}
BENCHMARK(BM_SqliteFindByName)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// Naming the objects in LMDB: one write transaction, committed.
void BM_LmdbNameObjects(benchmark::State& state) { namePeerObjects(state, "names.mdb", &lmdbNames); }
BENCHMARK(BM_LmdbNameObjects)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void lmdbFindByName(benchmark::State& state, Store store) {
  const int count = static_cast<int>(state.range(0));
  ScratchFolder scratch("kb-bench");
  const std::string path = scratch.file("names.mdb");
  std::vector<std::string> keys;
  keys.reserve(count);
  if (!lmdbNames(path, count, keys)) {
    state.SkipWithError("insert failed");
    return;
  }
  findByNameInFreshProcess(state, store, scratch, path, keys);
}
void BM_LmdbFindByName(benchmark::State& state) { lmdbFindByName(state, kLmdb); }
BENCHMARK(BM_LmdbFindByName)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LmdbFindByNameMapTouched(benchmark::State& state) { lmdbFindByName(state, kLmdbMapTouched); }
BENCHMARK(BM_LmdbFindByNameMapTouched)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Started with the lookup mode's argument, the program runs one set of lookups; otherwise the benchmarks.
int main(int argc, char** argv) {
  if (argc == 6 && strcmp(argv[1], kLookupMode) == 0) return runLookups(argv);
  OwnConfiguration configuration;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
