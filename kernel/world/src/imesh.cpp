// Intersection meshes: planar records, the triangle list made from the leaves, the scored tree build, packing,
// the ray query and the stored form with its checks.
#include "jkworld/imesh.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkworld/cache_mesh.h"
#include "jkworld/intersection.h"
#include "jkworld/surface.h"
#include "jkworld/wedge.h"
#include "jmaths/maths_manager.h"
#include "jmaths/matrix3f.h"
#include "jutils/log.h"
#include "stream_values.h"

JT_WORLD_REGISTER_PACKED(JtIntersectionMesh)

namespace {

using Vec3 = Maths::Vec3<float>;

const unsigned int kLeafTriangles = 32;
// Checked before a split, and the count grows by two from 1, so a build ends with at most 257
// nodes.
const unsigned int kMostBuildNodes = 256;
const float kGrowth = 0.001f;
const unsigned int kSurfaceBytes = 2;
const float kFractions[5] = {1.0f / 6.0f, 2.0f / 6.0f, 0.5f, 4.0f / 6.0f, 5.0f / 6.0f};

int treeBuildCategory() {
  static const int category = Utils::Log::theLog()->getCategory("intersection mesh, tree build");
  return category;
}

void logRefusal(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line,
                              "stored intersection mesh refused: %s", text);
}

float cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// The frame's origin, the point of the plane nearest the world origin, and its axes.
Vec3 frameOrigin(const JtIMeshTriangle& t, const Maths::Matrix3f& axes) { return axes.up() * -t.offset; }

// A record is eleven floats of four bytes, written as orientation, offset and the three corner
// pairs. readRecords takes them in the same order, so the two must change together; the floats
// travel as raw bits.
std::string recordBytes(const Utils::Vector<JtIMeshTriangle>& records) {
  std::string bytes(records.count() * JtIMeshTriangle::kBytes, 0);
  for (uint32_t i = 0; i < records.count(); ++i) {
    const JtIMeshTriangle& t = records[i];
    const float values[11] = {t.orientation.x, t.orientation.y, t.orientation.z, t.orientation.w, t.offset,
                              t.corner[0][0], t.corner[0][1], t.corner[1][0], t.corner[1][1], t.corner[2][0],
                              t.corner[2][1]};
    for (unsigned int k = 0; k < 11; ++k) {
      JtWorldStream::putWord(&bytes[i * JtIMeshTriangle::kBytes + 4 * k], JtWorldStream::bitsOf(values[k]));
    }
  }
  return bytes;
}

void readRecords(const std::string& bytes, Utils::Vector<JtIMeshTriangle>& records) {
  const unsigned int count = static_cast<unsigned int>(bytes.size() / JtIMeshTriangle::kBytes);
  for (unsigned int i = 0; i < count; ++i) {
    float values[11];
    for (unsigned int k = 0; k < 11; ++k) {
      values[k] = JtWorldStream::floatOf(JtWorldStream::wordAt(&bytes[i * JtIMeshTriangle::kBytes + 4 * k]));
    }
    JtIMeshTriangle t;
    t.orientation = Maths::Quat4f(values[0], values[1], values[2], values[3]);
    t.offset = values[4];
    for (unsigned int c = 0; c < 3; ++c) {
      t.corner[c][0] = values[5 + 2 * c];
      t.corner[c][1] = values[6 + 2 * c];
    }
    records.add(t);
  }
}

std::string shortBytes(const Utils::Vector<uint16_t>& values) {
  std::string bytes(values.count() * kSurfaceBytes, 0);
  for (uint32_t i = 0; i < values.count(); ++i) {
    // Low byte first: the index 258 becomes the bytes 2 and 1.
    bytes[2 * i] = static_cast<char>(values[i]);
    bytes[2 * i + 1] = static_cast<char>(values[i] >> 8);
  }
  return bytes;
}

void readShorts(const std::string& bytes, Utils::Vector<uint16_t>& values) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Without the casts to uint8_t, a byte of 0x80 or more would be negative where char is signed
    // and would fill the high bits with ones.
    values.add(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
}

