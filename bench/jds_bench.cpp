// The data shell's "list" of a type and its whole-store audit, run as the shell runs them (parsed and executed
// through its command language, the output going to /dev/null), over one database of 10^5 named objects of a
// few classes (zones, textures and clips) built once per run. The peer is SQLite in WAL mode holding the
// same stored objects as rows (name, class, data BLOB of the object's stored bytes) with an index on the
// class, answering the same questions: the names and sizes of one class (a select by class), and the count
// and total size of every class (a GROUP BY class). Before timing, each side's answer is checked: the shell's
// counts must equal SQLite's. Each figure is the median of five repetitions. Counters: objects per second,
// the objects that each answer counts and, for SQLite, the total bytes of the rows it read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "jds/command_language.h"
#include "jkkb/kb.h"
#include "jkstore/dstream.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/texture.h"
#include "jserver/zone.h"
#include "own_configuration.h"
#include "scratch_folder.h"
#include "sqlite_database.h"

namespace {

constexpr int kZones = 40000;
constexpr int kTextures = 30000;
constexpr int kClips = 30000;
constexpr char kZoneClass[] = "JtCell";

// The shell's standard output sent to a file while it lives; what was written before is flushed first.
class RedirectedOutput {
 public:
  explicit RedirectedOutput(const char* path) {
    flushAll();
    saved_ = dup(STDOUT_FILENO);
    const int target = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(target, STDOUT_FILENO);
    close(target);
  }
  ~RedirectedOutput() {
    flushAll();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  RedirectedOutput(const RedirectedOutput&) = delete;
  RedirectedOutput& operator=(const RedirectedOutput&) = delete;

 private:
  static void flushAll() {
    std::cout.flush();
    fflush(stdout);
  }
  int saved_;
};

struct Totals {
  int64_t count = 0;
  int64_t size = 0;
};

// The first number on the last line of `text` that holds `label`; -1 when no line does.
int64_t countOnLine(const std::string& text, const char* label) {
  const size_t at = text.rfind(label);
  if (at == std::string::npos) return -1;
  const size_t lineStart = text.rfind('\n', at);
  const size_t digits = text.find_first_of("0123456789", lineStart == std::string::npos ? 0 : lineStart);
  return digits == std::string::npos ? -1 : std::strtoll(text.c_str() + digits, nullptr, 10);
}

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

void runShellCommand(const char* line) {
  if (parseCommand(line)) executeCommand(currentCommand());
}

// The database of the run, written once, and the same stored objects as SQLite rows.
class Fixture {
 public:
  Fixture() : scratch_("jds-bench") {}

  bool build() {
    database_ = J::Database::open(scratch_.file("world.j").c_str(), J::Database::kReadModifyCreate);
    sqlite_ = std::make_unique<SqliteDatabase>(scratch_.file("objects.db"));
    return database_.valid() && makeObjects() && database_.save() == 0 && copyIntoSqlite();
  }

  SqliteDatabase& sqlite() { return *sqlite_; }

  // What the shell prints for the line, kept in a file of the scratch folder.
  std::string shellOutput(const char* line) {
    const std::string path = scratch_.file("output.txt");
    {
      RedirectedOutput redirected(path.c_str());
      runShellCommand(line);
    }
    return readFile(path);
  }

 private:
  bool makeObjects() {
    bool ok = true;
    for (int i = 0; ok && i < kZones; ++i) {
      ok = J::Zone::create(("zone-" + std::to_string(i)).c_str(), database_).valid();
    }
    for (int i = 0; ok && i < kTextures; ++i) {
      ok = J::Texture::create(("texture-" + std::to_string(i)).c_str(), 1 + i % 4, database_).valid();
    }
    for (int i = 0; ok && i < kClips; ++i) {
      J::Clip clip = J::Clip::create(("clip-" + std::to_string(i)).c_str(), "text/plain", database_);
      const std::string text = "note " + std::to_string(i);
      unsigned int done = 0;
      ok = clip.valid() && clip.write(0, text.data(), static_cast<unsigned int>(text.size()), done) == 0;
    }
    return ok;
  }

