// One handle class per kind of engine object, each with its class type (the kind number that
// `ObjectBase::type` reports), `cast` (the object as this kind, or an invalid handle for an object of
// another kind) and `find` (the object of this kind with that name, or an invalid handle). The classes
// follow the kernel's class tree, so a camera is an Instance and a mesh a Geom.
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

J_KIND(Font, Object)
J_KIND(FxClassSequence, Object)
J_KIND(FxClass, Object)
J_KIND(FxClassParticle, FxClass)
J_KIND(Environment, Object)
J_KIND(Zone, Object)
J_KIND(Geom, Object)
J_KIND(LodHolder, Geom)
J_KIND(Transition, Geom)
J_KIND(Skin, Geom)
J_KIND(Sound, Geom)
J_KIND(Cluster, Geom)
J_KIND(Instance, Object)
J_KIND(FxSource, Geom)
J_KIND(FxSourceCuboid, FxSource)
J_KIND(FxInstance, Instance)
J_KIND(Camera, Instance)
J_KIND(Microphone, Instance)
J_KIND(Light, Geom)
J_KIND(ClusterInstance, Instance)
J_KIND(TransitionInstance, Instance)
J_KIND(SoundInstance, Instance)
J_KIND(Portal, Geom)
J_KIND(PortalInstance, Instance)
J_KIND(Region, Geom)
J_KIND(Animation, Object)
J_KIND(AnimationBundle, Object)
J_KIND(SimpleSound, Object)
J_KIND(AudioEffect, Object)
J_KIND(IntersectionMesh, Geom)

class JSERVER_API Group : public Object {
  J_KIND_MEMBERS(Group, Object)
  // A new group in the database (see Database for an empty handle); invalid when it cannot be made.
  static Group create(const char* name, const Database& database = Database());
};

}  // namespace J
