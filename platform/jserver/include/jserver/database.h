// An engine database: a mounted store volume. Access 1 mounts the file read only, 2 read-write (the file
// must exist), 3 read-write, creating a missing file. Opening a mounted file again gives the same database.
// When its last handle is dropped, a database opened for writing is saved, and every database is unmounted;
// the handles of its objects then answer invalid. Objects of a read-only database may change in memory, and
// nothing of it reaches the file.
#pragma once

#include "jserver/export.h"
#include "jserver/text.h"

namespace J {

class ObjectBase;
class ObjectIterator;
class Concept;

class JSERVER_API Database {
 public:
  struct Impl;

  static constexpr unsigned int kRead = 1;
  static constexpr unsigned int kReadModify = 2;
  static constexpr unsigned int kReadModifyCreate = 3;

  // The empty handle: every mounted database for finds and iteration, the first one opened for writing for
  // creation.
  Database() : impl_(nullptr) {}
  Database(const Database& other);
  Database& operator=(const Database& other);
  ~Database();

  // An invalid handle, with a log line, when the file cannot be mounted so.
  static Database open(const char* path, unsigned int access);
  // The database that holds the object or the concept; invalid for a transient one.
  static Database find(const ObjectBase& object);
  // The run time's own database, kept in memory and never saved, for what a program makes only to show: its
  // objects are unnamed (a name is refused), answer `isPersistent` false and an invalid `Object::database`,
  // and no find or iteration visits them. Saving it fails; it has no file and no zones of its own.
  static Database transient();

  bool valid() const { return impl_ != nullptr; }
  // Writes the changes to the file: 0, or a failure (bit 0x80000000) for a read-only or invalid database.
  unsigned int save();
  // The access it was opened with; 0 for an invalid handle.
  unsigned int access() const;
  // Its clumps have their spans in the file: the mastering layout was made.
  bool mastered() const;
  // The path of its file.
  Text name() const;
  // The zones of the database; of every mounted database for an empty handle.
  ObjectIterator zones() const;
  bool operator==(const Database& other) const { return impl_ == other.impl_; }
  bool operator!=(const Database& other) const { return impl_ != other.impl_; }

  // The record, for the run time's own use.
  Impl* impl() const { return impl_; }
  // Takes over one handle count of the record.
  explicit Database(Impl* impl) : impl_(impl) {}

 private:
  Impl* impl_;
};

}  // namespace J
