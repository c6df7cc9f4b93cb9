/*
 * Builds collision meshes triangle by triangle and walks over them. The iterator keeps a position
 * and a cached triangle count, but pins the mesh afresh in each call that touches it. Additions
 * are checked against the index widths of the mesh format first, since a larger index wouldn't
 * fit.
 */
#include "jserver/imesh.h"

#include "jkworld/imesh.h"
#include "jkworld/surface.h"
#include "kernel_object.h"
#include "kind_lookup.h"

namespace J {

namespace {

// The leaves index their records in 14 bits and the triangles their shaders in 16.
constexpr unsigned int kMostTriangles = JtIMeshNode::kMostIndex + 1;
constexpr unsigned int kMostShaders = 0x10000;

JtProtector<JtIntersectionMesh> meshOf(const ObjectBase& mesh) {
  return kernelObject<JtIntersectionMesh>(mesh, IntersectionMesh::classType());
}

// A linear search, which add runs only once the shader table is full.
bool surfaceListed(const JtIntersectionMesh& mesh, const JtOIDRef<JtSurface>& surface) {
  for (unsigned int i = 0; i < mesh.surfaceCount(); ++i) {
    if (mesh.surface(i) == surface) return true;
  }
  return false;
}

}  // namespace

FullTriangleIterator::FullTriangleIterator(const IntersectionMesh& mesh) : mesh_(mesh) {
  count_ = mesh.triangleCount();
}

Shader FullTriangleIterator::shader() const {
  const JtProtector<JtIntersectionMesh> pin = meshOf(mesh_);
  // The position is checked against the mesh's present count as well, because count_ is only a
  // copy taken earlier.
  if (!pin.valid() || !valid() || position_ >= pin->triangleCount()) return Shader();
  // Triangles store an index into the mesh's surface list; one beyond its end gives an empty
  // shader.
  const unsigned int surface = pin->surfaceIdx(position_);
  return surface < pin->surfaceCount() ? handleOf<Shader>(pin->surface(surface)) : Shader();
}

bool FullTriangleIterator::getCoordinates(Maths::Vec3<float>& c0, Maths::Vec3<float>& c1,
                                          Maths::Vec3<float>& c2) const {
  const JtProtector<JtIntersectionMesh> pin = meshOf(mesh_);
  if (!pin.valid() || !valid() || position_ >= pin->triangleCount()) return false;
  // Needed only because triangle() also reports the surface index. On the false path above, the
  // three corners are left as the caller had them.
  unsigned int surface = 0;
  pin->triangle(position_, c0, c1, c2, surface);
  return true;
}

unsigned int FullTriangleIterator::add(const Maths::Vec3<float>& c0, const Maths::Vec3<float>& c1,
                                       const Maths::Vec3<float>& c2, const Shader& shader) {
  const JtProtector<JtIntersectionMesh> pin = meshOf(mesh_);
  if (!pin.valid() || pin->triangleCount() >= kMostTriangles) return kRefused;
  const JtOIDRef<JtSurface> surface = referenceOf<JtSurface>(shader, Shader::classType());
  // A full table still accepts triangles whose shader is already listed, since they need no new
  // entry: with 65536 shaders, a repeated one passes and a new one is refused.
  if (pin->surfaceCount() >= kMostShaders && !surfaceListed(*pin, surface)) return kRefused;
  const unsigned int index = pin->addTriangle(c0, c1, c2, surface);
  // Refreshes the cached count so that it includes the new triangle.
  count_ = pin->triangleCount();
  return index;
}

unsigned int IntersectionMesh::triangleCount() const {
  const JtProtector<JtIntersectionMesh> pin = meshOf(*this);
  return pin.valid() ? pin->triangleCount() : 0;
}

IntersectionMesh IntersectionMesh::create(const char* name, const Database& database) {
  return IntersectionMesh(recordOfNew(new JtIntersectionMesh, name, database));
}

}  // namespace J
