/*
 * Holds the geometry of the six drag handles as functions without state: where each handle stands,
 * how it is turned, how large its face quad is, and how a move changes the box. A drag passes its
 * distance through clampedMove() first and gives the result to moved(), which does no limiting
 * itself. The meshes are built along +x about the origin of their group, so orientation() and
 * position() alone bring them to their faces.
 */
#include "region/region_handles.h"

#include <cmath>

#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

constexpr float kPi = 3.14159265358979f;

}  // namespace

Maths::Quat4f RegionHandles::orientation(unsigned int handle) {
  const Vec3 zAxis(0.0f, 0.0f, 1.0f);
  const Vec3 yAxis(0.0f, 1.0f, 0.0f);
  // Handle 0 already points along +x and takes the default. Handle 4, the maximum on z, turns by
  // -90 degrees about y because a positive turn about y would carry +x to -z.
  switch (handle) {
    case 1:
      return Maths::Quat4f(zAxis, kPi);
    case 2:
      return Maths::Quat4f(zAxis, kPi / 2.0f);
    case 3:
      return Maths::Quat4f(zAxis, -kPi / 2.0f);
    case 4:
      return Maths::Quat4f(yAxis, -kPi / 2.0f);
    case 5:
      return Maths::Quat4f(yAxis, kPi / 2.0f);
    default: {
      Maths::Quat4f identity;
      identity.setIdentity();
      return identity;
    }
  }
}

Maths::Vec3<float> RegionHandles::position(const Maths::Box3f& box, unsigned int handle) {
  const unsigned int a = axisOf(handle);
  const Vec3 half = box.dimensions() * 0.5f;
  Vec3 at = box.min + half;
  // Starts from the centre and replaces one component. For a box from (0, 0, 0) to (2, 4, 6),
  // handle 3 has axis 1 and the minimum side, which gives (1, 0, 3).
  at[a] = atMaximum(handle) ? box.max[a] : box.min[a];
  return at;
}

Maths::Vec2<float> RegionHandles::quadHalfExtents(const Maths::Box3f& box, unsigned int handle) {
  const Vec3 h = box.dimensions() * 0.5f;
  // The order follows orientation(): on axis 1 the group's y lies along the box's x, and on axis 2
  // the group's z does. Swapping a pair would show on any box that is not a cube.
  switch (axisOf(handle)) {
    case 0:
      return Maths::Vec2<float>(h.y, h.z);
    case 1:
      return Maths::Vec2<float>(h.x, h.z);
    default:
      return Maths::Vec2<float>(h.y, h.x);
  }
}

// With x from 1 to 4, handle 0 and d = -5 would put the maximum at -1, below the minimum, so -3 is
// returned and the box becomes flat at 1. Moves outward are not limited.
float RegionHandles::clampedMove(const Maths::Box3f& box, unsigned int handle, float d) {
  const unsigned int a = axisOf(handle);
  if (atMaximum(handle) && box.max[a] + d < box.min[a]) return box.min[a] - box.max[a];
  if (!atMaximum(handle) && box.min[a] + d > box.max[a]) return box.max[a] - box.min[a];
  return d;
}

Maths::Box3f RegionHandles::moved(const Maths::Box3f& box, unsigned int handle, float d) {
  Maths::Box3f result = box;
  const unsigned int a = axisOf(handle);
  if (atMaximum(handle)) {
    result.max[a] += d;
  } else {
    result.min[a] += d;
  }
  return result;
}

J::Mesh RegionHandles::arrowMesh(float s, Maths::Color4b colour) {
  J::Mesh mesh = J::Mesh::create(nullptr, J::Database::transient());
  const J::Shader shader = VisHelpers::uniformShader(colour);
  const float shaft = s / 16.0f;
  const float head = 0.1875f * s;
  mesh.addBox(Maths::Box3f(0.0f, -shaft, -shaft, s, shaft, shaft), shader);
  mesh.addBox(Maths::Box3f(s, -head, -head, 1.375f * s, head, head), shader);
  return mesh;
}

J::Mesh RegionHandles::quadMesh(const Maths::Vec2<float>& halfExtents, Maths::Color4b colour) {
  J::Mesh mesh = J::Mesh::create(nullptr, J::Database::transient());
  // Picking rays pass through the face, so the quad does not get in the way of the arrows.
  mesh.setIntersectable(false);
  const float e1 = halfExtents.x;
  const float e2 = halfExtents.y;
  VisHelpers::Points corners;
  corners.add(Vec3(0.0f, -e1, -e2));
  corners.add(Vec3(0.0f, e1, -e2));
  corners.add(Vec3(0.0f, e1, e2));
  corners.add(Vec3(0.0f, -e1, e2));
  VisHelpers::addQuad(mesh, corners, Vec3(1.0f, 0.0f, 0.0f), VisHelpers::uniformShader(colour), true);
  return mesh;
}

}  // namespace JEditor