std::string nodeBytes(const Utils::Vector<JtIMeshNode>& nodes) {
  std::string bytes(nodes.count() * JtIMeshNode::kBytes, 0);
  for (uint32_t i = 0; i < nodes.count(); ++i) {
    char* at = &bytes[i * JtIMeshNode::kBytes];
    JtWorldStream::putWord(at, JtWorldStream::bitsOf(nodes[i].split));
    JtWorldStream::putWord(at + 4, static_cast<uint32_t>(nodes[i].low) | static_cast<uint32_t>(nodes[i].high) << 16);
  }
  return bytes;
}

void readNodes(const std::string& bytes, Utils::Vector<JtIMeshNode>& nodes) {
  for (size_t i = 0; i + JtIMeshNode::kBytes <= bytes.size(); i += JtIMeshNode::kBytes) {
    JtIMeshNode node;
    node.split = JtWorldStream::floatOf(JtWorldStream::wordAt(&bytes[i]));
    const uint32_t word = JtWorldStream::wordAt(&bytes[i + 4]);
    node.low = static_cast<uint16_t>(word);
    node.high = static_cast<uint16_t>(word >> 16);
    nodes.add(node);
  }
}

}  // namespace

// Records ------------------------------------------------------------------------------------------------------

JtIMeshTriangle JtIMeshTriangle::fromCorners(const Vec3& c0, const Vec3& c1, const Vec3& c2) {
  // The edges are normalised before their cross product, which would overflow for large triangles.
  Vec3 e1 = c1 - c0;
  Vec3 e2 = c2 - c0;
  e1.normalize();
  e2.normalize();
  Vec3 n = Maths::cross(e1, e2);
  n.normalize();
  JtIMeshTriangle t;
  // The orientation's up axis is the normal, so axes 0 and 2 lie in the plane and two coordinates
  // describe a corner. The plane holds the points with n . p + offset = 0: a floor at height 5
  // with its normal upward has offset -5 and the frame origin (0, 5, 0).
  t.orientation.setRotation(e1, n);
  t.offset = -Maths::dot(n, c0);
  const Maths::Matrix3f axes(t.orientation);
  const Vec3 origin = frameOrigin(t, axes);
  const Vec3* points[3] = {&c0, &c1, &c2};
  for (unsigned int c = 0; c < 3; ++c) {
    t.corner[c][0] = Maths::dot(*points[c] - origin, axes[0]);
    t.corner[c][1] = Maths::dot(*points[c] - origin, axes[2]);
  }
  return t;
}

void JtIMeshTriangle::corners(Vec3& c0, Vec3& c1, Vec3& c2) const {
  const Maths::Matrix3f axes(orientation);
  const Vec3 origin = frameOrigin(*this, axes);
  Vec3* points[3] = {&c0, &c1, &c2};
  for (unsigned int c = 0; c < 3; ++c) *points[c] = origin + axes[0] * corner[c][0] + axes[2] * corner[c][1];
}

