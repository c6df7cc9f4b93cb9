/*
 * Does 4x4 matrix arithmetic and splits a matrix into translation, rotation and scale. Vectors are
 * rows multiplied from the left, so translation sits in row 3 and the left factor of a product
 * applies first. MTransformationMatrix takes a matrix apart in its constructor and asMatrix puts
 * the parts together again. Shear has no place among those parts and is lost on the way. The
 * rotation is kept as a unit quaternion, which the conversion back to rows depends on.
 */
#include <cmath>

#include "mayaapi/MMatrix.h"
#include "mayaapi/MTransformationMatrix.h"

const MMatrix MMatrix::identity;

MMatrix::MMatrix() {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0 : 0.0;
  }
}

MMatrix::MMatrix(const double values[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) matrix[r][c] = values[r][c];
  }
}

MMatrix MMatrix::operator*(const MMatrix& right) const {
  // A separate result keeps both operands intact while their entries are still being read.
  MMatrix product;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += matrix[r][k] * right.matrix[k][c];
      product.matrix[r][c] = sum;
    }
  }
  return product;
}

MMatrix MMatrix::transpose() const {
  MMatrix turned;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) turned.matrix[r][c] = matrix[c][r];
  }
  return turned;
}

// Gauss-Jordan elimination with partial pivoting; a singular matrix gives the identity.
MMatrix MMatrix::inverse() const {
  // The left half starts as the matrix and the right half as the identity. The row steps that turn
  // the left half into the identity turn the right half into the inverse.
  double work[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      work[r][c] = matrix[r][c];
      work[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int column = 0; column < 4; ++column) {
    // Dividing by the largest entry left in the column keeps rounding errors small.
    int pivot = column;
    for (int r = column + 1; r < 4; ++r) {
      if (std::fabs(work[r][column]) > std::fabs(work[pivot][column])) pivot = r;
    }
    // Only an exact zero counts as singular; a nearly singular matrix goes on and gives very large
    // entries.
    if (work[pivot][column] == 0.0) return MMatrix();
    for (int c = 0; c < 8; ++c) std::swap(work[column][c], work[pivot][c]);
    // Copied first, because the division overwrites this very entry.
    const double scale = work[column][column];
    for (int c = 0; c < 8; ++c) work[column][c] /= scale;
    // Clearing the column above the pivot as well as below makes a back substitution needless.
    for (int r = 0; r < 4; ++r) {
      if (r == column) continue;
      const double factor = work[r][column];
      for (int c = 0; c < 8; ++c) work[r][c] -= factor * work[column][c];
    }
  }
  MMatrix inverted;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) inverted.matrix[r][c] = work[r][c + 4];
  }
  return inverted;
}

// Expands along row 0: each entry times the determinant of what remains without its row and
// column, with signs alternating from plus. For the diagonal 2, 3, 4, 1 only the first term
// counts, 2 * 12 = 24.
double MMatrix::det4x4() const {
  const double(&m)[4][4] = matrix;
  double determinant = 0.0;
  for (int c = 0; c < 4; ++c) {
    double minor[3][3];
    for (int r = 1; r < 4; ++r) {
      for (int k = 0, j = 0; k < 4; ++k) {
        // j moves on only for a kept column, so c = 1 packs columns 0, 2 and 3 into 0, 1 and 2.
        if (k != c) minor[r - 1][j++] = m[r][k];
      }
    }
    const double cofactor = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                            minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                            minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
    determinant += (c % 2 ? -1.0 : 1.0) * m[0][c] * cofactor;
  }
  return determinant;
}

bool MMatrix::isEquivalent(const MMatrix& other, double tolerance) const {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // A difference equal to the tolerance still passes, which lets operator== ask for exact
      // equality with 0.0.
      if (std::fabs(matrix[r][c] - other.matrix[r][c]) > tolerance) return false;
    }
  }
  return true;
}

bool MMatrix::operator==(const MMatrix& other) const { return isEquivalent(other, 0.0); }

namespace {

double length(const double row[4]) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); }

