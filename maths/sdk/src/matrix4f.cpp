/*
 * Combines and inverts 4x4 matrices for row vectors, with the translation in row 3, and uses flags
 * to skip work. The flags say what a matrix may contain, 0 meaning identity, and each operation
 * picks its cheapest valid path from them. The comparisons rely on the bits rising in value from
 * translation through rotation and the scales to general. Code that writes rows must therefore
 * keep the flags in step, since a missing bit sends later products and inverses down a path that
 * ignores part of the matrix.
 */
#include "jmaths/matrix4f.h"

#include "invert3x3.h"
#include "jmaths/affine4f.h"
#include "jmaths/matrix3f.h"
#include "jmaths/quat4f.h"
#include "maths_log.h"

namespace Maths {

namespace {

constexpr uint32_t kAnyScale = kUniformlyScaled | kNonUniformlyScaled;

Vec4<float> extend(const Vec3<float>& v, float w) { return {v.x, v.y, v.z, w}; }

// Leaves the w values alone; callers that need an affine last column write it themselves.
void setRows3(Vec4<float>* rows, const Matrix3f& m) {
  for (unsigned int i = 0; i < 3; ++i) rows[i].vec3() = m[i];
}

// (a's 3x3 part) x transpose(b's 3x3 part): element (i, j) is row i of a . row j of b.
Matrix3f timesTransposed(const Matrix4f& a, const Matrix4f& b) {
  // This equals a x inverse(b) only when b's 3x3 part is a pure rotation, whose inverse is its
  // transpose.
  Matrix3f r;
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) r[i][j] = dot(a[i].vec3(), b[j].vec3());
  }
  return r;
}

}  // namespace

Matrix4f::Matrix4f(const Affine4f& a) { set(a); }

void Matrix4f::setIdentity() {
  flags_ = 0;
  row_[0] = Vec4<float>(1.0f, 0.0f, 0.0f, 0.0f);
  row_[1] = Vec4<float>(0.0f, 1.0f, 0.0f, 0.0f);
  row_[2] = Vec4<float>(0.0f, 0.0f, 1.0f, 0.0f);
  row_[3] = Vec4<float>(0.0f, 0.0f, 0.0f, 1.0f);
}

void Matrix4f::set(const Matrix4f& m) { *this = m; }

void Matrix4f::set(const Affine4f& a) {
  for (unsigned int i = 0; i < 4; ++i) row_[i] = Vec4<float>(a[i].x, a[i].y, a[i].z, i == 3 ? 1.0f : 0.0f);
  flags_ = a.getflags();
}

Matrix4f& Matrix4f::operator=(const Affine4f& a) {
  set(a);
  return *this;
}

void Matrix4f::position(const Vec3<float>& p) {
  row_[3].vec3() = p;
  flags_ |= kTranslated;
}

void Matrix4f::clearPosition() {
  row_[3].vec3() = Vec3<float>(0.0f, 0.0f, 0.0f);
  flags_ &= ~kTranslated;
}

void Matrix4f::setRotation(const Matrix3f& m) {
  setRows3(row_, m);
  flags_ |= kRotated;
}

void Matrix4f::setRotation(const Quat4f& q) {
  setRows3(row_, Matrix3f(q));
  flags_ |= kRotated;
}

void Matrix4f::setQuaternion(const Quat4f& q) { setRotation(q); }

void Matrix4f::setRotation(const Vec3<float>& axis, float angle) {
  Vec3<float> unit = axis;
  unit.normalize();
  Matrix3f r;
  r.setRotation(unit, angle);
  setRows3(row_, r);
  // The new rows have unit length, so the scale bits can go and invert may again use the
  // transpose.
  flags_ = (flags_ & ~kAnyScale) | kRotated;
}

void Matrix4f::setRotation(const Vec3<float>& direction, const Vec3<float>& up) {
  Matrix3f r;
  r.setRotation(direction, up);
  setRows3(row_, r);
  flags_ = (flags_ & ~kAnyScale) | kRotated;
}

void Matrix4f::clearRotation() {
  Matrix3f identity;
  identity.setIdentity();
  setRows3(row_, identity);
  flags_ &= ~kRotated;
}

