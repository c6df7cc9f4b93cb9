// The per-object record of the store: an object's OID, the OID and reference of its class description,
// where its stored image lies, and the object itself while it is in memory. References count records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/streamable.h"
#include "jkwheels/countable.h"
#include "jkwheels/list.h"
#include "jkwheels/lump_allocator.h"
#include "jutils/uid.h"

class JtStorableBase;
class JtVolume;
class OIDIndexable;

class JKSTORE_API OIDInfo : public JtStreamable, public Countable, public DListRec {
 public:
  static constexpr unsigned int kDead = 0x10000u;
  static constexpr unsigned int kChanged = 0x20000u;
  static constexpr unsigned int kVisited = 0x80000u;
  static constexpr unsigned int kMarked = 0x100000u;
  static constexpr unsigned int kDebug = 0x200000u;

  // A demand's failure when the object was stored with another layout of its class than the one built into
  // the program: it is not loaded, and the record stays usable.
  static constexpr unsigned int kStoredWithOtherLayout = 0x80040710u;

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

  // Records come from one lump allocator of their own, made at the first allocation.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  static LumpAllocator* allocator();
  static unsigned int instanceSize() { return sizeof(OIDInfo); }

  bool operator==(const OIDInfo& other) const { return oid_ == other.oid_; }
  bool operator<=(const OIDInfo& other) const { return oid_.compare(other.oid_) >= 0; }

  const OID& oid() const { return oid_; }
  void oid(const OID& oid) { oid_ = oid; }
  OIDIndexable* mIndex() const { return mIndex_; }
  void mIndex(OIDIndexable* index) {
    mIndex_ = index;
    if (index) noteChange();
  }
  const unsigned int& pPos() const { return pPos_; }
  void pPos(unsigned int position) { pPos_ = position; }
  unsigned int pSize() const { return pSize_; }
  void pSize(unsigned int size) { pSize_ = size; }
  JtStorableBase* object() const { return object_; }
  void object(JtStorableBase* object) { object_ = object; }

  unsigned int flags() const { return flags_; }
  // Sets bits 16-31 from the low 16 bits of `value`.
  void flags(unsigned int value) {
    flags_ = (flags_ & 0xFFFFu) | (value << 16);
    if (changed()) noteChange();
  }
  unsigned int modifyCount() const { return flags_ & 0xFFFFu; }
  void incModifyCount() { flags_ = (flags_ & ~0xFFFFu) | ((flags_ + 1) & 0xFFFFu); }
  bool changed() const { return (flags_ & kChanged) != 0; }
  // True sets the changed flag and raises the modify count; false clears the flag. Bits 24-31 are cleared.
  void changed(bool value);
  // As changed(true), for a node of an OID index, which its index writes at every flush: the change is not
  // counted in changes().
  void nodeChanged();
  // Counts the times a record of the process became changed or entered an index: while the count stays,
  // no record that was unchanged in an index has anything to write.
  static uint64_t changes() { return changes_; }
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
  // Not in the store manager's working set.
  bool orphan() const;
  // Forgets the object without deleting it.
  void invalidate() { object_ = nullptr; }

  // The meta reference; when unset and the object is resident, taken from the object's knownMeta(). A
  // deferred one is set up first.
  const JtOIDRefBase& metaRef();
  void metaRef(const JtOIDRefBase& meta);
  const Utils::UID& metaOID();
  // Resolves the meta reference from the meta OID: through every mounted volume, else through this record's
  // index. Nothing happens when the reference is set or the meta OID is null. A lookup that comes back to a
  // record whose meta is being looked up (a damaged file) stops there, logged as a corrupt file.
  void initMeta();
  // Leaves an unset meta reference to initMeta at its first use, or at the object's demand, whichever comes
  // first: a record that is only passed by never looks its class up.
  void deferMeta();
  // The class is described by a stored class description (its meta record is of the meta object class).
  bool isGeneric();
  // Resident, interned, the object swappable and of a described class: may wait in the working set.
  bool swappable();
  // The load size of the resident object; 0 when absent.
  unsigned int instanceLoadSize() const;

