#include "jkstore/oid_iref.h"

namespace {

// Releases one count held on `record` by a pointer: the count is lowered under a reference of our own, whose
// release then takes the store's path for the last references of a record.
void releaseRecord(OIDInfo* record) {
  JtOIDRefBase hold(record);
  record->decRef();
}

// The fetches ahead of a release: the entry `kFetchStride` places on gets the deepest step, the entry
// kFetchSteps times as far its record.
constexpr uint32_t kFetchSteps = 5;
constexpr uint32_t kFetchStride = 12;

// Step 0 fetches the record, 1 its object, and each later one the object's owned blocks a link deeper.
void fetchForRelease(const JtOIDiRef& value, uint32_t step) {
  const OIDInfo* const record = value.info();
  if (!record || step == 0) {
    JtStorableBase::prefetch(record, sizeof(OIDInfo));
    return;
  }
  const JtStorableBase* const object = record->object();
  if (step == 1) {
    JtStorableBase::prefetch(object, 2 * 64);
  } else if (object) {
    object->prefetchOwned(step - 2);
  }
}

}  // namespace

JT_DEFINE_STREAMABLE(JtOIDiRef)

void BTreeValueRelease<JtOIDiRef>::releaseAll(StreamableVector<JtOIDiRef>& values) {
  JtOIDiRef* const entries = values.data();
  for (uint32_t i = values.count(); i-- > 0;) {
    for (uint32_t step = 0; step < kFetchSteps; ++step) {
      const uint32_t ahead = (kFetchSteps - step) * kFetchStride;
      if (i >= ahead) fetchForRelease(entries[i - ahead], step);
    }
    entries[i].purge();
  }
}

JtOIDiRef& JtOIDiRef::operator=(const JtOIDiRef& other) {
  OIDInfo* taken = other;
  if (taken) taken->incRef();
  purge();
  if (taken) {
    take(taken);
    taken->decRef();
  }
  return *this;
}

JtOIDiRef::~JtOIDiRef() { purge(); }

void JtOIDiRef::purge() {
  OIDInfo* record = *this;
  if (!record) return;
  init();
  releaseRecord(record);
}

void JtOIDiRef::initMeta() const {
  OIDInfo* record = *this;
  if (record) record->initMeta();
}

JtOIDLiRef::JtOIDLiRef(OIDInfo* record) : record_(record) {
  if (record_) record_->incRef();
}

JtOIDLiRef::JtOIDLiRef(const JtOIDLiRef& other) : JtOIDLiRef(other.record_) {}

JtOIDLiRef& JtOIDLiRef::operator=(const JtOIDLiRef& other) {
  OIDInfo* taken = other.record_;
  if (taken) taken->incRef();
  purge();
  record_ = taken;
  return *this;
}

JtOIDLiRef::~JtOIDLiRef() { purge(); }

void JtOIDLiRef::purge() {
  OIDInfo* record = record_;
  record_ = nullptr;
  if (record) releaseRecord(record);
}