bool JtIMeshTriangle::intersect(const Maths::Rayf& ray, unsigned int mask, JtIntersection& hit, float tmin,
                                float tmax) const {
  // Back faces are not met: facing must be negative, and the negated comparison also refuses NaN.
  // The distance already in hit caps the search, so a chain of calls with the same hit ends at the
  // nearest record, and the caller must put a suitable bound there first. With a floor at height
  // 0, an eye at height 5 and a ray straight down, facing is -1, h is -5 and t is 5.
  Vec3 n;
  orientation.getUpVector(n);
  const float facing = Maths::dot(n, ray.direction());
  if (!(facing < 0.0f)) return false;
  const float cap = hit.dist() < tmax ? hit.dist() : tmax;
  const float h = -(Maths::dot(n, ray.origin()) + offset);
  // t = h / facing with facing negative: t >= tmin is h <= tmin x facing, t <= cap is h >= cap x facing.
  if (!(h <= tmin * facing) || !(h >= cap * facing)) return false;
  const float t = h / facing;
  const Vec3 point = ray.origin() + ray.direction() * t;
  const Maths::Matrix3f axes(orientation);
  const Vec3 local = point - frameOrigin(*this, axes);
  const float px = Maths::dot(local, axes[0]);
  const float pz = Maths::dot(local, axes[2]);
  // The sign of o is the winding of the corners in the frame. The point is inside when no edge
  // product has the opposite sign; a product of zero counts as inside, so a point exactly on an
  // edge belongs to the triangle.
  const float o = cross2(corner[1][0] - corner[0][0], corner[1][1] - corner[0][1], corner[2][0] - corner[0][0],
                         corner[2][1] - corner[0][1]);
  for (unsigned int i = 0; i < 3; ++i) {
    const float* from = corner[i];
    const float* to = corner[(i + 1) % 3];
    const float edge = cross2(to[0] - from[0], to[1] - from[1], px - from[0], pz - from[1]);
    if (o >= 0.0f ? edge < 0.0f : edge > 0.0f) return false;
  }
  hit.dist(t);
  hit.point(point);
  if (mask & (JtGeom::kFillWedge | JtGeom::kFillFaceNormal)) {
    hit.wedge(JtWedge(0, Maths::Color4b(0u), n, Maths::Vec2<float>(0.0f, 0.0f)));
  }
  return true;
}

// Exact comparison is enough to find duplicates because a triangle in several leaves is stored as
// identical copies.
bool JtIMeshTriangle::operator==(const JtIMeshTriangle& other) const {
  bool equal = orientation.x == other.orientation.x && orientation.y == other.orientation.y &&
               orientation.z == other.orientation.z && orientation.w == other.orientation.w && offset == other.offset;
  for (unsigned int c = 0; c < 3; ++c) {
    equal = equal && corner[c][0] == other.corner[c][0] && corner[c][1] == other.corner[c][1];
  }
  return equal;
}

// low carries the first child in 14 bits and the axis in the two bits above, high the second
// child. Axis 1 with children 5 and 6 gives low = 5 + 16384 = 16389 and high = 6. Larger indices
// would be cut off by the mask, so the builder checks the limits itself.
JtIMeshNode JtIMeshNode::inner(unsigned int axis, float split, unsigned int child0, unsigned int child1) {
  JtIMeshNode node;
  node.split = split;
  node.low = static_cast<uint16_t>((child0 & kMostIndex) | axis << 14);
  node.high = static_cast<uint16_t>(child1 & kMostIndex);
  return node;
}

JtIMeshNode JtIMeshNode::leafOf(unsigned int first, unsigned int count) {
  JtIMeshNode node;
  node.low = static_cast<uint16_t>(first & kMostIndex);
  node.high = static_cast<uint16_t>((count & kMostIndex) | kLeafBit);
  return node;
}

// The mesh -----------------------------------------------------------------------------------------------------

JtIntersectionMesh::JtIntersectionMesh() : JtGeom(kIntersectable), listMade_(true) {}

JtIntersectionMesh::JtIntersectionMesh(JtRegBlank* blank) : JtGeom(blank) {}

// Recovers the triangles from the leaf records after a load, the first time something needs them.
// A triangle that touches several leaves was stored several times and is kept once: leaves with A,
// B and B, C give A, B, C. Surface indices are stored when there are two or more surfaces;
// otherwise the table is empty and index 0 is used.
void JtIntersectionMesh::makeTriangleList() const {
  if (listMade_) return;
  triangles_.clear();
  triangleSurfaces_.clear();
  const bool indexed = recordSurfaces_.count() == records_.count();
  for (uint32_t i = 0; i < records_.count(); ++i) {
    uint32_t found = 0;
    if (triangles_.locate(records_[i], found)) continue;
    triangles_.add(records_[i]);
    triangleSurfaces_.add(indexed ? recordSurfaces_[i] : 0);
  }
  listMade_ = true;
}

