/*
 * Answers questions about a reference from the record it holds, and pins objects in memory through
 * protectors. A reference may hold no record: the state queries then answer false or zero, but the
 * meta calls and putInOIDSpace need one. Demanding a reference fills a protector; pinning takes
 * the record out of the store manager's working set, and the last release can put it back. When a
 * reference is purged, the count left on the record decides whether its object is dropped or the
 * record deleted.
 */
#include "jkstore/oid_ref.h"

#include "jkstore/class_factory.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jutils/result.h"

namespace {

const unsigned int kGenericFailure = 0x80000000u;

// A reserved OID through the class factory, another through the index.
OIDInfo* lookUp(const OID& oid, OIDIndexable* index, bool residentOnly) {
  // Space 0 is settled here even when there is no index, and residentOnly has no effect on it.
  if (oid.valid() && oid.space() == 0) return ClassFactory::theClassFactory()->findRef(oid).info();
  if (!index) return nullptr;
  return residentOnly ? index->findIfResident(oid) : index->find(oid);
}

}  // namespace

// Only the pin that finds a zero count takes the record out of the working set, so the count must
// be tested before incRef raises it.
void JtProtectorBase::pin(JtStorableBase* object) {
  OIDInfo* record = object->self().info();
  if (object->refCount() == 0 && record) JtStoreManager::theStoreManager().removeFromWorkingSet(record);
  object->incRef();
}

// Needs a held object, as object_ is not checked. Only the release that brings the count to 0 goes
// on to dispose of the object or offer it to the working set.
void JtProtectorBase::purgeAux() {
  JtStorableBase* object = object_;
  OIDInfo* record = object->self().info();
  if (!record) return;
  if (object->decRef() != 0) return;
  if (record->dead()) {
    record->dead(false);
    // A dead object is deleted unless its record is both changed and interned; in that case it
    // stays in memory with the flag cleared and joins the working set below.
    if (!record->changed() || !record->isInterned()) {
      record->invalidate();
      delete object;
      return;
    }
  }
  if (record->isInterned()) JtStoreManager::theStoreManager().addToWorkingSet(record);
}

JtOIDRefBase::JtOIDRefBase(const OID& oid, OIDIndexable* index) : JtOIDRefBase(lookUp(oid, index, false)) {}

JtOIDRefBase::JtOIDRefBase(const OID& oid, OIDIndexable* index, bool)
    : JtOIDRefBase(lookUp(oid, index, true)) {}

const OID& JtOIDRefBase::oid() const { return info_ ? info_->oid() : OID::nullOID(); }

unsigned int JtOIDRefBase::pack(DStream&) const { return Utils::raiseError(kGenericFailure); }

unsigned int JtOIDRefBase::unpack(DStream&) { return Utils::raiseError(kGenericFailure); }

bool JtOIDRefBase::modified() const { return info_ && info_->changed(); }

void JtOIDRefBase::modified(bool changed) {
  if (info_) info_->changed(changed);
}

unsigned int JtOIDRefBase::modifyCount() const { return info_ ? info_->modifyCount() : 0; }

unsigned int JtOIDRefBase::refCount() const { return info_ ? info_->refCount() : 0; }

bool JtOIDRefBase::resident() const { return info_ && info_->resident(); }

// With load set this demands the object, so the question itself may bring it into memory.
bool JtOIDRefBase::resident(bool load) const {
  if (!load) return resident();
  JtProtectorBase pin;
  return demand(pin) == 0 && pin.valid();
}

bool JtOIDRefBase::visited() const { return info_ && info_->visited(); }

bool JtOIDRefBase::isGeneric() const { return info_ && info_->isGeneric(); }

bool JtOIDRefBase::isInterned() const { return info_ && info_->isInterned(); }

bool JtOIDRefBase::flush() const { return info_ && info_->flush(); }

bool JtOIDRefBase::displace() const { return info_ && info_->displace(); }

void JtOIDRefBase::kill() const {
  if (info_) info_->kill();
}

// The protector keeps the object in memory while its own destroy runs.
unsigned int JtOIDRefBase::destroy() const {
  JtProtectorBase pin;
  if (!info_ || info_->demand(pin) != 0) return kGenericFailure;
  return (*pin)->destroy();
}

const JtOIDRefBase& JtOIDRefBase::meta() const { return info_->metaRef(); }

void JtOIDRefBase::meta(const JtOIDRefBase& reference) const { info_->metaRef(reference); }

const Utils::UID& JtOIDRefBase::metaOID() const { return info_->metaOID(); }

// Without a record this returns 0, where demand returns a failure, so a caller must look at the
// pin as well as the result.
unsigned int JtOIDRefBase::probe(JtProtectorBase& pin, bool load) const {
  if (info_) return info_->probe(load, pin);
  pin.invalidate();
  return 0;
}

void JtOIDRefBase::putInOIDSpace(OIDInfo* target, unsigned int space) const {
  target->oid(info_->oid().reSpace(space));
}

unsigned int JtOIDRefBase::demand(JtProtectorBase& pin) const {
  unsigned int result = info_ ? info_->demand(pin) : kGenericFailure;
  if (result != 0) pin.invalidate();
  return result;
}

// The result code is dropped here; a failed demand shows only as an invalid protector.
JtProtectorBase JtOIDRefBase::demand() const {
  JtProtectorBase pin;
  demand(pin);
  return pin;
}

String JtOIDRefBase::nameString() const { return info_ ? info_->nameString() : String("undefined"); }

// Orders by record address, higher first, not by OID: a record at 0x2000 against one at 0x1000
// gives -1. The order therefore means nothing beyond this process.
int JtOIDRefBase::compare(const JtOIDRefBase& other) const {
  if (info_ == other.info_) return 0;
  return info_ > other.info_ ? -1 : 1;
}

const JtOIDRefBase& JtOIDRefBase::nullRef() {
  static const JtOIDRefBase theNullRef;
  return theNullRef;
}

// Needs a record. The reference is emptied before the count falls, so code reached through drop
// finds it already null. A count of 1 on a resident record is taken to be the object's own self_,
// meaning nobody else refers to it.
void JtOIDRefBase::purgeAux() {
  OIDInfo* record = info_;
  info_ = nullptr;
  unsigned int count = record->decRef();
  if (count == 1) {
    if (record->resident()) record->drop();
  } else if (count == 0) {
    // The store state must forget the record before it is deleted, or its table would keep a
    // dangling pointer.
    JtStoreState::theStoreState().removeLightObject(record);
    delete record;
  }
}
