/*
 * Represents a plane as a unit normal and an offset for which dot(normal, p) + offset is 0 on the
 * plane. Points are classified by the sign of that sum, and a ray is intersected by moving it into
 * the plane's own space first.
 */
#include "jmaths/plane4f.h"

#include "jmaths/matrix4f.h"
#include "jmaths/scalar.h"

namespace Maths {

Plane4f& Plane4f::build(const Vec3<float>& u, const Vec3<float>& v, const Vec3<float>& p) {
  normal_ = cross(u, v);
  normal_.normalize();
  // For u = x, v = y and p = (0, 0, 5), the normal is (0, 0, 1) and the offset -5.
  distance_ = -dot(normal_, p);
  return *this;
}

int Plane4f::test(const Vec3<float>& point, float tolerance) const {
  const float s = distance(point);
  if (withinTolerance(s, 0.0f, tolerance)) return 0;
  return notBelow(-tolerance, s) ? -1 : 1;
}

bool Plane4f::operator==(const Plane4f& other) const {
  return withinTolerance(dot(normal_, other.normal_), 1.0f, 0.001f) &&
         withinTolerance(distance_, other.distance_, 0.001f);
}

bool Plane4f::coPlanar(const Plane4f& other, float tolerance) const {
  const float alignment = dot(normal_, other.normal_);
  const bool sameSide =
      withinTolerance(alignment, 1.0f, tolerance) && withinTolerance(distance_, other.distance_, tolerance);
  // The same plane facing the other way has both its normal and its offset negated.
  const bool opposite =
      withinTolerance(alignment, -1.0f, tolerance) && withinTolerance(distance_, -other.distance_, tolerance);
  return sameSide || opposite;
}

bool Plane4f::operator<(const Plane4f& other) const {
  return normal_.x - other.normal_.x < -0.001f || normal_.y - other.normal_.y < -0.001f ||
         normal_.z - other.normal_.z < -0.001f || distance_ - other.distance_ < -0.001f;
}

bool Plane4f::intersect(const Vec3<float>& origin, const Vec3<float>& direction, Vec3<float>& out,
                        const Matrix4f& m) const {
  const Vec3<float> localOrigin = origin.inverseTransform(m);
  const Vec3<float> localDirection = direction.inverseRotate(m);
  const float denominator = dot(normal_, localDirection);
  if (denominator == 0.0f) return false;
  // t is not limited, so the hit may lie behind the origin, and out is given in the local space of
  // m. Only an exactly parallel ray is refused.
  const float t = -(dot(normal_, localOrigin) + distance_) / denominator;
  out = localOrigin + localDirection * t;
  return true;
}

}  // namespace Maths
