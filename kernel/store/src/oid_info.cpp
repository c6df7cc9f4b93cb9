/*
 * Keeps the record behind an object reference: identity, class description, stored position and
 * size, flags and the resident object, if there is one. A demand pins the resident object or reads
 * it in under the store lock. A flush packs a changed object, writes it and only then takes over
 * the new position, and swap flushes records of the working set before it displaces them. The
 * class description may be looked up late, at its first use. Loads and these lookups are marked by
 * task, so that a damaged file leading back to the same record ends in an error, not in endless
 * recursion.
 */
#include "jkstore/oid_info.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "jkstore/class_factory.h"
#include "jkstore/dstream.h"
#include "jkstore/java_class.h"
#include "jkstore/jt_volume.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_index.h"
#include "jkstore/storable.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jkstore/volume_descriptions.h"
#include "jkwheels/block_lock.h"
#include "jsys/coop.h"
#include "jutils/log.h"
#include "jutils/memory_allocator.h"
#include "jutils/result.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

const unsigned int kFileReadError = 0x80040002u;
const unsigned int kFileCorrupt = 0x80040004u;
// The flag bits 16 to 23, which pack stores as one byte. Bits 24 to 31 are not stored, and the
// modify count is stored on its own.
const unsigned int kPersistentFlags = 0x00FF0000u;
const unsigned int kRemoveAccess = 4;
const int kLoadColor = 3;

const unsigned int kFirstLumpSize = 0x100000u;
const unsigned int kLumpSize = 0x40000u;
const unsigned int kRecordAlignment = 64;

// Marks a record as having a step in progress (a load, a meta lookup) in the running cooperative task while it
// lives. A step that comes back to a record already in it in the same task would never end: that is a
// corrupt file, logged and raised.
class InProgress {
 public:
  typedef std::vector<std::pair<int, const OIDInfo*>> Marks;

  // The mark pairs task and record, so a second task at work on the same record does not count as
  // coming back.
  InProgress(Marks& marks, const OIDInfo* record) : marks_(marks), mark_(JIF_CurrentTaskIdCoop(), record) {
    cameBack_ = std::find(marks_.begin(), marks_.end(), mark_) != marks_.end();
    if (!cameBack_) {
      marks_.push_back(mark_);
      return;
    }
    Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                         "Object %s is needed to read itself: file is corrupt",
                         static_cast<const char*>(record->oid().asText()));
    Utils::raiseError(kFileCorrupt);
  }
  ~InProgress() {
    // A mark that was found already belongs to an outer step, which still needs it; only the step
    // that added the mark takes it out.
    if (!cameBack_) marks_.erase(std::find(marks_.begin(), marks_.end(), mark_));
  }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

  // To be checked right after construction: when true, the caller must leave without doing its
  // step.
  bool cameBack() const { return cameBack_; }

 private:
  Marks& marks_;
  std::pair<int, const OIDInfo*> mark_;
  bool cameBack_;
};

// The stream a load reads its element into, taken from those its volume kept from the loads before it. Each
// load holds its own while it runs, for loads nest and cooperative tasks may interleave them. When the object
// loaded keeps the bytes, the stream shares them, and the next read into it makes a buffer of its own.
class ReadStream {
 public:
  // Without a volume the load gets a new stream, and the destructor has nowhere to hand it back
  // to.
  explicit ReadStream(Volume* volume) : volume_(volume), stream_(volume ? volume->takeReadStream() : DStream()) {}
  ~ReadStream() {
    if (volume_) volume_->keepReadStream(stream_);
  }
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  DStream& stream() { return stream_; }

 private:
  Volume* volume_;
  DStream stream_;
};

// The records being loaded and those whose meta is being looked up, by task, on the host thread.
InProgress::Marks& loading() {
  static InProgress::Marks marks;
  return marks;
}

// Kept apart from the loads because a load settles the meta of the record it is loading: with one
// shared list, that lookup would find the load's own mark and report corruption.
InProgress::Marks& initialisingMeta() {
  static InProgress::Marks marks;
  return marks;
}

// The store's global lock: one task at a time loads objects or removes records from an index.
JtLightBLock& storeLock() {
  static JtLightBLock* theLock = new JtLightBLock("store");
  return *theLock;
}

const OID& asOID(const Utils::UID& uid) { return static_cast<const OID&>(uid); }

// What a record's meta reference holds while its set-up waits: a record of its own, never released, which
// no one but the record sees.
const JtOIDRefBase& deferredMeta() {
  static const JtOIDRefBase* const marker = new JtOIDRefBase(new OIDInfo(OID::nullOID()));
  return *marker;
}

