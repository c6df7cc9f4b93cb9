// A 4x4 transform of four row vectors (side, up, direction, position; the fourth components form the last
// column) with a flags word telling what it is known to contain, which products and inverses trust.
#pragma once

#include <cstdint>

#include "jmaths/export.h"
#include "jmaths/vec.h"

namespace Maths {

class Affine4f;
class Matrix3f;
struct Quat4f;

// The bits of the flags word of Matrix4f and Affine4f; 0 means the identity.
enum MatrixFlag : uint32_t {
  kTranslated = 0x01,          // row 3 is not zero
  kRotated = 0x02,             // the 3x3 part turns
  kUniformlyScaled = 0x04,
  kNonUniformlyScaled = 0x08,
  kSkewed = 0x10,              // the axes are not orthogonal
  kGeneral = 0x20,             // the last column is not (0, 0, 0, 1)
};

class JMATHS_API Matrix4f {
public:
  Matrix4f() = default;
  Matrix4f(const Matrix4f&) = default;
  explicit Matrix4f(const Affine4f& a);

  uint32_t getflags() const { return flags_; }
  uint32_t getflags(uint32_t mask) const { return flags_ & mask; }
  void setflags(uint32_t flags) { flags_ = flags; }
  void addflags(uint32_t flags) { flags_ |= flags; }
  void clearflags(uint32_t flags) { flags_ &= ~flags; }
  int isIdentity() const { return flags_ == 0; }
  int isTranslated() const { return flags_ & kTranslated; }
  int isRotated() const { return flags_ & (kRotated | kSkewed); }
  int isScaled() const { return flags_ & (kUniformlyScaled | kNonUniformlyScaled | kSkewed); }

  Vec4<float>& operator[](unsigned int i) { return row_[i]; }
  const Vec4<float>& operator[](unsigned int i) const { return row_[i]; }
  Vec3<float>& side() { return row_[0].vec3(); }
  const Vec3<float>& side() const { return row_[0].vec3(); }
  Vec3<float>& up() { return row_[1].vec3(); }
  const Vec3<float>& up() const { return row_[1].vec3(); }
  Vec3<float>& direction() { return row_[2].vec3(); }
  const Vec3<float>& direction() const { return row_[2].vec3(); }
  Vec3<float>& position() { return row_[3].vec3(); }
  const Vec3<float>& position() const { return row_[3].vec3(); }

  void setIdentity();
  void set(const Matrix4f& m);
  void set(const Affine4f& a);
  Matrix4f& operator=(const Matrix4f& m) = default;
  Matrix4f& operator=(const Affine4f& a);

  void position(const Vec3<float>& p);
  void clearPosition();
  void setRotation(const Matrix3f& m);
  void setRotation(const Quat4f& q);
  void setQuaternion(const Quat4f& q);
  void setRotation(const Vec3<float>& axis, float angle);
  void setRotation(const Vec3<float>& direction, const Vec3<float>& up);
  void clearRotation();
  void clearW();
  void scale(float s);
  void scale(const Vec3<float>& s);

  // this = a x b, with shortcuts chosen by the flags.
  void product(const Matrix4f& a, const Matrix4f& b);
  Matrix4f operator*(const Matrix4f& m) const;
  Matrix4f& operator*=(const Matrix4f& m);
  // The first three columns of all four rows; the last column stays as it was.
  void add(const Matrix4f& a, const Matrix4f& b);
  void subtract(const Matrix4f& a, const Matrix4f& b);
  Matrix4f operator+(const Matrix4f& m) const;
  Matrix4f operator-(const Matrix4f& m) const;
  void transpose(const Matrix4f& m);
  Matrix4f transpose() const;

  // this = an inverse of m chosen by m's flags.
  void invert(const Matrix4f& m);
  void invertOrthonormal(const Matrix4f& m);
  // A singular 3x3 part leaves this unchanged.
  void invertAffine(const Matrix4f& m);
  // A zero pivot logs an error and leaves this unchanged.
  void invertGeneral(const Matrix4f& m);
  // The inverse of this; the identity when this cannot be inverted.
  Matrix4f invert() const;
  // this = a x inverse(b).
  void inverseProduct(const Matrix4f& a, const Matrix4f& b);
  Matrix4f inverseProduct(const Matrix4f& m) const;

  float frobeniusNormSquared() const;
  // Becomes the identity when within the tolerance of it (Frobenius norm of the first three columns).
  void buildFlags(float tolerance);

  // All 16 elements equal by the bit pattern of the difference.
  bool operator==(const Matrix4f& m) const;

private:
  void affineProduct(const Matrix4f& a, const Matrix4f& b);
  void fullProduct(const Matrix4f& a, const Matrix4f& b);

  uint32_t flags_;
  Vec4<float> row_[4];
};

// The point times the matrix (Vec3::transform).
inline Vec3<float> operator*(const Vec3<float>& p, const Matrix4f& m) { return p.transform(m); }

}  // namespace Maths
