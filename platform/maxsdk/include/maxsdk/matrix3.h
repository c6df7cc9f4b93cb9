// Points and transforms of the host: a Point3 is a row vector that a Matrix3 (three axis rows and a
// translation row) multiplies from the right, so that A * B applies A first.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

class MAXSDK_API Point3 {
 public:
  Point3() : x(0), y(0), z(0) {}
  Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}
  Point3 operator+(const Point3& other) const { return Point3(x + other.x, y + other.y, z + other.z); }
  Point3 operator-(const Point3& other) const { return Point3(x - other.x, y - other.y, z - other.z); }
  Point3 operator*(float factor) const { return Point3(x * factor, y * factor, z * factor); }
  bool operator==(const Point3& other) const { return x == other.x && y == other.y && z == other.z; }
  float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

  float x, y, z;
};

class MAXSDK_API Matrix3 {
 public:
  // The identity.
  Matrix3();
  explicit Matrix3(int identity);
  Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& translation);

  void IdentityMatrix();
  Point3 GetRow(int i) const { return rows_[i]; }
  void SetRow(int i, const Point3& row) { rows_[i] = row; }
  Point3 GetTrans() const { return rows_[3]; }
  void SetTrans(const Point3& translation) { rows_[3] = translation; }
  void NoTrans() { rows_[3] = Point3(); }

  Matrix3 operator*(const Matrix3& other) const;
  Matrix3& operator*=(const Matrix3& other) { return *this = *this * other; }
  bool operator==(const Matrix3& other) const;
  // Every element within the tolerance of the other's.
  BOOL Equals(const Matrix3& other, float epsilon = 1e-6f) const;
  // this = RotateXMatrix(angle) * this: the rotation comes first.
  void PreRotateX(float angle);
  // this = this * RotateXMatrix(angle): the rotation comes last.
  void RotateX(float angle);

 private:
  Point3 rows_[4];
};

// The point carried by the transform.
MAXSDK_API Point3 operator*(const Point3& point, const Matrix3& matrix);
// The point carried by the transform's axes alone.
MAXSDK_API Point3 VectorTransform(const Matrix3& matrix, const Point3& vector);
// The inverse of an invertible transform; the identity for a singular one.
MAXSDK_API Matrix3 Inverse(const Matrix3& matrix);
// The rotation by the angle (radians) about x, turning y towards z.
MAXSDK_API Matrix3 RotateXMatrix(float angle);
// Inverse(a) * m * a: the transform m expressed in the frame that a maps to.
MAXSDK_API Matrix3 XFormMat(const Matrix3& a, const Matrix3& m);

// The host's rotation quaternion: it turns by the opposite angle of the usual quaternion with the same
// components, so (axis sin(t/2), cos(t/2)) stands for the turn by -t about the axis.
class MAXSDK_API Quat {
 public:
  Quat() : x(0), y(0), z(0), w(1) {}
  Quat(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
  void Identity() { x = y = z = 0, w = 1; }

  float x, y, z, w;
};

// The parts of an affine transform: translation t, rotation q, the stretch rotation u with the stretch
// factors k along its axes, and f, the sign of the determinant (-1 for a mirroring transform).
struct AffineParts {
  Point3 t;
  Quat q;
  Quat u;
  Point3 k;
  float f = 1;
};

// Splits the transform into its parts, such that it is the stretch (k along the axes of u), then the rotation
// q (times f), then the translation t.
MAXSDK_API void decomp_affine(const Matrix3& matrix, AffineParts* parts);