// The unit quaternion (x, y, z, w) of a rotation given as the rows that row vectors are multiplied by.
void quaternionOf(const double rows[3][3], double q[4]) {
  // The same rotation for column vectors is the transpose: m[i][j] = rows[j][i].
  auto m = [&rows](int i, int j) { return rows[j][i]; };
  // For a rotation the trace is 4w² - 1. A positive trace means w is above one half and can be
  // divided by; otherwise the largest diagonal entry picks x, y or z as the divisor, so that it is
  // not near zero.
  const double trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0.0) {
    // s is 1 / (4w). The identity has trace 3, so s is 0.25, w is 1 and the rest are 0.
    const double s = 0.5 / std::sqrt(trace + 1.0);
    q[3] = 0.25 / s;
    q[0] = (m(2, 1) - m(1, 2)) * s;
    q[1] = (m(0, 2) - m(2, 0)) * s;
    q[2] = (m(1, 0) - m(0, 1)) * s;
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    // Here s is 4x. A half turn about x has the diagonal 1, -1, -1, which gives s = 4, x = 1 and w
    // = 0. The two branches below do the same for y and z.
    const double s = 2.0 * std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2));
    q[3] = (m(2, 1) - m(1, 2)) / s;
    q[0] = 0.25 * s;
    q[1] = (m(0, 1) + m(1, 0)) / s;
    q[2] = (m(0, 2) + m(2, 0)) / s;
  } else if (m(1, 1) > m(2, 2)) {
    const double s = 2.0 * std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2));
    q[3] = (m(0, 2) - m(2, 0)) / s;
    q[0] = (m(0, 1) + m(1, 0)) / s;
    q[1] = 0.25 * s;
    q[2] = (m(1, 2) + m(2, 1)) / s;
  } else {
    const double s = 2.0 * std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1));
    q[3] = (m(1, 0) - m(0, 1)) / s;
    q[0] = (m(0, 2) + m(2, 0)) / s;
    q[1] = (m(1, 2) + m(2, 1)) / s;
    q[2] = 0.25 * s;
  }
}

// The rows that row vectors are multiplied by for the unit quaternion.
void rowsOf(const double q[4], double rows[3][3]) {
  // The formula gives the matrix for column vectors, and the loop transposes it. A quarter turn
  // about z has z = w = 0.7071, so row 0 becomes 0, 1, 0 and the x axis goes to y.
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  const double column[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                               {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                               {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[r][c] = column[c][r];
  }
}

}  // namespace

// Each of the first three rows is a rotated axis times its scale, so its length is the scale. A
// mirror in x, with the diagonal -1, 1, 1, is kept as the scale 1, 1, -1 and a half turn about y,
// which multiply back to the same matrix.
MTransformationMatrix::MTransformationMatrix(const MMatrix& matrix) {
  translation_ = MVector(matrix[3][0], matrix[3][1], matrix[3][2]);
  for (int axis = 0; axis < 3; ++axis) scale_[axis] = length(matrix[axis]);
  // A mirroring transformation keeps a proper rotation: the z scale takes the sign.
  if (matrix.det4x4() < 0.0) scale_[2] = -scale_[2];
  double rows[3][3];
  for (int r = 0; r < 3; ++r) {
    // An axis scaled to zero has no direction left, so the identity's row stands in and nothing is
    // divided by zero.
    for (int c = 0; c < 3; ++c) rows[r][c] = scale_[r] != 0.0 ? matrix[r][c] / scale_[r] : (r == c ? 1.0 : 0.0);
  }
  quaternionOf(rows, rotation_);
}

MMatrix MTransformationMatrix::asMatrix() const {
  double rows[3][3];
  rowsOf(rotation_, rows);
  MMatrix matrix;
  for (int r = 0; r < 3; ++r) {
    // Scaling whole rows applies the scale before the rotation. The last column keeps the 0, 0, 0,
    // 1 of the default constructor.
    for (int c = 0; c < 3; ++c) matrix[r][c] = scale_[r] * rows[r][c];
  }
  matrix[3][0] = translation_.x;
  matrix[3][1] = translation_.y;
  matrix[3][2] = translation_.z;
  return matrix;
}

// With a zero scale the matrix is singular, and the result is then the identity.
MMatrix MTransformationMatrix::asMatrixInverse() const { return asMatrix().inverse(); }

MVector MTransformationMatrix::getTranslation(MSpace::Space, MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return translation_;
}

MStatus MTransformationMatrix::setTranslation(const MVector& translation, MSpace::Space) {
  translation_ = translation;
  return MStatus::kSuccess;
}

MStatus MTransformationMatrix::getRotationQuaternion(double& x, double& y, double& z, double& w,
                                                     MSpace::Space) const {
  x = rotation_[0];
  y = rotation_[1];
  z = rotation_[2];
  w = rotation_[3];
  return MStatus::kSuccess;
}

MStatus MTransformationMatrix::setRotationQuaternion(double x, double y, double z, double w, MSpace::Space) {
  const double norm = std::sqrt(x * x + y * y + z * z + w * w);
  // A zero quaternion has no direction to normalise; it is refused and the former rotation stays.
  if (norm == 0.0) return MStatus::kInvalidParameter;
  // Any other length is accepted: 0, 0, 2, 2 is stored as 0, 0, 0.7071, 0.7071.
  rotation_[0] = x / norm;
  rotation_[1] = y / norm;
  rotation_[2] = z / norm;
  rotation_[3] = w / norm;
  return MStatus::kSuccess;
}

MStatus MTransformationMatrix::getScale(double scale[3], MSpace::Space) const {
  for (int axis = 0; axis < 3; ++axis) scale[axis] = scale_[axis];
  return MStatus::kSuccess;
}

MStatus MTransformationMatrix::setScale(const double scale[3], MSpace::Space) {
  // Signs and zeros are taken as given, and a zero leaves asMatrix without an inverse.
  for (int axis = 0; axis < 3; ++axis) scale_[axis] = scale[axis];
  return MStatus::kSuccess;
}
