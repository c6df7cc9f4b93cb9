/*
 * Holds a flat polygon with its plane, and tests rays and points against it in two dimensions.
 * init drops the axis along which the plane's normal is longest and stores the other two in
 * flags_; sorting and pointInside project on them, so the axes must be set before either runs.
 * Unsorted vertices are put in angular order round their centre. intersect finds the hit on the
 * plane first and then asks pointInside.
 */
#include "jkworld/polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "jkworld/geom.h"
#include "jkworld/intersection.h"
#include "jmaths/scalar.h"

namespace {

using Vec = Maths::Vec3<float>;

// Sort keys and hit distances closer than these are equal.
const float kSortTolerance = 0.001f;
const float kHitSlack = 0.0001f;

struct SortedVertex {
  Vec vertex;
  float angle;
  float spread;
};

// The pseudo-angle of (du, dv) in degrees, 0 to 360, growing anticlockwise from the positive u axis.
float pseudoAngle(float du, float dv) {
  // Not the true angle, but it grows in step with it, which is enough to sort by without
  // trigonometry. (1, 1) gives 45, (-1, -1) gives (2 + 0.5) * 90 = 225, and (1, -1) gives 315.
  const float sum = std::fabs(du) + std::fabs(dv);
  float g = sum == 0.0f ? 0.0f : dv / sum;
  if (du < 0.0f) {
    g = 2.0f - g;
  } else if (dv < 0.0f) {
    g = g + 4.0f;
  }
  return g * 90.0f;
}

bool before(const SortedVertex& a, const SortedVertex& b) {
  const bool sameAngle = a.angle == b.angle;
  const float x = sameAngle ? a.spread : a.angle;
  const float y = sameAngle ? b.spread : b.angle;
  if (std::fabs(x - y) <= kSortTolerance) return false;
  return x < y;
}

}  // namespace

void JtPolygon::initMaxPlane() {
  const float ax = std::fabs(plane_.normal().x);
  const float ay = std::fabs(plane_.normal().y);
  const float az = std::fabs(plane_.normal().z);
  unsigned int x = 1;
  unsigned int y = 2;
  if (az > ax && az > ay) {
    x = 0;
    y = 1;
  } else if (ay > ax) {
    x = 0;
    y = 2;
  }
  // The first axis is only 0 or 1 and fits one bit; the second sits above it. A normal of (0, 0,
  // 1) gives axes 0 and 1, stored as 0 | 2.
  flags_ = static_cast<uint16_t>((flags_ & ~(kXIndex | kYIndexMask)) | x | (y << 1));
}

void JtPolygon::init() {
  initMaxPlane();
  if (!unsorted()) return;
  sortVertices();
  unsorted(false);
  // The sorted winding may oppose the stored normal; the plane then follows the vertices, not the
  // other way round.
  if (dot(calcPlane().normal(), plane_.normal()) < 0.0f) flipPlane();
}

// The comparison treats keys within the tolerance as equal without being transitive, which std::sort does not
// allow; an insertion sort keeps the same order rule and needs no more of it. Portals have few vertices.
void JtPolygon::sortVertices() {
  const unsigned int n = vertices_.count();
  if (n == 0) return;
  const unsigned int u = xIndex();
  const unsigned int v = yIndex();
  float cu = 0.0f;
  float cv = 0.0f;
  for (unsigned int i = 0; i < n; ++i) {
    cu += vertices_[i][u];
    cv += vertices_[i][v];
  }
  cu /= static_cast<float>(n);
  cv /= static_cast<float>(n);
  std::vector<SortedVertex> sorted;
  for (unsigned int i = 0; i < n; ++i) {
    const float du = vertices_[i][u] - cu;
    const float dv = vertices_[i][v] - cv;
    sorted.push_back(SortedVertex{vertices_[i], pseudoAngle(du, dv), du * du + dv * dv});
  }
  for (unsigned int i = 1; i < n; ++i) {
    for (unsigned int j = i; j > 0 && before(sorted[j], sorted[j - 1]); --j) std::swap(sorted[j], sorted[j - 1]);
  }
  for (unsigned int i = 0; i < n; ++i) vertices_[i] = sorted[i].vertex;
}

