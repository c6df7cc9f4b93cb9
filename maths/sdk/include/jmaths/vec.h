// The vector templates of the maths library: two, three and four components over float (geometry) and over
// unsigned char or unsigned int (colour components: x red, y green, z blue, w alpha). Row vectors throughout.
#pragma once

#include "jmaths/export.h"
#include "jmaths/scalar.h"

namespace Maths {

class Matrix4f;

// ---- Byte and integer vectors ------------------------------------------------------------------------------

template <class T>
struct Vec2 {
  T x, y;

  Vec2() = default;
  Vec2(T x_, T y_) : x(x_), y(y_) {}
  T& operator[](unsigned int i) { return (&x)[i]; }
  const T& operator[](unsigned int i) const { return (&x)[i]; }
};

template <class T>
struct Vec3 {
  T x, y, z;

  Vec3() = default;
  Vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
  T& operator[](unsigned int i) { return (&x)[i]; }
  const T& operator[](unsigned int i) const { return (&x)[i]; }
};

template <class T>
struct Vec4 {
  T x, y, z, w;

  Vec4() = default;
  Vec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
  T& operator[](unsigned int i) { return (&x)[i]; }
  const T& operator[](unsigned int i) const { return (&x)[i]; }
};

inline Vec2<unsigned int> operator+(const Vec2<unsigned int>& a, const Vec2<unsigned int>& b) {
  return {a.x + b.x, a.y + b.y};
}
inline Vec2<unsigned int> operator-(const Vec2<unsigned int>& a, const Vec2<unsigned int>& b) {
  return {a.x - b.x, a.y - b.y};
}
inline Vec2<unsigned int> operator*(const Vec2<unsigned int>& a, const Vec2<unsigned int>& b) {
  return {a.x * b.x, a.y * b.y};
}
inline Vec3<unsigned int> operator+(const Vec3<unsigned int>& a, const Vec3<unsigned int>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3<unsigned int> operator-(const Vec3<unsigned int>& a, const Vec3<unsigned int>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3<unsigned int> operator*(const Vec3<unsigned int>& a, const Vec3<unsigned int>& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec4<unsigned int> operator+(const Vec4<unsigned int>& a, const Vec4<unsigned int>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vec4<unsigned int> operator-(const Vec4<unsigned int>& a, const Vec4<unsigned int>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vec4<unsigned int> operator*(const Vec4<unsigned int>& a, const Vec4<unsigned int>& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

// ---- Float vectors -----------------------------------------------------------------------------------------

template <>
struct Vec2<float> {
  float x, y;

  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}
  float& operator[](unsigned int i) { return (&x)[i]; }
  const float& operator[](unsigned int i) const { return (&x)[i]; }

  // Every component differs from the other's by at most the tolerance.
  bool equals(const Vec2& other, float tolerance) const {
    return withinTolerance(x, other.x, tolerance) && withinTolerance(y, other.y, tolerance);
  }
};

template <>
struct JMATHS_API Vec3<float> {
  float x, y, z;

  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  float& operator[](unsigned int i) { return (&x)[i]; }
  const float& operator[](unsigned int i) const { return (&x)[i]; }

  Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return *this * (1.0f / s); }
  Vec3& operator+=(const Vec3& v) { return *this = *this + v; }
  Vec3& operator-=(const Vec3& v) { return *this = *this - v; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  Vec3& operator/=(float s) { return *this = *this / s; }

  float modulusSquared() const { return x * x + y * y + z * z; }
  // The square root only when the squared length is positive; otherwise the squared length itself.
  float modulus() const {
    const float squared = modulusSquared();
    return squared > 0.0f ? ::sqrtf(squared) : squared;
  }
  Vec3& normalize() { return *this *= invSqrtf(modulusSquared()); }

  // Every component differs from the other's by at most the tolerance.
  bool equals(const Vec3& other, float tolerance) const {
    return withinTolerance(x, other.x, tolerance) && withinTolerance(y, other.y, tolerance) &&
           withinTolerance(z, other.z, tolerance);
  }

  // The point times the matrix (rows 0 to 2 and the position; the last column is ignored).
  Vec3 transform(const Matrix4f& m) const;
  // The direction times the 3x3 part of the matrix.
  Vec3 rotate(const Matrix4f& m) const;
  // The point and direction transforms by the inverse of the matrix, chosen by its flags.
  Vec3 inverseTransform(const Matrix4f& m) const;
  Vec3 inverseRotate(const Matrix4f& m) const;
};

inline Vec3<float> operator*(float s, const Vec3<float>& v) { return v * s; }
inline float dot(const Vec3<float>& a, const Vec3<float>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3<float> cross(const Vec3<float>& a, const Vec3<float>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distanceSquared(const Vec3<float>& a, const Vec3<float>& b) { return (a - b).modulusSquared(); }

template <>
struct JMATHS_API Vec4<float> {
  float x, y, z, w;

  Vec4() = default;
  explicit Vec4(float all) : x(all), y(all), z(all), w(all) {}
  Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  explicit Vec4(const Vec2<float>& v) : x(v.x), y(v.y), z(0.0f), w(1.0f) {}
  explicit Vec4(const Vec3<float>& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}

  float& operator[](unsigned int i) { return (&x)[i]; }
  const float& operator[](unsigned int i) const { return (&x)[i]; }
  // The first three components, aliasing this vector's storage.
  Vec3<float>& vec3() { return *reinterpret_cast<Vec3<float>*>(this); }
  const Vec3<float>& vec3() const { return *reinterpret_cast<const Vec3<float>*>(this); }

  Vec4& operator*=(float s);
  Vec4& operator+=(const Vec4& v);
  Vec4 operator-() const;
  // Not equal by the bit pattern of the difference in any of the four components.
  bool operator!=(const Vec4& v) const;

  float modulusSquared() const;
  float modulus() const;
  Vec4& normalize();
  // All four bit patterns are zero (-0.0 is not zero).
  bool isZero() const;
  // |a_i - b_i| < tolerance for all four components.
  bool equal(const Vec4& v, float tolerance) const;
  // |a_i - b_i| <= tolerance for all four components, tested in order.
  bool equals(const Vec4& v, float tolerance) const;
  Vec4& zero();
  // The row vector times the full 4x4 matrix.
  Vec4 transform(const Matrix4f& m) const;
};

using Vec2f = Vec2<float>;
using Vec3f = Vec3<float>;

}  // namespace Maths
