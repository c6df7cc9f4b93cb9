// The intersection tree of a mesh: triangle set-up and ray tests, the build of a temporary binary tree with
// quarter-point splits, its packing into JtPackedNode words, and ray queries through the in-memory index made
// from it or, failing that, the iterative traversal of the tree itself.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "box_tree.h"
#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jmaths/maths_manager.h"
#include "mesh_ray_index.h"

namespace {

const unsigned int kMostDepth = 13;
const unsigned int kMostPending = 13;
const unsigned int kLeafTriangles = 3;
const float kGrowth = 0.001f;

std::atomic<uint64_t> treeBuildCount{0};

float cross2(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

float splitOf(const JtPackedNode& node) {
  float value;
  std::memcpy(&value, &node.word1, sizeof value);
  return value;
}

}  // namespace

// A node of the temporary tree: an inner node splits its box on an axis; a leaf holds its triangle slots.
struct JtMesh::BinNode {
  bool leaf = true;
  unsigned int axis = 0;
  float split = 0.0f;
  std::vector<uint16_t> slots;
  std::unique_ptr<BinNode> child[2];
};

// The build of the temporary tree. A node tries the quarter points of its box on its axis and keeps the split
// whose sides hold the most equal counts of triangles touching them; it stays a leaf when that split sorts
// its triangles as the last split on the same axis along its path did. Each triangle's corners are gathered
// once, and the three candidates of a node sort its list in one pass. Whether a triangle touches a side
// needs the clip of the triangle against the side's grown box only when the triangle crosses the face that
// the split moved: a triangle of a node's list touches the node's grown box, and the clip against a box that
// differs from it in one face that no corner is beyond clips against the same faces in the same order, with
// the same answer.
struct JtMesh::TreeSplitter {
  struct Corners {
    Maths::Vec3<float> at[3];
  };
  struct Split {
    std::vector<uint16_t> low;
    std::vector<uint16_t> high;
    Maths::Box3f lowBox;
    Maths::Box3f highBox;
    float split = 0.0f;
  };
  // The last split made on each axis along the path to a node, or null.
  using History = std::array<const Split*, 3>;

  explicit TreeSplitter(const JtMesh& mesh) : corners(mesh.triangles_.count()) {
    for (uint32_t i = 0; i < mesh.list_.count(); ++i) {
      const JtTriangle& t = mesh.triangles_[mesh.list_[i]];
      for (unsigned int corner = 0; corner < 3; ++corner) {
        corners[mesh.list_[i]].at[corner] = mesh.vertices_.vertexRef(mesh.vertices_.wedgeRef(t.wedge(corner)).vertex());
      }
    }
  }

  // The children of a node whose list did not come from a test against its box test every triangle in full.
  void subdivide(BinNode& parent, unsigned int side, const Maths::Box3f& box, unsigned int depth, unsigned int axis,
                 const std::vector<uint16_t>& list, const History& history, bool listTouchesBox) {
    BinNode* node = new BinNode;
    parent.child[side].reset(node);
    if (list.size() <= kLeafTriangles || depth >= kMostDepth) {
      node->slots = list;
      return;
    }
    Split best;
    {
      Split candidates[3];
      for (unsigned int j = 0; j < 3; ++j) {
        Split& candidate = candidates[j];
        candidate.split = box.min[axis] + static_cast<float>(j + 1) * (box.max[axis] - box.min[axis]) * 0.25f;
        candidate.lowBox = box;
        candidate.highBox = box;
        candidate.lowBox.max[axis] = candidate.split;
        candidate.highBox.min[axis] = candidate.split;
      }
      sort(list, box, axis, listTouchesBox, candidates);
      best = std::move(candidates[mostEven(candidates)]);
    }
    const Split* last = history[axis];
    if (last && best.low == last->low && best.high == last->high) {
      node->slots = list;
      return;
    }
    History next = history;
    next[axis] = &best;
    node->leaf = false;
    node->axis = axis;
    node->split = best.split;
    const unsigned int nextAxis = (axis + 1) % 3;
    subdivide(*node, 0, best.lowBox, depth + 1, nextAxis, best.low, next, true);
    subdivide(*node, 1, best.highBox, depth + 1, nextAxis, best.high, next, true);
  }

