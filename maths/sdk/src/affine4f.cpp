/*
 * Holds an affine transform as a 3x3 part, a translation and a word of flags, and maps a row
 * vector as v x matrix + translation. The flags say what the transform may contain; products, one
 * form of inverse and the axis code pick shorter paths by them without looking at the numbers, so
 * code that changes the values must keep the flags in step. Most mutators just add bits, even when
 * a change cancels an earlier one, while buildFlags derives them afresh from the values. The
 * product forms all end in mult(a, b), which applies a first and then b.
 */
#include "jmaths/affine4f.h"

#include "jmaths/quat4f.h"
#include "jmaths/scalar.h"

namespace Maths {

namespace {

constexpr uint32_t kAnyScale = kUniformlyScaled | kNonUniformlyScaled;
constexpr uint32_t kScaleOrSkew = kAnyScale | kSkewed;
// Also applied to squared lengths, where it is about twice as strict: a row of length 1.000005 has
// a square of about 1.00001.
constexpr float kFlagTolerance = 0.00001f;

bool exceeds(float magnitude, float tolerance) { return !notBelow(tolerance, magnitude); }

}  // namespace

Affine4f::Affine4f(const Matrix4f& m) { set(m); }

void Affine4f::setIdentity() {
  flags_ = 0;
  matrix_.setIdentity();
  translation_ = Vec3<float>(0.0f, 0.0f, 0.0f);
}

void Affine4f::set(const Affine4f& a) { *this = a; }

void Affine4f::set(const Matrix4f& m) {
  matrix_ = Matrix3f(m);
  translation_ = m.position();
  // Only the 3x3 part and the position are copied, so the general bit has nothing left to
  // describe.
  flags_ = m.getflags() & ~kGeneral;
}

Affine4f& Affine4f::operator=(const Matrix4f& m) {
  set(m);
  return *this;
}

void Affine4f::getMatrix4f(Matrix4f& m) const { m.set(*this); }

void Affine4f::setTranslation(const Vec3<float>& t) {
  translation_ = t;
  flags_ |= kTranslated;
}

void Affine4f::getTranslation(Vec3<float>& t) const { t = translation_; }

void Affine4f::addTranslation(const Vec3<float>& t) {
  translation_ += t;
  flags_ |= kTranslated;
}

void Affine4f::scaleTranslate(float s, const Vec3<float>& v) {
  translation_ += v * s;
  flags_ |= kTranslated;
}

void Affine4f::setRotation(const Vec3<float>& direction, const Vec3<float>& up) {
  matrix_.setRotation(direction, up);
  // The new rotation replaces the whole 3x3 part, earlier scale and skew included, so only the
  // translated bit survives.
  flags_ = (flags_ & kTranslated) | kRotated;
}

void Affine4f::setRotation(const Vec3<float>& axis, float angle) {
  Vec3<float> unit = axis;
  unit.normalize();
  matrix_.setRotation(unit, angle);
  flags_ = (flags_ & kTranslated) | kRotated;
}

void Affine4f::setRotation(const Quat4f& q) {
  matrix_.setRotation(q);
  flags_ = (flags_ & kTranslated) | kRotated;
}

void Affine4f::setRotationT(const Vec3<float>& axis, float angle) {
  setRotation(axis, angle);
  translation_ = Vec3<float>(0.0f, 0.0f, 0.0f);
  flags_ = kRotated;
}

void Affine4f::setRotationT(const Quat4f& q) {
  setRotation(q);
  translation_ = Vec3<float>(0.0f, 0.0f, 0.0f);
  flags_ = kRotated;
}

// Scales the rows, so the scaling acts before the existing rotation and translation, and the
// translation itself is not scaled: with translation (5, 0, 0) and no rotation, scaling by 2 sends
// (1, 0, 0) to (7, 0, 0).
void Affine4f::addScaling(float s) {
  for (unsigned int i = 0; i < 3; ++i) matrix_[i] *= s;
  flags_ |= kUniformlyScaled;
}

void Affine4f::addScaling(const Vec3<float>& s) {
  for (unsigned int i = 0; i < 3; ++i) matrix_[i] *= s[i];
  flags_ |= (s.x == s.y && s.y == s.z) ? kUniformlyScaled : kNonUniformlyScaled;
}

void Affine4f::mult(const Affine4f& a, const Affine4f& b) {
  if (b.flags_ == 0) {
    if (this != &a) *this = a;
    return;
  }
  if (a.flags_ == 0) {
    if (this != &b) *this = b;
    return;
  }
  // The result is built in locals because this object may be a or b.
  Matrix3f rotation;
  Vec3<float> translation;
  // Flags below kRotated are read as translation at most, so the 3x3 product can be skipped. This
  // needs the scale and skew bits to rank above kRotated, since addScaling does not set the
  // rotated bit.
  if (a.flags_ < kRotated) {
    rotation = b.matrix_;
    translation = a.translation_ * b.matrix_ + b.translation_;
  } else if (b.flags_ < kRotated) {
    rotation = a.matrix_;
    translation = a.translation_ + b.translation_;
  } else {
    rotation.mult(a.matrix_, b.matrix_);
    translation = a.translation_ * b.matrix_ + b.translation_;
  }
  flags_ = a.flags_ | b.flags_;
  matrix_ = rotation;
  translation_ = translation;
}

void Affine4f::mult(const Affine4f& b) { mult(*this, b); }

void Affine4f::imult(const Affine4f& b) { mult(b, *this); }

Affine4f& Affine4f::operator*=(const Affine4f& b) {
  mult(b);
  return *this;
}

void Affine4f::transform(Vec3<float>& v) const { v = v * matrix_ + translation_; }

void Affine4f::transformTo(Vec3<float>& out, const Vec3<float>& v) const { out = v * matrix_ + translation_; }

void Affine4f::rotate(Vec3<float>& v) const { v = v * matrix_; }

void Affine4f::rotateTo(Vec3<float>& out, const Vec3<float>& v) const { out = v * matrix_; }

// Solves p = v x M + t as v = p x M' - t x M', with M' the transpose. That holds only while the
// rows are orthonormal, so the caller must rule out scale and skew. A pure translation (1, 2, 3)
// becomes (-1, -2, -3).
void Affine4f::invertOrthonormal(const Affine4f& a) {
  const Matrix3f transposed = a.matrix_.transpose();
  translation_ = -(a.translation_ * transposed);
  flags_ = a.flags_ & ~(kAnyScale | kGeneral);
  matrix_ = transposed;
}

void Affine4f::invertOrthonormal() { invertOrthonormal(*this); }

void Affine4f::invertAffine(const Affine4f& a) {
  Matrix3f inverse;
  // A failed 3x3 inversion returns before anything is written, so this object keeps its previous
  // value.
  if (!inverse.invert(a.matrix_)) return;
  translation_ = -(a.translation_ * inverse);
  flags_ = a.flags_;
  matrix_ = inverse;
}

void Affine4f::invertAffine() { invertAffine(*this); }

void Affine4f::invert(const Affine4f& a) {
  if (a.flags_ == 0) {
    setIdentity();
  } else if (a.flags_ == kTranslated || a.flags_ == kRotated) {
    invertOrthonormal(a);
  } else {
    invertAffine(a);
  }
}

void Affine4f::invert() { invertAffine(); }

// The rotated bit is set whenever the 3x3 part, with its scale taken out, is not the identity (a half turn
// or a mirror included), so that no product or inverse shortcut drops it.
void Affine4f::buildFlags() {
  flags_ = 0;
  for (unsigned int i = 0; i < 3; ++i) {
    if (exceeds(::fabsf(translation_[i]), kFlagTolerance)) flags_ = kTranslated;
  }

  // Copies, so that taking out the scale for the tests below leaves the stored matrix alone.
  Vec3<float> rows[3] = {matrix_[0], matrix_[1], matrix_[2]};
  const float lx = rows[0].modulusSquared(), ly = rows[1].modulusSquared(), lz = rows[2].modulusSquared();
  if (exceeds(::fabsf(lx - ly), kFlagTolerance) || exceeds(::fabsf(ly - lz), kFlagTolerance)) {
    flags_ |= kNonUniformlyScaled;
    for (Vec3<float>& row : rows) row.normalize();
  } else if (exceeds(::fabsf(lx - 1.0f), kFlagTolerance)) {
    flags_ |= kUniformlyScaled;
    // For rows of length 2 the squares are 4, 4 and 4: no difference between them, but 3 away from
    // 1, so the scale is uniform and each row is divided by 2.
    const float length = ::sqrtf(lx);
    for (Vec3<float>& row : rows) row /= length;
  }

  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) {
      const float expected = i == j ? 1.0f : 0.0f;
      if (exceeds(::fabsf(rows[i][j] - expected), kFlagTolerance)) flags_ |= kRotated;
    }
  }

  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = i + 1; j < 3; ++j) {
      // For unit rows the squared distance is 2 - 2 x dot, which is 2 when they are perpendicular;
      // a dot product of 0.1 gives 1.8 and marks skew.
      if (exceeds(::fabsf(distanceSquared(rows[i], rows[j]) - 2.0f), kFlagTolerance)) flags_ |= kSkewed;
    }
  }
}

