/*
 * Builds the camera marker from boxes, rods and a frustum, with each measure a multiple of s, so
 * that the marker scales as a whole. build places the parts; addFrustum works for any axis by
 * listing corners as one distance along it and two across.
 */
#include "camera/camera_model.h"

#include "jewidgets/vis_helpers.h"
#include "jmaths/box.h"

namespace JEditor {

namespace {

using Vec3 = Maths::Vec3<float>;

Maths::Box3f box(const Vec3& from, const Vec3& to) {
  Maths::Box3f made;
  made.min = from;
  made.max = to;
  return made;
}

}  // namespace

void CameraModel::build(J::Mesh& mesh, float s, const J::Shader& shader) {
  mesh.addBox(box(Vec3(-s, -s, -4 * s), Vec3(s, s, 0)), shader);
  // The lens starts at z = 0, where the body ends, with half-width 0.75s, and reaches 1.5s at z =
  // 0.75s.
  addFrustum(mesh, 2, 1.0f, 0.0f, 0.75f * s, shader);
  mesh.addBox(box(Vec3(-s, 2 * s, -5 * s), Vec3(-0.75f * s, 4 * s, -3 * s)), shader);
  mesh.addBox(box(Vec3(-s, 2 * s, -1.5f * s), Vec3(-0.75f * s, 4 * s, 0.5f * s)), shader);
  // Each rod ends at the centre of its plate: the first plate spans y 2s to 4s and z -5s to -3s,
  // so its rod ends at y 3s, z -4s. A plate that moves needs its rod's end moved too.
  mesh.addRod(Vec3(-s, 0, -2.5f * s), Vec3(-s, 3 * s, -4 * s), 0.1f * s, shader);
  mesh.addRod(Vec3(-s, 0, -1.5f * s), Vec3(-s, 3 * s, -0.5f * s), 0.1f * s, shader);
}

void CameraModel::addFrustum(J::Mesh& mesh, unsigned int axis, float direction, float offset, float halfWidth,
                             const J::Shader& shader) {
  const float h = halfWidth;
  const float H = 2 * h;
  const float z0 = offset * direction;
  const float z1 = direction * h + offset * direction;
  // The corners (along, across, across) of each quad, in order.
  const float quads[4][4][3] = {
      {{z0, h, -h}, {z1, H, -H}, {z1, H, H}, {z0, h, h}},
      {{z0, -h, h}, {z1, -H, H}, {z1, -H, -H}, {z0, -h, -h}},
      {{z0, -h, -h}, {z1, -H, -H}, {z1, H, -H}, {z0, h, -h}},
      {{z0, h, h}, {z1, H, H}, {z1, -H, H}, {z0, -h, h}},
  };
  for (const auto& quad : quads) {
    VisHelpers::Points points;
    for (const auto& corner : quad) points.add(VisHelpers::makeVec3f(axis, corner[0], corner[1], corner[2]));
    // The cross product of the two diagonals is perpendicular to the quad. Its sign follows the
    // corner order, so listing a quad's corners in reverse would turn its normal round.
    const Vec3 normal = Maths::cross(points[2] - points[0], points[3] - points[1]);
    VisHelpers::addQuad(mesh, points, normal, shader, true);
  }
}

}  // namespace JEditor
