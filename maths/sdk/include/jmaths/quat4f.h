// A rotation quaternion (x, y, z vector part, w scalar part); the identity is (0, 0, 0, 1), and the rotation
// by angle t about the unit axis a is (a sin(t/2), cos(t/2)).
#pragma once

#include "jmaths/export.h"
#include "jmaths/vec.h"

namespace Maths {

class Affine4f;
class Matrix3f;
class Matrix4f;

struct JMATHS_API Quat4f {
  float x, y, z, w;

  Quat4f() = default;
  explicit Quat4f(float all) : x(all), y(all), z(all), w(all) {}
  Quat4f(const Quat4f&) = default;
  explicit Quat4f(const Vec4<float>& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
  Quat4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  Quat4f(const Vec3<float>& axis, float angle) { setRotation(axis, angle); }
  explicit Quat4f(const Matrix3f& m);
  Quat4f(const Matrix4f& m, bool normalise);
  Quat4f(const Affine4f& a, bool normalise);
  Quat4f(const Vec3<float>& direction, const Vec3<float>& up) { setRotation(direction, up); }
  // From a rotation vector: the axis scaled by the angle.
  explicit Quat4f(const Vec3<float>& rotation);

  void setIdentity() { x = y = z = 0.0f, w = 1.0f; }
  // (axis sin(angle/2), cos(angle/2)); the axis is not normalised.
  void setRotation(const Vec3<float>& axis, float angle);
  // From the 3x3 part; normalise removes a uniform scale.
  void setMatrix(const Matrix3f& m, bool normalise);
  void setRotation(const Vec3<float>& direction, const Vec3<float>& up);

  // this = a x b (Hamilton product).
  void mult(const Quat4f& a, const Quat4f& b);
  void mult(const Quat4f& r);
  void imult(const Quat4f& r);
  Quat4f& operator*=(const Quat4f& r) {
    mult(r);
    return *this;
  }
  void mult(float s) { x *= s, y *= s, z *= s, w *= s; }
  Quat4f& operator*=(float s) {
    mult(s);
    return *this;
  }
  // this = this x the rotation (axis, angle).
  void addRotation(const Vec3<float>& axis, float angle);
  // The conjugate: the inverse of a unit quaternion.
  Quat4f invert() const { return {-x, -y, -z, w}; }

  bool isIdentity() const { return x == 0.0f && w == 1.0f; }
  float angle() const;
  void getAxis(Vec3<float>& axis) const;
  Vec3<float> axis() const;
  // Row 2 of the rotation matrix: where the rotation turns the z axis.
  void getDirection(Vec3<float>& d) const;
  Vec3<float> direction() const;
  // Row 1 of the rotation matrix: where the rotation turns the y axis.
  void getUpVector(Vec3<float>& u) const;
  Vec3<float> up() const;
  // The same rotation within the tolerance (q and -q are equal).
  bool equal(const Quat4f& r, float tolerance) const;
  Quat4f& operator=(const Quat4f&) = default;

protected:
  Vec3<float> vec3() const { return {x, y, z}; }
};

// The three rows of the rotation matrix of a unit quaternion (row-vector convention), inline for the
// per-frame paths that write matrices in place.
inline void rotationRows(const Quat4f& q, Vec3<float>& side, Vec3<float>& up, Vec3<float>& direction) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  side = Vec3<float>(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
  up = Vec3<float>(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
  direction = Vec3<float>(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

// Linear interpolation along the shorter way, not normalised.
JMATHS_API Quat4f interpolate(float t, const Quat4f& a, const Quat4f& b);
// Spherical interpolation.
JMATHS_API Quat4f sInterpolate(float t, const Quat4f& a, const Quat4f& b);

}  // namespace Maths
