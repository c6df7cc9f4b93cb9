/*
 * Transforms as four rows, three axes and a translation, applied to row vectors, so in a product
 * the left factor acts first. Besides products and inverses, decomp_affine splits a transform into
 * translation, sign, rotation and stretch. It works in doubles: orthogonalPart finds the rotation,
 * stretchAxes diagonalises what is left, and both rotations leave as the host's conjugated
 * quaternions.
 */
#include "maxsdk/matrix3.h"

#include <math.h>

Matrix3::Matrix3() { IdentityMatrix(); }

Matrix3::Matrix3(int) { IdentityMatrix(); }

Matrix3::Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& translation)
    : rows_{row0, row1, row2, translation} {}

void Matrix3::IdentityMatrix() {
  rows_[0] = Point3(1, 0, 0);
  rows_[1] = Point3(0, 1, 0);
  rows_[2] = Point3(0, 0, 1);
  rows_[3] = Point3(0, 0, 0);
}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
  Matrix3 product;
  for (int i = 0; i < 3; ++i) product.rows_[i] = VectorTransform(other, rows_[i]);
  // The translation goes through the other matrix as a point, so it is turned, scaled and shifted,
  // while the axes above skip the shift.
  product.rows_[3] = rows_[3] * other;
  return product;
}

bool Matrix3::operator==(const Matrix3& other) const {
  for (int i = 0; i < 4; ++i) {
    if (!(rows_[i] == other.rows_[i])) return false;
  }
  return true;
}

Point3 operator*(const Point3& point, const Matrix3& matrix) {
  return VectorTransform(matrix, point) + matrix.GetTrans();
}

Point3 VectorTransform(const Matrix3& matrix, const Point3& vector) {
  return matrix.GetRow(0) * vector.x + matrix.GetRow(1) * vector.y + matrix.GetRow(2) * vector.z;
}

Matrix3 Inverse(const Matrix3& matrix) {
  const Point3 a = matrix.GetRow(0), b = matrix.GetRow(1), c = matrix.GetRow(2);
  const double determinant = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                             a.z * (b.x * c.y - b.y * c.x);
  // A matrix without an inverse gives the identity, so a caller cannot tell this case from the
  // result.
  if (fabs(determinant) < 1e-30) return Matrix3();
  const double f = 1.0 / determinant;
  auto at = [f](double value) { return static_cast<float>(value * f); };
  Matrix3 inverse(Point3(at(b.y * c.z - b.z * c.y), at(a.z * c.y - a.y * c.z), at(a.y * b.z - a.z * b.y)),
                  Point3(at(b.z * c.x - b.x * c.z), at(a.x * c.z - a.z * c.x), at(a.z * b.x - a.x * b.z)),
                  Point3(at(b.x * c.y - b.y * c.x), at(a.y * c.x - a.x * c.y), at(a.x * b.y - a.y * b.x)),
                  Point3());
  // The translation has to be undone in the inverted axes. For scale 2 and translation (4, 0, 0),
  // the inverse has scale 0.5 and translation (-2, 0, 0): 1 goes to 6 and back to 3 - 2 = 1.
  const Point3 t = VectorTransform(inverse, matrix.GetTrans());
  inverse.SetTrans(Point3(-t.x, -t.y, -t.z));
  return inverse;
}

// The tolerance is absolute and applies to each element, translation included, so it depends on
// the scene's units.
BOOL Matrix3::Equals(const Matrix3& other, float epsilon) const {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (fabsf(rows_[i][j] - other.rows_[i][j]) > epsilon) return FALSE;
    }
  }
  return TRUE;
}

void Matrix3::PreRotateX(float angle) { *this = RotateXMatrix(angle) * *this; }

// Rotates after the existing transform, so the translation turns too; PreRotateX rotates first and
// leaves the translation row as it was.
void Matrix3::RotateX(float angle) { *this = *this * RotateXMatrix(angle); }

Matrix3 RotateXMatrix(float angle) {
  const float c = cosf(angle), s = sinf(angle);
  return Matrix3(Point3(1, 0, 0), Point3(0, c, s), Point3(0, -s, c), Point3());
}

// Applies m as seen in the frame of a: into that frame, through m, and out again.
Matrix3 XFormMat(const Matrix3& a, const Matrix3& m) { return Inverse(a) * m * a; }

namespace {

typedef double Square[3][3];

void axesOf(const Matrix3& matrix, Square out) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i][j] = matrix.GetRow(i)[j];
  }
}

double determinant(const Square m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The rotation nearest to a transform of positive determinant: the average of the matrix and its inverse
// transpose, repeated until it settles.
void orthogonalPart(const Square m, Square q) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) q[i][j] = m[i][j];
  }
  for (int step = 0; step < 30; ++step) {
    const double d = determinant(q);
    // A singular matrix stops the iteration with q as it stands, which is then no rotation.
    if (fabs(d) < 1e-30) return;
    Square inverseTranspose;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        // The cyclic indices give each cofactor its sign, so no alternating factor is needed. For
        // a uniform scale of 2, the entries on the diagonal run 2, 1.25, 1.025 and on towards 1.
        inverseTranspose[i][j] = (q[i1][j1] * q[i2][j2] - q[i1][j2] * q[i2][j1]) / d;
      }
    }
    double change = 0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const double next = 0.5 * (q[i][j] + inverseTranspose[i][j]);
        change += fabs(next - q[i][j]);
        q[i][j] = next;
      }
    }
    if (change < 1e-12) return;
  }
}

