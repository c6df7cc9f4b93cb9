// A 3x4 affine transform: a 3x3 part (side, up, direction) and a translation, with the flags word of
// Matrix4f (never the general bit). Its last column is implicitly (0, 0, 0, 1).
#pragma once

#include <cstdint>

#include "jmaths/export.h"
#include "jmaths/matrix3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"

namespace Maths {

struct Quat4f;

class JMATHS_API Affine4f {
public:
  Affine4f() = default;
  Affine4f(const Affine4f&) = default;
  explicit Affine4f(const Matrix4f& m);

  uint32_t getflags() const { return flags_; }
  uint32_t getflags(uint32_t mask) const { return flags_ & mask; }
  void setflags(uint32_t flags) { flags_ = flags; }
  void addflags(uint32_t flags) { flags_ |= flags; }
  void clearflags(uint32_t flags) { flags_ &= ~flags; }
  int isIdentity() const { return flags_ == 0; }
  int isTranslated() const { return flags_ & kTranslated; }
  int isRotated() const { return flags_ & (kRotated | kSkewed); }
  int isScaled() const { return flags_ & (kUniformlyScaled | kNonUniformlyScaled | kSkewed); }

  // Rows 0 to 2 of the 3x3 part; 3 is the translation.
  Vec3<float>& operator[](unsigned int i) { return i < 3 ? matrix_[i] : translation_; }
  const Vec3<float>& operator[](unsigned int i) const { return i < 3 ? matrix_[i] : translation_; }
  Vec3<float>& xvec3() { return matrix_[0]; }
  const Vec3<float>& xvec3() const { return matrix_[0]; }
  Vec3<float>& yvec3() { return matrix_[1]; }
  const Vec3<float>& yvec3() const { return matrix_[1]; }
  Vec3<float>& zvec3() { return matrix_[2]; }
  const Vec3<float>& zvec3() const { return matrix_[2]; }
  Vec3<float>& tvec3() { return translation_; }
  const Vec3<float>& tvec3() const { return translation_; }
  Vec3<float>& side() { return matrix_[0]; }
  const Vec3<float>& side() const { return matrix_[0]; }
  Vec3<float>& up() { return matrix_[1]; }
  const Vec3<float>& up() const { return matrix_[1]; }
  Vec3<float>& direction() { return matrix_[2]; }
  const Vec3<float>& direction() const { return matrix_[2]; }
  Matrix3f& matrix3() { return matrix_; }
  const Matrix3f& matrix3() const { return matrix_; }
  operator const Matrix3f&() const { return matrix_; }

  void setIdentity();
  void set(const Affine4f& a);
  void set(const Matrix4f& m);
  Affine4f& operator=(const Affine4f& a) = default;
  Affine4f& operator=(const Matrix4f& m);
  // The last column is implicit: nothing to clear.
  void clearW() {}
  void getMatrix4f(Matrix4f& m) const;

  void setTranslation(const Vec3<float>& t);
  void getTranslation(Vec3<float>& t) const;
  void addTranslation(const Vec3<float>& t);
  // translation += s x v.
  void scaleTranslate(float s, const Vec3<float>& v);

  void setRotation(const Vec3<float>& direction, const Vec3<float>& up);
  void setRotation(const Vec3<float>& axis, float angle);
  void setRotation(const Quat4f& q);
  // The same, and the translation becomes 0.
  void setRotationT(const Vec3<float>& axis, float angle);
  void setRotationT(const Quat4f& q);
  void addScaling(float s);
  void addScaling(const Vec3<float>& s);

  // this = a x b, with shortcuts chosen by the flags.
  void mult(const Affine4f& a, const Affine4f& b);
  void mult(const Affine4f& b);
  void imult(const Affine4f& b);
  Affine4f& operator*=(const Affine4f& b);

  void transform(Vec3<float>& v) const;
  void transformTo(Vec3<float>& out, const Vec3<float>& v) const;
  void rotate(Vec3<float>& v) const;
  void rotateTo(Vec3<float>& out, const Vec3<float>& v) const;

  void invertOrthonormal(const Affine4f& a);
  void invertOrthonormal();
  // A singular 3x3 part leaves this unchanged.
  void invertAffine(const Affine4f& a);
  void invertAffine();
  void invert(const Affine4f& a);
  void invert();

  // Recomputes the flags from the contents.
  void buildFlags();
  void getYZAxes(Vec3<float>& x, Vec3<float>& y, Vec3<float>& z) const;
  void zyNormalize();
  // The transform that moves the origin to (0, 0, 0) and turns the unit direction onto +z.
  void makeRayToZAxis(const Vec3<float>& origin, const Vec3<float>& direction);
  // this = this x T(-pivot) x R x T(pivot).
  void addRotation(const Quat4f& r, const Vec3<float>& pivot);
  void addRotation(const Vec3<float>& axis, float angle, const Vec3<float>& pivot);

private:
  void appendRotation(const Matrix3f& r, const Vec3<float>& pivot);

  uint32_t flags_;
  Matrix3f matrix_;
  Vec3<float> translation_;
};

}  // namespace Maths
