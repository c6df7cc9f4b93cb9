// The family that every kind's handle class has: its class type (the kind number that `ObjectBase::type`
// reports), `cast` (the object as this kind, or an invalid handle for an object of another kind) and `find`
// (the object of this kind with that name, or an invalid handle).
#pragma once

#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/object.h"

namespace J {

// The family every kind has. An empty database handle means every mounted database.
#define J_KIND_MEMBERS(Kind, Base)                                                \
 public:                                                                          \
  Kind() = default;                                                               \
  explicit Kind(Impl* impl) : Base(impl) {}                                       \
  static unsigned int classType();                                                \
  static Kind cast(const ObjectBase& object);                                     \
  static Kind find(const char* name, const Database& database = Database());

#define J_KIND(Kind, Base)          \
  class JSERVER_API Kind : public Base { \
    J_KIND_MEMBERS(Kind, Base)      \
  };

}  // namespace J