// Drops the packed tree, which a change to the triangles makes out of date. The refusal is
// forgotten too, as the changed mesh may fit.
void JtIntersectionMesh::clearIntersectionTree() {
  records_.clear();
  recordSurfaces_.clear();
  nodes_.clear();
  depth_ = 0;
  treeRefused_ = false;
}

unsigned int JtIntersectionMesh::surfaceIndexOf(const JtOIDRef<JtSurface>& surface) {
  for (uint32_t i = 0; i < surfaces_.count(); ++i) {
    if (surfaces_[i] == surface) return i;
  }
  surfaces_.add(surface);
  return surfaces_.count() - 1;
}

unsigned int JtIntersectionMesh::addTriangle(const Vec3& c0, const Vec3& c1, const Vec3& c2,
                                             const JtOIDRef<JtSurface>& surface) {
  // The order matters: after a load the records are the sole source of the triangle list, so the
  // list is made before they are cleared.
  makeTriangleList();
  clearIntersectionTree();
  box_.add(c0);
  box_.add(c1);
  box_.add(c2);
  const JtIMeshTriangle record = JtIMeshTriangle::fromCorners(c0, c1, c2);
  triangles_.add(record);
  const unsigned int surfaceIndex = surfaceIndexOf(surface);
  modified(true);
  triangleSurfaces_.add(static_cast<uint16_t>(surfaceIndex));
  // The box also takes the corners as the record gives them back, since rays meet the record and
  // rounding may have moved it past the corners passed in.
  Vec3 corners[3];
  record.corners(corners[0], corners[1], corners[2]);
  for (const Vec3& corner : corners) box_.add(corner);
  return triangleSurfaces_.count() - 1;
}

void JtIntersectionMesh::setSurface(unsigned int triangle, const JtOIDRef<JtSurface>& surface) {
  makeTriangleList();
  if (triangle >= triangleSurfaces_.count()) return;
  clearIntersectionTree();
  triangleSurfaces_[triangle] = static_cast<uint16_t>(surfaceIndexOf(surface));
  modified(true);
}

void JtIntersectionMesh::triangle(unsigned int index, Vec3& c0, Vec3& c1, Vec3& c2, unsigned int& surfaceIndex) const {
  makeTriangleList();
  triangles_[index].corners(c0, c1, c2);
  surfaceIndex = triangleSurfaces_[index];
}

unsigned int JtIntersectionMesh::triangleCount() const {
  makeTriangleList();
  return triangles_.count();
}

unsigned int JtIntersectionMesh::surfaceIdx(unsigned int triangle) const {
  makeTriangleList();
  return triangleSurfaces_[triangle];
}

void JtIntersectionMesh::disabled(bool off, JtBody* body) {
  // A call for a single body has no effect here; without a body the mesh itself is switched.
  if (!body) setDisabled(off);
}

bool JtIntersectionMesh::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

CacheGeom* JtIntersectionMesh::createRenderable(JtGeomCache* cache) { return new CacheMesh(cache, *this); }

void JtIntersectionMesh::saving() {
  surfaces_.sizeToExact(surfaces_.count());
  // The tree is built here because pack does not build it and refuses a mesh that has triangles
  // but no nodes.
  buildIntersectionTree();
}

// The tree build --------------------------------------------------------------------------------------------------

struct JtIntersectionMesh::BuilderNode {
  unsigned int axis = 0;
  float split = 0.0f;
  // An inner node has both children and an empty triangle list; a leaf has neither child.
  std::unique_ptr<BuilderNode> child[2];
  std::vector<uint32_t> triangles;
};

// One build: the corners of every triangle, the counted nodes and the leaf record total so far.
class JtIntersectionMesh::TreeBuilder {
 public:
  explicit TreeBuilder(const Utils::Vector<JtIMeshTriangle>& triangles) : corners_(triangles.count()) {
    for (uint32_t i = 0; i < triangles.count(); ++i) {
      triangles[i].corners(corners_[i].points[0], corners_[i].points[1], corners_[i].points[2]);
    }
  }

