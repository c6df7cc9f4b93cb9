// What every kind's `cast`, `find` and `create` share: the kind test on the object's class type, the lookup
// of a name under the kind's kernel class, and the filing of a new stored object.
#pragma once

#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jserver/database.h"
#include "jserver/object.h"
#include "object_record.h"

namespace J {

// Where a new object goes: null for memory only (the transient database); `refused` when it may go nowhere.
Database::Impl* targetOf(const Database& database, bool& refused);
// The object's record with one more count when it is of the kind or below it; null otherwise.
ObjectBase::Impl* recordOfKind(const ObjectBase& object, unsigned int classType);
// The object of exactly that kind and name, in the database or in every mounted one; null when none.
ObjectBase::Impl* recordOfName(const char* name, unsigned int classType, const Database& database);
// Files a new object, which the caller no longer owns: into the database (an empty handle: the first one
// opened for writing) under its name, or, with no database opened for writing, unnamed in memory only.
// Null, and nothing kept, when the database is read only, a name cannot be filed or the store refuses it.
ObjectBase::Impl* recordOfNew(JtStorableBase* object, const char* name, const Database& database);

template <class Kind>
Kind castTo(const ObjectBase& object) {
  return Kind(recordOfKind(object, Kind::classType()));
}

template <class Kind>
Kind findOf(const char* name, const Database& database) {
  return Kind(recordOfName(name, Kind::classType(), database));
}

}  // namespace J