  // The first of the candidates whose sides' counts differ the least.
  static unsigned int mostEven(const Split (&candidates)[3]) {
    unsigned int best = 0;
    size_t bestImbalance = 0;
    for (unsigned int j = 0; j < 3; ++j) {
      const size_t lows = candidates[j].low.size(), highs = candidates[j].high.size();
      const size_t imbalance = lows > highs ? lows - highs : highs - lows;
      if (j == 0 || imbalance < bestImbalance) {
        best = j;
        bestImbalance = imbalance;
      }
    }
    return best;
  }

  // A side of a candidate split: its grown box, and the bounds on the axis that decide without a clip.
  struct Side {
    Maths::Box3f grown;
    // The moved face's plane: a corner on its far side is beyond it. A corner short of `clear` is within both
    // the moved face and the node's own face on the axis.
    float beyond;
    float clear;
    bool quick;
  };

  // For each candidate, the triangles of the list that touch each side of its split, in the list's order. A
  // triangle's corners are coded against the node's grown box once, when a first side needs the clip; a
  // side's codes differ from them only in the moved face.
  void sort(const std::vector<uint16_t>& list, const Maths::Box3f& box, unsigned int axis, bool listTouchesBox,
            Split (&candidates)[3]) const {
    static const uint32_t kMinimumFace[3] = {0x01, 0x08, 0x10};
    static const uint32_t kMaximumFace[3] = {0x02, 0x04, 0x20};
    const Maths::Box3f grown = box.expandBy(kGrowth);
    Side lows[3], highs[3];
    for (unsigned int j = 0; j < 3; ++j) {
      lows[j].grown = candidates[j].lowBox.expandBy(kGrowth);
      highs[j].grown = candidates[j].highBox.expandBy(kGrowth);
      lows[j].beyond = lows[j].grown.max[axis];
      lows[j].clear = std::min(lows[j].beyond, grown.max[axis]);
      highs[j].beyond = highs[j].grown.min[axis];
      highs[j].clear = std::max(highs[j].beyond, grown.min[axis]);
      const bool quick = listTouchesBox && !std::isnan(lows[j].clear) && !std::isnan(highs[j].clear) &&
                         !std::isnan(lows[j].beyond) && !std::isnan(highs[j].beyond) &&
                         !std::isnan(grown.max[axis]) && !std::isnan(grown.min[axis]);
      lows[j].quick = highs[j].quick = quick;
    }
    const uint32_t lowFace = kMaximumFace[axis], highFace = kMinimumFace[axis];
    for (const uint16_t slot : list) {
      const Maths::Vec3<float>* at = corners[slot].at;
      const float a = at[0][axis], b = at[1][axis], c = at[2][axis];
      uint32_t nodeCodes[3] = {};
      bool coded = false;
      // Whether the triangle touches the side, by its clip against the side's grown box.
      const auto clips = [&](const Side& side, bool low) {
        if (!coded) {
          for (unsigned int corner = 0; corner < 3; ++corner) nodeCodes[corner] = grown.outcode(at[corner]);
          coded = true;
        }
        const uint32_t face = low ? lowFace : highFace;
        uint32_t codes[3];
        for (unsigned int corner = 0; corner < 3; ++corner) {
          const float k = at[corner][axis];
          const bool past = low ? k >= side.beyond : k < side.beyond;
          codes[corner] = (nodeCodes[corner] & ~face) | (past ? face : 0u);
        }
        return side.grown.intersects(at, codes, 3);
      };
      for (unsigned int j = 0; j < 3; ++j) {
        const Side& low = lows[j];
        const Side& high = highs[j];
        if (!low.quick) {
          if (clips(low, true)) candidates[j].low.push_back(slot);
          if (clips(high, false)) candidates[j].high.push_back(slot);
          continue;
        }
        if (!(a >= low.clear) && !(b >= low.clear) && !(c >= low.clear)) {
          candidates[j].low.push_back(slot);
        } else if (!(a >= low.beyond && b >= low.beyond && c >= low.beyond) && clips(low, true)) {
          candidates[j].low.push_back(slot);
        }
        if (!(a < high.clear) && !(b < high.clear) && !(c < high.clear)) {
          candidates[j].high.push_back(slot);
        } else if (!(a < high.beyond && b < high.beyond && c < high.beyond) && clips(high, false)) {
          candidates[j].high.push_back(slot);
        }
      }
    }
  }

