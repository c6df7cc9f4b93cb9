// Handles on persistent objects. A reference (JtOIDRefBase, typed JtOIDRef<T>) names an object by its record
// and keeps the record alive; a protector (JtProtectorBase, typed JtProtector<T>) pins the object itself in
// memory. Both are one pointer; their release fast paths are inline, so the thresholds are fixed: a reference
// release takes the slow path below a record count of 3, a pin release below a pin count of 2.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class DStream;
class JtStorableBase;
class OIDIndexable;
class OIDInfo;

class JKSTORE_API JtProtectorBase {
 public:
  JtProtectorBase() : object_(nullptr) {}
  // Pins the object when it is not null.
  inline explicit JtProtectorBase(JtStorableBase* object);
  inline JtProtectorBase(const JtProtectorBase& other);
  ~JtProtectorBase() { purge(); }
  JtProtectorBase& operator=(const JtProtectorBase& other) {
    copy(other);
    return *this;
  }

  void invalidate() {
    purge();
    object_ = nullptr;
  }
  bool valid() const { return object_ != nullptr; }
  // Sets the pointer without counting.
  void setRef(JtStorableBase* object) { object_ = object; }
  JtStorableBase* operator*() const { return object_; }
  JtStorableBase* operator->() const { return object_; }
  bool operator==(const JtProtectorBase& other) const { return object_ == other.object_; }
  bool operator!=(const JtProtectorBase& other) const { return object_ != other.object_; }
  bool operator<=(const JtProtectorBase& other) const { return object_ <= other.object_; }

 protected:
  inline void copy(const JtProtectorBase& other);
  inline void purge();
  // The slow path of a release: the last pin of an object with a record.
  void purgeAux();
  void init() { object_ = nullptr; }

 private:
  // Pins an object: out of the working set at its first pin, then one more pin.
  static void pin(JtStorableBase* object);

  JtStorableBase* object_;
};

template <class T>
class JtProtector : public JtProtectorBase {
 public:
  JtProtector() {}
  explicit JtProtector(T* object) : JtProtectorBase(object) {}
  JtProtector(const JtProtectorBase& other) : JtProtectorBase(other) {}
  T* operator->() const { return static_cast<T*>(JtProtectorBase::operator->()); }
  T& operator*() const { return *static_cast<T*>(JtProtectorBase::operator*()); }
};

class JKSTORE_API JtOIDRefBase {
 public:
  JtOIDRefBase() : info_(nullptr) {}
  // Counts the record when it is not null.
  inline explicit JtOIDRefBase(OIDInfo* info);
  inline JtOIDRefBase(const JtOIDRefBase& other);
  // A reserved OID takes the class factory's well-known reference; another OID the record that the index
  // finds for it (null when none, or without an index). With the extra flag only resident index nodes are
  // searched.
  JtOIDRefBase(const OID& oid, OIDIndexable* index);
  JtOIDRefBase(const OID& oid, OIDIndexable* index, bool residentOnly);
  ~JtOIDRefBase() { purge(); }
  // Counts the other's record before releasing this one's, so that assigning a reference to itself is safe.
  inline JtOIDRefBase& operator=(const JtOIDRefBase& other);

  OIDInfo* info() const { return info_; }
  bool valid() const { return info_ != nullptr; }
  // The record's OID; the null OID for a null reference.
  const OID& oid() const;
  void invalidate() { purge(); }

  // A reference is not a streamable object: both raise 0x80000000 and return it.
  unsigned int pack(DStream& stream) const;
  unsigned int unpack(DStream& stream);

  // Forwarders to the record; a null reference answers false or 0.
  bool modified() const;
  void modified(bool changed);
  unsigned int modifyCount() const;
  unsigned int refCount() const;
  bool resident() const;
  // With `load`, whether demanding the object gives a pin (the pin is released again).
  bool resident(bool load) const;
  bool visited() const;
  bool isGeneric() const;
  bool isInterned() const;
  bool flush() const;
  bool displace() const;
  void kill() const;
  // The object's destroy(); 0x80000000 for a null reference or an object that cannot be had.
  unsigned int destroy() const;
  // The record's meta reference and meta OID; not allowed on a null reference.
  const JtOIDRefBase& meta() const;
  void meta(const JtOIDRefBase& reference) const;
  const Utils::UID& metaOID() const;
  // The record's probe; for a null reference `pin` is released and emptied.
  unsigned int probe(JtProtectorBase& pin, bool load) const;
  // Gives `target` this record's OID re-spaced into `space`.
  void putInOIDSpace(OIDInfo* target, unsigned int space) const;
  // Pins the object into `pin`; on failure, or for a null reference, `pin` is released and emptied.
  unsigned int demand(JtProtectorBase& pin) const;
  JtProtectorBase demand() const;
  JtProtectorBase operator->() const { return demand(); }
  // The record's name; "undefined" for a null reference.
  String nameString() const;

  bool operator==(const JtOIDRefBase& other) const { return info_ == other.info_; }
  bool operator!=(const JtOIDRefBase& other) const { return info_ != other.info_; }
  bool operator<(const JtOIDRefBase& other) const { return info_ < other.info_; }
  bool operator<=(const JtOIDRefBase& other) const { return info_ <= other.info_; }
  // 0 for the same record, -1 when this record's address is the greater, +1 when it is the smaller.
  int compare(const JtOIDRefBase& other) const;

  // A process-wide null reference.
  static const JtOIDRefBase& nullRef();

 protected:
  // Objects clear their own reference without releasing it.
  friend class JtStorableBase;

  inline void purge();
  void init() { info_ = nullptr; }

 private:
  // The slow path of a release; the reference is null afterwards.
  void purgeAux();

  OIDInfo* info_;
};

template <class T>
class JtOIDRef : public JtOIDRefBase {
 public:
  JtOIDRef() {}
  explicit JtOIDRef(OIDInfo* info) : JtOIDRefBase(info) {}
  JtOIDRef(const JtOIDRefBase& other) : JtOIDRefBase(other) {}
  JtProtector<T> operator->() const { return JtProtector<T>(demand()); }
};

// A reference is one pointer to its record and a null reference holds nothing: vectors of references move
// them as bytes.
template <>
struct Utils::ElementRelocatesAsBytes<JtOIDRefBase> : std::true_type {};
template <class T>
struct Utils::ElementRelocatesAsBytes<JtOIDRef<T>> : std::true_type {};

// The inline bodies need the record and the object classes, which hold handles themselves.
#include "jkstore/class_registrar.h"
