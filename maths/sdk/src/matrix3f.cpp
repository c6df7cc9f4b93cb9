/*
 * Builds, combines and inverts 3x3 matrices held as rows and applied to row vectors, so in a x b
 * the rotation a acts first. Products and transposes copy the operand they would otherwise
 * overwrite, which lets a matrix be its own source. The inverse is computed in double precision by
 * a routine that the 4x4 matrices reach through this type.
 */
#include "jmaths/matrix3f.h"

#include <cmath>

#include "invert3x3.h"
#include "jmaths/affine4f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"

namespace Maths {

namespace {

// Below this ratio of |det| to the product of the row lengths the rows are parallel to within the precision
// of single-precision data.
constexpr double kSingularRatio = 1e-6;

struct Row {
  double x, y, z;
};

Row toRow(const Vec3<float>& v) { return {v.x, v.y, v.z}; }
Row crossRows(const Row& a, const Row& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dotRows(const Row& a, const Row& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

bool invert3x3(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c, Vec3<float> out[3]) {
  const Row ra = toRow(a), rb = toRow(b), rc = toRow(c);
  // The columns of the inverse are b x c, c x a and a x b over the determinant.
  const Row bc = crossRows(rb, rc), ca = crossRows(rc, ra), ab = crossRows(ra, rb);
  const double det = dotRows(ra, bc);
  const double bound = std::sqrt(dotRows(ra, ra) * dotRows(rb, rb) * dotRows(rc, rc));
  // The negated comparison also rejects a NaN determinant, and a zero row fails because both sides
  // are 0. Three perpendicular rows of length 0.001 pass: determinant and bound are both 1e-9, a
  // ratio of 1.
  if (!(std::fabs(det) > kSingularRatio * bound)) return false;
  const double k = 1.0 / det;
  out[0] = Vec3<float>(static_cast<float>(bc.x * k), static_cast<float>(ca.x * k), static_cast<float>(ab.x * k));
  out[1] = Vec3<float>(static_cast<float>(bc.y * k), static_cast<float>(ca.y * k), static_cast<float>(ab.y * k));
  out[2] = Vec3<float>(static_cast<float>(bc.z * k), static_cast<float>(ca.z * k), static_cast<float>(ab.z * k));
  return true;
}

Matrix3f::Matrix3f(const Affine4f& a) : Matrix3f(a.matrix3()) {}

Matrix3f::Matrix3f(const Matrix4f& m) {
  for (unsigned int i = 0; i < 3; ++i) row_[i] = m[i].vec3();
}

Matrix3f::Matrix3f(const Quat4f& q) { setRotation(q); }

void Matrix3f::setIdentity() {
  row_[0] = Vec3<float>(1.0f, 0.0f, 0.0f);
  row_[1] = Vec3<float>(0.0f, 1.0f, 0.0f);
  row_[2] = Vec3<float>(0.0f, 0.0f, 1.0f);
}

void Matrix3f::negate(const Matrix3f& m) {
  for (unsigned int i = 0; i < 3; ++i) row_[i] = -m[i];
}

void Matrix3f::add(const Matrix3f& a, const Matrix3f& b) {
  for (unsigned int i = 0; i < 3; ++i) row_[i] = a[i] + b[i];
}

void Matrix3f::sub(const Matrix3f& a, const Matrix3f& b) {
  for (unsigned int i = 0; i < 3; ++i) row_[i] = a[i] - b[i];
}

void Matrix3f::mult(const Matrix3f& a, const Matrix3f& b) {
  // b may be this matrix, whose rows change as the loop runs. a needs no copy, since its row i is
  // read before row i is written.
  const Matrix3f bCopy = b;
  for (unsigned int i = 0; i < 3; ++i) row_[i] = a[i] * bCopy;
}

void Matrix3f::product(const Matrix3f& a, const Matrix3f& b) { mult(a, b); }

void Matrix3f::mult(const Matrix3f& m) { mult(*this, m); }

void Matrix3f::imult(const Matrix3f& m) { mult(m, *this); }

Matrix3f& Matrix3f::operator*=(const Matrix3f& m) {
  mult(m);
  return *this;
}

void Matrix3f::transpose(const Matrix3f& m) {
  const Matrix3f source = m;
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) row_[i][j] = source[j][i];
  }
}

Matrix3f Matrix3f::transpose() const {
  Matrix3f t;
  t.transpose(*this);
  return t;
}

// The result goes to a separate array first, so m may be this matrix and a singular m leaves the
// old rows in place.
bool Matrix3f::invert(const Matrix3f& m) {
  Vec3<float> inverse[3];
  if (!invert3x3(m[0], m[1], m[2], inverse)) return false;
  for (unsigned int i = 0; i < 3; ++i) row_[i] = inverse[i];
  return true;
}

Matrix3f Matrix3f::invert() const {
  Matrix3f inverse;
  // The identity is what the caller gets when this matrix is singular, with no other sign of
  // failure.
  inverse.setIdentity();
  inverse.invert(*this);
  return inverse;
}

// The axis must already have unit length. For the z axis and 90 degrees, c = 0, s = 1 and t = 1,
// so row 0 becomes (0, 1, 0): x turns into y.
void Matrix3f::setRotation(const Vec3<float>& axis, float angle) {
  float c;
  const float s = sinCosf(angle, c);
  const float t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  row_[0] = Vec3<float>(c + x * x * t, x * y * t + z * s, x * z * t - y * s);
  row_[1] = Vec3<float>(x * y * t - z * s, c + y * y * t, y * z * t + x * s);
  row_[2] = Vec3<float>(x * z * t + y * s, y * z * t - x * s, c + z * z * t);
}

void Matrix3f::setRotation(const Quat4f& q) { rotationRows(q, row_[0], row_[1], row_[2]); }

void Matrix3f::setQuaternion(const Quat4f& q) { setRotation(q); }

// The part of up that lies along the direction is removed, so up need not be perpendicular, but it
// must not be parallel to the direction or nothing is left to normalize. Direction (0, 0, 1) with
// up (0, 1, 0) gives the identity.
void Matrix3f::setRotation(const Vec3<float>& direction, const Vec3<float>& up) {
  Vec3<float> d = direction;
  d.normalize();
  Vec3<float> u = up - d * dot(up, d);
  u.normalize();
  row_[0] = cross(u, d);
  row_[1] = u;
  row_[2] = d;
}

bool Matrix3f::operator==(const Matrix3f& m) const {
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) {
      if (!differenceIsZero(row_[i][j], m[i][j])) return false;
    }
  }
  return true;
}

}  // namespace Maths
