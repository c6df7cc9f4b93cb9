// How the media kinds reach the kernel object behind a handle, and make handles of the objects it refers to.
#pragma once

#include "jkstore/oid_ref.h"
#include "jserver/object.h"
#include "kind_table.h"
#include "object_record.h"

namespace J {

constexpr unsigned int kFailure = 0x80000000u;

// The object behind the handle, pinned, when the handle names an object of the kind or below it; else invalid.
template <class Kernel>
JtProtector<Kernel> kernelObject(const ObjectBase& handle, unsigned int classType) {
  if (!handle.impl()) return JtProtector<Kernel>();
  const JtProtectorBase pin = handle.impl()->pinned();
  if (!pin.valid() || !isKindOf(typeOfLoaded(**pin), classType)) return JtProtector<Kernel>();
  return JtProtector<Kernel>(pin);
}

// A handle of the kind over the reference; invalid for a null reference.
template <class Kind>
Kind handleOf(const JtOIDRefBase& reference) {
  return Kind(ObjectBase::Impl::of(reference));
}

// The reference that a handle holds, typed; null for an invalid handle or one of another kind.
template <class Kernel>
JtOIDRef<Kernel> referenceOf(const ObjectBase& handle, unsigned int classType) {
  if (!handle.impl() || !isKindOf(handle.type(), classType)) return JtOIDRef<Kernel>();
  return JtOIDRef<Kernel>(handle.impl()->reference);
}

}  // namespace J
