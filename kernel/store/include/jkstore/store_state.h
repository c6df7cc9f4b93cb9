// The store state: the process-wide list of mounted volumes in their search order, where an OID is resolved
// to a volume and a class name to its class description, where objects are interned into volumes and moved
// between them, and the light objects: records with an OID that belong to no volume yet.
#pragma once

#include "jkstore/dstream.h"
#include "jkstore/export.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jutils/vector.h"

class OIDInfo;

class JKSTORE_API JtStoreState {
 public:
  // A resolver of OIDs that the volumes do not hold (the knowledge base's concepts); null for none.
  typedef JtOIDRefBase (*OIDFinder)(const OID& oid);

  // Result codes: a volume file already mounted, and the success of a read-only fallback.
  static constexpr unsigned int kAlreadyMounted = 0x8004070Au;
  static constexpr unsigned int kOpenedReadOnly = 0x00040705u;

  // The singleton, made on first use.
  static JtStoreState& theStoreState();

  JtStoreState();
  // A store state owns its volumes: it is not copied.
  JtStoreState(const JtStoreState&) = delete;
  JtStoreState& operator=(const JtStoreState&) = delete;
  // Forgets the singleton when it is this one, frees the light objects' entries and destroys every volume.
  ~JtStoreState();

  // Mounts the file (see the search order below). The open's result (0, or kOpenedReadOnly), kAlreadyMounted
  // when that file is mounted already (by whatever spelling of its path), 0x80000000 when the file is not
  // open after the open, or the open's failure.
  unsigned int attachVol(const char* name, unsigned int storeAccess, unsigned int storeMode,
                         unsigned int accessFlags, JtVolume** volume);
  // Unmounts and destroys a mounted volume; false when it is not mounted.
  bool detatchVol(JtVolume* volume);
  // Volumes are numbered from 1 in search order (descending access flags, then mounting order).
  JtVolume* findVolume(unsigned int number) const;
  // The mounted volume that holds the object; null for a null reference or an object in no volume.
  JtVolume* findVolume(const JtOIDRefBase& object) const;
  unsigned int nVols() const;
  bool active() const { return nVols() > 0; }
  void nextVolume(unsigned int& number) const;
  void previousVolume(unsigned int& number) const;
  bool removing() const { return removing_; }
  OIDFinder oidFinder() const { return oidFinder_; }
  void oidFinder(OIDFinder finder) { oidFinder_ = finder; }

  // The object in `*volume` only when one is given, else in the first volume that knows it.
  void queryObject(const OID& oid, JtOIDRefBase& ref, JtVolume** volume) const;
  // The object only when it is in memory: the OID finder, the volumes' resident records, the light objects.
  void queryResidentObject(const OID& oid, JtOIDRefBase& ref) const;
  // The class description of a class: a well-known one without a built-in image, else the one that the
  // given volume (or the first volume that has it) stores; a given creatable volume that has none receives
  // the process's own description of the class (volume_descriptions.h).
  JtOIDRefBase queryMetaObject(const char* className, JtVolume** volume);
  // The class description of an object and a volume for it (among the creatable ones when asked).
  JtOIDRefBase findMetaInfo(const JtOIDRefBase& object, JtVolume*& volume, bool creatableOnly);

  // Put an object that lives in memory into a volume's index (the first creatable one that knows its class
  // description when none is given).
  bool intern(const JtOIDRefBase& object, const JtOIDRefBase& meta, JtVolume* volume, bool group) const;
  bool internAll(const JtOIDRefBase& object, JtVolume* volume, bool group) const;
  bool internSingle(const JtOIDRefBase& object, JtVolume* volume) const;
  bool intern(const JtOIDRefBase& object, JtVolume* volume) const;
  // Stores a packed object as a new element of the volume (the first creatable one when null) and indexes
  // it; null when no volume takes it or the volume already holds the OID.
  JtOIDRefBase intern(DStream& data, const OID& oid, const JtOIDRefBase& meta, JtVolume* volume);
  // Copies (or moves) an object to another mounted, creatable volume; the reference in the target, or null.
  JtOIDRefBase relocate(JtOIDRefBase& object, JtVolume* target, bool move);

  unsigned int queryObjectSize(const JtOIDRefBase& object) const;
  unsigned int queryObjectMetaSize(const JtOIDRefBase& object, bool& sizeFlag) const;
  // Every mounted volume allows clumps.
  bool allowClumps() const;
  void flush();
  void swapNodes();
  // Writes back and swaps out every object of the working set.
  void revertAll();
  // Takes the object's record out of the store manager's working set.
  void removeAsset(const JtOIDRefBase& object);

  // Light objects: entries (UID of the OID, record), several records of one UID allowed.
  void addLightObject(const OID& oid, OIDInfo* info);
  // Removes the entry of exactly this record; false when it has none.
  bool removeLightObject(OIDInfo* info);
  // A record of that UID; null for a meta OID.
  OIDInfo* _queryLightTree(const OID& oid) const;
  unsigned int lightObjectCount() const;

 protected:
  void init();
  void removeVol(JtVolume* volume);

 private:
  struct Impl;

  // The number of the volume, 0 when it is not mounted.
  unsigned int numberOf(const JtVolume* volume) const;
  bool mountedAlready(const char* name) const;

  Utils::Vector<JtVolume*> volumes_;
  Impl* impl_;
  bool removing_;
  OIDFinder oidFinder_;
};
