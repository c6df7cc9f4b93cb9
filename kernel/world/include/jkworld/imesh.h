// An intersection mesh: a geom made only for ray and sphere tests. Each triangle is a self-contained planar
// record (its orientation, plane offset and corners in its own frame), kept in the leaves of the mesh's own
// binary tree, which is what the store keeps; the editable triangle list is rebuilt from the leaves when it is
// needed, and every edit drops the tree so that the next query builds it again.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/quat4f.h"
#include "jmaths/ray.h"
#include "jutils/vector.h"

class JtIntersection;
class JtSurface;

// One triangle as a planar record: a rotation whose up vector is the unit normal, the plane offset
// d = -(n . corner 0) and the corners' (x, z) in the frame whose origin is -d x n. Stored as 44 bytes.
struct JKWORLD_API JtIMeshTriangle {
  static constexpr unsigned int kBytes = 44;

  // The record of the triangle c0, c1, c2 (counter-clockwise seen from the front).
  static JtIMeshTriangle fromCorners(const Maths::Vec3<float>& c0, const Maths::Vec3<float>& c1,
                                     const Maths::Vec3<float>& c2);
  // The corners' world positions.
  void corners(Maths::Vec3<float>& c0, Maths::Vec3<float>& c1, Maths::Vec3<float>& c2) const;
  // A front-face hit within [tmin, min(hit.dist(), tmax)]: the record's distance and point and, by the mask,
  // a wedge holding the normal.
  bool intersect(const Maths::Rayf& ray, unsigned int mask, JtIntersection& hit, float tmin, float tmax) const;
  // All eleven floats equal.
  bool operator==(const JtIMeshTriangle& other) const;

  Maths::Quat4f orientation;
  float offset;
  float corner[3][2];
};

// A node of the stored tree. An inner node keeps its split, its axis in bits 14-15 of `low` and the indices of
// its two consecutive children in bits 0-13 of `low` and `high`; a leaf keeps its first record in `low` and its
// record count in bits 0-13 of `high`, with bit 15 set.
struct JKWORLD_API JtIMeshNode {
  static constexpr unsigned int kBytes = 8;
  static constexpr unsigned int kMostIndex = 0x3FFF;
  static constexpr uint16_t kLeafBit = 0x8000;

  static JtIMeshNode inner(unsigned int axis, float split, unsigned int child0, unsigned int child1);
  static JtIMeshNode leafOf(unsigned int first, unsigned int count);

  bool leaf() const { return (high & kLeafBit) != 0; }
  unsigned int axis() const { return low >> 14; }
  unsigned int child(unsigned int side) const { return (side ? high : low) & kMostIndex; }
  unsigned int first() const { return low & kMostIndex; }
  unsigned int count() const { return high & kMostIndex; }
  bool operator==(const JtIMeshNode& other) const {
    return split == other.split && low == other.low && high == other.high;
  }

  float split = 0.0f;
  uint16_t low = 0;
  uint16_t high = kLeafBit;
};

class JKWORLD_API JtIntersectionMesh : public JtGeom {
  JT_WORLD_PACKED_MEMBERS(JtIntersectionMesh, 3310)

 public:
  // A new mesh: intersectable only, with an empty triangle list.
  JtIntersectionMesh();
  // The blank prototype: no record, caps 0, nothing stored and no list.
  explicit JtIntersectionMesh(JtRegBlank* blank);
  JtIntersectionMesh(const JtIntersectionMesh& other) = default;
  JtIntersectionMesh& operator=(const JtIntersectionMesh& other) = default;
  ~JtIntersectionMesh() override = default;

  JtOIDRef<JtIntersectionMesh> self() const { return JtOIDRef<JtIntersectionMesh>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Editing: each drops the tree.
  unsigned int addTriangle(const Maths::Vec3<float>& c0, const Maths::Vec3<float>& c1, const Maths::Vec3<float>& c2,
                           const JtOIDRef<JtSurface>& surface);
  void setSurface(unsigned int triangle, const JtOIDRef<JtSurface>& surface);

  // Reading the triangle list (made from the leaves when missing).
  void triangle(unsigned int index, Maths::Vec3<float>& c0, Maths::Vec3<float>& c1, Maths::Vec3<float>& c2,
                unsigned int& surfaceIndex) const;
  unsigned int triangleCount() const;
  unsigned int surfaceIdx(unsigned int triangle) const;
  unsigned int surfaceCount() const { return surfaces_.count(); }
  const JtOIDRef<JtSurface>& surface(unsigned int index) const { return surfaces_[index]; }

  // The stored tree.
  const Utils::Vector<JtIMeshTriangle>& leafRecords() const { return records_; }
  const Utils::Vector<uint16_t>& leafSurfaces() const { return recordSurfaces_; }
  const Utils::Vector<JtIMeshNode>& nodes() const { return nodes_; }
  // The longest path from the root, in inner nodes: the most entries a query keeps pending.
  unsigned int treeDepth() const { return depth_; }
  // Builds the tree unless it exists; false when the triangles do not fit the stored form (logged).
  bool buildIntersectionTree();

  // Geom operations.
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                    float tmax) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return box_; }
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;
  // The half-transparent red view of the triangles (cache_mesh.h).
  CacheGeom* createRenderable(JtGeomCache* cache) override;
  // Trims the surface list and builds the tree when it is missing.
  void saving() override;

 private:
  struct BuilderNode;
  class TreeBuilder;

  void makeTriangleList() const;
  void clearIntersectionTree();
  unsigned int surfaceIndexOf(const JtOIDRef<JtSurface>& surface);
  bool leafIntersect(const JtIMeshNode& leaf, const Maths::Rayf& ray, bool nearest, unsigned int mask,
                     JtIntersection& hit, float tmin, float tmax) const;
  // Whether the stored tables hold together; sets the depth. Logs what does not.
  bool storedTreeValid();

  Utils::Vector<JtOIDRef<JtSurface>> surfaces_;
  Maths::Box3f box_;
  Utils::Vector<JtIMeshTriangle> records_;
  Utils::Vector<uint16_t> recordSurfaces_;
  Utils::Vector<JtIMeshNode> nodes_;
  // Run time: the editable list, made from the leaves by readers when it is missing.
  mutable Utils::Vector<JtIMeshTriangle> triangles_;
  mutable Utils::Vector<uint16_t> triangleSurfaces_;
  mutable bool listMade_ = false;
  unsigned int depth_ = 0;
  bool treeRefused_ = false;
};