// The room a stream is given for the first packing of an object, whose stored size is not known yet; later
// packings start with room for the size stored before.
constexpr unsigned int kFirstPackRoom = 64;

// The object index of a record that knows how to write it; null for other indexes.
OIDIndex* writingIndex(OIDIndexable* index) { return dynamic_cast<OIDIndex*>(index); }

}  // namespace

uint64_t OIDInfo::changes_ = 0;

JT_DEFINE_STREAMABLE(OIDInfo)

OIDInfo::OIDInfo() : oid_(OID::nullOID()), metaOID_(OID::nullOID()) { init(); }

OIDInfo::OIDInfo(const OID& oid) : oid_(oid), metaOID_(OID::nullOID()) { init(); }

// Makes the record for an object that has no identity yet, under a newly generated OID. init has
// to run first, since it clears object_.
OIDInfo::OIDInfo(JtStorableBase* object) : metaOID_(OID::nullOID()) {
  init();
  oid_.generate();
  object_ = object;
}

OIDInfo::OIDInfo(const OID& oid, const JtOIDRefBase& meta, unsigned int pPos, unsigned int pSize)
    : oid_(oid), metaOID_(meta.oid()), metaRef_(meta) {
  // init zeroes position and size, so they are set after it; it leaves the meta members from the
  // initialiser list alone.
  init();
  pPos_ = pPos;
  pSize_ = pSize;
}

// The DListRec part starts afresh instead of being copied, so the copy does not take over the
// links of its source. Assignment leaves that part alone too.
OIDInfo::OIDInfo(const OIDInfo& other)
    : JtStreamable(other),
      Countable(other),
      DListRec(),
      flags_(other.flags_),
      oid_(other.oid_),
      metaOID_(other.metaOID_),
      pPos_(other.pPos_),
      pSize_(other.pSize_),
      metaRef_(other.metaRef_),
      object_(other.object_),
      mIndex_(other.mIndex_) {
  if (changed() || mIndex_) noteChange();
}

OIDInfo& OIDInfo::operator=(const OIDInfo& other) {
  Countable::operator=(other);
  flags_ = other.flags_;
  oid_ = other.oid_;
  metaOID_ = other.metaOID_;
  metaRef_ = other.metaRef_;
  pPos_ = other.pPos_;
  pSize_ = other.pSize_;
  object_ = other.object_;
  mIndex_ = other.mIndex_;
  if (changed() || mIndex_) noteChange();
  return *this;
}

OIDInfo::~OIDInfo() {
  object_ = nullptr;
  metaRef_.invalidate();
}

LumpAllocator* OIDInfo::allocator() {
  static LumpAllocator* theAllocator =
      new LumpAllocator(sizeof(OIDInfo), kFirstLumpSize, kLumpSize, kRecordAlignment);
  return theAllocator;
}

// The requested size is ignored because the allocator hands out blocks for sizeof(OIDInfo); a
// derived class with more data would need an operator new of its own.
void* OIDInfo::operator new(std::size_t) {
  void* block = allocator()->allocObj();
  if (!block) throw std::bad_alloc();
  return block;
}

void OIDInfo::operator delete(void* block) { allocator()->free(block); }

void OIDInfo::init() {
  Countable::init();
  DListRec::init();
  flags_ = 0;
  pPos_ = 0;
  pSize_ = 0;
  object_ = nullptr;
  mIndex_ = nullptr;
}

void OIDInfo::changed(bool value) {
  if (value) {
    nodeChanged();
    noteChange();
  } else {
    // The mask also drops bits 24 to 31, as nodeChanged does when it sets the flag; the stored
    // flag byte and the bits below it stay, apart from kChanged itself.
    flags_ &= 0x00FFFFFFu & ~kChanged;
  }
}

void OIDInfo::nodeChanged() {
  flags_ = (flags_ & 0x00FFFFFFu) | kChanged;
  incModifyCount();
}

// Settles a deferred lookup first, then falls back on what the resident object knows of its class
// and keeps that for later calls. The result can still be invalid, so callers have to check it.
const JtOIDRefBase& OIDInfo::metaRef() {
  settleMeta();
  if (!metaRef_.valid() && object_) {
    const JtOIDRefBase& known = object_->knownMeta();
    if (known.valid()) metaRef(known);
  }
  return metaRef_;
}