  // Makes a leaf of a list of 32 or fewer, and of a longer one when a limit is reached or no split
  // is possible. split comes last in the condition because it creates the children as it succeeds.
  // A triangle goes into each child it touches, so total_ can pass the number of triangles; with
  // 1000 triangles the build stops splitting once more than 2000 records are placed.
  void subdivide(BuilderNode& node, std::vector<uint32_t> list, const Maths::Box3f& box) {
    const unsigned int n = static_cast<unsigned int>(list.size());
    if (n <= kLeafTriangles || total_ > 2 * corners_.size() || nodeCount_ > kMostBuildNodes || !split(node, list, box)) {
      total_ += n;
      node.triangles = std::move(list);
    }
  }

  unsigned int nodeCount() const { return nodeCount_; }
  unsigned int total() const { return total_; }

 private:
  struct Corners {
    Vec3 points[3];
  };

  bool touches(uint32_t triangle, const Maths::Box3f& box) const { return box.intersects(corners_[triangle].points, 3); }

  unsigned int countTouching(const std::vector<uint32_t>& list, const Maths::Box3f& box) const {
    unsigned int count = 0;
    for (uint32_t triangle : list) count += touches(triangle, box) ? 1 : 0;
    return count;
  }

  std::vector<uint32_t> touching(const std::vector<uint32_t>& list, const Maths::Box3f& box) const {
    std::vector<uint32_t> out;
    for (uint32_t triangle : list) {
      if (touches(triangle, box)) out.push_back(triangle);
    }
    return out;
  }

  // which 0 gives the part below the split, 1 the part above. Both are grown a little, so a
  // triangle lying in the split plane reaches both children.
  static Maths::Box3f side(const Maths::Box3f& box, unsigned int axis, float split, unsigned int which) {
    Maths::Box3f out = box;
    (which ? out.min : out.max)[axis] = split;
    return out.expandBy(kGrowth);
  }

  // Splits at the best-scored candidate; false without an axis of non-zero extent.
  bool split(BuilderNode& node, const std::vector<uint32_t>& list, const Maths::Box3f& box) {
    const float h = static_cast<float>(list.size()) / 2.0f;
    bool found = false;
    float best = 0.0f;
    for (unsigned int axis = 0; axis < 3; ++axis) {
      const float extent = box.max[axis] - box.min[axis];
      if (extent == 0.0f) continue;
      for (float fraction : kFractions) {
        const float s = box.min[axis] + extent * fraction;
        const float nl = static_cast<float>(countTouching(list, side(box, axis, s, 0)));
        const float nh = static_cast<float>(countTouching(list, side(box, axis, s, 1)));
        // The score is highest when both sides get half of the list, and drops for imbalance and
        // for triangles that land on both sides. With 40 triangles, 20 and 20 score 20.5 x 20.5 =
        // 420.25, 30 and 15 score 10.5 x 15.5 = 162.75, and 40 and 40 score 0.25.
        const float score = (h - std::fabs(nh - h) + 0.5f) * (h - std::fabs(nl - h) + 0.5f);
        // Equal scores keep the earlier candidate, that is the lower axis and then the lower
        // fraction.
        if (found && !(score > best)) continue;
        found = true;
        best = score;
        node.axis = axis;
        node.split = s;
      }
    }
    if (!found) return false;
    nodeCount_ += 2;
    for (unsigned int which = 0; which < 2; ++which) {
      const Maths::Box3f childBox = side(box, node.axis, node.split, which);
      node.child[which].reset(new BuilderNode);
      std::vector<uint32_t> childList = touching(list, childBox);
      // A child that nothing touches stays an empty leaf.
      if (!childList.empty()) subdivide(*node.child[which], std::move(childList), childBox);
    }
    return true;
  }

  std::vector<Corners> corners_;
  unsigned int nodeCount_ = 1;
  unsigned int total_ = 0;
};

