// What a safe save costs: each iteration replaces a few elements of a volume and flushes it, with the syncs
// around the header write (the default) and without them, against an SQLite commit of the same change (the
// same number of rows of the same size updated in one transaction, with SQLite's default rollback journal and
// full sync, and with its write-ahead log). All files live in the temporary folder, which should be on a real
// disk for the figures to mean anything.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/volume.h"

namespace {

constexpr int kElements = 1000;
constexpr int kPayload = 200;

std::string tempPath(const char* name) {
  const char* base = getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

DStream payloadOf(int id, int round) {
  DStream data;
  for (int i = 0; i < kPayload; ++i) data.putChar(static_cast<char>('a' + (id + round + i) % 26));
  return data;
}

// Replaces `changed` elements and flushes; syncs on or off by the second argument.
void BM_VolumeSave(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  const std::string path = tempPath("volume-sync-bench.j");
  Volume volume(path.c_str());
  volume.storeAccess(2);
  volume.syncFlushes(state.range(1) != 0);
  if (volume.open() != 0) {
    state.SkipWithError("cannot create the volume");
    return;
  }
  std::vector<unsigned int> positions;
  for (int id = 0; id < kElements; ++id) {
    DStream data = payloadOf(id, 0);
    positions.push_back(volume.putElement(data, Volume::kKindData));
  }
  volume.flush();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < changed; ++i) {
      const int id = (round * 37 + i * 101) % kElements;
      DStream data = payloadOf(id, round);
      positions[id] = volume.replaceElement(data, positions[id], Volume::kKindData);
    }
    if (volume.flush() != 0) state.SkipWithError("flush failed");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fileKiB"] = volume.pLimit() / 1024.0;
  volume.close();
  unlink(path.c_str());
}
BENCHMARK(BM_VolumeSave)
    ->ArgNames({"changed", "synced"})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Unit(benchmark::kMicrosecond);

bool run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Updates `changed` rows in one transaction; the second argument picks the write-ahead log over the default
// rollback journal.
void BM_SqliteCommit(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  const std::string path = tempPath("volume-sync-bench.sqlite");
  unlink(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open SQLite");
    return;
  }
  const bool ready = run(db, state.range(1) != 0 ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE") &&
                     run(db, "PRAGMA synchronous=FULL") &&
                     run(db, "CREATE TABLE element (id INTEGER PRIMARY KEY, data BLOB)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* update = nullptr;
  if (!ready || sqlite3_prepare_v2(db, "INSERT INTO element VALUES (?, ?)", -1, &insert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "UPDATE element SET data = ? WHERE id = ?", -1, &update, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot prepare SQLite");
    sqlite3_close(db);
    return;
  }
  run(db, "BEGIN");
  for (int id = 0; id < kElements; ++id) {
    DStream data = payloadOf(id, 0);
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_blob(insert, 2, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  run(db, "COMMIT");
  int round = 0;
  for (auto _ : state) {
    ++round;
    run(db, "BEGIN");
    for (int i = 0; i < changed; ++i) {
      const int id = (round * 37 + i * 101) % kElements;
      DStream data = payloadOf(id, round);
      sqlite3_bind_blob(update, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(update, 2, id);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    if (!run(db, "COMMIT")) state.SkipWithError("commit failed");
  }
  state.SetItemsProcessed(state.iterations());
  sqlite3_finalize(insert);
  sqlite3_finalize(update);
  sqlite3_close(db);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
}
BENCHMARK(BM_SqliteCommit)
    ->ArgNames({"changed", "wal"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
