#include "jkstore/oid_iref.h"

namespace {

// Releases one count held on `record` by a pointer: the count is lowered under a reference of our own, whose
// release then takes the store's path for the last references of a record.
void releaseRecord(OIDInfo* record) {
  JtOIDRefBase hold(record);
  record->decRef();
}

}  // namespace

JT_DEFINE_STREAMABLE(JtOIDiRef)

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
