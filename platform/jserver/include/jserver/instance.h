// Instances: the placement of one geometry in one group. The group carries it, the geometry gives its shape,
// and the instance has the same seven flags as a geometry, its own for this placement.
#pragma once

#include "jmaths/box.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"
#include "jserver/list.h"

namespace J {

class Group;
class Shader;

class JSERVER_API Instance : public Object {
  J_KIND_MEMBERS(Instance, Object)

  // A new instance of the geometry in the group, placed last among the group's instances. Invalid without a
  // valid group, or when the object cannot be made (see Database for an empty handle).
  static Instance create(const char* name, const Geom& geom, const Group& group,
                         const Database& database = Database());

  Geom geom() const;
  Group group() const;
  // Moves the instance to the end of another group's instances: 0, or a failure for an invalid handle.
  unsigned int setGroup(const Group& group);
  // The box in the group's frame, taken from the geometry when the instance is made.
  Maths::Box3f box() const;
  // Takes the geometry's box again, after the geometry changed: 0, or a failure for an invalid handle.
  unsigned int resetBox();

  // Draws `to` in place of `from` on this instance, in place of every surface when `from` is invalid, until
  // the overrides are cleared. It only changes what the screen shows while the instance is in memory: it is
  // never stored and leaves the instance unchanged. 0, or a failure for an invalid instance or `to`.
  unsigned int setOverride(const Shader& from, const Shader& to);
  unsigned int clearOverrides();

  bool visible() const;
  bool intersectable() const;
  bool collidee() const;
  bool collider() const;
  bool boundsEvent() const;
  bool disabled() const;
  bool lightable() const;
  unsigned int setVisible(bool on);
  unsigned int setIntersectable(bool on);
  unsigned int setCollidee(bool on);
  unsigned int setCollider(bool on);
  unsigned int setBoundsEvent(bool on);
  unsigned int setDisabled(bool on);
  unsigned int setLightable(bool on);

  // The light instances whose lights reach this instance, also before the first tick: the instance's zone
  // files the bodies it holds first. Empty for an instance in no zone or one that is not lightable.
  List litBy() const;
};

}  // namespace J