// Sets reference and OID together, so that the OID which pack stores matches the description in
// use.
void OIDInfo::metaRef(const JtOIDRefBase& meta) {
  metaRef_ = meta;
  metaOID_ = meta.oid();
}

// Answers from the stored OID where there is one, which spares looking up the description.
const Utils::UID& OIDInfo::metaOID() {
  if (!metaOID_.valid()) metaRef();
  return metaOID_;
}

// Puts the marker in only when the OID is known and the reference is not, for that is the one case
// in which initMeta has something to look up.
void OIDInfo::deferMeta() {
  if (!metaRef_.valid() && metaOID_.valid()) metaRef_ = deferredMeta();
}

void OIDInfo::settleMeta() {
  if (metaRef_.info() != deferredMeta().info()) return;
  // The marker has to go before initMeta runs: initMeta calls metaRef, which comes back to
  // settleMeta and would recurse without end if it still found the marker.
  metaRef_.invalidate();
  initMeta();
}

void OIDInfo::initMeta() {
  if (metaRef().valid() || !metaOID_.valid()) return;
  // A damaged file can make the lookup come back to this record.
  InProgress lookup(initialisingMeta(), this);
  if (lookup.cameBack()) return;
  // A reserved meta OID names a registered class, which only the class factory knows.
  JtOIDRefBase found;
  if (!metaIsReserved()) JtStoreState::theStoreState().queryObject(asOID(metaOID_), found, nullptr);
  // When the query finds nothing, the reference is built from the OID in this record's own index.
  // A record in no index gets this second try only for a reserved OID.
  if (!found.valid() && (mIndex_ || metaIsReserved())) found = JtOIDRefBase(asOID(metaOID_), mIndex_);
  if (found.valid()) {
    metaRef(found);
  } else {
    Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                         "OIDInfo::loaded, failed to build meta");
  }
}

bool OIDInfo::orphan() const { return !JtStoreManager::theStoreManager().inWorkingSet(this); }

// An object is generic when the class of its class description is the meta-object class. This
// compares OIDs and does not demand the description.
bool OIDInfo::isGeneric() {
  const JtOIDRefBase& meta = metaRef();
  if (!meta.valid()) return false;
  return asOID(meta.info()->metaOID()) == OIDIndex::metaObjectOID();
}

bool OIDInfo::swappable() { return object_ && isInterned() && object_->swappable() && isGeneric(); }

unsigned int OIDInfo::instanceLoadSize() const { return object_ ? object_->loadSize() : 0; }

// A null OID does not count as reserved, although the callers treat "not reserved" as "described
// in the store".
bool OIDInfo::metaIsReserved() {
  const OID& meta = asOID(metaOID());
  return meta.valid() && meta.space() == 0;
}

void OIDInfo::givePin(JtProtectorBase& pin) {
  JtProtectorBase taken(object_);
  pin = taken;
}

// The short way takes no lock and serves objects that are pinned already. An object with a count
// of zero, or none at all, goes through demandFull.
unsigned int OIDInfo::demand(JtProtectorBase& pin) {
  if (object_ && object_->refCount() > 0) {
    // Counted before the old pin is let go, since pin may hold the last reference to this same
    // object.
    object_->incRef();
    pin.invalidate();
    pin.setRef(object_);
    return 0;
  }
  return demandFull(pin);
}

unsigned int OIDInfo::demandFull(JtProtectorBase& pin) {
  if (object_) {
    givePin(pin);
    return 0;
  }
  JtLightBLocker locker(storeLock());
  // Another task may have loaded the object while this one waited for the lock; a second load
  // would make a second copy of it.
  if (object_) return demand(pin);
  loadInto(this, pin);
  if (object_) return 0;
  return loadFailure();
}

// Reads the data at this record's position into an object that belongs to donor. This record's own
// object_ is neither looked at nor set.
unsigned int OIDInfo::demandAndDonate(JtProtectorBase& pin, OIDInfo* donor) {
  JtLightBLocker locker(storeLock());
  loadInto(donor, pin);
  if (donor->object_) return 0;
  return loadFailure();
}