// Flattens the pointer tree into the packed arrays. Returns true at once for a mesh that has a
// tree, and false for one refused before, until clearIntersectionTree allows a new try. A mesh
// without triangles still gets one node, an empty leaf, so it counts as built.
bool JtIntersectionMesh::buildIntersectionTree() {
  if (nodes_.count() > 0) return true;
  if (treeRefused_) return false;
  makeTriangleList();
  std::vector<uint32_t> all(triangles_.count());
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  BuilderNode root;
  TreeBuilder builder(triangles_);
  builder.subdivide(root, std::move(all), box_);
  const bool indexed = surfaces_.count() >= 2;
  struct Entry {
    const BuilderNode* node;
    unsigned int index;
    unsigned int depth;
  };
  std::vector<JtIMeshNode> nodes(builder.nodeCount());
  std::vector<Entry> stack;
  unsigned int nextNode = 1;
  bool fits = builder.nodeCount() <= JtIMeshNode::kMostIndex + 1;
  Entry at{&root, 0, 0};
  for (;;) {
    const BuilderNode& node = *at.node;
    if (node.child[0]) {
      // The children get two neighbouring indices, both above their parent's, which
      // storedTreeValid relies on. The walk follows child 0 and stacks child 1: the root is 0, its
      // children 1 and 2, and the children of an inner node 1 are 3 and 4.
      const unsigned int first = nextNode;
      nextNode += 2;
      nodes[at.index] = JtIMeshNode::inner(node.axis, node.split, first, first + 1);
      stack.push_back(Entry{node.child[1].get(), first + 1, at.depth + 1});
      at = Entry{node.child[0].get(), first, at.depth + 1};
      continue;
    }
    const unsigned int start = records_.count();
    const unsigned int count = static_cast<unsigned int>(node.triangles.size());
    // An empty leaf may start past the limit, since no record is read through it.
    fits = fits && (count == 0 || start <= JtIMeshNode::kMostIndex) && count <= JtIMeshNode::kMostIndex;
    nodes[at.index] = JtIMeshNode::leafOf(start, count);
    for (uint32_t triangle : node.triangles) {
      records_.add(triangles_[triangle]);
      if (indexed) recordSurfaces_.add(triangleSurfaces_[triangle]);
    }
    depth_ = at.depth > depth_ ? at.depth : depth_;
    if (stack.empty()) break;
    at = stack.back();
    stack.pop_back();
  }
  if (!fits) {
    // clearIntersectionTree removes the records placed so far but also resets treeRefused_, so the
    // flag is set after it. The flag saves repeating a build that cannot fit.
    clearIntersectionTree();
    treeRefused_ = true;
    Utils::Log::theLog()->print(Utils::MessageClass::Error, treeBuildCategory(), -3, __FILE__, __LINE__,
                                "%s: %u triangles do not fit the tree's 14-bit records",
                                static_cast<const char*>(name()), triangles_.count());
    return false;
  }
  // nodes_ is filled last, because a non-empty nodes_ is what marks the tree as ready.
  for (const JtIMeshNode& node : nodes) nodes_.add(node);
  Utils::Log::theLog()->print(Utils::MessageClass::Debug, treeBuildCategory(), -1, __FILE__, __LINE__,
                              "%s has %d triangles, makes %d nodes of %d triangles", static_cast<const char*>(name()),
                              static_cast<int>(triangles_.count()), static_cast<int>(builder.nodeCount()),
                              static_cast<int>(builder.total()));
  return true;
}

// Ray queries --------------------------------------------------------------------------------------------------

bool JtIntersectionMesh::leafIntersect(const JtIMeshNode& leaf, const Maths::Rayf& ray, bool nearest,
                                       unsigned int mask, JtIntersection& hit, float tmin, float tmax) const {
  bool found = false;
  const unsigned int end = leaf.first() + leaf.count();
  for (unsigned int i = leaf.first(); i < end; ++i) {
    if (!records_[i].intersect(ray, mask, hit, tmin, tmax)) continue;
    // With fewer than two surfaces recordSurfaces_ is empty and must not be indexed.
    if (surfaces_.count() < 2) {
      hit.surface(surfaces_.count() == 1 ? JtOIDRefBase(surfaces_[0]) : JtOIDRefBase::nullRef());
    } else {
      hit.surface(surfaces_[recordSurfaces_[i]]);
    }
    if (!nearest) return true;
    found = true;
  }
  return found;
}

