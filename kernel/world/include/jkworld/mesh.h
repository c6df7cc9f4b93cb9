// A triangle mesh: triangles naming wedges of its vertex allocator and surfaces of its list, edited in place
// and kept in a packed binary tree that answers ray queries. Triangles live in slots; the triangle list gives
// the live slots in drawing order and freed slots are reused first. Meshes pack themselves: the capability
// word, the mesh flags, surfaces, triangle table, free-list head, triangle list, box, tree, leaf list and the
// allocator are stored; a stored mesh whose indices leave their tables is refused when it is read.
#pragma once

#include <cstdint>
#include <vector>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/lazy_built.h"
#include "jkworld/valloc.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/plane4f.h"
#include "jmaths/ray.h"
#include "jutils/vector.h"

class JtIntersection;
class JtSurface;
class MeshRayIndex;

// One triangle: a flag byte (projection axes in bits 0-1 and 2-3, the corner cursor in bits 6-7), its surface
// index and the wedges of its three corners, counter-clockwise seen from the front. Exactly 8 bytes; a free
// slot keeps the next free slot in its first 32 bits.
class JKWORLD_API JtTriangle {
 public:
  JtTriangle() : flags_(0), surface_(0), wedges_{0, 0, 0} {}
  JtTriangle(unsigned int w0, unsigned int w1, unsigned int w2, unsigned int surface);

  unsigned int wedge(unsigned int corner) const { return wedges_[corner]; }
  void wedge(unsigned int corner, unsigned int wedge) { wedges_[corner] = static_cast<uint16_t>(wedge); }
  unsigned int surface() const { return surface_; }
  void surface(unsigned int surface) { surface_ = static_cast<uint8_t>(surface); }
  unsigned int flags() const { return flags_; }
  void flags(unsigned int flags) { flags_ = static_cast<uint8_t>(flags); }
  // The corner cursor and the wedge of its corner; next and prev move it 0 to 1 to 2 to 0, or back.
  unsigned int index() const { return flags_ >> 6; }
  void index(unsigned int corner) { flags_ = static_cast<uint8_t>((flags_ & 0x3F) | (corner << 6)); }
  unsigned int nextIndex();
  unsigned int prevIndex();
  unsigned int wedge() const { return wedges_[index()]; }
  unsigned int nextWedge() { return wedges_[nextIndex()]; }
  unsigned int prevWedge() { return wedges_[prevIndex()]; }
  // The two coordinates the triangle projects on (set by init).
  unsigned int firstAxis() const { return flags_ & 0x3; }
  unsigned int secondAxis() const { return (flags_ >> 2) & 0x3; }

  // Identity, and the order of the objects' addresses.
  bool operator==(const JtTriangle& other) const { return this == &other; }
  bool operator<=(const JtTriangle& other) const { return this <= &other; }

  // The corners' bounding box.
  void box(const JtVertexAllocator& vertices, Maths::Box3f& out) const;
  // The unit front-face plane.
  void plane(const JtVertexAllocator& vertices, Maths::Plane4f& out) const;
  // Flag byte 0, then the projection axes from the plane's largest normal component.
  void init(const JtVertexAllocator& vertices);
  void initMaxPlane(const JtVertexAllocator& vertices);
  // Whether the corners touch the box grown by 0.001.
  bool boxIntersect(const JtVertexAllocator& vertices, const Maths::Box3f& box) const;
  // The corners' normals and texture coordinates interpolated at a point of the triangle.
  void calcWedge(const JtVertexAllocator& vertices, const Maths::Vec3<float>& point, JtWedge& out) const;
  // A front-face hit within [tmin - 0.0001, min(hit.dist(), tmax)]: the record's distance, point and, by the
  // mask, its face normal (0x8) or interpolated wedge (0x2).
  bool intersect(const JtVertexAllocator& vertices, const Maths::Rayf& ray, unsigned int mask, JtIntersection& hit,
                 float tmin, float tmax) const;

  uint32_t nextFree() const;
  void nextFree(uint32_t slot);

 private:
  Maths::Vec3<float> corner(const JtVertexAllocator& vertices, unsigned int i) const {
    return vertices.vertexRef(vertices.wedgeRef(wedges_[i]).vertex());
  }

  uint8_t flags_;
  uint8_t surface_;
  uint16_t wedges_[3];
};

// A node of a packed intersection tree: two little-endian 32-bit words. A leaf has bit 0 set, its count in bits
// 1-15 and its first slot in bits 16-31 of word 0; word 1 holds the second and third slots (counts 2 and 3) or
// the leaf's start in the leaf list (counts from 4). An inner node has its axis in bits 1-3 and its children in
// bits 4-17 and 18-31 of word 0, and its split position in word 1.
struct JKWORLD_API JtPackedNode {
  static constexpr unsigned int kMostNodes = 0x4000;

