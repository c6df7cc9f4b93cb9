// The shapes and places of the region visualiser's drag handles: six handles, numbered 2 x axis + side (side
// 0 the face at the box's maximum, 1 the one at its minimum), each an arrow along +x of its own group, turned
// to stand out of its face; the face quad that each group carries; and how far a dragged face may go.
#pragma once

#include "jmaths/box.h"
#include "jmaths/color.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserver/mesh.h"

namespace JEditor {

struct RegionHandles {
  static constexpr unsigned int kCount = 6;
  static constexpr unsigned int kNone = 6;

  static unsigned int axisOf(unsigned int handle) { return handle / 2; }
  static bool atMaximum(unsigned int handle) { return handle % 2 == 0; }

  // The handle group's orientation in the marker group: +x turned onto the face's outward axis.
  static Maths::Quat4f orientation(unsigned int handle);
  // The middle of the handle's face of the box, in the box's frame.
  static Maths::Vec3<float> position(const Maths::Box3f& box, unsigned int handle);
  // The half extents of the face quad along the handle group's y and z.
  static Maths::Vec2<float> quadHalfExtents(const Maths::Box3f& box, unsigned int handle);
  // The move `d` along the handle's axis cut so that its face stops at the opposite face.
  static float clampedMove(const Maths::Box3f& box, unsigned int handle, float d);
  // The box with the handle's face moved by `d` along its axis.
  static Maths::Box3f moved(const Maths::Box3f& box, unsigned int handle, float d);

  // An unnamed arrow of shaft length `s` in the run time's transient database: a shaft from (0, -s/16, -s/16)
  // to (s, s/16, s/16) and a head from (s, -0.1875 s, -0.1875 s) to (1.375 s, 0.1875 s, 0.1875 s).
  static J::Mesh arrowMesh(float s, Maths::Color4b colour);
  // An unnamed, not intersectable mesh of one double-sided quad in the group's y-z plane facing +x.
  static J::Mesh quadMesh(const Maths::Vec2<float>& halfExtents, Maths::Color4b colour);
};

}  // namespace JEditor