void Matrix4f::clearW() {
  for (unsigned int i = 0; i < 3; ++i) row_[i].w = 0.0f;
  row_[3].w = 1.0f;
  flags_ &= ~kGeneral;
}

// Multiplying the first three rows puts the scale before the existing transform, so the position
// in row 3 does not change.
void Matrix4f::scale(float s) {
  for (unsigned int i = 0; i < 3; ++i) row_[i] *= s;
  flags_ = (flags_ & ~kNonUniformlyScaled) | kUniformlyScaled;
}

void Matrix4f::scale(const Vec3<float>& s) {
  uint32_t bit;
  // All three pairs are tested because closeness does not carry over: 1, 1.0009 and 1.0018 match
  // neighbour to neighbour, but the first and last differ by more than 0.001. A uniform scale then
  // uses s.x for each row.
  if (withinTolerance(s.x, s.y, 0.001f) && withinTolerance(s.y, s.z, 0.001f) && withinTolerance(s.x, s.z, 0.001f)) {
    for (unsigned int i = 0; i < 3; ++i) row_[i] *= s.x;
    bit = kUniformlyScaled;
  } else {
    for (unsigned int i = 0; i < 3; ++i) row_[i] *= s[i];
    bit = kNonUniformlyScaled;
  }
  flags_ = (flags_ & ~kAnyScale) + bit;
}

void Matrix4f::fullProduct(const Matrix4f& a, const Matrix4f& b) {
  for (unsigned int i = 0; i < 4; ++i) row_[i] = a[i].transform(b);
}

// Needs both last columns to be (0, 0, 0, 1), since it writes that column instead of computing it.
void Matrix4f::affineProduct(const Matrix4f& a, const Matrix4f& b) {
  const Matrix3f rb(b);
  for (unsigned int i = 0; i < 3; ++i) row_[i] = extend(a[i].vec3() * rb, 0.0f);
  row_[3] = extend(a.position() * rb + b.position(), 1.0f);
}

// Sets this to a x b, the transform that applies a and then b. An operand with flags 0 is taken as
// the identity, and the other one is simply copied.
void Matrix4f::product(const Matrix4f& a, const Matrix4f& b) {
  if (b.flags_ == 0) {
    if (this != &a) *this = a;
    return;
  }
  if (a.flags_ == 0) {
    if (this != &b) *this = b;
    return;
  }
  // The paths below write rows while still reading a and b, so an aliased call works in a
  // temporary. It recurses once only, as the temporary is neither operand.
  if (this == &a || this == &b) {
    Matrix4f result;
    result.product(a, b);
    *this = result;
    return;
  }
  if (a.flags_ < kRotated) {
    // a is a translation at most: b's rows, with a's position carried through b.
    for (unsigned int i = 0; i < 3; ++i) row_[i] = b[i];
    const Vec3<float>& p = a.position();
    // The fourth column is included because b may be general. With a moving by (1, 0, 0) and b
    // turning 90 degrees about z, the position becomes (0, 1, 0) plus b's own.
    for (unsigned int j = 0; j < 4; ++j) row_[3][j] = p.x * b[0][j] + p.y * b[1][j] + p.z * b[2][j] + b[3][j];
  } else if (b.flags_ < kRotated) {
    // b is a translation at most: a's rows with their last-column value times b's translation added.
    for (unsigned int i = 0; i < 4; ++i) {
      row_[i] = extend(a[i].vec3() + b.position() * a[i].w, a[i].w);
    }
  } else if ((a.flags_ | b.flags_) & kGeneral) {
    fullProduct(a, b);
  } else {
    affineProduct(a, b);
  }
  // The union is an upper bound: a rotation times its inverse is still flagged as rotated, which
  // costs speed but not correctness.
  flags_ = a.flags_ | b.flags_;
}

Matrix4f Matrix4f::operator*(const Matrix4f& m) const {
  Matrix4f result;
  result.product(*this, m);
  return result;
}

Matrix4f& Matrix4f::operator*=(const Matrix4f& m) {
  product(*this, m);
  return *this;
}

// Works on the first three columns only. The last column keeps what this matrix held, which is why
// the operators start from a copy of their left operand.
void Matrix4f::add(const Matrix4f& a, const Matrix4f& b) {
  for (unsigned int i = 0; i < 4; ++i) row_[i].vec3() = a[i].vec3() + b[i].vec3();
  flags_ = a.flags_ | b.flags_;
}

