// For the benchmarks that compare with SQLite: one database connection, without syncs unless asked for.
#pragma once

#include <sqlite3.h>

#include <string>

// Owns one SQLite connection from construction to destruction; after a failed open the handle is
// null, and exec then returns false and prepare null.
class SqliteDatabase {
 public:
  explicit SqliteDatabase(const std::string& path) {
    // SQLite usually hands back a handle even on failure, and it must be closed.
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) close();
    if (db_) exec("PRAGMA synchronous=OFF");
  }
  ~SqliteDatabase() { close(); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  bool ok() const { return db_ != nullptr; }
  bool exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The caller finalizes the statement before this object goes.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (db_) sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    return statement;
  }

 private:
  void close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  sqlite3* db_ = nullptr;
};
