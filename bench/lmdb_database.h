// For the benchmarks that compare with LMDB: one environment in a single file, with one transaction over its
// main database, a write transaction committed with LMDB's default sync, or a read-only one.
#pragma once

#include <lmdb.h>

#include <cstddef>
#include <string>

class LmdbDatabase {
 public:
  enum Access { kWrite, kReadOnly };

  LmdbDatabase(const std::string& path, Access access) {
    const unsigned int readOnly = access == kReadOnly ? MDB_RDONLY : 0;
    ok_ = mdb_env_create(&env_) == 0 && mdb_env_set_mapsize(env_, size_t{1} << 32) == 0 &&
          mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR | readOnly, 0644) == 0 &&
          mdb_txn_begin(env_, nullptr, readOnly, &txn_) == 0 && mdb_dbi_open(txn_, nullptr, 0, &dbi_) == 0;
  }
  ~LmdbDatabase() {
    if (txn_) mdb_txn_abort(txn_);
    if (env_) mdb_env_close(env_);
  }
  LmdbDatabase(const LmdbDatabase&) = delete;
  LmdbDatabase& operator=(const LmdbDatabase&) = delete;

  bool ok() const { return ok_; }
  bool put(std::string& key, std::string& data) {
    MDB_val keyValue = {key.size(), &key[0]};
    MDB_val dataValue = {data.size(), &data[0]};
    return ok_ && mdb_put(txn_, dbi_, &keyValue, &dataValue, 0) == 0;
  }
  // The stored bytes of the key, valid until the transaction ends; false when absent.
  bool get(std::string& key, MDB_val& data) {
    MDB_val keyValue = {key.size(), &key[0]};
    return ok_ && mdb_get(txn_, dbi_, &keyValue, &data) == 0;
  }
  // Walks every entry with a cursor, so that the pages of the map later reads meet are all faulted in
  // already; false on failure.
  bool touchMap() {
    MDB_cursor* cursor = nullptr;
    if (!ok_ || mdb_cursor_open(txn_, dbi_, &cursor) != 0) return false;
    MDB_val key = {0, nullptr};
    MDB_val data = {0, nullptr};
    unsigned char sum = 0;
    while (mdb_cursor_get(cursor, &key, &data, MDB_NEXT) == 0) {
      sum = static_cast<unsigned char>(sum + static_cast<const unsigned char*>(data.mv_data)[0]);
    }
    mdb_cursor_close(cursor);
    touched_ = sum;
    return true;
  }
  bool commit() {
    const bool committed = ok_ && mdb_txn_commit(txn_) == 0;
    txn_ = nullptr;
    return committed;
  }

 private:
  MDB_env* env_ = nullptr;
  MDB_txn* txn_ = nullptr;
  MDB_dbi dbi_ = 0;
  bool ok_ = false;
  unsigned char touched_ = 0;
};
