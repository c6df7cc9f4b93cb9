// Value handles of engine objects. A handle is one pointer to a counted record of the object it names; copies
// share the object, dropping a handle leaves the object, and `destroy` removes it. Every call on an invalid
// handle does nothing and answers the empty value.
#pragma once

#include <cstddef>

#include "jserver/export.h"
#include "jserver/text.h"

namespace J {

class Database;
class List;

class JSERVER_API ObjectBase {
 public:
  struct Impl;

  ObjectBase() : impl_(nullptr) {}
  ObjectBase(const ObjectBase& other);
  ObjectBase& operator=(const ObjectBase& other);
  virtual ~ObjectBase();

  bool valid() const;
  // The class type of the object's exact kind; 0 for an invalid handle.
  unsigned int type() const;
  // Same object; two invalid handles are equal. Neither this nor the hash loads a stored object.
  bool operator==(const ObjectBase& other) const;
  bool operator!=(const ObjectBase& other) const { return !(*this == other); }
  // The order of the objects' OIDs; an invalid handle comes first.
  bool operator<=(const ObjectBase& other) const;
  // The strict form of the same order, true for neither of two equal handles, so handles can key ordered maps.
  bool operator<(const ObjectBase& other) const;
  // A hash consistent with ==, made from the object's OID: equal handles hash alike, and a handle keeps its
  // hash when its object moves to another database. 0 for a handle that names no object, so a destroyed
  // object's handles hash otherwise than they did.
  std::size_t hash() const;

  // The record, for the run time's own use.
  Impl* impl() const { return impl_; }

 protected:
  // Takes over one count of the record (null gives an invalid handle).
  explicit ObjectBase(Impl* impl) : impl_(impl) {}

 private:
  Impl* impl_;
};

class JSERVER_API Object : public ObjectBase {
 public:
  Object() = default;
  explicit Object(Impl* impl) : ObjectBase(impl) {}

  // The object of any kind that has the name and exactly that class type, in the database or in every mounted
  // one; an invalid handle when there is none.
  static Object find(const char* name, unsigned int classType, const Database& database);
  static Object find(const char* name, unsigned int classType);

  // The object's name; empty for an unnamed or invalid object.
  Text name() const;
  // 0, or a failure (bit 0x80000000) for an invalid handle, an empty name or a name taken.
  unsigned int rename(const char* newName);
  // Removes the object (and its name) from its database; the handles of it then answer invalid.
  unsigned int destroy();
  // Moves a stored object with its name into another database opened for writing; every handle of it follows.
  // 0 (also when it is there already), or a failure for an invalid handle, a transient object, a target that
  // is invalid, read-only or transient, or a store that refuses the move.
  unsigned int relocate(const Database& database);
  // In a database, not only in memory.
  bool isPersistent() const;
  // The database that holds the object; invalid for a transient object.
  Database database() const;
  // The objects filed under the standard assets connection of the object's concept; a concept that names no
  // object is an asset of its own.
  List assets() const;
  // The objects filed under the concept "loadAssets" on the object's concept, which the loader brings in
  // after the assets; empty when the knowledge base has no such concept or the object files none.
  List loadAssets() const;
  unsigned int addAsset(const Object& asset);
  // Takes one filing of the asset out of the object's assets; 0, or a failure for an invalid handle or an asset
  // that the object does not file.
  unsigned int removeAsset(const Object& asset);
  // Advice on keeping the object resident, given to the store as a residency hint of the object's database.
  // kKeepResident holds a stored object in memory, whatever the scene's scopes ask; kResidentAsNeeded lets it
  // go again, to be loaded and swapped out as the scopes need. The qualification says what the advice covers:
  // kThisObject the object alone, kWithDescendants a group with every group and instance below it (other
  // kinds: the object alone). Objects in no database are in memory anyway: the advice changes nothing for
  // them. The listener is not used. 0, or a failure for an invalid handle or a value outside these.
  enum ResidencyAdvice : unsigned int { kResidentAsNeeded = 1, kKeepResident = 2 };
  enum ResidencyCover : unsigned int { kThisObject = 1, kWithDescendants = 3 };
  unsigned int adviseResidency(unsigned int advice, unsigned int qualification, void* listener);
  // Whether a hint holds the object in memory.
  bool heldResident() const;
  // The size of the object's stored element, 0 until it was first saved.
  unsigned int diskSize() const;
  // The object's instance size and the blocks its pointers reach.
  unsigned int memorySize() const;
};

}  // namespace J
