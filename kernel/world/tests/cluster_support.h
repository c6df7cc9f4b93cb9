// What the cluster tests share: box meshes, rotations, a matrix comparison, and a brute-force ray test that
// tries every attachment's geom through the inverse of its matrix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "jkworld/cluster.h"
#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jkworld/surface.h"

namespace ClusterTest {

using Vec3 = Maths::Vec3<float>;

// The unit quaternion of the turn about the axis (of any length).
inline Maths::Quat4f turn(Vec3 axis, float angle) { return Maths::Quat4f(axis.normalize(), angle); }

inline const Maths::Quat4f& still() {
  static const Maths::Quat4f q(0.0f, 0.0f, 0.0f, 1.0f);
  return q;
}

inline const Vec3& unitScale() {
  static const Vec3 s(1.0f, 1.0f, 1.0f);
  return s;
}

// A stored mesh of one box.
inline JtOIDRef<JtGeom> boxMesh(const Maths::Box3f& box) {
  JtMesh* mesh = new JtMesh;
  mesh->addBox(box, JtOIDRef<JtSurface>((new JtSurface)->JtStorableBase::self()));
  return JtOIDRef<JtGeom>(mesh->JtStorableBase::self());
}

inline JtOIDRef<JtGeom> unitBox() { return boxMesh(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)); }

inline void expectNear(const Maths::Matrix4f& actual, const Maths::Matrix4f& expected, float tolerance = 1e-4f) {
  for (unsigned int r = 0; r < 4; ++r) {
    for (unsigned int c = 0; c < 4; ++c) EXPECT_NEAR(actual[r][c], expected[r][c], tolerance) << r << "," << c;
  }
}

inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectNear(const Maths::Box3f& actual, const Maths::Box3f& expected, float tolerance = 1e-4f) {
  expectNear(actual.min, expected.min, tolerance);
  expectNear(actual.max, expected.max, tolerance);
}

// The nearest hit over every attachment, each geom asked alone with the ray carried by the inverse of the
// given matrix; the world distance, or a negative value for a miss.
template <class MatrixOf>
float bruteForce(const JtCluster& cluster, const Maths::Rayf& ray, MatrixOf matrixOf) {
  float best = -1.0f;
  const JtGeomMap& map = cluster.geomMap();
  for (unsigned int i = 0; i < map.itemCount(); ++i) {
    const JtClusterGeomItem& attachment = *map.item(i);
    const JtProtector<JtGeom> geom(map.geomOf(attachment).demand());
    if (!geom.valid()) continue;
    const Maths::Matrix4f m = matrixOf(attachment.transform);
    const Maths::Matrix4f inverse = m.invert();
    const Vec3 origin = ray.origin().transform(inverse);
    Vec3 direction = (ray.origin() + ray.direction()).transform(inverse) - origin;
    direction.normalize();
    JtIntersection hit;
    hit.dist(1e30f);
    if (!geom->rayIntersect(Maths::Rayf(origin, direction), true, 0, hit, 0.0f, 1e30f)) continue;
    const float distance = (hit.point().transform(m) - ray.origin()).modulus();
    if (best < 0.0f || distance < best) best = distance;
  }
  return best;
}

}  // namespace ClusterTest
