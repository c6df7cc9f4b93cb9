// Reaching an object through a reference on the paths of the frame without counting it again: an object in
// memory that something already pins is used as it stands; any other is demanded and pinned for the
// lifetime of the handle. Only for short reaches during which no pin of the object can be dropped.
#pragma once

#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"

template <class T>
class JtHeldObject {
 public:
  explicit JtHeldObject(const JtOIDRefBase& reference) : object_(held(reference)) {
    if (object_) return;
    pin_ = reference.demand();
    object_ = static_cast<T*>(*pin_);
  }
  JtHeldObject(const JtHeldObject&) = delete;
  JtHeldObject& operator=(const JtHeldObject&) = delete;

  bool valid() const { return object_ != nullptr; }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  // The pinned resident object, as the fast path of a demand would give it; null otherwise.
  static T* held(const JtOIDRefBase& reference) {
    const OIDInfo* record = reference.info();
    JtStorableBase* object = record ? record->object() : nullptr;
    return object && object->refCount() > 0 ? static_cast<T*>(object) : nullptr;
  }

  T* object_;
  JtProtectorBase pin_;
};
