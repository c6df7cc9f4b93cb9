/*
 * Converts rotations between quaternions and axis and angle, matrices, or direction and up
 * vectors, and composes and blends them. The formulas for angle, direction and up assume unit
 * length, and composing does not renormalise. Since q and -q are the same rotation, the blending
 * functions flip the sign of one end where needed to go the short way round.
 */
#include "jmaths/quat4f.h"

#include "jmaths/affine4f.h"
#include "jmaths/matrix3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/scalar.h"

namespace Maths {

namespace {

float dot4(const Quat4f& a, const Quat4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat4f combine(float ka, const Quat4f& a, float kb, const Quat4f& b) {
  return {ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w};
}

}  // namespace

Quat4f::Quat4f(const Matrix3f& m) { setMatrix(m, false); }

Quat4f::Quat4f(const Matrix4f& m, bool normalise) { setMatrix(Matrix3f(m), normalise); }

Quat4f::Quat4f(const Affine4f& a, bool normalise) { setMatrix(a.matrix3(), normalise); }

// The vector's direction is the axis and its length the angle in radians. Below 0.001 the identity
// is used, which avoids dividing by a length near zero.
Quat4f::Quat4f(const Vec3<float>& rotation) {
  const float length = rotation.modulus();
  if (::fabsf(length) < 0.001f) {
    setIdentity();
    return;
  }
  const float k = ::sinf(length * 0.5f) / length;
  x = rotation.x * k, y = rotation.y * k, z = rotation.z * k;
  w = ::cosf(length * 0.5f);
}

void Quat4f::setRotation(const Vec3<float>& axis, float angle) {
  float c;
  const float s = sinCosf(angle * 0.5f, c);
  x = axis.x * s, y = axis.y * s, z = axis.z * s;
  w = c;
}

void Quat4f::setMatrix(const Matrix3f& m, bool normalise) {
  // Takes the scale from the first row alone, so normalising suits a uniformly scaled matrix.
  const float k = normalise ? invSqrtf(m[0].modulusSquared()) : 1.0f;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0.0f) {
    // For a rotation the trace is 4w² - 1, so s is 2w. The identity has trace 3, giving s = 2 and
    // w = 1.
    const float s = ::sqrtf(k * trace + 1.0f);
    w = s / 2.0f;
    x = k * (m[1][2] - m[2][1]) * 0.5f / s;
    y = k * (m[2][0] - m[0][2]) * 0.5f / s;
    z = k * (m[0][1] - m[1][0]) * 0.5f / s;
    return;
  }
  // When w is small or zero, dividing by it would lose precision, so the largest diagonal element
  // picks the component to solve first. A half turn about x has diagonal (1, -1, -1), which gives
  // s = 2, x = 1 and w = 0.
  unsigned int i = m[1][1] > m[0][0] ? 1 : 0;
  if (m[2][2] > m[i][i]) i = 2;
  const unsigned int j = (i + 1) % 3;
  const unsigned int n = (j + 1) % 3;
  const float s = ::sqrtf(k * (m[i][i] - (m[n][n] + m[j][j])) + 1.0f);
  float* components[3] = {&x, &y, &z};
  *components[i] = s / 2.0f;
  const float h = s != 0.0f ? 0.5f / s : 0.0f;
  w = k * h * (m[j][n] - m[n][j]);
  *components[j] = k * h * (m[i][j] + m[j][i]);
  *components[n] = k * h * (m[i][n] + m[n][i]);
}

void Quat4f::setRotation(const Vec3<float>& direction, const Vec3<float>& up) {
  Matrix3f m;
  m.setRotation(direction, up);
  setMatrix(m, false);
}

void Quat4f::mult(const Quat4f& a, const Quat4f& b) {
  // Built in full before it is assigned, because a or b may be this quaternion.
  const Quat4f r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  *this = r;
}

void Quat4f::mult(const Quat4f& r) { mult(*this, r); }

void Quat4f::imult(const Quat4f& r) { mult(r, *this); }

void Quat4f::addRotation(const Vec3<float>& axis, float angle) { mult(Quat4f(axis, angle)); }

float Quat4f::angle() const { return 2.0f * ::acosf(w); }

void Quat4f::getAxis(Vec3<float>& a) const {
  a = vec3();
  a.normalize();
}

Vec3<float> Quat4f::axis() const {
  Vec3<float> a;
  getAxis(a);
  return a;
}

// This is where the rotation takes the z axis; getUpVector gives the same for the y axis.
void Quat4f::getDirection(Vec3<float>& d) const {
  d = Vec3<float>(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

Vec3<float> Quat4f::direction() const {
  Vec3<float> d;
  getDirection(d);
  return d;
}

void Quat4f::getUpVector(Vec3<float>& u) const {
  u = Vec3<float>(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
}

Vec3<float> Quat4f::up() const {
  Vec3<float> u;
  getUpVector(u);
  return u;
}

// Compares the rotated direction and up vectors, not the components, so q and -q count as equal.
bool Quat4f::equal(const Quat4f& r, float tolerance) const {
  const Matrix3f a(*this), b(r);
  const float half = tolerance / 2.0f;
  return ::fabsf(1.0f - dot(a.direction(), b.direction())) < half && ::fabsf(1.0f - dot(a.up(), b.up())) < half;
}

Quat4f interpolate(float t, const Quat4f& a, const Quat4f& b) {
  const float d = dot4(a, b);
  // Giving b's weight the sign of the dot product takes the short way round. The blend is not
  // renormalised: halfway between rotations 90 degrees apart its length is about 0.924.
  const float signedT = ::copysignf(::fabsf(t), d);
  return combine(1.0f - t, a, signedT, b);
}

Quat4f sInterpolate(float t, const Quat4f& a, const Quat4f& b) {
  if (t < 0.001f) return a;
  if (1.0f - t < 0.001f) return b;
  Quat4f to = b;
  float cosom = dot4(a, b);
  if (cosom < 0.0f) {
    to = Quat4f(-b.x, -b.y, -b.z, -b.w);
    cosom = -cosom;
  }
  const float sinom = ::sqrtf(::fabsf(1.0f - cosom * cosom));
  // The ends now nearly coincide, and dividing by this sine would be unstable.
  if (sinom < 0.001f) return a;
  const float omega = ::atan2f(sinom, cosom);
  // The weights keep unit length and a steady turning rate. At t = 0.5 with omega = 60 degrees,
  // both are 0.5 / 0.866 = 0.577.
  return combine(::sinf((1.0f - t) * omega) / sinom, a, ::sinf(t * omega) / sinom, to);
}

}  // namespace Maths
