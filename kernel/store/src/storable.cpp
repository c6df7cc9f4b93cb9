/*
 * Ties a storable object to its record: the object holds the record through self_, and the record
 * points back at the object. A new object normally gets a record of its own, marked changed and
 * entered among the store state's light objects.
 */
#include "jkstore/storable.h"

#include "jkstore/class_registrar.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"

namespace {

const unsigned int kGenericFailure = 0x80000000u;
const unsigned int kInvalidArgument = 0x80000003u;
const unsigned int kStoreBrand = 1;

}  // namespace

JtStorableBase::JtStorableBase() : self_(new OIDInfo(this)) { init(); }

// Without a blank the object gets no record and is not registered. Otherwise it takes the blank's
// OID, unless the store state already knows that OID; a fresh one is then generated so that two
// records do not share it.
JtStorableBase::JtStorableBase(JtRegBlank* blank) : loadSize_(0) {
  if (!blank) return;
  OID wanted;
  static_cast<Utils::UID&>(wanted) = blank->oid;
  JtOIDRefBase existing;
  JtStoreState::theStoreState().queryObject(wanted, existing, nullptr);
  if (existing.valid()) wanted.generate();
  self_ = JtOIDRefBase(new OIDInfo(wanted));
  // This record was made from an OID alone, so its link back to the object is set here.
  self_.info()->object(this);
  init();
}

// A copy shares the original's record, which goes on pointing at the original. The destructor
// compares that pointer with this, so destroying the copy leaves the record attached.
JtStorableBase::JtStorableBase(const JtStorableBase& other)
    : JtStreamable(other), Countable(other), self_(other.self_), loadSize_(other.loadSize_) {}

JtStorableBase& JtStorableBase::operator=(const JtStorableBase& other) {
  Countable::operator=(other);
  self_ = other.self_;
  loadSize_ = other.loadSize_;
  return *this;
}

JtStorableBase::~JtStorableBase() {
  OIDInfo* record = self_.info();
  if (record && record->object() == this) record->invalidate();
}

void* JtStorableBase::operator new(std::size_t size) { return ::operator new(size); }

// The extra bytes lie behind the object in the same block and are freed with it.
void* JtStorableBase::operator new(std::size_t size, unsigned int extra) { return ::operator new(size + extra); }

void JtStorableBase::operator delete(void* block) { ::operator delete(block); }

void JtStorableBase::operator delete(void* block, std::size_t) { ::operator delete(block); }

void JtStorableBase::operator delete(void* block, unsigned int) { ::operator delete(block); }

void JtStorableBase::init() {
  loadSize_ = 0;
  modified(true);
  JtStoreState::theStoreState().addLightObject(self_.oid(), self_.info());
}

const JtOIDRefBase& JtStorableBase::meta() const {
  OIDInfo* record = self_.info();
  return record ? record->metaRef() : knownMeta();
}

void JtStorableBase::modified(bool changed) {
  if (self_.valid()) self_.info()->changed(changed);
}

bool JtStorableBase::modified() const { return self_.modified(); }

unsigned int JtStorableBase::destroy() {
  if (!self_.valid()) return kInvalidArgument;
  return self_.info()->unintern(true, true) ? 0 : kGenericFailure;
}

void JtStorableBase::unplug() {}

void JtStorableBase::interned() {}

void JtStorableBase::prefetchOwned(unsigned int) const {}

void JtStorableBase::volumeDetached() {}

bool JtStorableBase::swappable() const { return true; }

unsigned int JtStorableBase::brand() const { return kStoreBrand; }

void JtStorableBase::blank() {
  self_.init();
  loadSize_ = 0;
  Countable::init();
}
