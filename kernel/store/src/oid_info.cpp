#include "jkstore/oid_info.h"

#include <new>

#include "jkstore/class_factory.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/storable.h"
#include "jkstore/store_manager.h"
#include "jkwheels/block_lock.h"
#include "jutils/log.h"
#include "jutils/memory_allocator.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

const unsigned int kFileReadError = 0x80040002u;
const unsigned int kPersistentFlags = 0x00FF0000u;
const unsigned int kGenericFailure = 0x80000000u;
const unsigned int kRemoveAccess = 4;
const int kLoadColor = 3;
const char* const kMetaObjectClass = "JtMetaObject";

const unsigned int kFirstLumpSize = 0x100000u;
const unsigned int kLumpSize = 0x40000u;
const unsigned int kRecordAlignment = 64;

// The store's global lock: one task at a time loads objects or removes records from an index.
JtLightBLock& storeLock() {
  static JtLightBLock* theLock = new JtLightBLock("store");
  return *theLock;
}

const OID& asOID(const Utils::UID& uid) { return static_cast<const OID&>(uid); }

}  // namespace

JT_DEFINE_STREAMABLE(OIDInfo)

OIDIndexable::~OIDIndexable() {}

OIDInfo::OIDInfo() : oid_(OID::nullOID()), metaOID_(OID::nullOID()) { init(); }

OIDInfo::OIDInfo(const OID& oid) : oid_(oid), metaOID_(OID::nullOID()) { init(); }

OIDInfo::OIDInfo(JtStorableBase* object) : metaOID_(OID::nullOID()) {
  init();
  oid_.generate();
  object_ = object;
}

OIDInfo::OIDInfo(const OID& oid, const JtOIDRefBase& meta, unsigned int pPos, unsigned int pSize)
    : oid_(oid), metaOID_(meta.oid()), metaRef_(meta) {
  init();
  pPos_ = pPos;
  pSize_ = pSize;
}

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
      mIndex_(other.mIndex_) {}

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
  flags_ &= 0x00FFFFFFu;
  if (value) {
    flags_ |= kChanged;
    incModifyCount();
  } else {
    flags_ &= ~kChanged;
  }
}

const JtOIDRefBase& OIDInfo::metaRef() {
  if (!metaRef_.valid() && object_) {
    const JtOIDRefBase& known = object_->knownMeta();
    if (known.valid()) metaRef(known);
  }
  return metaRef_;
}

void OIDInfo::metaRef(const JtOIDRefBase& meta) {
  metaRef_ = meta;
  metaOID_ = meta.oid();
}

const Utils::UID& OIDInfo::metaOID() {
  if (!metaOID_.valid()) metaRef();
  return metaOID_;
}

bool OIDInfo::orphan() const { return !JtStoreManager::theStoreManager().inWorkingSet(this); }

bool OIDInfo::isGeneric() {
  const JtOIDRefBase& meta = metaRef();
  if (!meta.valid()) return false;
  return asOID(meta.info()->metaOID()) == genWellKnownOid(kMetaObjectClass);
}

bool OIDInfo::swappable() { return object_ && isInterned() && object_->swappable() && isGeneric(); }

unsigned int OIDInfo::instanceLoadSize() const { return object_ ? object_->loadSize() : 0; }

bool OIDInfo::metaIsReserved() {
  const OID& meta = asOID(metaOID());
  return meta.valid() && meta.space() == 0;
}

void OIDInfo::givePin(JtProtectorBase& pin) {
  JtProtectorBase taken(object_);
  pin = taken;
}

unsigned int OIDInfo::demand(JtProtectorBase& pin) {
  if (object_ && object_->refCount() > 0) {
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
  if (object_) return demand(pin);
  loadInto(this, pin);
  if (object_) return 0;
  logNoPersistentData();
  return kFileReadError;
}

unsigned int OIDInfo::demandAndDonate(JtProtectorBase& pin, OIDInfo* donor) {
  JtLightBLocker locker(storeLock());
  loadInto(donor, pin);
  if (donor->object_) return 0;
  logNoPersistentData();
  return kFileReadError;
}

void OIDInfo::loadInto(OIDInfo* owner, JtProtectorBase& pin) {
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  void* yieldCallback = nullptr;
  if (manager.demandStartHook()) manager.demandStartHook()(metaRef(), &yieldCallback);
  JtStorableBase* loadedObject = demandLoad(yieldCallback);
  if (!loadedObject) return;
  owner->object_ = loadedObject;
  loadedObject->self(JtOIDRefBase(owner));
  owner->givePin(pin);
  loadedObject->loaded();
  if (manager.demandEndHook()) manager.demandEndHook()(loadedObject->self(), nullptr);
}

void OIDInfo::logNoPersistentData() const {
  Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "object %s has no persistent data.",
                       static_cast<const char*>(oid_.asText()));
}