void OIDInfo::loadInto(OIDInfo* owner, JtProtectorBase& pin) {
  // A damaged file can make the load need the object itself, as its own class description for one.
  InProgress load(loading(), this);
  if (load.cameBack()) return;
  settleMeta();
  owner->settleMeta();
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  void* yieldCallback = nullptr;
  if (manager.demandStartHook()) manager.demandStartHook()(metaRef(), &yieldCallback);
  JtStorableBase* loadedObject = demandLoad(yieldCallback);
  if (!loadedObject) return;
  // Record, self reference and pin are in place before loaded() runs, so that a demand made from
  // there finds the object resident. demandLoad has set self to the record it read from; for a
  // donation that is replaced by the owner here.
  owner->object_ = loadedObject;
  loadedObject->self(JtOIDRefBase(owner));
  owner->givePin(pin);
  loadedObject->loaded();
  if (manager.demandEndHook()) manager.demandEndHook()(loadedObject->self(), nullptr);
}

// Picks the error for a load that left no object. The description is consulted only if it is
// resident already, so that reporting a failure does not start another load.
unsigned int OIDInfo::loadFailure() {
  OIDInfo* const description = metaIsReserved() ? nullptr : metaRef().info();
  JtMetaObject* const meta = description ? dynamic_cast<JtMetaObject*>(description->object()) : nullptr;
  if (meta && meta->storedWithOtherLayout()) return kStoredWithOtherLayout;
  // The volume has said why it refuses its reads: the data are there, in a save that is no longer in force.
  Volume* const volume = mIndex_ ? mIndex_->vol() : nullptr;
  if (!volume || !volume->newerSaveInForce()) logNoPersistentData();
  return kFileReadError;
}

void OIDInfo::logUnstoredReferences(const String& references) const {
  Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__,
                       "Stored %s (%s) refers to %s, in no volume: not stored, it will not resolve when read again",
                       static_cast<const char*>(oid_.asText()), static_cast<const char*>(object_->className()),
                       static_cast<const char*>(references));
}

void OIDInfo::logNoPersistentData() const {
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "object %s has no persistent data.",
                       static_cast<const char*>(oid_.asText()));
}

JtStorableBase* OIDInfo::demandLoad(void* yieldCallback) {
  // Position 0 means that nothing is stored for this record.
  if (pPos_ == 0 || !mIndex_) return nullptr;
  ReadStream read(mIndex_->vol());
  DStream& stream = read.stream();
  stream.mIndex(mIndex_);
  if (mIndex_->read(stream, pPos_, pSize_) != 0) return nullptr;
  if (stream.eof()) {
    Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "no persistent data read for %s",
                         static_cast<const char*>(oid_.asText()));
    return nullptr;
  }
  Utils::MemoryColor color(kLoadColor);
  if (!metaIsReserved()) {
    unsigned int loadSize = 0;
    JtStorableBase* described = unpackGeneric(stream, yieldCallback, loadSize);
    if (!described) return nullptr;
    described->self(JtOIDRefBase(this));
    described->loadSize(loadSize);
    return described;
  }
  // Objects of reserved classes are built by the stream itself. It may fail after it has made an
  // object, so the failure path deletes whatever it left.
  JtStreamable* made = nullptr;
  if (stream.get(made) != 0 || !made) {
    delete made;
    return nullptr;
  }
  // The cast below is valid only for storable objects, so anything else is deleted and counts as a
  // failed load.
  if (!made->storable()) {
    delete made;
    return nullptr;
  }
  JtStorableBase* object = static_cast<JtStorableBase*>(made);
  unsigned int size = object->loadSize();
  if (size == 0) {
    Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, "no loadsize for %s",
                         static_cast<const char*>(metaRef().nameString()));
  }
  object->self(JtOIDRefBase(this));
  object->loadSize(size);
  return object;
}

// Without load, 0 is returned even when no object is resident, so the caller has to check the pin
// as well.
unsigned int OIDInfo::probe(bool load, JtProtectorBase& pin) {
  pin.invalidate();
  if (load) return demand(pin);
  if (object_) givePin(pin);
  return 0;
}