void Matrix4f::subtract(const Matrix4f& a, const Matrix4f& b) {
  for (unsigned int i = 0; i < 4; ++i) row_[i].vec3() = a[i].vec3() - b[i].vec3();
  flags_ = a.flags_ | b.flags_;
}

Matrix4f Matrix4f::operator+(const Matrix4f& m) const {
  Matrix4f result = *this;
  result.add(*this, m);
  return result;
}

Matrix4f Matrix4f::operator-(const Matrix4f& m) const {
  Matrix4f result = *this;
  result.subtract(*this, m);
  return result;
}

void Matrix4f::transpose(const Matrix4f& m) {
  const Matrix4f source = m;
  for (unsigned int i = 0; i < 4; ++i) {
    for (unsigned int j = 0; j < 4; ++j) row_[i][j] = source[j][i];
  }
  // Transposing moves any translation into the last column, where only the general paths look.
  flags_ = kGeneral;
}

Matrix4f Matrix4f::transpose() const {
  Matrix4f result;
  result.transpose(*this);
  return result;
}

// Picks the method from the flags. When m turns out to be singular, this matrix keeps its former
// contents; only the general path logs an error.
void Matrix4f::invert(const Matrix4f& m) {
  const uint32_t flags = m.flags_;
  if (flags == 0) {
    setIdentity();
  } else if (flags <= (kTranslated | kRotated)) {
    invertOrthonormal(m);
  } else if (flags >= kGeneral) {
    invertGeneral(m);
  } else {
    invertAffine(m);
  }
}

void Matrix4f::invertOrthonormal(const Matrix4f& m) {
  const Matrix3f transposed = Matrix3f(m).transpose();
  // Undoes the translation in rotated space. For 90 degrees about z and position (1, 0, 0), the
  // inverse position is (0, 1, 0), which the rotation takes to (-1, 0, 0), cancelling the move. It
  // is computed before any row is written, so m may be this matrix.
  const Vec3<float> position = -(m.position() * transposed);
  const uint32_t flags = m.flags_ & ~(kAnyScale | kGeneral);
  setRows3(row_, transposed);
  row_[3].vec3() = position;
  for (unsigned int i = 0; i < 3; ++i) row_[i].w = 0.0f;
  row_[3].w = 1.0f;
  flags_ = flags;
}

void Matrix4f::invertAffine(const Matrix4f& m) {
  Matrix3f inverse;
  // The 3x3 part may hold scale, so a true inverse is needed in place of the transpose.
  if (!inverse.invert(Matrix3f(m))) return;
  const Vec3<float> position = -(m.position() * inverse);
  const uint32_t flags = m.flags_ & ~kGeneral;
  setRows3(row_, inverse);
  row_[3].vec3() = position;
  for (unsigned int i = 0; i < 3; ++i) row_[i].w = 0.0f;
  row_[3].w = 1.0f;
  flags_ = flags;
}

// Gauss-Jordan elimination with partial pivoting, applied in parallel to the identity.
void Matrix4f::invertGeneral(const Matrix4f& m) {
  // Elimination runs on local copies, so m may be this matrix and a failure leaves the rows and
  // flags as they were.
  Vec4<float> in[4];
  Vec4<float> out[4];
  for (unsigned int i = 0; i < 4; ++i) {
    in[i] = m[i];
    out[i] = Vec4<float>(0.0f);
    out[i][i] = 1.0f;
  }
  for (int c = 0; c < 4; ++c) {
    int pivotRow = c;
    for (int r = c + 1; r < 4; ++r) {
      // Dividing by the largest remaining value in the column limits the growth of rounding errors
      // and avoids a zero pivot wherever a nonzero one exists.
      if (::fabsf(in[r][c]) > ::fabsf(in[pivotRow][c])) pivotRow = r;
    }
    if (pivotRow != c) {
      const Vec4<float> inRow = in[c], outRow = out[c];
      in[c] = in[pivotRow], out[c] = out[pivotRow];
      in[pivotRow] = inRow, out[pivotRow] = outRow;
    }
    const float pivot = in[c][c];
    // Only an exact zero stops the elimination; a nearly singular matrix goes through and gives
    // very large values.
    if (pivot == 0.0f) {
      logMathsError("maths/sdk/matrix4", __LINE__, "Can't invert matrix: in[%d][%d] == %f (== 0)", c, c,
                    static_cast<double>(pivot));
      return;
    }
    for (unsigned int j = 0; j < 4; ++j) {
      in[c][j] /= pivot;
      out[c][j] /= pivot;
    }
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Kept in a local because in[r][c] itself becomes 0 partway through the loop below. The
      // pivot is held aside for the same reason.
      const float factor = in[r][c];
      for (unsigned int j = 0; j < 4; ++j) {
        in[r][j] -= factor * in[c][j];
        out[r][j] -= factor * out[c][j];
      }
    }
  }
  for (unsigned int i = 0; i < 4; ++i) row_[i] = out[i];
  flags_ = m.flags_;
}

