// The per-object record of the store: an object's OID, the OID and reference of its class description,
// where its stored image lies, and the object itself while it is in memory. References count records.
#pragma once

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/class_registrar.h"
#include "jkstore/streamable.h"
#include "jkwheels/countable.h"
#include "jkwheels/list.h"
#include "jutils/uid.h"

class JtStorableBase;
class OIDIndexable;

class JKSTORE_API OIDInfo : public JtStreamable, public Countable, public DListRec {
 public:
  static constexpr unsigned int kDead = 0x10000u;
  static constexpr unsigned int kChanged = 0x20000u;
  static constexpr unsigned int kVisited = 0x80000u;
  static constexpr unsigned int kMarked = 0x100000u;
  static constexpr unsigned int kDebug = 0x200000u;

  // A null OID and a null meta OID.
  OIDInfo();
  explicit OIDInfo(const OID& oid);
  // A freshly generated OID, the record pointing at `object`.
  explicit OIDInfo(JtStorableBase* object);
  OIDInfo(const OID& oid, const JtOIDRefBase& meta, unsigned int pPos, unsigned int pSize);
  OIDInfo(const OIDInfo& other);
  OIDInfo& operator=(const OIDInfo& other);
  // Clears `object` and releases the meta reference.
  ~OIDInfo() override;

  bool operator==(const OIDInfo& other) const { return oid_ == other.oid_; }
  bool operator<=(const OIDInfo& other) const { return oid_.compare(other.oid_) >= 0; }

  const OID& oid() const { return oid_; }
  void oid(const OID& oid) { oid_ = oid; }
  OIDIndexable* mIndex() const { return mIndex_; }
  void mIndex(OIDIndexable* index) { mIndex_ = index; }
  const unsigned int& pPos() const { return pPos_; }
  void pPos(unsigned int position) { pPos_ = position; }
  unsigned int pSize() const { return pSize_; }
  void pSize(unsigned int size) { pSize_ = size; }
  JtStorableBase* object() const { return object_; }
  void object(JtStorableBase* object) { object_ = object; }

  unsigned int flags() const { return flags_; }
  // Sets bits 16-31 from the low 16 bits of `value`.
  void flags(unsigned int value) { flags_ = (flags_ & 0xFFFFu) | (value << 16); }
  unsigned int modifyCount() const { return flags_ & 0xFFFFu; }
  void incModifyCount() { flags_ = (flags_ & ~0xFFFFu) | ((flags_ + 1) & 0xFFFFu); }
  bool changed() const { return (flags_ & kChanged) != 0; }
  // True sets the changed flag and raises the modify count; false clears the flag. Bits 24-31 are cleared.
  void changed(bool value);
  bool dead() const { return (flags_ & kDead) != 0; }
  void dead(bool value) { setFlag(kDead, value); }
  bool visited() const { return (flags_ & kVisited) != 0; }
  void visited(bool value) { setFlag(kVisited, value); }
  bool marked() const { return (flags_ & kMarked) != 0; }
  void mark(bool value) { setFlag(kMarked, value); }
  bool debug() const { return (flags_ & kDebug) != 0; }
  void debug(bool value) { setFlag(kDebug, value); }
  void kill() { setFlag(kDead, true); }

  bool resident() const { return object_ != nullptr; }
  bool isInterned() const { return mIndex_ != nullptr; }
  // Forgets the object without deleting it.
  void invalidate() { object_ = nullptr; }

  // The meta reference; when unset and the object is resident, taken from the object's knownMeta().
  const JtOIDRefBase& metaRef();
  void metaRef(const JtOIDRefBase& meta);
  const Utils::UID& metaOID();

  // Pins the resident object; a record whose object is not in memory has no persistent data to load from
  // and gives 0x80040002.
  unsigned int demand(JtProtectorBase& pin);
  // Kills the resident object and deletes it unless it is pinned, or changed and interned.
  void drop();
  // Takes an interned record out of its index (`remove`) and announces it as a light object again
  // (`announce`); a record that is not interned needs nothing and gives true.
  bool unintern(bool remove, bool announce);
  String nameString() const;

  // '@' oid, '@' meta OID, 'B' flag byte (bits 16-23), 'i' pPos, 'i' pSize, 's' modify count.
  unsigned int pack(DStream& stream) const override;
  // Clears the record, reads the six values, and on success takes the stream's index.
  unsigned int unpack(DStream& stream) override;

  JT_STREAMABLE_MEMBERS(OIDInfo)

 protected:
  void init();

 private:
  void setFlag(unsigned int flag, bool value) { flags_ = value ? (flags_ | flag) : (flags_ & ~flag); }

  uint32_t flags_;
  OID oid_;
  Utils::UID metaOID_;
  JtOIDRefBase metaRef_;
  uint32_t pPos_;
  uint32_t pSize_;
  JtStorableBase* object_;
  OIDIndexable* mIndex_;
};

inline JtOIDRefBase::JtOIDRefBase(OIDInfo* info) : info_(info) {
  if (info_) info_->incRef();
}

inline JtOIDRefBase::JtOIDRefBase(const JtOIDRefBase& other) : info_(other.info_) {
  if (info_) info_->incRef();
}

inline JtOIDRefBase& JtOIDRefBase::operator=(const JtOIDRefBase& other) {
  OIDInfo* taken = other.info_;
  if (taken) taken->incRef();
  purge();
  info_ = taken;
  return *this;
}

inline void JtOIDRefBase::purge() {
  if (!info_) return;
  if (info_->refCount() >= 3) {
    info_->decRef();
    info_ = nullptr;
    return;
  }
  purgeAux();
}