// The records of a leaf may reach beyond its box, so a nearest query ends at a leaf only when its hit lies
// within the leaf's stretch of the ray; otherwise the walk goes on with the hit's distance as the bound.
bool JtIntersectionMesh::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit,
                                      float tmin, float tmax) const {
  if ((caps() & kIntersectable) == 0) return false;
  // near and far shrink to the stretch of the ray that belongs to the current node, while tmin and
  // tmax stay as passed in for the records.
  float near = tmin;
  float far = tmax;
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  maths->setBox(box_);
  if (!maths->rayIntersectsBox(ray, near, far)) return false;
  if (nodes_.count() == 0) {
    const_cast<JtIntersectionMesh*>(this)->buildIntersectionTree();
    return false;
  }
  struct Pending {
    unsigned int node;
    float tmin;
    float tmax;
  };
  std::vector<Pending> stack;
  // A level of the tree leaves at most one far child waiting, so depth_ entries are enough.
  stack.reserve(depth_);
  bool found = false;
  unsigned int at = 0;
  for (;;) {
    const JtIMeshNode& node = nodes_[at];
    if (!node.leaf()) {
      const unsigned int k = node.axis();
      // t is the distance at which the ray reaches the split plane, and the near side is the one
      // holding the origin. With the split at 5, the origin at 2 and direction 1, t is 3: a
      // stretch of 0 to 10 visits the low child for 0 to 3 and keeps the high child for 3 to 10,
      // and a stretch of 4 to 10 goes to the high child alone. With direction -1, t is -3 and the
      // low child is enough.
      const float d = node.split - ray.origin()[k];
      const float t = d * ray.invDir()[k];
      const unsigned int nearSide = std::signbit(d) ? 1 : 0;
      const unsigned int nearChild = node.child(nearSide);
      const unsigned int farChild = node.child(1 - nearSide);
      // Written as a negation so that a NaN t, as zero times an infinite inverse direction gives,
      // takes the near child.
      if (!(far - t >= 0.0f) || t < 0.0f) {
        at = nearChild;
      } else if (t - near < 0.0f) {
        at = farChild;
      } else {
        stack.push_back(Pending{farChild, t, far});
        far = t;
        at = nearChild;
      }
      continue;
    }
    if (leafIntersect(node, ray, nearest, mask, hit, tmin, tmax)) {
      if (!nearest || hit.dist() <= far) return true;
      found = true;
    }
    // Waiting stretches that begin beyond the best hit cannot improve it: with a hit at 7, one
    // from 8 is dropped and one from 6 is walked. The comparison waits for a hit of this walk, as
    // before that hit.dist is the caller's bound.
    do {
      if (stack.empty()) return found;
      at = stack.back().node;
      near = stack.back().tmin;
      far = stack.back().tmax;
      stack.pop_back();
    } while (found && near > hit.dist());
  }
}

// The stored form ------------------------------------------------------------------------------------------------

unsigned int JtIntersectionMesh::pack(DStream& stream) const {
  makeTriangleList();
  // A refused tree leaves the records empty, so writing the mesh would lose its triangles; the
  // error result stops that.
  if (nodes_.count() == 0 && triangles_.count() > 0) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, __LINE__,
                                "intersection mesh of %u triangles not stored: its tree does not fit",
                                triangles_.count());
    return DStream::kCorrupt;
  }
  stream.put(caps());
  stream.put(surfaces_.count());
  for (uint32_t i = 0; i < surfaces_.count(); ++i) stream.put(surfaces_[i]);
  JtWorldStream::put(stream, box_);
  JtWorldStream::putBytes(stream, records_.count(), recordBytes(records_));
  // No count is written for the surface indices, since there is one per record; unpack expects
  // them under the same condition.
  if (surfaces_.count() >= 2) stream.writeByteArray(shortBytes(recordSurfaces_).data(), records_.count() * kSurfaceBytes);
  return JtWorldStream::putBytes(stream, nodes_.count(), nodeBytes(nodes_));
}