// True means that the caller may let the object go, not that something was written: it is also the
// answer for unchanged objects and for records in no index.
bool OIDInfo::flush() {
  JtProtectorBase pin;
  if (probe(false, pin) != 0) return false;
  if (!pin.valid()) return true;
  if (!isInterned() || !changed()) return true;
  // Cleared before saving and packing, so that a change made during them sets the flag again and
  // is written by a later flush. The failure paths below set it back.
  changed(false);
  const Volume* volume = mIndex_->vol();
  if (!volume || volume->readOnly()) {
    // Without a writable volume the change is given up, unless the volume retains changed objects;
    // then the record stays changed and false keeps swap from displacing it.
    if (!volume || !volume->retainChangedObjects()) return true;
    changed(true);
    return false;
  }
  OIDIndex* index = writingIndex(mIndex_);
  object_->saving();
  DStream stream;
  stream.mIndex(mIndex_);
  stream.reserve(pSize_ != 0 ? pSize_ : kFirstPackRoom);
  unsigned int result = metaIsReserved() ? stream.put(*object_) : packGeneric(stream);
  // References that will not resolve are only logged; the object is stored all the same.
  if (result == 0 && stream.unstoredReferences().size() != 0) logUnstoredReferences(stream.unstoredReferences());
  unsigned int size = stream.size();
  unsigned int position = result == 0 && index ? index->write(stream, pPos_) : 0;
  // Position 0 stands for a failed pack, an index that cannot write and a failed write alike. The
  // old position and size are still in place then, so the earlier stored state can be found.
  if (position == 0) {
    changed(true);
    return false;
  }
  pSize_ = size;
  pPos_ = position;
  index->markNodeModified(oid_);
  return true;
}

// Does not flush, so unsaved changes are lost unless the caller has flushed before, as swap does.
// The pin holds the object until kill has returned.
bool OIDInfo::tryDisplace() {
  if (!object_) return false;
  JtProtectorBase pin;
  givePin(pin);
  kill();
  return true;
}

void OIDInfo::drop() { tryDisplace(); }

// Refuses objects that are not interned, since they could not be read in again, and those whose
// flush fails.
bool OIDInfo::displace() {
  if (!isInterned() || !flush()) return false;
  JtProtectorBase pin;
  probe(false, pin);
  if (!pin.valid()) return false;
  kill();
  return true;
}

void OIDInfo::swap(bool force) {
  static bool swapping = false;
  // A flush can run code that asks for swapping again; such a nested call returns at once.
  if (swapping) return;
  swapping = true;
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  OIDInfo* firstFailure = nullptr;
  while (force || manager.needToSwap()) {
    OIDInfo* record = manager.workingSetHeadExtract();
    if (!record) break;
    JtOIDRefBase keep(record);
    // Meeting the first failed record again ends the loop, which could otherwise go on for ever
    // when forced. If A fails, B is displaced and A turns up again, A is put back, because the
    // extraction took it out, and the loop stops.
    if (record == firstFailure) {
      manager.addToWorkingSet(record);
      break;
    }
    JtProtectorBase pin(record->object_);
    if (record->flush()) {
      record->tryDisplace();
    } else if (!firstFailure) {
      firstFailure = record;
    }
  }
  swapping = false;
}

bool OIDInfo::unintern(bool remove, bool announce) {
  if (!isInterned()) return true;
  // Leaving the index and the working set may drop the last other references to this record; this
  // one keeps it alive to the end.
  JtOIDRefBase keep(this);
  if (remove) {
    const Volume* volume = mIndex_->vol();
    if (!volume || (volume->storeAccess() & kRemoveAccess) == 0) return false;
    JtLightBLocker locker(storeLock());
    // Removal comes before the record's own fields are touched, so a refusal leaves it interned
    // with its position.
    if (!mIndex_->remove(keep)) {
      Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, "Destroy failed.");
      return false;
    }
  }
  JtStoreManager::theStoreManager().removeFromWorkingSet(this);
  if (announce) JtStoreState::theStoreState().addLightObject(oid_, this);
  OIDIndex* index = writingIndex(mIndex_);
  unsigned int oldPosition = pPos_;
  pPos_ = 0;
  pSize_ = 0;
  mIndex_ = nullptr;
  mark(true);
  // The stored element goes last, by the position saved above, when the record no longer points to
  // it.
  if (remove && oldPosition != 0 && index) index->destroyElement(oldPosition);
  return true;
}

// Gives the stored bytes without building the object. An empty stream is returned both when
// nothing is stored and when the read fails.
DStream OIDInfo::persistentImage() {
  DStream image;
  if (!mIndex_ || pPos_ == 0) return image;
  if (mIndex_->read(image, pPos_, pSize_) != 0) return DStream();
  image.removeBeforePos();
  return image;
}

// Reserved OIDs get their name from the class factory, and class descriptions give the name they
// describe, being loaded for it if need be. Everything else, and a description that fails to load,
// is "instance".
String OIDInfo::nameString() const {
  if (oid_.valid() && oid_.space() == 0) return ClassFactory::theClassFactory()->nameOf(oid_);
  if (asOID(metaOID_) == OIDIndex::metaObjectOID()) {
    JtProtectorBase pin;
    const JavaClass* description =
        const_cast<OIDInfo*>(this)->demand(pin) == 0 ? dynamic_cast<const JavaClass*>(*pin) : nullptr;
    if (description) return description->name();
  }
  return String("instance");
}

