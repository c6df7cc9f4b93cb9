// Geometries: the shared definitions that instances place in groups (meshes, lights, portals, regions and
// the other geometry kinds). Every geometry has the seven flags that say which of the world's services it
// takes part in, and a box in its own frame.
#pragma once

#include "jmaths/box.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API Geom : public Object {
  J_KIND_MEMBERS(Geom, Object)

  bool visible() const;
  bool intersectable() const;
  bool collidee() const;
  bool collider() const;
  bool boundsEvent() const;
  bool disabled() const;
  bool lightable() const;
  // Each flag setter stores the flag and marks the geometry modified: 0, or a failure for an invalid handle.
  unsigned int setVisible(bool on);
  unsigned int setIntersectable(bool on);
  unsigned int setCollidee(bool on);
  unsigned int setCollider(bool on);
  unsigned int setBoundsEvent(bool on);
  unsigned int setDisabled(bool on);
  unsigned int setLightable(bool on);
  // Collider and collidee together.
  unsigned int setCollideable(bool on);

  // The box in the geometry's frame; the empty box for an invalid handle.
  Maths::Box3f box() const;
  // Only a region's box is its own to set: a failure for any other geometry.
  unsigned int setBox(const Maths::Box3f& box);
};

}  // namespace J