  // Every object of a stored class description, as the shell's audit visits them: its name in the knowledge
  // base, its class and its stored bytes.
  bool copyIntoSqlite() {
    SqliteDatabase& db = *sqlite_;
    if (!db.ok() || !db.exec("PRAGMA journal_mode=WAL") ||
        !db.exec("CREATE TABLE objects(name TEXT, class TEXT NOT NULL, data BLOB NOT NULL)") || !db.exec("BEGIN")) {
      return false;
    }
    sqlite3_stmt* insert = db.prepare("INSERT INTO objects(name, class, data) VALUES(?, ?, ?)");
    JtStoreState& store = JtStoreState::theStoreState();
    bool ok = insert != nullptr;
    for (JtStoreIter metas(store, OIDIndex::metaObjectOID()); ok && metas.valid(); ++metas) {
      const JtOIDRef<JtMetaObject> meta = *metas;
      if (!meta.valid() || meta.oid().isReserved()) continue;
      const String className = meta->name();
      for (JtStoreIter objects(store, meta.oid()); ok && objects.valid(); ++objects) {
        ok = insertRow(insert, *objects, className);
      }
    }
    sqlite3_finalize(insert);
    return ok && db.exec("COMMIT") && db.exec("CREATE INDEX objects_by_class ON objects(class)") &&
           db.exec("ANALYZE");
  }

  static bool insertRow(sqlite3_stmt* insert, const JtOIDRefBase& object, const String& className) {
    const String name = JtKB::theKB().queryObjectName(object);
    const DStream image = object.info()->persistentImage();
    if (name.size() != 0) {
      sqlite3_bind_text(insert, 1, static_cast<const char*>(name), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(insert, 1);
    }
    sqlite3_bind_text(insert, 2, static_cast<const char*>(className), static_cast<int>(className.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 3, image.data(), static_cast<int>(image.size()), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    return ok;
  }

  ScratchFolder scratch_;
  J::Database database_;
  std::unique_ptr<SqliteDatabase> sqlite_;
};

Fixture* theFixture = nullptr;

// The names and sizes of one class's rows, read as the shell's listing reads its objects.
Totals sqliteListClass(sqlite3_stmt* select) {
  Totals totals;
  sqlite3_bind_text(select, 1, kZoneClass, -1, SQLITE_STATIC);
  while (sqlite3_step(select) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
    totals.size += sqlite3_column_int64(select, 1);
    ++totals.count;
  }
  sqlite3_reset(select);
  return totals;
}

Totals sqliteAudit(sqlite3_stmt* select) {
  Totals totals;
  while (sqlite3_step(select) == SQLITE_ROW) {
    benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
    totals.count += sqlite3_column_int64(select, 1);
    totals.size += sqlite3_column_int64(select, 2);
  }
  sqlite3_reset(select);
  return totals;
}

const char kSelectClass[] = "SELECT name, LENGTH(data) FROM objects WHERE class = ?";
const char kGroupByClass[] = "SELECT class, COUNT(*), SUM(LENGTH(data)) FROM objects GROUP BY class";

int64_t sqliteCount(const char* sql, Totals (*answer)(sqlite3_stmt*)) {
  sqlite3_stmt* select = theFixture->sqlite().prepare(sql);
  const int64_t count = select ? answer(select).count : -1;
  sqlite3_finalize(select);
  return count;
}

void timeShellCommand(benchmark::State& state, const char* line, const char* countLabel, const char* sql,
                      Totals (*answer)(sqlite3_stmt*)) {
  const std::string printed = theFixture->shellOutput(line);
  const int64_t count = countOnLine(printed, countLabel);
  if (count <= 0 || count != sqliteCount(sql, answer)) {
    state.SkipWithError("the shell's count differs from SQLite's");
    return;
  }
  for (auto _ : state) {
    RedirectedOutput quiet("/dev/null");
    runShellCommand(line);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["objects"] = static_cast<double>(count);
}

void timeSqlite(benchmark::State& state, const char* sql, Totals (*answer)(sqlite3_stmt*)) {
  sqlite3_stmt* select = theFixture->sqlite().prepare(sql);
  if (!select) {
    state.SkipWithError("prepare failed");
    return;
  }
  Totals totals;
  for (auto _ : state) {
    totals = answer(select);
    benchmark::DoNotOptimize(totals);
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations() * totals.count);
  state.counters["objects"] = static_cast<double>(totals.count);
  state.counters["bytes"] = static_cast<double>(totals.size);
}

void BM_JdsListZone(benchmark::State& state) {
  timeShellCommand(state, "list zone", " objects listed", kSelectClass, sqliteListClass);
}

void BM_SqliteSelectByClass(benchmark::State& state) { timeSqlite(state, kSelectClass, sqliteListClass); }

void BM_JdsAudit(benchmark::State& state) {
  timeShellCommand(state, "audit", "Total count = ", kGroupByClass, sqliteAudit);
}

void BM_SqliteGroupByClass(benchmark::State& state) { timeSqlite(state, kGroupByClass, sqliteAudit); }

BENCHMARK(BM_JdsListZone)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSelectByClass)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JdsAudit)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGroupByClass)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  OwnConfiguration configuration;
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  if (!fixture.build()) {
    std::fprintf(stderr, "jds_bench: the database could not be built\n");
    return 1;
  }
  theFixture = &fixture;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  theFixture = nullptr;
  return 0;
}