Maths::Plane4f JtPolygon::calcPlane() const {
  const unsigned int n = vertices_.count();
  if (n < 3) return Maths::Plane4f(Vec(0.0f, 0.0f, 0.0f), 0.0f);
  Vec sum(0.0f, 0.0f, 0.0f);
  for (unsigned int i = 0; i < n; ++i) {
    const Vec& c = vertices_[i];
    const Vec& next = vertices_[(i + 1) % n];
    const Vec& previous = vertices_[(i + n - 1) % n];
    sum += cross(next - c, previous - c);
  }
  const Vec normal = sum * Maths::invSqrtf(sum.modulusSquared());
  return Maths::Plane4f(normal, -dot(normal, vertices_[0]));
}

double JtPolygon::area() const {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  // Fans triangles out from vertex 0 and adds the cross products as vectors, so triangles wound
  // the other way subtract. Writing i + 1 avoids the wrap of count - 1 at zero.
  for (unsigned int i = 1; i + 1 < vertices_.count(); ++i) {
    const Vec c = cross(vertices_[i] - vertices_[0], vertices_[i + 1] - vertices_[0]);
    x += c.x;
    y += c.y;
    z += c.z;
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

bool JtPolygon::check() const { return vertices_.count() >= 3 && area() >= kMinimumArea; }

Maths::Box3f JtPolygon::box() const {
  Maths::Box3f box;
  for (unsigned int i = 0; i < vertices_.count(); ++i) box.add(vertices_[i]);
  return box;
}

void JtPolygon::swapVertices() {
  const unsigned int n = vertices_.count();
  for (unsigned int i = 0; i < n / 2; ++i) std::swap(vertices_[i], vertices_[n - 1 - i]);
}

void JtPolygon::flipPlane() { plane_ = Maths::Plane4f(plane_.normal() * -1.0f, -plane_.distance()); }

void JtPolygon::flip() {
  swapVertices();
  flipPlane();
}

bool JtPolygon::pointInside(const Vec& point) const {
  const unsigned int n = vertices_.count();
  if (n == 0) return false;
  const unsigned int u = xIndex();
  const unsigned int v = yIndex();
  const float tu = point[u];
  const float tv = point[v];
  bool inside = false;
  const Vec* previous = &vertices_[n - 1];
  bool previousAbove = (*previous)[v] >= tv;
  for (unsigned int i = 0; i < n; ++i) {
    const Vec& current = vertices_[i];
    const bool currentAbove = current[v] >= tv;
    if (currentAbove != previousAbove) {
      const float a = ((*previous)[u] - current[u]) * (current[v] - tv);
      const float b = (current[u] - tu) * ((*previous)[v] - current[v]);
      // Decides without dividing whether the edge crosses level tv to the right of the point; an
      // odd number of such crossings means inside. For the square 0 to 2 and the point (1, 1), the
      // edge from (2, 0) to (2, 2) gives a = 0 and b = -2 and flips inside.
      if ((b <= a) == currentAbove) inside = !inside;
    }
    previous = &current;
    previousAbove = currentAbove;
  }
  return inside;
}

bool JtPolygon::intersect(const Maths::Rayf& ray, unsigned int flags, JtIntersection& hit, float minimum) const {
  const float e = dot(plane_.normal(), ray.direction());
  // A ray along the plane or from behind it does not hit, which also keeps e from being zero in
  // the division.
  if (e >= 0.0f) return false;
  const float t = -(dot(plane_.normal(), ray.origin()) + plane_.distance()) / e;
  // hit.dist() comes in as the farthest distance allowed, so testing several polygons with one hit
  // keeps the nearest.
  if (t < minimum - kHitSlack || t > hit.dist()) return false;
  const Vec point = ray.origin() + ray.direction() * t;
  if (!pointInside(point)) return false;
  hit.point(point);
  hit.dist(t);
  if ((flags & (JtGeom::kFillWedge | JtGeom::kFillFaceNormal)) != 0) hit.wedge(JtWedge(plane_.normal()));
  return true;
}