// The usual quaternion of a rotation whose rows are the images of the axes.
void usualQuaternion(const Square m, double& x, double& y, double& z, double& w) {
  const double trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    const double s = sqrt(trace + 1.0);
    w = s / 2;
    x = (m[1][2] - m[2][1]) * 0.5 / s;
    y = (m[2][0] - m[0][2]) * 0.5 / s;
    z = (m[0][1] - m[1][0]) * 0.5 / s;
    return;
  }
  // With a trace of zero or less, w may be near zero and unfit as a divisor, so the largest
  // diagonal element picks the part to solve first. A half turn about X, diagonal (1, -1, -1),
  // gives i = 0, s = 2, x = 1 and w = 0.
  int i = m[1][1] > m[0][0] ? 1 : 0;
  if (m[2][2] > m[i][i]) i = 2;
  const int j = (i + 1) % 3, n = (j + 1) % 3;
  const double s = sqrt(m[i][i] - (m[n][n] + m[j][j]) + 1.0);
  double* parts[3] = {&x, &y, &z};
  *parts[i] = s / 2;
  const double h = s != 0 ? 0.5 / s : 0;
  w = h * (m[j][n] - m[n][j]);
  *parts[j] = h * (m[i][j] + m[j][i]);
  *parts[n] = h * (m[i][n] + m[n][i]);
}

Quat hostQuaternion(const Square m) {
  double x = 0, y = 0, z = 0, w = 1;
  usualQuaternion(m, x, y, z, w);
  return Quat(static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(-z), static_cast<float>(w));
}

// The eigenvalues of a symmetric matrix (Jacobi rotations) and the rotation whose rows are its eigenvectors.
void stretchAxes(Square s, Square axes) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) axes[i][j] = i == j;
  }
  for (int sweep = 0; sweep < 20; ++sweep) {
    const double off = fabs(s[0][1]) + fabs(s[0][2]) + fabs(s[1][2]);
    if (off < 1e-12) break;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (fabs(s[p][q]) < 1e-15) continue;
        const double theta = (s[q][q] - s[p][p]) / (2 * s[p][q]);
        // Takes the smaller of the two possible angles, at most 45 degrees. Equal diagonal
        // elements 2 and 2 with 1 beside them give theta 0 and t = 1, and the diagonal becomes 1
        // and 3.
        const double t = (theta >= 0 ? 1 : -1) / (fabs(theta) + sqrt(theta * theta + 1));
        const double c = 1 / sqrt(t * t + 1), sn = t * c;
        for (int k = 0; k < 3; ++k) {
          const double kp = s[k][p], kq = s[k][q];
          s[k][p] = c * kp - sn * kq;
          s[k][q] = sn * kp + c * kq;
        }
        for (int k = 0; k < 3; ++k) {
          const double pk = s[p][k], qk = s[q][k];
          s[p][k] = c * pk - sn * qk;
          s[q][k] = sn * pk + c * qk;
        }
        // The same rotation is gathered in the rows of axes, which keeps them in step with the
        // diagonal.
        for (int k = 0; k < 3; ++k) {
          const double ap = axes[p][k], aq = axes[q][k];
          axes[p][k] = c * ap - sn * aq;
          axes[q][k] = sn * ap + c * aq;
        }
      }
    }
  }
  // A quaternion can hold only a rotation, and a negated eigenvector still belongs to the same
  // eigenvalue.
  if (determinant(axes) < 0) {
    for (int k = 0; k < 3; ++k) axes[2][k] = -axes[2][k];
  }
}

}  // namespace

void decomp_affine(const Matrix3& matrix, AffineParts* parts) {
  parts->t = matrix.GetTrans();
  Square a;
  axesOf(matrix, a);
  parts->f = determinant(a) < 0 ? -1.0f : 1.0f;
  // Negating all nine elements flips the determinant's sign, giving orthogonalPart the positive
  // one it needs. Scale (-2, 1, 1) gives f = -1 and the diagonal (2, -1, -1), which splits into a
  // half turn about X and the stretch (2, 1, 1).
  if (parts->f < 0) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a[i][j] = -a[i][j];
    }
  }
  Square q;
  orthogonalPart(a, q);
  parts->q = hostQuaternion(q);
  // The stretch S with A = S Q, so S = A Q^T.
  Square stretch;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      stretch[i][j] = a[i][0] * q[j][0] + a[i][1] * q[j][1] + a[i][2] * q[j][2];
    }
  }
  Square axes;
  stretchAxes(stretch, axes);
  // Read after stretchAxes, which has replaced the stretch by its diagonal form; u holds the axes
  // along which these factors apply.
  parts->k = Point3(static_cast<float>(stretch[0][0]), static_cast<float>(stretch[1][1]),
                    static_cast<float>(stretch[2][2]));
  parts->u = hostQuaternion(axes);
}
