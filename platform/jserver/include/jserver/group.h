// Groups: the nodes of a zone's transform tree. A group carries instances and child groups and keeps its
// position, orientation and scale relative to its parent, and the motion it moves with.
//
// Frames: the values that take a frame group are the group's own (relative to its parent) for an invalid
// frame or the parent; for another group they are expressed in that group's frame, so a group relative to
// itself is at the origin, unrotated.
#pragma once

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"
#include "jserver/list.h"

namespace J {

class Playback;
class Zone;

class JSERVER_API Group : public Object {
  J_KIND_MEMBERS(Group, Object)

  // A new group under the parent (none with an invalid parent), at its origin, unrotated and unscaled; it
  // comes last among the parent's children. Invalid when it cannot be made (see Database for an empty handle).
  static Group create(const char* name, const Group& parent, const Database& database = Database());
  // The same without a parent.
  static Group create(const char* name, const Database& database = Database());

  Group parent() const;
  // Moves the group under another (out of the tree with an invalid handle), last among its children. The
  // group itself or one of its descendants is refused with a failure, and nothing changes.
  unsigned int setParent(const Group& parent);
  // The zone whose tree holds the group; invalid outside every zone.
  Zone zone() const;
  // The direct child groups with 0, every descendant (depth first, parents before children) otherwise; in
  // the order they joined their parents.
  List children(unsigned int depth = 0) const;
  // The instances the group carries, in the order they joined it.
  List instances() const;

  Maths::Vec3<float> position(const Group& frame = Group()) const;
  unsigned int setPosition(const Maths::Vec3<float>& position, const Group& frame = Group());
  Maths::Quat4f orientation(const Group& frame = Group()) const;
  unsigned int setOrientation(const Maths::Quat4f& orientation, const Group& frame = Group());
  Maths::Vec3<float> scaleVec() const;
  unsigned int setScale(const Maths::Vec3<float>& scale);
  // The motion: a velocity, and a rotation (radians a second) about an axis.
  Maths::Vec3<float> velocity(const Group& frame = Group()) const;
  unsigned int setVelocity(const Maths::Vec3<float>& velocity, const Group& frame = Group());
  Maths::Vec3<float> rotationAxis(const Group& frame = Group()) const;
  unsigned int setRotationAxis(const Maths::Vec3<float>& axis, const Group& frame = Group());
  float rotation() const;
  unsigned int setRotation(float rotation);
  // Binds the group to three tracks of the playback from `firstTrack` on (position, orientation, scale); an
  // invalid playback unbinds it. 0, or a failure for an invalid group.
  unsigned int setPlayback(const Playback& playback, unsigned int firstTrack);
};

}  // namespace J
