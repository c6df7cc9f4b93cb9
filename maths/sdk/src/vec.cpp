/*
 * Carries vectors through matrices and back, and holds the arithmetic and comparisons of Vec4.
 * Vectors are rows: x, y and z weight the side, up and direction rows, and points add the position
 * row while directions do not. The inverse forms use the matrix flags to choose the cheapest
 * correct route, so stale flags give wrong results.
 */
#include "jmaths/vec.h"

#include "jmaths/matrix4f.h"

namespace Maths {

Vec3<float> Vec3<float>::transform(const Matrix4f& m) const {
  return m.side() * x + m.up() * y + m.direction() * z + m.position();
}

Vec3<float> Vec3<float>::rotate(const Matrix4f& m) const { return m.side() * x + m.up() * y + m.direction() * z; }

// Flags 0 need nothing, flags up to rotation and translation use the transposed 3x3 part, anything else the
// full inverse.
Vec3<float> Vec3<float>::inverseTransform(const Matrix4f& m) const {
  const uint32_t flags = m.getflags();
  if (flags == 0) return *this;
  if (flags <= (kTranslated | kRotated)) {
    // The position comes off before the rotation is undone, the reverse of transform. Dot products
    // with the rows multiply by the transpose, which is the inverse only for unit, mutually
    // perpendicular rows.
    const Vec3<float> d = *this - m.position();
    return {dot(d, m.side()), dot(d, m.up()), dot(d, m.direction())};
  }
  return transform(m.invert());
}

Vec3<float> Vec3<float>::inverseRotate(const Matrix4f& m) const {
  const uint32_t flags = m.getflags();
  if (flags == 0) return *this;
  // A direction has no position to take off, so this differs from inverseTransform only in that
  // step.
  if (flags <= (kTranslated | kRotated)) return {dot(*this, m.side()), dot(*this, m.up()), dot(*this, m.direction())};
  return rotate(m.invert());
}

Vec4<float>& Vec4<float>::operator*=(float s) {
  x *= s, y *= s, z *= s, w *= s;
  return *this;
}

Vec4<float>& Vec4<float>::operator+=(const Vec4& v) {
  x += v.x, y += v.y, z += v.z, w += v.w;
  return *this;
}

Vec4<float> Vec4<float>::operator-() const { return {-x, -y, -z, -w}; }

bool Vec4<float>::operator!=(const Vec4& v) const {
  return !(differenceIsZero(x, v.x) && differenceIsZero(y, v.y) && differenceIsZero(z, v.z) &&
           differenceIsZero(w, v.w));
}

float Vec4<float>::modulusSquared() const { return x * x + y * y + z * z + w * w; }

float Vec4<float>::modulus() const { return ::sqrtf(modulusSquared()); }

Vec4<float>& Vec4<float>::normalize() { return *this *= invSqrtf(modulusSquared()); }

bool Vec4<float>::isZero() const {
  return (floatBits(x) | floatBits(y) | floatBits(z) | floatBits(w)) == 0;
}

bool Vec4<float>::equal(const Vec4& v, float tolerance) const {
  // The comparison is strict, so a tolerance of 0 rejects even identical vectors.
  return ::fabsf(x - v.x) < tolerance && ::fabsf(y - v.y) < tolerance && ::fabsf(z - v.z) < tolerance &&
         ::fabsf(w - v.w) < tolerance;
}

bool Vec4<float>::equals(const Vec4& v, float tolerance) const {
  for (unsigned int i = 0; i < 4; ++i) {
    if (!withinTolerance((*this)[i], v[i], tolerance)) return false;
  }
  return true;
}

Vec4<float>& Vec4<float>::zero() {
  x = y = z = w = 0.0f;
  return *this;
}

Vec4<float> Vec4<float>::transform(const Matrix4f& m) const {
  Vec4<float> r;
  // w weights the position row: 1 moves the vector like a point, 0 like a direction.
  for (unsigned int j = 0; j < 4; ++j) r[j] = x * m[0][j] + y * m[1][j] + z * m[2][j] + w * m[3][j];
  return r;
}

}  // namespace Maths
