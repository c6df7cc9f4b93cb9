// A plane: the points p with normal . p + distance = 0; with a unit normal, normal . p + distance is the
// signed distance of p.
#pragma once

#include "jmaths/export.h"
#include "jmaths/vec.h"

namespace Maths {

class Matrix4f;

class JMATHS_API Plane4f {
public:
  Plane4f() = default;
  Plane4f(const Vec3<float>& u, const Vec3<float>& v, const Vec3<float>& p) { build(u, v, p); }
  Plane4f(const Vec3<float>& normal, float distance) : normal_(normal), distance_(distance) {}

  const Vec3<float>& normal() const { return normal_; }
  float distance() const { return distance_; }
  float distance(const Vec3<float>& point) const { return dot(normal_, point) + distance_; }

  // The plane through p holding the directions u and v: normal = u x v normalised.
  Plane4f& build(const Vec3<float>& u, const Vec3<float>& v, const Vec3<float>& p);
  // 0 on the plane within the tolerance, -1 behind it, 1 in front.
  int test(const Vec3<float>& point, float tolerance) const;
  bool operator==(const Plane4f& other) const;
  // The same plane with either orientation.
  bool coPlanar(const Plane4f& other, float tolerance) const;
  // A coarse order: true when any component is smaller by more than 0.001. It is not a strict weak order,
  // so it must not be given to sorting algorithms.
  bool operator<(const Plane4f& other) const;
  // Where the line (origin, direction), given in the space m maps the plane's space to, meets the plane;
  // the result is in the plane's space. False when the line is parallel to the plane.
  bool intersect(const Vec3<float>& origin, const Vec3<float>& direction, Vec3<float>& out,
                 const Matrix4f& m) const;

private:
  Vec3<float> normal_;
  float distance_;
};

}  // namespace Maths