void Affine4f::getYZAxes(Vec3<float>& x, Vec3<float>& y, Vec3<float>& z) const {
  y = matrix_.up();
  z = matrix_.direction();
  if ((flags_ & kScaleOrSkew) == 0) {
    x = matrix_.side();
    return;
  }
  y.normalize();
  z.normalize();
  // Rebuilt from the two unit axes, so x does not keep the stored side's length, nor its sign if
  // the matrix mirrors.
  x = cross(y, z);
}

void Affine4f::zyNormalize() {
  if ((flags_ & kScaleOrSkew) == 0) return;
  matrix_.direction().normalize();
  matrix_.side().normalize();
  // The side axis keeps its heading. Up is made from the old direction and the side, and direction
  // is then made from the new up, so these two lines cannot be swapped.
  matrix_.up() = cross(matrix_.direction(), matrix_.side());
  matrix_.direction() = cross(matrix_.side(), matrix_.up());
  flags_ &= ~kScaleOrSkew;
}

// Builds a frame at the ray's origin with the direction as its z axis, then inverts it, so that
// the origin goes to zero and the direction to (0, 0, 1). The direction must have unit length,
// because the inverse is a transpose.
void Affine4f::makeRayToZAxis(const Vec3<float>& origin, const Vec3<float>& direction) {
  Vec3<float> perpendicular;
  if (direction.z != 0.0f && direction.y == 0.0f) {
    perpendicular = Vec3<float>(0.0f, 1.0f, 0.0f);
  } else if (direction.z == 0.0f && direction.y == 0.0f) {
    perpendicular = Vec3<float>(0.0f, 0.0f, 1.0f);
  } else {
    // Here y is not zero, so dividing by it is possible. Direction (0, 0.6, 0.8) gives b = 0.6 and
    // the perpendicular (0, -0.8, 0.6), whose dot product with it is -0.48 + 0.48 = 0. The length
    // is 1 only as closely as the fast root allows.
    const float b = fastInvSqrtf(direction.z * direction.z / (direction.y * direction.y) + 1.0f);
    perpendicular = Vec3<float>(0.0f, -b * direction.z / direction.y, b);
  }
  Affine4f frame;
  frame.matrix_.side() = cross(perpendicular, direction);
  frame.matrix_.up() = perpendicular;
  frame.matrix_.direction() = direction;
  frame.translation_ = origin;
  frame.flags_ = kTranslated | kRotated;
  invertOrthonormal(frame);
}

// this x T(-pivot) x R x T(pivot): the 3x3 part becomes R' = this.R x R and the translation
// (this.t - pivot) x R + pivot. The rotated bit joins the translated one: an identity this would otherwise
// be left with flags that promise no rotation.
void Affine4f::appendRotation(const Matrix3f& r, const Vec3<float>& pivot) {
  // With translation (2, 0, 0), pivot (1, 0, 0) and a half turn about z, the offset (1, 0, 0)
  // turns to (-1, 0, 0) and the translation ends at zero.
  translation_ = (translation_ - pivot) * r + pivot;
  matrix_.mult(r);
  flags_ |= kTranslated | kRotated;
}

void Affine4f::addRotation(const Quat4f& r, const Vec3<float>& pivot) { appendRotation(Matrix3f(r), pivot); }

void Affine4f::addRotation(const Vec3<float>& axis, float angle, const Vec3<float>& pivot) {
  Vec3<float> unit = axis;
  unit.normalize();
  Matrix3f r;
  r.setRotation(unit, angle);
  appendRotation(r, pivot);
}

}  // namespace Maths