// Read into a blank mesh; a mesh whose tree does not hold together is logged and taken as empty.
unsigned int JtIntersectionMesh::unpack(DStream& stream) {
  // Reading goes into a separate mesh, so a stream that fails part way leaves this one as it was.
  JtIntersectionMesh read(static_cast<JtRegBlank*>(nullptr));
  unsigned int caps = 0;
  unsigned int surfaceCount = 0;
  unsigned int recordCount = 0;
  unsigned int nodeCount = 0;
  std::string bytes;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(surfaceCount);
  if (result == 0) result = stream.checkCount(surfaceCount, 1);
  for (unsigned int i = 0; result == 0 && i < surfaceCount; ++i) {
    JtOIDRefBase surface;
    result = stream.get(surface);
    read.surfaces_.add(JtOIDRef<JtSurface>(surface));
  }
  if (result == 0) result = JtWorldStream::get(stream, read.box_);
  if (result == 0) result = JtWorldStream::getTableBytes(stream, JtIMeshTriangle::kBytes, recordCount, bytes);
  if (result == 0) readRecords(bytes, read.records_);
  if (result == 0 && surfaceCount >= 2) {
    result = JtWorldStream::getBytes(stream, recordCount, kSurfaceBytes, bytes);
    if (result == 0) readShorts(bytes, read.recordSurfaces_);
  }
  if (result == 0) result = JtWorldStream::getTableBytes(stream, JtIMeshNode::kBytes, nodeCount, bytes);
  if (result != 0) return result;
  readNodes(bytes, read.nodes_);
  // The base version is called because JtGeom::setCaps would mark the mesh as modified just for
  // being loaded.
  JtGeomCaps::setCaps(caps);
  surfaces_ = read.surfaces_;
  listMade_ = false;
  if (!read.storedTreeValid()) {
    // The capabilities and surfaces are kept, and the result is 0, so the load goes on with a mesh
    // that has no triangles.
    box_ = Maths::Box3f();
    clearIntersectionTree();
    return 0;
  }
  box_ = read.box_;
  records_ = read.records_;
  recordSurfaces_ = read.recordSurfaces_;
  nodes_ = read.nodes_;
  depth_ = read.depth_;
  return 0;
}

bool JtIntersectionMesh::storedTreeValid() {
  const unsigned int count = nodes_.count();
  if (count > JtIMeshNode::kMostIndex + 1) {
    logRefusal(__LINE__, "too many nodes");
    return false;
  }
  for (uint32_t i = 0; i < recordSurfaces_.count(); ++i) {
    if (recordSurfaces_[i] >= surfaces_.count()) {
      logRefusal(__LINE__, "a record's surface index is out of range");
      return false;
    }
  }
  // Works out the depth in one pass: children must have higher indices than their parent, so a
  // node's depth is final when the loop reaches it. The same rule excludes cycles, so the ray walk
  // ends. A child with several parents takes the longest way.
  std::vector<unsigned int> depth(count, 0);
  for (unsigned int i = 0; i < count; ++i) {
    const JtIMeshNode& node = nodes_[i];
    if (node.leaf()) {
      if (node.first() + node.count() > records_.count()) {
        logRefusal(__LINE__, "a leaf's records leave the record table");
        return false;
      }
      continue;
    }
    const bool valid = node.axis() <= 2 && node.child(0) > i && node.child(1) > i && node.child(0) < count &&
                       node.child(1) < count;
    if (!valid) {
      logRefusal(__LINE__, "an inner node's axis or children are out of range");
      return false;
    }
    for (unsigned int side = 0; side < 2; ++side) {
      unsigned int& below = depth[node.child(side)];
      below = below > depth[i] + 1 ? below : depth[i] + 1;
    }
    // depth_ sizes the stack of rayIntersect: a root whose child 1 is an inner node with two
    // leaves gives 2.
    depth_ = depth[i] + 1 > depth_ ? depth[i] + 1 : depth_;
  }
  return true;
}