JtStorableBase* OIDInfo::demandLoad(void*) {
  if (pPos_ == 0 || !mIndex_) return nullptr;
  DStream stream;
  stream.mIndex(mIndex_);
  if (mIndex_->read(pPos_, pSize_, stream) != 0) return nullptr;
  if (stream.size() == 0) {
    Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__, "no persistent data read for %s",
                         static_cast<const char*>(oid_.asText()));
    return nullptr;
  }
  // Described classes are built by the field-descriptor parser, which this build does not have yet.
  if (!metaIsReserved()) return nullptr;
  Utils::MemoryColor color(kLoadColor);
  JtStreamable* made = nullptr;
  if (stream.get(made) != 0 || !made) {
    delete made;
    return nullptr;
  }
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

unsigned int OIDInfo::probe(bool load, JtProtectorBase& pin) {
  pin.invalidate();
  if (load) return demand(pin);
  if (object_) givePin(pin);
  return 0;
}

bool OIDInfo::flush() {
  JtProtectorBase pin;
  if (probe(false, pin) != 0) return false;
  if (!pin.valid()) return true;
  if (!isInterned() || !changed()) return true;
  changed(false);
  unsigned int storeAccess = 0;
  bool retainChanged = false;
  if (!mIndex_->volumeAccess(storeAccess, retainChanged) || storeAccess == 0) {
    if (!retainChanged) return true;
    changed(true);
    return false;
  }
  object_->saving();
  DStream stream;
  stream.mIndex(mIndex_);
  unsigned int result = metaIsReserved() ? stream.put(*object_) : kGenericFailure;
  unsigned int position = result == 0 ? mIndex_->write(stream, pPos_) : 0;
  if (position == 0) {
    changed(true);
    return false;
  }
  pSize_ = stream.size();
  pPos_ = position;
  mIndex_->markNodeModified(this);
  return true;
}

bool OIDInfo::tryDisplace() {
  if (!object_) return false;
  JtProtectorBase pin;
  givePin(pin);
  kill();
  return true;
}

void OIDInfo::drop() { tryDisplace(); }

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
  if (swapping) return;
  swapping = true;
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  OIDInfo* firstFailure = nullptr;
  while (force || manager.needToSwap()) {
    OIDInfo* record = manager.workingSetHeadExtract();
    if (!record) break;
    JtOIDRefBase keep(record);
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

bool OIDInfo::unintern(bool remove, bool) {
  if (!isInterned()) return true;
  if (remove) {
    unsigned int storeAccess = 0;
    bool retainChanged = false;
    if (!mIndex_->volumeAccess(storeAccess, retainChanged) || (storeAccess & kRemoveAccess) == 0) return false;
    JtLightBLocker locker(storeLock());
    if (!mIndex_->remove(this)) {
      Log::theLog()->print(MessageClass::Warning, "database", -2, __FILE__, __LINE__, "Destroy failed.");
      return false;
    }
  }
  JtStoreManager::theStoreManager().removeFromWorkingSet(this);
  OIDIndexable* index = mIndex_;
  unsigned int oldPosition = pPos_;
  pPos_ = 0;
  pSize_ = 0;
  mIndex_ = nullptr;
  mark(true);
  if (remove && oldPosition != 0) index->destroyElement(oldPosition);
  return true;
}

String OIDInfo::nameString() const {
  if (oid_.valid() && oid_.space() == 0) return ClassFactory::theClassFactory()->nameOf(oid_);
  return String("instance");
}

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
  if (result == 0) flags_ = (static_cast<unsigned int>(flagByte) << 16) & kPersistentFlags;
  if (result == 0) result = stream.get(position);
  if (result == 0) pPos_ = position;
  if (result == 0) result = stream.get(size);
  if (result == 0) pSize_ = size;
  if (result == 0) result = stream.get(count);
  if (result != 0) return result;
  flags_ |= count;
  mIndex_ = stream.mIndex();
  return 0;
}
