// The counted record behind object handles: the reference to the stored object and the database that
// tracks it, so that unmounting the database lets go of the object before its volume goes.
#pragma once

#include "database_record.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jserver/object.h"

namespace J {

struct ObjectBase::Impl {
  // A new record with one count; null for a null reference.
  static Impl* of(const JtOIDRefBase& reference);
  // A new handle of the right kind over the reference.
  template <class Kind>
  static Kind handle(const JtOIDRefBase& reference) {
    return Kind(of(reference));
  }

  void acquire() { ++count; }
  void release();
  // The database is going: the record no longer names an object.
  void forget();
  // The object, loaded and pinned; invalid when it cannot be loaded.
  JtProtectorBase pinned() const;
  // Whether the record still names an object, found without loading a stored one.
  bool namesObject() const;
  // The kernel class of the object; empty when it cannot be loaded.
  String kernelClass() const;

  unsigned int count = 1;
  JtOIDRefBase reference;
  Database::Impl* database = nullptr;
  // The neighbours in the list of the database that tracks the record.
  Impl* previousTracked = nullptr;
  Impl* nextTracked = nullptr;
};

}  // namespace J