  bool operator==(const JtPackedNode& other) const { return word0 == other.word0 && word1 == other.word1; }

  bool leaf() const { return (word0 & 1) != 0; }
  unsigned int count() const { return (word0 >> 1) & 0x7FFF; }
  unsigned int firstSlot() const { return word0 >> 16; }
  unsigned int axis() const { return (word0 >> 1) & 0x7; }
  unsigned int child(unsigned int side) const { return (word0 >> (side ? 18 : 4)) & 0x3FFF; }
  float split() const;

  uint32_t word0 = 1;
  uint32_t word1 = 0;
};

class JKWORLD_API JtMesh : public JtGeom {
  JT_WORLD_PACKED_MEMBERS(JtMesh, 230)

 public:
  // Mesh flags.
  static constexpr uint32_t kNeedsInit = 0x1;
  static constexpr uint32_t kTreeBuilt = 0x4;
  static constexpr uint32_t kEdgesEnabled = 0x10;
  static constexpr uint32_t kOverlapTree = 0x20;
  // The free list's empty mark, and the answer of a refused triangleAdd.
  static constexpr unsigned int kNoTriangle = 63000;

  // A new mesh: no triangles, an empty tree, lightable, visible, intersectable and with the collision caps.
  JtMesh();
  // The blank prototype: no record, caps 0, empty tables and tree.
  explicit JtMesh(JtRegBlank* blank);
  // The copy gets its own allocator and tables.
  JtMesh(const JtMesh& other) = default;
  JtMesh& operator=(const JtMesh& other) = default;
  ~JtMesh() override = default;

  JtOIDRef<JtMesh> self() const { return JtOIDRef<JtMesh>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Building and editing.
  unsigned int addVertex(const Maths::Vec3<float>& position);
  unsigned int addWedge(const JtWedge& wedge);
  unsigned int addSurface(const JtOIDRef<JtSurface>& surface);
  // The triangle's position in the list; kNoTriangle when two wedges are the same or 63000 slots are in use.
  unsigned int triangleAdd(unsigned int w0, unsigned int w1, unsigned int w2, unsigned int surface);
  // The list's last triangle takes the deleted one's position.
  void triangleDelete(unsigned int position);
  void triangleSetSurface(unsigned int position, unsigned int surface);
  void triangleRefWedges(unsigned int slot);
  void triangleDerefWedges(unsigned int slot);
  void addBox(const Maths::Box3f& box, const JtOIDRef<JtSurface>& surface);
  void addRod(const Maths::Vec3<float>& from, const Maths::Vec3<float>& to, float radius,
              const JtOIDRef<JtSurface>& surface);
  // Orders the live triangles for a ten-wedge cache, keeping the list and the free list on the same triangles;
  // an intersectable mesh's tree is renumbered for the new order when it was built over the triangles as they
  // stand, else built again.
  void optimize();
  void initTrees() { meshFlags_ |= kNeedsInit; }
  void needsInit() { meshFlags_ |= kNeedsInit; }

  // Reading.
  unsigned int meshFlags() const { return meshFlags_; }
  unsigned int triangleCount() const { return list_.count(); }
  unsigned int triangleSpace() const { return triangles_.count(); }
  unsigned int triangleList(unsigned int position) const { return list_[position]; }
  JtTriangle triangle(unsigned int slot) const { return triangles_[slot]; }
  unsigned int firstFreeTriangle() const { return firstFreeTriangle_; }
  unsigned int surfaceCount() const { return surfaces_.count(); }
  const JtOIDRef<JtSurface>& surface(unsigned int index) const { return surfaces_[index]; }
  unsigned int vertexCount() const { return vertices_.vertexCount(); }
  unsigned int wedgeCount() const { return vertices_.wedgeCount(); }
  unsigned int liveVertexCount() const { return vertices_.liveVertexCount(); }
  unsigned int liveWedgeCount() const { return vertices_.liveWedgeCount(); }
  Maths::Vec3<float> vertex(unsigned int index) const { return vertices_.vertex(index); }
  JtWedge wedge(unsigned int index) const { return vertices_.wedge(index); }
  const Maths::Vec3<float>& vertexRef(unsigned int index) const { return vertices_.vertexRef(index); }
  const JtWedge& wedgeRef(unsigned int index) const { return vertices_.wedgeRef(index); }
  bool isWedgeFree(unsigned int index) const { return vertices_.isWedgeFree(index); }
  bool isVertexFree(unsigned int index) const { return vertices_.isVertexFree(index); }
  // Whether each slot of the table is free, by index.
  std::vector<uint8_t> freeVertexSlots() const { return vertices_.freeVertexSlots(); }
  std::vector<uint8_t> freeWedgeSlots() const { return vertices_.freeWedgeSlots(); }
  bool edgeEnabled() const { return (meshFlags_ & kEdgesEnabled) != 0; }
  const Utils::Vector<JtPackedNode>& treeNodes() const { return nodes_; }
  const Utils::Vector<uint16_t>& treeLeaves() const { return leaves_; }

  // The tree over every live triangle; sets kTreeBuilt.
  void buildIntersectionTree();
  void deleteIntersectionTree();
  // How many trees the meshes of this process have built.
  static uint64_t treeBuilds();

  // Geom operations.
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                    float tmax) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  // rayIntersect in two steps, for a geom made of meshes that fills only its nearest hit: the first fills the
  // distance and the point and gives the triangle's slot, or kNoTriangle when it filled the whole record; the
  // second fills the rest of the record (wedge by the mask, surface and index) for the slot and point.
  bool rayIntersectFirst(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                         float tmax, unsigned int& slot) const;
  void fillHit(unsigned int slot, const Maths::Vec3<float>& point, unsigned int mask, JtIntersection& hit) const;
  // The loader asks for the surfaces as dependencies; until it takes requests there is nothing to ask.
  // Asks for every surface.
  void preLoad(JtSimpleLoadObject* loader) override;
  // Hands the list to each surface's postLoad; a mesh without a tree is listed too, since only ray queries
  // need it once its renderable exists.
  void postLoad(Utils::Vector<JtOIDRefBase>& releasable) override;
  // Brings the mesh up to date first.
  Maths::Box3f box() const override;
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;
  // A mesh renderable (cache_mesh.h).
  CacheGeom* createRenderable(JtGeomCache* cache) override;
  // Optimises, trims the tables and brings the mesh up to date before it is stored.
  void saving() override;

