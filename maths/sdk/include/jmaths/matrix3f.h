// A 3x3 rotation-and-scale matrix of three row vectors: side (x axis), up (y axis) and direction (z axis).
// Row-vector convention: v' = v x M, and a x b applies a first, then b.
#pragma once

#include "jmaths/export.h"
#include "jmaths/vec.h"

namespace Maths {

class Affine4f;
class Matrix4f;
struct Quat4f;

class JMATHS_API Matrix3f {
public:
  Matrix3f() = default;
  explicit Matrix3f(const Affine4f& a);
  explicit Matrix3f(const Matrix4f& m);
  explicit Matrix3f(const Quat4f& q);

  Vec3<float>& operator[](unsigned int i) { return row_[i]; }
  const Vec3<float>& operator[](unsigned int i) const { return row_[i]; }
  Vec3<float>& xvec3() { return row_[0]; }
  const Vec3<float>& xvec3() const { return row_[0]; }
  Vec3<float>& yvec3() { return row_[1]; }
  const Vec3<float>& yvec3() const { return row_[1]; }
  Vec3<float>& zvec3() { return row_[2]; }
  const Vec3<float>& zvec3() const { return row_[2]; }
  Vec3<float>& side() { return row_[0]; }
  const Vec3<float>& side() const { return row_[0]; }
  Vec3<float>& up() { return row_[1]; }
  const Vec3<float>& up() const { return row_[1]; }
  Vec3<float>& direction() { return row_[2]; }
  const Vec3<float>& direction() const { return row_[2]; }

  void setIdentity();
  void negate(const Matrix3f& m);
  void add(const Matrix3f& a, const Matrix3f& b);
  void sub(const Matrix3f& a, const Matrix3f& b);
  // this = a x b.
  void mult(const Matrix3f& a, const Matrix3f& b);
  void product(const Matrix3f& a, const Matrix3f& b);
  // this = this x m.
  void mult(const Matrix3f& m);
  // this = m x this.
  void imult(const Matrix3f& m);
  Matrix3f& operator*=(const Matrix3f& m);
  void transpose(const Matrix3f& m);
  Matrix3f transpose() const;
  // this = the inverse of m. A singular m (determinant near 0 for the size of its rows) leaves this
  // unchanged and returns false.
  bool invert(const Matrix3f& m);
  // The inverse of this; the identity when this is singular.
  Matrix3f invert() const;
  // Rotation by the angle (radians) about the unit axis.
  void setRotation(const Vec3<float>& axis, float angle);
  void setRotation(const Quat4f& q);
  void setQuaternion(const Quat4f& q);
  // The frame that looks along the direction with the up vector made orthogonal to it.
  void setRotation(const Vec3<float>& direction, const Vec3<float>& up);

  // All nine elements equal by the bit pattern of the difference.
  bool operator==(const Matrix3f& m) const;

private:
  Vec3<float> row_[3];
};

// The row vector times the 3x3 matrix.
inline Vec3<float> operator*(const Vec3<float>& v, const Matrix3f& m) {
  return m[0] * v.x + m[1] * v.y + m[2] * v.z;
}

}  // namespace Maths
