// The renderable of a mesh, and the half-transparent red view of an intersection mesh: the wedges copied once
// into a vertex array shared by one element per surface, drawn from the last surface to the first. A failed
// draw (the device lost its resources) rebuilds everything from the geom.
#pragma once

#include <vector>

#include "jkwheels/list.h"
#include "jkworld/geom_cache.h"

class JtIntersectionMesh;
class JtMesh;
class MeshElement;

namespace Draw {
class VertexArray;
}

class JKWORLD_API CacheMesh : public CacheGeom {
 public:
  static constexpr unsigned int kMeshFormat = 0x4C1;
  static constexpr unsigned int kViewFormat = 0x41;

  // Built at once: the mesh build for a mesh, the view's for an intersection mesh.
  CacheMesh(JtGeomCache* cache, JtGeom& geom);
  ~CacheMesh() override;
  CacheMesh(const CacheMesh&) = delete;
  CacheMesh& operator=(const CacheMesh&) = delete;

  void render(CacheBody* body, unsigned int part, const JtFadeData* fade, bool clip) override;
  void bodyRemoved(CacheBody*) override {}

  // The elements in drawing order.
  std::vector<MeshElement*> elements() const;

 protected:
  // Builds nothing; the derived renderable builds.
  CacheMesh(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom);

  virtual void build(JtGeom& geom);
  // False as soon as one element's draw failed.
  bool drawElements(CacheBody* body, const JtFadeData* fade, bool clip);
  // Deletes every element and builds again from the geom.
  void rebuild();
  // One element per surface of the mesh, in surface order, each added to the list.
  std::vector<MeshElement*> addSurfaceElements(Draw::VertexArray* vertices, const JtMesh& mesh);
  // Each triangle of the mesh's list to the element of its surface.
  static void addTriangles(const JtMesh& mesh, const std::vector<MeshElement*>& elements);

 private:
  void buildMesh(const JtMesh& mesh);
  void buildView(const JtIntersectionMesh& mesh);
  void deleteElements();

  SList elements_;
};