  unsigned int setVisible(bool on) override;
  unsigned int setIntersectable(bool on) override;
  unsigned int setCollider(bool on) override { return setBit(kCollider, on); }
  unsigned int setCollidee(bool on) override { return setBit(kCollidee, on); }
  unsigned int setBoundsEvent(bool on) override { return setBit(kBoundsEvent, on); }

 protected:
  JtTriangle& triangleRef(unsigned int slot) { return triangles_[slot]; }
  const JtVertexAllocator& vertices() const { return vertices_; }
  // Re-initialises every live triangle and the box from the vertex table; clears kNeedsInit.
  void init();
  void upToDate() const;
  bool leafIntersect(const JtPackedNode& leaf, const Maths::Rayf& ray, bool nearest, unsigned int mask,
                     JtIntersection& hit, float tmin, float tmax) const;

 private:
  struct BinNode;
  struct TreeSplitter;

  void addFace(const Maths::Vec3<float> corners[4], const Maths::Vec3<float>& normal, unsigned int color,
               unsigned int surface);
  // init without touching the flags.
  void initTrianglesAndBox();
  // Brings the mesh up to date once, whichever thread asks first.
  void refresh();
  void packNode(const BinNode& root);
  static void countPacked(const BinNode& node, uint32_t& nodeCount, uint32_t& listedSlots);
  unsigned int packLeaf(const BinNode& leaf);
  // Whether the tree is the one this process built over the live triangles, box and set-up as they stand.
  bool treeCurrent() const;
  // The tree as a build over the moved triangles makes it: each leaf's slots taken to their new slots and
  // put in ascending order, as a build over a list in slot order leaves them.
  void renumberTree(const std::vector<uint16_t>& newSlots);
  // The index that ray queries read, built by the first of them from the triangles of the tree; dropped
  // whenever the tree is built again or the triangles are set up again or reordered.
  const MeshRayIndex* rayIndex() const;
  const MeshRayIndex* makeRayIndex() const;
  void forgetRayIndex() { rayIndex_.reset(); }
  // The walk of the stored tree itself, for the queries the index does not answer.
  bool walkTree(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                float tmax) const;
  // Whether every index of the stored tables stays inside its table; logs what does not.
  bool storedIndicesValid() const;
  bool storedTreeValid(const std::vector<uint8_t>& live) const;

  uint32_t meshFlags_;
  Utils::Vector<JtOIDRef<JtSurface>> surfaces_;
  Utils::Vector<JtTriangle> triangles_;
  uint32_t firstFreeTriangle_;
  Utils::Vector<uint16_t> list_;
  Maths::Box3f box_;
  Utils::Vector<JtPackedNode> nodes_;
  Utils::Vector<uint16_t> leaves_;
  JtVertexAllocator vertices_;
  // Run-time only, never stored.
  JtLazyBuilt<MeshRayIndex> rayIndex_;
  bool treeBuiltHere_ = false;
};