// Prefers a description that the target already has under the same OID, and otherwise interns a
// clone of this one there. An invalid reference means that neither worked.
JtOIDRefBase OIDInfo::transplantMeta(JtVolume* target) {
  if (!target) return JtOIDRefBase();
  JtOIDRefBase found(asOID(metaOID()), target->index());
  if (found.valid()) return found;
  JtProtectorBase pin;
  const JtMetaObject* description =
      metaRef().demand(pin) == 0 ? dynamic_cast<const JtMetaObject*>(*pin) : nullptr;
  if (!description) return JtOIDRefBase();
  JtMetaObject* copy = description->clone(nullptr);
  const JtOIDRefBase copied(copy->self());
  if (!JtStoreState::theStoreState().intern(copied, copy->knownMeta(), target, false)) return JtOIDRefBase();
  return copied;
}

// Moves the resident object to a new record with the same OID in the target. Class descriptions
// and objects whose OID the target already holds are refused with an invalid reference.
JtOIDRefBase OIDInfo::transplantObject(const JtProtectorBase& pin, JtVolume* target) {
  JtStorableBase* object = *pin;
  OIDInfo* old = object && target ? object->self().info() : nullptr;
  if (!old) return JtOIDRefBase();
  const JtOIDRefBase& meta = old->metaRef();
  if (!meta.valid() || meta.oid() == OIDIndex::metaObjectOID()) return JtOIDRefBase();
  if (target->index()->find(old->oid())) return JtOIDRefBase();
  // The target's own description of the class, made with those of its parents as storing there makes it; a
  // copy of the source's description only for a class the process does not describe.
  JtOIDRefBase movedMeta = jtVolumeDescription(object->className(), *target);
  if (!movedMeta.valid()) movedMeta = old->transplantMeta(target);
  if (!movedMeta.valid()) return JtOIDRefBase();
  // The refusals all lie above this point, because from here on the old record is given up.
  JtOIDRefBase fresh(new OIDInfo(old->oid()));
  fresh.info()->metaRef(movedMeta);
  fresh.info()->object(object);
  old->invalidate();
  object->self(fresh);
  // The new record has position 0, with nothing stored in the target yet, and flush passes over
  // unchanged objects.
  object->modified(true);
  target->index()->intern(fresh, movedMeta);
  return fresh;
}

// The order and widths of the fields must match unpack. Flags of 0x00050000 are stored as the byte
// 0x05, and the first failing put stops the rest.
unsigned int OIDInfo::pack(DStream& stream) const {
  OID meta;
  static_cast<Utils::UID&>(meta) = metaOID_;
  unsigned int result = stream.put(oid_);
  if (result == 0) result = stream.put(meta);
  if (result == 0) result = stream.put(static_cast<unsigned char>((flags_ >> 16) & 0xFFu));
  if (result == 0) result = stream.put(static_cast<unsigned int>(pPos_));
  if (result == 0) result = stream.put(static_cast<unsigned int>(pSize_));
  if (result == 0) result = stream.put(static_cast<unsigned short>(modifyCount()));
  return result;
}

unsigned int OIDInfo::unpack(DStream& stream) {
  init();
  OID meta;
  unsigned char flagByte = 0;
  unsigned int position = 0;
  unsigned int size = 0;
  unsigned short count = 0;
  unsigned int result = stream.get(oid_);
  if (result == 0) result = stream.get(meta);
  if (result == 0) metaOID_ = static_cast<const Utils::UID&>(meta);
  if (result == 0) result = stream.get(flagByte);
  // Shifted back to where pack took it from: 0x05 becomes 0x00050000. This assignment replaces all
  // the flags, so the count can be added only afterwards.
  if (result == 0) flags_ = (static_cast<unsigned int>(flagByte) << 16) & kPersistentFlags;
  if (result == 0) result = stream.get(position);
  if (result == 0) pPos_ = position;
  if (result == 0) result = stream.get(size);
  if (result == 0) pSize_ = size;
  if (result == 0) result = stream.get(count);
  if (result != 0) return result;
  // The count fills the low 16 bits: 3 turns 0x00050000 into 0x00050003.
  flags_ |= count;
  // The index comes from the stream, not from the stored data; without it the record could not
  // load its object on demand.
  mIndex_ = stream.mIndex();
  if (changed()) noteChange();
  return 0;
}
