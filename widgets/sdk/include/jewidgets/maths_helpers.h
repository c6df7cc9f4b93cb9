// Matrices from engine group placements, points between world and group coordinates, and rotations between
// quaternions and the Euler angles of the property pages (radians, as (x, y, z) angles).
#pragma once

#include "jewidgets/export.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"

namespace J {
class Group;
}

namespace JEditor {

struct JEWIDGETS_API MathsHelpers {
  MathsHelpers& operator=(const MathsHelpers&) = default;

  // Rotation, then scale, then position.
  static Maths::Matrix4f matrix(const Maths::Vec3<float>& position, const Maths::Quat4f& orientation,
                                const Maths::Vec3<float>& scale);
  // The group's transform in the frame of the other group.
  static Maths::Matrix4f matrix(const J::Group& group, const J::Group& relativeTo);
  // The group's transform in the coordinates of its zone's root.
  static Maths::Matrix4f worldMatrix(const J::Group& group);
  // The point mapped to world and to group coordinates; unchanged for an invalid group.
  static Maths::Vec3<float> worldPos(const Maths::Vec3<float>& point, const J::Group& group);
  static Maths::Vec3<float> localPos(const Maths::Vec3<float>& point, const J::Group& group);

  // The rotation Ry(y) Rx(x) Rz(z) and back; x within 0.001 of a quarter turn gives z = 0.
  static Maths::Vec3<float> quatToEulerYXZ(const Maths::Quat4f& rotation);
  static Maths::Quat4f eulerYXZToQuat(const Maths::Vec3<float>& angles);
  // The second convention: from angles, Rx(x) Rz(z) Ry(y); to angles, those of Rx(x) Ry(-y) Rz(z). The two
  // are not inverse to each other.
  static Maths::Vec3<float> quatToEulerXYZ(const Maths::Quat4f& rotation);
  static Maths::Quat4f eulerXYZToQuat(const Maths::Vec3<float>& angles);
};

}  // namespace JEditor
