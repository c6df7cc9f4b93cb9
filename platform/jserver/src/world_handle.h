// How the kinds over the world's classes reach their kernel objects: the object of a handle pinned as its
// world class, the handle's reference typed, a handle over a kernel reference, and the reading and writing
// of one value through a handle.
#pragma once

#include "jkstore/oid_ref.h"
#include "jkworld/world_class.h"
#include "object_record.h"

namespace J {

constexpr unsigned int kRefused = 0x80000000u;

// The object pinned, when the handle names one of class T or below it; invalid otherwise.
template <class T>
JtProtector<T> pinnedAs(const ObjectBase& handle) {
  if (!handle.impl()) return JtProtector<T>();
  const JtProtectorBase pin = handle.impl()->pinned();
  if (!pin.valid() || !jtIsKindOf(pin->brand(), T::mybrand())) return JtProtector<T>();
  return JtProtector<T>(pin);
}

// The reference of a handle that names an object of class T or below it; null otherwise.
template <class T>
JtOIDRef<T> referenceAs(const ObjectBase& handle) {
  return pinnedAs<T>(handle).valid() ? JtOIDRef<T>(handle.impl()->reference) : JtOIDRef<T>();
}

// A handle of the kind over the reference, which the caller knows to be of that kind; invalid for null.
template <class Kind>
Kind handleOf(const JtOIDRefBase& reference) {
  return Kind(ObjectBase::Impl::of(reference));
}

// What `read` gives of the pinned object; `empty` for a handle that names no object of class T.
template <class T, class Value, class Read>
Value readFrom(const ObjectBase& handle, const Value& empty, Read read) {
  const JtProtector<T> object = pinnedAs<T>(handle);
  return object.valid() ? read(*object) : empty;
}

// What `write` gives on the pinned object; kRefused for a handle that names no object of class T.
template <class T, class Write>
unsigned int writeTo(const ObjectBase& handle, Write write) {
  const JtProtector<T> object = pinnedAs<T>(handle);
  return object.valid() ? write(*object) : kRefused;
}

}  // namespace J
