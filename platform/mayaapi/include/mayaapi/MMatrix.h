// A 4 x 4 matrix of doubles that row vectors are multiplied by from the left: its last row holds the
// translation, and A * B carries a point through A first, then B.
#pragma once

#include "mayaapi/export.h"

class MAYAAPI_API MMatrix {
 public:
  MMatrix();
  explicit MMatrix(const double values[4][4]);

  static const MMatrix identity;

  double operator()(unsigned int row, unsigned int column) const { return matrix[row][column]; }
  double* operator[](unsigned int row) { return matrix[row]; }
  const double* operator[](unsigned int row) const { return matrix[row]; }
  MMatrix operator*(const MMatrix& right) const;
  MMatrix inverse() const;
  MMatrix transpose() const;
  double det4x4() const;
  bool isEquivalent(const MMatrix& other, double tolerance = 1e-10) const;
  bool operator==(const MMatrix& other) const;

  double matrix[4][4];
};