Matrix4f Matrix4f::invert() const {
  Matrix4f inverse;
  inverse.setIdentity();
  inverse.invert(*this);
  return inverse;
}

// Sets this to a x inverse(b), forming the inverse separately only when b is scaled or general, or
// a is general.
void Matrix4f::inverseProduct(const Matrix4f& a, const Matrix4f& b) {
  if (b.flags_ == 0) {
    if (this != &a) *this = a;
    return;
  }
  const uint32_t flags = a.flags_ | b.flags_;
  if (a.flags_ == kRotated && b.flags_ == kRotated) {
    setRows3(row_, timesTransposed(a, b));
    for (unsigned int i = 0; i < 3; ++i) row_[i].w = 0.0f;
    row_[3] = Vec4<float>(0.0f, 0.0f, 0.0f, 1.0f);
    flags_ = flags;
    return;
  }
  if (b.flags_ > (kTranslated | kRotated) || (a.flags_ & kGeneral)) {
    // A general a keeps its last column only through the full product.
    Matrix4f inverse;
    // If b is singular the inverse stays the identity, and the result is then a itself.
    inverse.setIdentity();
    if (b.flags_ >= kGeneral) {
      inverse.invertGeneral(b);
    } else if (b.flags_ > (kTranslated | kRotated)) {
      inverse.invertAffine(b);
    } else {
      inverse.invertOrthonormal(b);
    }
    product(a, inverse);
    return;
  }
  // b is a rotation and translation: its inverse is its transpose.
  const Matrix3f bTransposed = Matrix3f(b).transpose();
  // With the inverse of b written out, a's position less b's is turned by b's transpose: positions
  // (3, 0, 0) and (1, 0, 0) without a turn give (2, 0, 0). This must come before the rows are
  // written, since this matrix may be a or b.
  const Vec3<float> position = (a.position() - b.position()) * bTransposed;
  setRows3(row_, timesTransposed(a, b));
  row_[3].vec3() = position;
  for (unsigned int i = 0; i < 3; ++i) row_[i].w = 0.0f;
  row_[3].w = 1.0f;
  flags_ = flags;
}

Matrix4f Matrix4f::inverseProduct(const Matrix4f& m) const {
  Matrix4f result;
  result.inverseProduct(*this, m);
  return result;
}

// Sums the squares of the first three columns; the last column is left out.
float Matrix4f::frobeniusNormSquared() const {
  float sum = 0.0f;
  for (unsigned int i = 0; i < 4; ++i) sum += row_[i].vec3().modulusSquared();
  return sum;
}

// Snaps a matrix close to the identity to exactly that, clearing its flags; otherwise nothing
// changes. A position of (0.0005, 0, 0) with tolerance 0.001 gives 2.5e-7 < 1e-6, so it is
// snapped.
void Matrix4f::buildFlags(float tolerance) {
  Matrix4f identity;
  identity.setIdentity();
  Matrix4f difference = identity;
  difference.subtract(identity, *this);
  if (difference.frobeniusNormSquared() < tolerance * tolerance) setIdentity();
}

// Compares elements only, so equal matrices may carry different flags.
bool Matrix4f::operator==(const Matrix4f& m) const {
  for (unsigned int i = 0; i < 4; ++i) {
    for (unsigned int j = 0; j < 4; ++j) {
      if (!differenceIsZero(row_[i][j], m[i][j])) return false;
    }
  }
  return true;
}

}  // namespace Maths