  std::vector<Corners> corners;
};

// Triangles ---------------------------------------------------------------------------------------------------

JtTriangle::JtTriangle(unsigned int w0, unsigned int w1, unsigned int w2, unsigned int surface)
    : flags_(0),
      surface_(static_cast<uint8_t>(surface)),
      wedges_{static_cast<uint16_t>(w0), static_cast<uint16_t>(w1), static_cast<uint16_t>(w2)} {}

unsigned int JtTriangle::nextIndex() {
  index((index() + 1) % 3);
  return index();
}

unsigned int JtTriangle::prevIndex() {
  index((index() + 2) % 3);
  return index();
}

uint32_t JtTriangle::nextFree() const {
  uint32_t slot;
  std::memcpy(&slot, this, sizeof slot);
  return slot;
}

void JtTriangle::nextFree(uint32_t slot) { std::memcpy(static_cast<void*>(this), &slot, sizeof slot); }

void JtTriangle::box(const JtVertexAllocator& vertices, Maths::Box3f& out) const {
  out.invalidate();
  for (unsigned int i = 0; i < 3; ++i) out.add(corner(vertices, i));
}

void JtTriangle::plane(const JtVertexAllocator& vertices, Maths::Plane4f& out) const {
  const Maths::Vec3<float> c0 = corner(vertices, 0);
  Maths::Vec3<float> n = Maths::cross(corner(vertices, 1) - c0, corner(vertices, 2) - c0);
  n.normalize();
  out = Maths::Plane4f(n, -Maths::dot(n, c0));
}

void JtTriangle::init(const JtVertexAllocator& vertices) {
  flags_ = 0;
  initMaxPlane(vertices);
}

void JtTriangle::initMaxPlane(const JtVertexAllocator& vertices) {
  Maths::Plane4f p;
  plane(vertices, p);
  const float nx = std::fabs(p.normal().x), ny = std::fabs(p.normal().y), nz = std::fabs(p.normal().z);
  const bool yLarger = ny > nx;
  const float larger = yLarger ? ny : nx;
  unsigned int axes = 9;
  if (nz > larger) {
    axes = 4;
  } else if (yLarger) {
    axes = 8;
  }
  flags_ = static_cast<uint8_t>((flags_ & ~0xFu) | axes);
}

bool JtTriangle::boxIntersect(const JtVertexAllocator& vertices, const Maths::Box3f& box) const {
  const Maths::Vec3<float> corners[3] = {corner(vertices, 0), corner(vertices, 1), corner(vertices, 2)};
  return box.expandBy(kGrowth).intersects(corners, 3);
}

void JtTriangle::calcWedge(const JtVertexAllocator& vertices, const Maths::Vec3<float>& point, JtWedge& out) const {
  const Maths::Vec3<float> c0 = corner(vertices, 0);
  const Maths::Vec3<float> e1 = corner(vertices, 1) - c0;
  const Maths::Vec3<float> e2 = corner(vertices, 2) - c0;
  const Maths::Vec3<float> p = point - c0;
  unsigned int a = firstAxis();
  unsigned int b = secondAxis();
  if (e2[a] == 0.0f) std::swap(a, b);
  const float s = (p[b] * e2[a] - p[a] * e2[b]) / (e1[b] * e2[a] - e1[a] * e2[b]);
  const float u = (p[a] - s * e1[a]) / e2[a];
  const JtWedge& w0 = vertices.wedgeRef(wedges_[0]);
  const JtWedge& w1 = vertices.wedgeRef(wedges_[1]);
  const JtWedge& w2 = vertices.wedgeRef(wedges_[2]);
  const Maths::Vec3<float> normal = w0.normal() + (w1.normal() - w0.normal()) * s + (w2.normal() - w0.normal()) * u;
  const Maths::Vec2<float> t0 = w0.texco(), t1 = w1.texco(), t2 = w2.texco();
  const Maths::Vec2<float> texco(t0.x + s * (t1.x - t0.x) + u * (t2.x - t0.x), t0.y + s * (t1.y - t0.y) + u * (t2.y - t0.y));
  out = JtWedge(0, Maths::Color4b(0u), normal, texco);
}

bool JtTriangle::intersect(const JtVertexAllocator& vertices, const Maths::Rayf& ray, unsigned int mask,
                           JtIntersection& hit, float tmin, float tmax) const {
  const Maths::Vec3<float> c0 = corner(vertices, 0);
  const Maths::Vec3<float> c1 = corner(vertices, 1);
  const Maths::Vec3<float> c2 = corner(vertices, 2);
  Maths::Vec3<float> n = Maths::cross(c1 - c0, c2 - c0);
  const float lengthSquared = n.modulusSquared();
  if (lengthSquared - 1.0000001e-6f < 0.0f) return false;
  float facing = Maths::dot(n, ray.direction());
  if (!(facing + 1e-6f < 0.0f)) return false;
  const float scale = JFastMaths::MathsManager::theMathsManager()->invSqrt(lengthSquared);
  n *= scale;
  facing *= scale;
  const float h = Maths::dot(n, c0 - ray.origin());
  // t = h / facing with facing negative: t >= lo is h <= lo x facing, t <= hi is h >= hi x facing.
  const float cap = hit.dist() < tmax ? hit.dist() : tmax;
  if (!(h <= (tmin - 0.0001f) * facing) || !(h >= cap * facing)) return false;
  const float t = h / facing;
  const Maths::Vec3<float> point = ray.origin() + ray.direction() * t;
  const unsigned int a = firstAxis();
  const unsigned int b = secondAxis();
  const Maths::Vec3<float>* corners[3] = {&c0, &c1, &c2};
  const float o = cross2(c1[a] - c0[a], c1[b] - c0[b], c2[a] - c0[a], c2[b] - c0[b]);
  for (unsigned int i = 0; i < 3; ++i) {
    const Maths::Vec3<float>& from = *corners[i];
    const Maths::Vec3<float>& to = *corners[(i + 1) % 3];
    const float edge = cross2(to[a] - from[a], to[b] - from[b], point[a] - from[a], point[b] - from[b]);
    if (o >= 0.0f ? edge < 0.0f : edge > 0.0f) return false;
  }
  hit.dist(t);
  hit.point(point);
  if (mask & JtGeom::kFillFaceNormal) {
    hit.wedge(JtWedge(0, Maths::Color4b(0u), n, Maths::Vec2<float>(0.0f, 0.0f)));
  } else if (mask & JtGeom::kFillWedge) {
    calcWedge(vertices, point, hit.wedge());
  }
  return true;
}

float JtPackedNode::split() const {
  float value;
  std::memcpy(&value, &word1, sizeof value);
  return value;
}

// Build and packing -------------------------------------------------------------------------------------------

void JtMesh::deleteIntersectionTree() {
  meshFlags_ &= ~kTreeBuilt;
  treeBuiltHere_ = false;
  nodes_.clear();
  leaves_.clear();
  forgetRayIndex();
}

void JtMesh::buildIntersectionTree() {
  nodes_.clear();
  leaves_.clear();
  BinNode root;
  if (list_.count() > 0) {
    root.leaf = false;
    root.axis = 2;
    root.split = (box_.min.z + box_.max.z) * 0.5f;
    Maths::Box3f low = box_;
    Maths::Box3f high = box_;
    low.max.z = root.split;
    high.min.z = root.split;
    TreeSplitter splitter(*this);
    const std::vector<uint16_t> all(list_.data(), list_.data() + list_.count());
    splitter.subdivide(root, 0, low, 1, 0, all, TreeSplitter::History{}, false);
    splitter.subdivide(root, 1, high, 1, 0, all, TreeSplitter::History{}, false);
  }
  packNode(root);
  forgetRayIndex();
  treeBuiltHere_ = true;
  treeBuildCount.fetch_add(1, std::memory_order_relaxed);
  __atomic_fetch_or(&meshFlags_, kTreeBuilt, __ATOMIC_RELAXED);
}

uint64_t JtMesh::treeBuilds() { return treeBuildCount.load(std::memory_order_relaxed); }

bool JtMesh::treeCurrent() const {
  return treeBuiltHere_ && (meshFlags_ & kTreeBuilt) != 0 && (meshFlags_ & kNeedsInit) == 0;
}

void JtMesh::renumberTree(const std::vector<uint16_t>& newSlots) {
  for (uint32_t i = 0; i < nodes_.count(); ++i) {
    JtPackedNode& node = nodes_[i];
    const unsigned int count = node.count();
    if (!node.leaf() || count == 0) continue;
    uint16_t inlineSlots[3] = {static_cast<uint16_t>(node.firstSlot()), static_cast<uint16_t>(node.word1),
                               static_cast<uint16_t>(node.word1 >> 16)};
    uint16_t* slots = count <= kLeafTriangles ? inlineSlots : leaves_.data() + node.word1;
    for (unsigned int k = 0; k < count; ++k) slots[k] = newSlots[slots[k]];
    std::sort(slots, slots + count);
    node.word0 = static_cast<uint32_t>(slots[0]) << 16 | count << 1 | 1;
    if (count == 2) node.word1 = slots[1];
    if (count == 3) node.word1 = slots[1] | static_cast<uint32_t>(slots[2]) << 16;
  }
  forgetRayIndex();
}

void JtMesh::countPacked(const BinNode& node, uint32_t& nodeCount, uint32_t& listedSlots) {
  ++nodeCount;
  if (node.leaf) {
    if (node.slots.size() > kLeafTriangles) listedSlots += static_cast<uint32_t>(node.slots.size());
    return;
  }
  countPacked(*node.child[0], nodeCount, listedSlots);
  countPacked(*node.child[1], nodeCount, listedSlots);
}

unsigned int JtMesh::packLeaf(const BinNode& leaf) {
  const unsigned int count = static_cast<unsigned int>(leaf.slots.size());
  JtPackedNode node;
  node.word0 = 1;
  node.word1 = 0;
  if (count > 0) node.word0 = static_cast<uint32_t>(leaf.slots[0]) << 16 | count << 1 | 1;
  if (count == 2 || count == 3) {
    node.word1 = leaf.slots[1];
    if (count == 3) node.word1 |= static_cast<uint32_t>(leaf.slots[2]) << 16;
  } else if (count >= 4) {
    node.word1 = leaves_.count();
    leaves_.add(leaf.slots.data(), count);
  }
  return nodes_.add(node);
}

// Each inner node's children take the next two indices as the walk reaches it, leaves packed at once and
// inner nodes reserved; the walk goes down the low side first. The tables take their full size at once.
void JtMesh::packNode(const BinNode& root) {
  uint32_t nodeCount = 0, listedSlots = 0;
  countPacked(root, nodeCount, listedSlots);
  nodes_.resizeFor(nodes_.count() + nodeCount);
  leaves_.resizeFor(leaves_.count() + listedSlots);
  if (root.leaf) {
    packLeaf(root);
    return;
  }
  struct Pending {
    const BinNode* node;
    unsigned int index;
  };
  std::vector<Pending> stack;
  Pending current{&root, nodes_.add(JtPackedNode())};
  for (;;) {
    unsigned int indices[2];
    for (unsigned int side = 0; side < 2; ++side) {
      const BinNode& child = *current.node->child[side];
      indices[side] = child.leaf ? packLeaf(child) : nodes_.add(JtPackedNode());
    }
    JtPackedNode& node = nodes_[current.index];
    node.word0 = current.node->axis << 1 | indices[0] << 4 | indices[1] << 18;
    std::memcpy(&node.word1, &current.node->split, sizeof node.word1);
    const BinNode* low = current.node->child[0].get();
    const BinNode* high = current.node->child[1].get();
    if (!low->leaf) {
      if (!high->leaf) stack.push_back(Pending{high, indices[1]});
      current = Pending{low, indices[0]};
    } else if (!high->leaf) {
      current = Pending{high, indices[1]};
    } else if (!stack.empty()) {
      current = stack.back();
      stack.pop_back();
    } else {
      return;
    }
  }
}

// Ray queries -------------------------------------------------------------------------------------------------

namespace {

// Serialises the builds of ray indices, whatever their thread.
std::mutex& rayIndexLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

const MeshRayIndex* JtMesh::rayIndex() const {
  return rayIndex_.get(rayIndexLock(), [this] { return makeRayIndex(); });
}

// Over the triangles of the leaves that the tree reaches. A path of more than kMostPending inner nodes (a
// stored tree this build does not make) may end a walk early: such a tree gets an index that answers nothing,
// so that queries over it walk the tree as it stands.
const MeshRayIndex* JtMesh::makeRayIndex() const {
  std::vector<uint8_t> listed(triangles_.count(), 0);
  const bool shallow = forEachReachedLeaf(nodes_.data(), nodes_.count(), kMostPending, [&](const JtPackedNode& node) {
    const unsigned int slots = node.count();
    const uint16_t inlineSlots[3] = {static_cast<uint16_t>(node.firstSlot()), static_cast<uint16_t>(node.word1),
                                     static_cast<uint16_t>(node.word1 >> 16)};
    const uint16_t* slot = slots <= kLeafTriangles ? inlineSlots : leaves_.data() + node.word1;
    for (unsigned int k = 0; k < slots; ++k) listed[slot[k]] = 1;
  });
  std::vector<MeshRayIndex::Triangle> triangles;
  for (unsigned int slot = 0; shallow && slot < listed.size(); ++slot) {
    if (!listed[slot]) continue;
    const JtTriangle& t = triangles_[slot];
    MeshRayIndex::Triangle flat;
    for (unsigned int corner = 0; corner < 3; ++corner) {
      flat.corners[corner] = vertices_.vertexRef(vertices_.wedgeRef(t.wedge(corner)).vertex());
    }
    flat.axes = t.firstAxis() | t.secondAxis() << 2;
    flat.slot = static_cast<uint16_t>(slot);
    for (unsigned int corner = 0; corner < 3; ++corner) {
      flat.wedges[corner] = static_cast<uint16_t>(t.wedge(corner));
      flat.vertices[corner] = static_cast<uint16_t>(vertices_.wedgeRef(t.wedge(corner)).vertex());
    }
    triangles.push_back(flat);
  }
  return new MeshRayIndex(triangles, shallow ? JFastMaths::MathsManager::theMathsManager() : nullptr);
}

bool JtMesh::leafIntersect(const JtPackedNode& leaf, const Maths::Rayf& ray, bool nearest, unsigned int mask,
                           JtIntersection& hit, float tmin, float tmax) const {
  const unsigned int count = leaf.count();
  const uint16_t inlineSlots[3] = {static_cast<uint16_t>(leaf.firstSlot()), static_cast<uint16_t>(leaf.word1),
                                   static_cast<uint16_t>(leaf.word1 >> 16)};
  const uint16_t* slots = count <= kLeafTriangles ? inlineSlots : &leaves_[leaf.word1];
  bool found = false;
  for (unsigned int i = 0; i < count; ++i) {
    const JtTriangle& t = triangles_[slots[i]];
    if (!t.intersect(vertices_, ray, mask, hit, tmin, tmax)) continue;
    hit.surface(t.surface() < surfaces_.count() ? JtOIDRefBase(surfaces_[t.surface()]) : JtOIDRefBase::nullRef());
    hit.index(slots[i]);
    if (!nearest) return true;
    found = true;
  }
  return found;
}

// The index answers as the walk of the tree does (the same triangles accepted at the same distances), and
// the record is filled from its answer as JtTriangle::intersect fills it. Rays that are not all finite
// numbers, a tree too deep for the walk's stack and a maths engine other than the one the index was built
// with take the walk.
bool JtMesh::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                          float tmax) const {
  unsigned int slot = kNoTriangle;
  if (!rayIntersectFirst(ray, nearest, mask, hit, tmin, tmax, slot)) return false;
  if (slot != kNoTriangle) fillHit(slot, hit.point(), mask, hit);
  return true;
}

bool JtMesh::rayIntersectFirst(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit,
                               float tmin, float tmax, unsigned int& slot) const {
  if ((caps() & kIntersectable) == 0) return false;
  upToDate();
  if ((meshFlags_ & kTreeBuilt) == 0 || nodes_.count() == 0) return false;
  // The box clip works on the query's own copy of the interval, not on the maths engine's working box.
  if (!box_.intersects(ray, tmin, tmax)) return false;
  const MeshRayIndex* index = finiteRay(ray) ? rayIndex() : nullptr;
  if (!index || index->engine() != JFastMaths::MathsManager::theMathsManager()) {
    slot = kNoTriangle;
    return walkTree(ray, nearest, mask, hit, tmin, tmax);
  }
  const float cap = hit.dist() < tmax ? hit.dist() : tmax;
  MeshRayIndex::Answer answer;
  const MeshRayIndex::Tables tables{triangles_.data(), vertices_};
  if (!index->intersect(ray, nearest, tmin, cap, std::fabs(tmax) * ray.direction().modulus(), tables, answer)) {
    return false;
  }
  hit.dist(answer.t);
  hit.point(ray.origin() + ray.direction() * answer.t);
  slot = answer.slot;
  return true;
}

// The unit normal is the one the triangle test finds, with the engine's inverse square root.
void JtMesh::fillHit(unsigned int slot, const Maths::Vec3<float>& point, unsigned int mask, JtIntersection& hit) const {
  const JtTriangle& t = triangles_[slot];
  if (mask & kFillFaceNormal) {
    const auto corner = [&](unsigned int i) { return vertices_.vertexRef(vertices_.wedgeRef(t.wedge(i)).vertex()); };
    Maths::Vec3<float> normal = Maths::cross(corner(1) - corner(0), corner(2) - corner(0));
    normal *= JFastMaths::MathsManager::theMathsManager()->invSqrt(normal.modulusSquared());
    hit.wedge(JtWedge(0, Maths::Color4b(0u), normal, Maths::Vec2<float>(0.0f, 0.0f)));
  } else if (mask & kFillWedge) {
    t.calcWedge(vertices_, point, hit.wedge());
  }
  hit.surface(t.surface() < surfaces_.count() ? JtOIDRefBase(surfaces_[t.surface()]) : JtOIDRefBase::nullRef());
  hit.index(slot);
}

bool JtMesh::walkTree(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                      float tmax) const {
  const JtPackedNode* nodes = nodes_.data();
  const float origin[3] = {ray.origin().x, ray.origin().y, ray.origin().z};
  const float invDir[3] = {ray.invDir().x, ray.invDir().y, ray.invDir().z};
  struct Pending {
    unsigned int node;
    float tmin;
    float tmax;
  };
  Pending stack[kMostPending];
  unsigned int pending = 0;
  unsigned int at = 0;
  for (;;) {
    const JtPackedNode& node = nodes[at];
    if (!node.leaf()) {
      const unsigned int k = node.axis();
      const float d = splitOf(node) - origin[k];
      const float t = d * invDir[k];
      const unsigned int nearSide = std::signbit(d) ? 1 : 0;
      const unsigned int nearChild = node.child(nearSide);
      const unsigned int farChild = node.child(1 - nearSide);
      // A ray along the split plane (no crossing: t is not a number) stays on the near side, which holds every
      // triangle touching the plane.
      if (!(tmax - t >= 0.0f) || t < 0.0f) {
        at = nearChild;
      } else if (t - tmin < 0.0f) {
        at = farChild;
      } else {
        if (pending == kMostPending) return false;
        stack[pending++] = Pending{farChild, t, tmax};
        tmax = t;
        at = nearChild;
      }
      continue;
    }
    if (leafIntersect(node, ray, nearest, mask, hit, tmin, tmax)) return true;
    if (pending == 0) return false;
    const Pending& next = stack[--pending];
    at = next.node;
    tmin = next.tmin;
    tmax = next.tmax;
  }
}