  // Pins the object into `pin`, loading it from its volume when it is not in memory; 0 or 0x80040002.
  unsigned int demand(JtProtectorBase& pin);
  // Releases `pin`, then pins the object: loading it when `load` is true, else only when resident (an
  // absent object gives an empty pin and 0).
  unsigned int probe(bool load, JtProtectorBase& pin);
  // Loads the object from this record's stored image and gives it to `donor`, pinned into `pin`.
  unsigned int demandAndDonate(JtProtectorBase& pin, OIDInfo* donor);

  // Writes a changed, interned object back to its volume; true when no further writing is needed.
  bool flush();
  // Writes back and kills the resident object; false when not interned, the flush failed or nothing was
  // resident.
  bool displace();
  // Kills the resident object; whether one was resident.
  bool tryDisplace();
  // One pass that writes back and deletes unpinned objects, oldest first, until the accounted memory is at
  // or below the low watermark (or the whole working set once, with `force`). Nested calls return at once.
  static void swap(bool force);

  // Takes an interned record out of its index (`remove`); a record that is not interned needs nothing and
  // gives true. A refusal (no volume, no removal access, the index refusing) leaves the record as it was.
  bool unintern(bool remove, bool announce);
  // The stored payload of an interned, written record, read through its index; otherwise an empty stream.
  DStream persistentImage();
  // Writes the object of a described class field by field through its class description, loading it when
  // needed; 0x80000000 when the record is not generic.
  unsigned int packGeneric(DStream& stream);
  // The size of the object and of what it points to, from its class description (loading it when needed);
  // 0 when the object cannot be had.
  unsigned int objInstanceSize();
  // Makes sure the class description of the object exists in `target`; its reference there.
  JtOIDRefBase transplantMeta(JtVolume* target);
  // Moves a resident object that is not a class description to a new record of the same OID, interned in
  // `target` with its transplanted description; the new record, or null.
  static JtOIDRefBase transplantObject(const JtProtectorBase& object, JtVolume* target);
  String nameString() const;

  // Loads and removals from an index hold the store's global lock; these two do nothing.
  static void lockAccess() {}
  static void unlockAccess() {}

  // '@' oid, '@' meta OID, 'B' flag byte (bits 16-23), 'i' pPos, 'i' pSize, 's' modify count.
  unsigned int pack(DStream& stream) const override;
  // Clears the record, reads the six values, and on success takes the stream's index.
  unsigned int unpack(DStream& stream) override;

  JT_STREAMABLE_MEMBERS(OIDInfo)

 protected:
  void init();
  unsigned int demandFull(JtProtectorBase& pin);
  // A new unpinned object read from the volume, or null.
  JtStorableBase* demandLoad(void* yieldCallback);
  // A new object of a described class read from the stream, or null; `loadSize` receives its load size.
  JtStorableBase* unpackGeneric(DStream& stream, void* yieldCallback, unsigned int& loadSize);
  // Kills the resident object and deletes it unless it is pinned, or changed and interned.
  void drop();
  friend class JtOIDRefBase;

 private:
  void givePin(JtProtectorBase& pin);
  // Loads the object between the demand hooks and gives it to `owner`, pinned into `pin`.
  void loadInto(OIDInfo* owner, JtProtectorBase& pin);
  // The result of a load that gave no object, logged: kStoredWithOtherLayout, else a read error.
  unsigned int loadFailure();
  void logNoPersistentData() const;
  // A stored image that names objects in no volume: a warning naming this object and them.
  void logUnstoredReferences(const String& references) const;
  bool metaIsReserved();
  // Sets up a deferred meta reference.
  void settleMeta();
  void setFlag(unsigned int flag, bool value) { flags_ = value ? (flags_ | flag) : (flags_ & ~flag); }
  static void noteChange() { ++changes_; }

  static uint64_t changes_;

  // Four-byte fields first, so that the record has no padding on 64-bit hosts.
  uint32_t flags_;
  OID oid_;
  Utils::UID metaOID_;
  uint32_t pPos_;
  uint32_t pSize_;
  JtOIDRefBase metaRef_;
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
