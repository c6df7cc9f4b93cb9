// The counted record behind database handles: the mounted volume, the access it was opened with and the
// records of its objects that handles hold.
#pragma once

#include <map>
#include <vector>

#include "jkstore/jt_volume.h"
#include "jkstore/oid_ref.h"
#include "jserver/database.h"
#include "jserver/object.h"

namespace J {

struct Database::Impl {
  // The record of the mounted file, a new one with one handle count, or null (with a log line).
  static Impl* open(const char* path, unsigned int access);
  // The run time's record of a volume; null for a volume that the run time did not mount.
  static Impl* ofVolume(JtVolume* volume);
  // The first database opened for writing, in the store's search order; null when there is none.
  static Impl* firstWritable();
  // The record of the transient database: no volume, never unmounted.
  static Impl* transientRecord();

  void acquire() { ++handles; }
  // The last handle saves a database opened for writing, unmounts it and frees the record.
  void release();
  bool writable() const { return access != kRead; }
  bool transient() const { return volume == nullptr; }
  // The residency hints: a held object stays pinned in memory until it is let go or the database unmounts.
  void hold(const JtOIDRefBase& object);
  void letGo(const JtOIDRefBase& object);
  bool holds(const JtOIDRefBase& object) const { return held.count(object) != 0; }
  // The records that handles hold of the database's objects, linked through the records themselves, so that
  // a handle is made and dropped without a search: a record is tracked by one database at most.
  void track(ObjectBase::Impl* record);
  void untrack(ObjectBase::Impl* record);
  // The tracked records, in no particular order.
  std::vector<ObjectBase::Impl*> trackedRecords() const;

  unsigned int handles = 1;
  unsigned int access = 0;
  JtVolume* volume = nullptr;
  ObjectBase::Impl* firstTracked = nullptr;
  std::map<JtOIDRefBase, JtProtectorBase> held;

 private:
  void unmount();
};

}  // namespace J
