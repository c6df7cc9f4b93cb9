/*
 * Builds transform matrices for groups, moves points between world and group space, and converts
 * between quaternions and Euler angles in radians. The conversions to a quaternion fill a 3x3
 * matrix from sines and cosines and let the quaternion read it. The conversions back pick the
 * angles out of such a matrix, with separate branches near a quarter turn, where two of the angles
 * can no longer be told apart.
 */
#include "jewidgets/maths_helpers.h"

#include <algorithm>
#include <cmath>

#include "jmaths/matrix3f.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kGimbalMargin = 0.001f;

// Takes the six sines and cosines once, in double, so that the products in the matrix rows are
// rounded to float only in setRow.
struct Sines {
  explicit Sines(const Maths::Vec3<float>& v)
      : sx(std::sin(double(v.x))), cx(std::cos(double(v.x))), sy(std::sin(double(v.y))),
        cy(std::cos(double(v.y))), sz(std::sin(double(v.z))), cz(std::cos(double(v.z))) {}
  double sx, cx, sy, cy, sz, cz;
};

void setRow(Maths::Matrix3f& m, unsigned int row, double a, double b, double c) {
  m[row] = Maths::Vec3<float>(float(a), float(b), float(c));
}

Maths::Quat4f quatOf(const Maths::Matrix3f& m) {
  Maths::Quat4f q;
  q.setMatrix(m, false);
  return q;
}

// True within 0.001 radians of a quarter turn, or beyond it: 1.5700 qualifies, since 1.5707964 -
// 1.5700 is about 0.0008.
bool nearUpperLimit(float angle) { return (kQuarterTurn - angle) - kGimbalMargin < 0.0f; }
bool nearLowerLimit(float angle) { return (angle + kQuarterTurn) - kGimbalMargin < 0.0f; }

}  // namespace

Maths::Matrix4f MathsHelpers::matrix(const Maths::Vec3<float>& position, const Maths::Quat4f& orientation,
                                     const Maths::Vec3<float>& scale) {
  Maths::Matrix4f m;
  m.setIdentity();
  m.setRotation(orientation);
  m.scale(scale);
  m.position(position);
  return m;
}

Maths::Matrix4f MathsHelpers::matrix(const J::Group& group, const J::Group& relativeTo) {
  return matrix(group.position(relativeTo), group.orientation(relativeTo), group.scaleVec());
}

// World space here means relative to the root of the group's zone.
Maths::Matrix4f MathsHelpers::worldMatrix(const J::Group& group) { return matrix(group, group.zone().root()); }

// An invalid group stands for world space itself, so the point is returned unchanged; localPos
// does the same.
Maths::Vec3<float> MathsHelpers::worldPos(const Maths::Vec3<float>& point, const J::Group& group) {
  return group.valid() ? point.transform(worldMatrix(group)) : point;
}

Maths::Vec3<float> MathsHelpers::localPos(const Maths::Vec3<float>& point, const J::Group& group) {
  return group.valid() ? point.inverseTransform(worldMatrix(group)) : point;
}

Maths::Quat4f MathsHelpers::eulerYXZToQuat(const Maths::Vec3<float>& angles) {
  const Sines s(angles);
  // A quarter turn about z alone gives the rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
  Maths::Matrix3f m;
  setRow(m, 0, s.sy * s.sz * s.sx + s.cy * s.cz, s.cx * s.sz, s.cy * s.sz * s.sx - s.cz * s.sy);
  setRow(m, 1, s.cz * s.sy * s.sx - s.cy * s.sz, s.cz * s.cx, s.cy * s.cz * s.sx + s.sy * s.sz);
  setRow(m, 2, s.cx * s.sy, -s.sx, s.cy * s.cx);
  return quatOf(m);
}

Maths::Vec3<float> MathsHelpers::quatToEulerYXZ(const Maths::Quat4f& rotation) {
  const Maths::Matrix3f m(rotation);
  // Rounding can push this element, which is -sin x, slightly past 1, and asin would then return
  // NaN.
  const float s = std::clamp(m[2][1], -1.0f, 1.0f);
  const float x = std::asin(-s);
  // At the limits only y - z (up) or y + z (down) is known: it goes to y, and z is 0.
  if (nearUpperLimit(x)) return {x, std::atan2(m[1][0], m[0][0]), 0.0f};
  if (nearLowerLimit(x)) return {x, std::atan2(-m[1][0], m[0][0]), 0.0f};
  // Between the limits cos x is positive, and it is a factor of both arguments of each atan2, so
  // it cancels and leaves y and z.
  return {x, std::atan2(m[2][0], m[2][2]), std::atan2(m[0][1], m[1][1])};
}

Maths::Quat4f MathsHelpers::eulerXYZToQuat(const Maths::Vec3<float>& angles) {
  const Sines s(angles);
  // Zero angles give the identity matrix.
  Maths::Matrix3f m;
  setRow(m, 0, s.cz * s.cy, s.cy * s.cx * s.sz + s.sy * s.sx, s.cy * s.sz * s.sx - s.cx * s.sy);
  setRow(m, 1, -s.sz, s.cz * s.cx, s.cz * s.sx);
  setRow(m, 2, s.cz * s.sy, s.cx * s.sz * s.sy - s.cy * s.sx, s.sz * s.sy * s.sx + s.cy * s.cx);
  return quatOf(m);
}

Maths::Vec3<float> MathsHelpers::quatToEulerXYZ(const Maths::Quat4f& rotation) {
  const Maths::Matrix3f m(rotation);
  const float y = std::asin(-m[2][0]);
  if (nearUpperLimit(y)) return {std::atan2(-m[0][1], m[1][1]), y, 0.0f};
  if (nearLowerLimit(y)) return {-std::atan2(-m[0][1], m[1][1]), y, 0.0f};
  return {std::atan2(-m[2][1], m[2][2]), y, std::atan2(-m[1][0], m[0][0])};
}

}  // namespace JEditor
