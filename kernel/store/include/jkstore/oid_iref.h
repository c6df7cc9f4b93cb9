// Counted pointers to object records held by an object index. JtOIDiRef is the value type of the OID index
// (stored as the record itself); JtOIDLiRef is a plain one without virtual operations. Both release their
// record through a reference, so that the store's rule for dropping records applies.
#pragma once

#include "jkstore/btree_node.h"
#include "jkstore/export.h"
#include "jkstore/oid_info.h"
#include "jkstore/persistent_pointer.h"

class JKSTORE_API JtOIDiRef : public POS<OIDInfo> {
 public:
  JT_STREAMABLE_MEMBERS(JtOIDiRef)

  JtOIDiRef() {}
  JtOIDiRef(const OIDInfo* record) : POS<OIDInfo>(record) {}
  JtOIDiRef(const JtOIDiRef& other) : POS<OIDInfo>(other) {}
  // Counts the other's record before releasing this one's.
  JtOIDiRef& operator=(const JtOIDiRef& other);
  ~JtOIDiRef() override;

  // Releases the record through a temporary reference on it; the pointer is null afterwards.
  void purge() override;
  // The record sets up its meta object.
  void initMeta() const;
  OIDInfo* info() const { return *this; }
};

// Its table pointer and its record's address, null holding nothing: the value list of an OID-index node moves
// its entries as bytes when an entry comes or goes, instead of counting every record behind it up and down.
template <>
struct Utils::ElementRelocatesAsBytes<JtOIDiRef> : std::true_type {};

// Entries of the OID index ascend by the OID of the record; a record loaded with its node sets up its meta
// object when it is first asked for it, or when its object is demanded (OIDInfo::deferMeta).
template <>
struct BTreeEntryTraits<JtOIDiRef> {
  static int compare(const JtOIDiRef& a, const JtOIDiRef& b) { return -a.info()->oid().compare(b.info()->oid()); }
  static constexpr unsigned int kValueLoadSize = 20;
  static void loaded(JtOIDiRef& value) {
    if (value.info()) value.info()->deferMeta();
  }
};

// A node of the OID index lets go of its records last to first, as the vector would. Before each release it
// asks the processor to fetch, for entries a few places on, the records, their objects and what these own,
// each a step deeper the nearer the entry: the releases of a whole volume then wait for memory far less.
template <>
struct BTreeValueRelease<JtOIDiRef> {
  JKSTORE_API static void releaseAll(StreamableVector<JtOIDiRef>& values);
};

// A node of the OID index builds the record of an entry when the entry is first reached. The record is
// stored as a streamable object: the meta OIDs of the pointer and of the record, then the record's OID (the
// entry's key), meta OID, flag byte, position, size and modify count.
template <>
struct BTreeValueShape<JtOIDiRef> {
  static constexpr const char* kLetters = "@@@@Biis";
  static constexpr int kKeyItem = 2;
  static constexpr unsigned int kLeastWaiting = 0;
};

class JKSTORE_API JtOIDLiRef {
 public:
  JtOIDLiRef() : record_(nullptr) {}
  JtOIDLiRef(OIDInfo* record);
  JtOIDLiRef(const JtOIDLiRef& other);
  JtOIDLiRef& operator=(const JtOIDLiRef& other);
  ~JtOIDLiRef();

  OIDInfo* info() const { return record_; }
  bool operator==(const JtOIDLiRef& other) const { return record_ == other.record_; }
  // By record address.
  bool operator<=(const JtOIDLiRef& other) const { return record_ <= other.record_; }

 private:
  void purge();

  OIDInfo* record_;
};
