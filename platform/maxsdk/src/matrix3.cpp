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
  if (fabs(determinant) < 1e-30) return Matrix3();
  const double f = 1.0 / determinant;
  auto at = [f](double value) { return static_cast<float>(value * f); };
  Matrix3 inverse(Point3(at(b.y * c.z - b.z * c.y), at(a.z * c.y - a.y * c.z), at(a.y * b.z - a.z * b.y)),
                  Point3(at(b.z * c.x - b.x * c.z), at(a.x * c.z - a.z * c.x), at(a.z * b.x - a.x * b.z)),
                  Point3(at(b.x * c.y - b.y * c.x), at(a.y * c.x - a.x * c.y), at(a.x * b.y - a.y * b.x)),
                  Point3());
  const Point3 t = VectorTransform(inverse, matrix.GetTrans());
  inverse.SetTrans(Point3(-t.x, -t.y, -t.z));
  return inverse;
}
