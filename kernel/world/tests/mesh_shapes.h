// Meshes that the mesh tests build: a tessellated sphere (closed, triangles facing out) and a soup of
// random triangles, both reproducible from a seed, and a brute-force ray test of every live triangle.
#pragma once

#include <cmath>
#include <random>

#include "jkworld/intersection.h"
#include "jkworld/mesh.h"

namespace MeshShapes {

using Vec3 = Maths::Vec3<float>;

inline unsigned int cornerWedge(JtMesh& mesh, const Vec3& p, const Vec3& normal, float u, float v) {
  return mesh.addWedge(JtWedge(mesh.addVertex(p), Maths::Color4b(0xFFFFFFFFu), normal, Maths::Vec2<float>(u, v)));
}

// Rings of `segments` quads from pole to pole; about 2 x rings x segments triangles.
inline void addSphere(JtMesh& mesh, unsigned int rings, unsigned int segments, float radius) {
  const float pi = 3.14159265f;
  auto point = [&](unsigned int ring, unsigned int segment) {
    const float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);
    const float phi = 2.0f * pi * static_cast<float>(segment % segments) / static_cast<float>(segments);
    return Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
  };
  auto wedge = [&](unsigned int ring, unsigned int segment) {
    const Vec3 n = point(ring, segment);
    return cornerWedge(mesh, n * radius, n, static_cast<float>(segment) / segments, static_cast<float>(ring) / rings);
  };
  for (unsigned int ring = 0; ring < rings; ++ring) {
    for (unsigned int segment = 0; segment < segments; ++segment) {
      const unsigned int a = wedge(ring, segment), b = wedge(ring, segment + 1);
      const unsigned int c = wedge(ring + 1, segment + 1), d = wedge(ring + 1, segment);
      if (ring + 1 < rings) mesh.triangleAdd(a, c, d, 0);
      if (ring > 0) mesh.triangleAdd(a, b, c, 0);
    }
  }
}

// Triangles with corners anywhere in a cube of side `size`, each about `extent` across.
inline void addSoup(JtMesh& mesh, unsigned int count, float size, float extent, unsigned int seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> where(-size * 0.5f, size * 0.5f);
  std::uniform_real_distribution<float> offset(-extent, extent);
  for (unsigned int i = 0; i < count; ++i) {
    const Vec3 centre(where(random), where(random), where(random));
    unsigned int w[3];
    for (unsigned int corner = 0; corner < 3; ++corner) {
      const Vec3 p = centre + Vec3(offset(random), offset(random), offset(random));
      w[corner] = cornerWedge(mesh, p, Vec3(0, 0, 1), static_cast<float>(corner), 0.5f);
    }
    mesh.triangleAdd(w[0], w[1], w[2], 0);
  }
}

// Every live triangle tested alone over the whole interval, nearest first.
inline bool bruteForce(const JtMesh& mesh, const JtVertexAllocator& vertices, const Maths::Rayf& ray,
                       unsigned int mask, JtIntersection& hit, float tmin, float tmax) {
  bool found = false;
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    const unsigned int slot = mesh.triangleList(i);
    if (mesh.triangle(slot).intersect(vertices, ray, mask, hit, tmin, tmax)) {
      hit.index(slot);
      found = true;
    }
  }
  return found;
}

// Exposes the allocator and the set-up of a mesh to the tests.
class OpenMesh : public JtMesh {
 public:
  using JtMesh::init;
  using JtMesh::upToDate;
  using JtMesh::vertices;
};

}  // namespace MeshShapes
