// The abstract face of an object index: the map from OIDs to object records of one volume. Records, streams
// and the class linker hold an OIDIndexable* to resolve references and to read stored elements.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkwheels/countable.h"
#include "jutils/kernel_string.h"

class DStream;
class JtMetaObject;
class OIDInfo;
class Volume;

class JKSTORE_API OIDIndexable : public Countable {
 public:
  // An index without a volume.
  OIDIndexable() : vol_(nullptr) {}
  explicit OIDIndexable(Volume* volume) : vol_(volume) {}
  OIDIndexable(const OIDIndexable& other) = default;
  OIDIndexable& operator=(const OIDIndexable& other) = default;
  virtual ~OIDIndexable();

  // The record of an indexed OID, loading index nodes as needed; null when the index does not hold it.
  virtual OIDInfo* find(const OID& oid) = 0;
  // As find, searching only the index nodes that are in memory.
  virtual OIDInfo* findIfResident(const OID& oid) = 0;
  // Puts an object into the index with its class description `meta`; false here.
  virtual bool intern(const JtOIDRefBase& object, const JtOIDRefBase& meta);
  // Takes an object out of the index.
  virtual bool remove(const JtOIDRefBase& object) = 0;
  // The class description stored in the index under a class name; null when none.
  virtual JtOIDRef<JtMetaObject> findClassByName(const String& name) = 0;
  // The record of one of the index's own nodes; null here.
  virtual OIDInfo* findNode(const OID& oid);

  Volume* vol() const { return vol_; }
  void vol(Volume* volume) { vol_ = volume; }
  // A volume is set and it is writable.
  bool canWrite() const;
  // Reads the element at `position` with a payload of `size` bytes into `stream` and makes this index the
  // stream's index, so that references read from it resolve here. The volume's result; 0x80000000 without
  // a volume.
  unsigned int read(DStream& stream, unsigned int position, unsigned int size);

 private:
  Volume* vol_;
};
