/*
 * Bounding-sphere geometry: building from a box, growing, containment, and intersection with rays,
 * spheres and triangle corners. Tests compare squared distances where they can, so roots are taken
 * only when a length is needed. Growing moves the radius and leaves the centre fixed, so the
 * result depends on the starting centre and need not be the tightest sphere.
 */
#include "jmaths/sphere3f.h"

#include "jmaths/box.h"
#include "jmaths/cylinder3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/ray.h"
#include "jmaths/scalar.h"

namespace Maths {

namespace {

// The square root only when positive, like Vec3::modulus.
float rootOrSelf(float squared) { return squared > 0.0f ? ::sqrtf(squared) : squared; }

// The end disc of a cylinder (centre, radius, unit axis) lies in the sphere when its farthest point does.
bool discInside(const Sphere3f& sphere, const Vec3<float>& centre, float radius, const Vec3<float>& axis) {
  // Splits the offset into a part along the axis and a part across it; the rim point farthest from
  // the sphere's centre adds the disc radius to the latter. Radius 5 holds a disc of radius 3.9 at
  // height 3, as 9 + 15.21 <= 25.
  const Vec3<float> offset = centre - sphere.centre;
  const float along = dot(offset, axis);
  const float across = rootOrSelf((offset - axis * along).modulusSquared()) + radius;
  return along * along + across * across <= sphere.radius * sphere.radius;
}

}  // namespace

Sphere3f::Sphere3f(Box3f box) {
  // A 2 x 4 x 4 box has half extents (1, 2, 2), so the radius is 3 and the corners lie on the
  // surface.
  const Vec3<float> half = (box.max - box.min) / 2.0f;
  centre = box.min + half;
  radius = half.modulus();
}

Box3f Sphere3f::box() const {
  const Vec3<float> extent(radius, radius, radius);
  return Box3f(centre - extent, centre + extent);
}

// The radius is carried over as it is: scale in the matrix moves the centre but does not resize
// the sphere.
Sphere3f Sphere3f::transform(const Matrix4f& m) const { return Sphere3f(centre.transform(m), radius); }

void Sphere3f::inverseTransform(Sphere3f& out, const Matrix4f& m) const {
  out.centre = centre.inverseTransform(m);
  out.radius = radius;
}

// Returns true when the point was already inside, and false when the radius had to grow to reach
// it.
bool Sphere3f::add(const Vec3<float>& point) {
  const float squared = distanceSquared(point, centre);
  if (squared <= radius * radius) return true;
  radius = ::sqrtf(squared);
  return false;
}

bool Sphere3f::add(const Sphere3f& other) {
  if (contains(other)) return true;
  radius = rootOrSelf(distanceSquared(other.centre, centre)) + other.radius;
  return false;
}

bool Sphere3f::contains(const Vec3<float>& point) const {
  return radius * radius >= distanceSquared(point, centre);
}

bool Sphere3f::contains(const Sphere3f& other) const {
  // The other centre may stray only by the spare radius: 5 around 4 leaves 1. A negative reach is
  // refused first, since its square would look positive.
  const float reach = radius - other.radius;
  return reach >= 0.0f && distanceSquared(other.centre, centre) <= reach * reach;
}

bool Sphere3f::contains(const Cylinder3f& cylinder) const {
  Vec3<float> axis = cylinder.end1 - cylinder.end0;
  // Coinciding ends give no axis to normalize, so the cylinder is tested as a sphere of its larger
  // radius.
  if (axis.modulusSquared() == 0.0f) {
    return contains(Sphere3f(cylinder.end0, cylinder.radius0 > cylinder.radius1 ? cylinder.radius0 : cylinder.radius1));
  }
  axis.normalize();
  return discInside(*this, cylinder.end0, cylinder.radius0, axis) &&
         discInside(*this, cylinder.end1, cylinder.radius1, axis);
}

bool Sphere3f::contains(const Box3f& box) const {
  float farthest = 0.0f;
  for (unsigned int i = 0; i < 3; ++i) {
    // The farthest corner takes the farther face on each axis, which saves visiting all eight.
    const float low = ::fabsf(centre[i] - box.min[i]);
    const float high = ::fabsf(centre[i] - box.max[i]);
    const float reach = low > high ? low : high;
    farthest += reach * reach;
  }
  return farthest <= radius * radius;
}

bool Sphere3f::equal(const Sphere3f& other, float tolerance) const {
  return centre.equals(other.centre, tolerance) && withinTolerance(radius, other.radius, tolerance);
}

bool Sphere3f::intersects(const Rayf& ray, float& near, float& far) const {
  // The projection is a distance along the ray only for a unit-length direction.
  const float t = dot(centre - ray.origin(), ray.direction());
  const Vec3<float> nearest = ray.origin() + ray.direction() * t;
  const float squared = distanceSquared(centre, nearest);
  const float radiusSquared = radius * radius;
  if (notBelow(squared, radiusSquared)) return false;
  const float h = ::sqrtf(radiusSquared - squared);
  const float entry = t - h;
  const float exit = t + h;
  // near and far only bound the hit; neither is updated.
  const float from = entry > near ? entry : near;
  const float to = exit < far ? exit : far;
  return from < to;
}

bool Sphere3f::intersects(const Sphere3f& other) const {
  const float squared = distanceSquared(centre, other.centre);
  const float sum = radius + other.radius;
  if (squared > sum * sum) return false;
  // k places the plane of the common circle as a fraction of the way to the other centre. Radii 2
  // and 1.5 at distance 3 give about 0.6, a hit; a sphere wholly inside, with radii 2 and 0.5 at
  // distance 0.5, gives 8, a miss.
  const float k = ((radius * radius - other.radius * other.radius) / squared + 1.0f) / 2.0f;
  // For equal centres and radii k is no number: the surfaces coincide.
  if (k != k) return true;
  return k >= 0.0f && k <= 1.0f && radius * radius - squared * k * k >= 0.0f;
}

bool Sphere3f::intersects(const Vec3<float>* points) const {
  return contains(points[2]) || contains(points[0]) || contains(points[1]);
}

bool Sphere3f::operator==(const Sphere3f& other) const {
  return differenceIsZero(centre.x, other.centre.x) && differenceIsZero(centre.y, other.centre.y) &&
         differenceIsZero(centre.z, other.centre.z) && differenceIsZero(radius, other.radius);
}

}  // namespace Maths
