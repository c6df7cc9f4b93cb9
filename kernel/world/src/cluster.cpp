#include "jkworld/cluster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "box_tree.h"
#include "jkstore/dstream.h"
#include "jkworld/intersection.h"
#include "jkworld/light.h"
#include "jkworld/load_object.h"
#include "jmaths/maths_manager.h"
#include "jutils/log.h"
#include "stream_values.h"

JT_WORLD_REGISTER_PACKED(JtCluster)

namespace {

const unsigned int kLeafSize = 3;
const unsigned int kMostPending = JtCluster::kMostDepth;
const uint32_t kScaling = Maths::kUniformlyScaled | Maths::kNonUniformlyScaled | Maths::kSkewed;

JFastMaths::MathsManager* engine() { return JFastMaths::MathsManager::theMathsManager(); }

// Serialises the clusters that queries bring up to date, whatever their thread; a cluster brought up to date
// may bring its attachments' clusters up to date too.
std::recursive_mutex& lazyUpdateLock() {
  static std::recursive_mutex lock;
  return lock;
}

void logRefusal(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line,
                              "cluster refused: %s", text);
}


// Makes the ray's direction a unit and gives its former length: distances along the ray of a unit
// direction carried through an affine matrix grow by that factor, so limits stay finite where they were.
float unitDirection(Maths::Rayf& ray) {
  Maths::Vec3<float> direction = ray.direction();
  const float stretch = direction.modulus();
  ray.direction(direction.normalize());
  return stretch;
}

// The sphere placed by the matrix: its radius grows with the longest scaled axis.
Maths::Sphere3f placed(const Maths::Sphere3f& sphere, const Maths::Matrix4f& m) {
  float longest = 0.0f;
  for (unsigned int i = 0; i < 3; ++i) longest = std::max(longest, m[i].vec3().modulus());
  return Maths::Sphere3f(sphere.centre.transform(m), sphere.radius * longest);
}

// An attachment's matrix with what the ray test derives from it: the placed sphere and, for a matrix that
// inverseTransform would invert, its inverse.
struct Placement {
  explicit Placement(const Maths::Matrix4f& m, const Maths::Sphere3f& sphere, bool keepInverse)
      : matrix(m), placedSphere(placed(sphere, m)), inverted(keepInverse && m.getflags() > (Maths::kTranslated | Maths::kRotated)) {
    if (inverted) inverse = m.invert();
  }
  // The ray in the attachment's space, as Rayf::inverseTransform gives it.
  Maths::Rayf local(const Maths::Rayf& ray) const { return inverted ? ray.transform(inverse) : ray.inverseTransform(matrix); }

  Maths::Matrix4f matrix;
  Maths::Matrix4f inverse;
  Maths::Sphere3f placedSphere;
  bool inverted;
};

// A mesh's hit whose wedge, surface and index are filled only once it is known to be the nearest.
struct DeferredFill {
  // The record as rayIntersect would have left it, with the attachment's index.
  void finish(unsigned int mask, JtIntersection& hit) {
    if (!pending) return;
    static_cast<const JtMesh&>(*mesh).fillHit(triangle, point, mask, hit);
    if (mask & JtGeom::kFillWedge) hit.wedge().normal(hit.wedge().normal().rotate(*matrix));
    hit.index(attachment);
    pending = false;
  }

  bool pending = false;
  JtProtector<JtGeom> mesh;
  unsigned int triangle = 0;
  Maths::Vec3<float> point;
  const Maths::Matrix4f* matrix = nullptr;
  unsigned int attachment = 0;
};

// JtCluster::intersects with the placement's work done beforehand; with a deferred fill, a mesh's hit is
// left to it.
bool meets(const JtCluster& cluster, const JtClusterGeomItem& attachment, const Placement& placement,
           const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin, float tmax,
           DeferredFill* deferred) {
  // The sphere is tested first: a ray that misses it is refused whatever the geom.
  float entry = tmin, exit = tmax;
  if (!placement.placedSphere.intersects(ray, entry, exit)) return false;
  const JtOIDRef<JtGeom>& reference = cluster.geomMap().geomOf(attachment);
  const JtProtector<JtGeom> geom(reference.demand());
  if (!geom.valid() || (geom->caps() & JtGeomCaps::kIntersectable) == 0 ||
      (cluster.caps() & JtGeomCaps::kIntersectable) == 0) {
    return false;
  }
  Maths::Rayf local = placement.local(ray);
  const float kept = hit.dist();
  const bool scaled = (placement.matrix.getflags() & kScaling) != 0;
  if (scaled) {
    // The local direction becomes a unit again, so that local distances are lengths.
    const float stretch = unitDirection(local);
    tmin *= stretch;
    tmax *= stretch;
    hit.dist(kept * stretch);
  }
  unsigned int triangle = JtMesh::kNoTriangle;
  const bool met = deferred && jtIsExactly<JtMesh>(*geom)
                       ? static_cast<const JtMesh&>(*geom).rayIntersectFirst(local, nearest, mask, hit, tmin, tmax, triangle)
                       : geom->rayIntersect(local, nearest, mask, hit, tmin, tmax);
  if (!met) {
    hit.dist(kept);
    return false;
  }
  const Maths::Vec3<float> localPoint = hit.point();
  hit.point(hit.point().transform(placement.matrix));
  if (scaled) hit.dist((hit.point() - ray.origin()).modulus());
  if (mask & JtGeom::kFillBody) hit.geom(reference);
  if (deferred) deferred->pending = triangle != JtMesh::kNoTriangle;
  if (triangle != JtMesh::kNoTriangle) {
    deferred->mesh = geom;
    deferred->triangle = triangle;
    deferred->point = localPoint;
    deferred->matrix = &placement.matrix;
  } else if (mask & JtGeom::kFillWedge) {
    hit.wedge().normal(hit.wedge().normal().rotate(placement.matrix));
  }
  return true;
}

// The slots of a packed leaf, in order.
template <class Visit>
bool forEachSlot(const JtPackedNode& leaf, const Utils::Vector<uint16_t>& leaves, Visit visit) {
  const unsigned int count = leaf.count();
  if (count > kLeafSize) {
    for (unsigned int i = 0; i < count; ++i) {
      if (visit(leaves[leaf.word1 + i])) return true;
    }
    return false;
  }
  const unsigned int slots[3] = {leaf.firstSlot(), leaf.word1 & 0xFFFFu, leaf.word1 >> 16};
  for (unsigned int i = 0; i < count; ++i) {
    if (visit(slots[i])) return true;
  }
  return false;
}

// The tree build: nodes made by subdivision, packed depth first and freed.
class TreeBuilder {
 public:
  struct Node {
    bool leaf = true;
    unsigned int axis = 0;
    float split = 0.0f;
    std::unique_ptr<Node> children[2];
    Utils::Vector<uint16_t> list;
  };
  // What the last split on one axis gave, so that a split that changes nothing ends the subdivision.
  struct SplitMemory {
    Utils::Vector<uint16_t> low;
    Utils::Vector<uint16_t> high;
    bool valid = false;
  };
  using Memory = SplitMemory[3];

  TreeBuilder(const JtCluster& cluster, Utils::Vector<JtPackedNode>& tree, Utils::Vector<uint16_t>& leaves)
      : cluster_(cluster), tree_(tree), leaves_(leaves) {
    const JtGeomMap& map = cluster.geomMap();
    for (unsigned int i = 0; i < map.itemCount(); ++i) boxes_.push_back(cluster.attachmentBox(*map.item(i)));
  }

  void build(const Maths::Box3f& box) {
    tree_.clear();
    leaves_.clear();
    if (boxes_.empty()) {
      tree_.add(JtPackedNode());
      return;
    }
    Utils::Vector<uint16_t> all;
    for (unsigned int i = 0; i < boxes_.size(); ++i) all.add(static_cast<uint16_t>(i));
    Node root;
    root.leaf = false;
    root.axis = 2;
    root.split = (box.min.z + box.max.z) * 0.5f;
    Maths::Box3f low = box, high = box;
    low.max.z = root.split;
    high.min.z = root.split;
    Memory lowMemory, highMemory;
    root.children[0] = subdivide(low, 1, 0, all, lowMemory);
    root.children[1] = subdivide(high, 1, 0, all, highMemory);
    pack(root);
  }

 private:
  Utils::Vector<uint16_t> overlapping(const Utils::Vector<uint16_t>& list, const Maths::Box3f& box) const {
    Utils::Vector<uint16_t> out;
    for (unsigned int i = 0; i < list.count(); ++i) {
      const Maths::Box3f& b = boxes_[list[i]];
      if (b.valid() && b.intersects(box)) out.add(list[i]);
    }
    return out;
  }

  static std::unique_ptr<Node> leafOf(const Utils::Vector<uint16_t>& list) {
    std::unique_ptr<Node> node(new Node);
    node->list = list;
    return node;
  }

  std::unique_ptr<Node> subdivide(const Maths::Box3f& box, unsigned int depth, unsigned int axis,
                                  const Utils::Vector<uint16_t>& list, Memory& memory) const {
    if (list.count() <= kLeafSize || depth >= JtCluster::kMostDepth) return leafOf(list);
    float bestSplit = 0.0f;
    Maths::Box3f bestLow, bestHigh;
    Utils::Vector<uint16_t> bestLowList, bestHighList;
    unsigned int bestDifference = ~0u;
    for (unsigned int k = 1; k <= 3; ++k) {
      const float split = box.min[axis] + k * (box.max[axis] - box.min[axis]) * 0.25f;
      Maths::Box3f low = box, high = box;
      low.max[axis] = split;
      high.min[axis] = split;
      Utils::Vector<uint16_t> lowList = overlapping(list, low);
      Utils::Vector<uint16_t> highList = overlapping(list, high);
      const unsigned int a = lowList.count(), b = highList.count();
      const unsigned int difference = a > b ? a - b : b - a;
      if (difference < bestDifference) {
        bestDifference = difference;
        bestSplit = split;
        bestLow = low;
        bestHigh = high;
        bestLowList = lowList;
        bestHighList = highList;
      }
    }
    SplitMemory& last = memory[axis];
    if (last.valid && last.low.compare(bestLowList) == 0 && last.high.compare(bestHighList) == 0) return leafOf(list);
    last.low = bestLowList;
    last.high = bestHighList;
    last.valid = true;
    std::unique_ptr<Node> node(new Node);
    node->leaf = false;
    node->axis = axis;
    node->split = bestSplit;
    Memory lowMemory, highMemory;
    for (unsigned int i = 0; i < 3; ++i) {
      lowMemory[i] = memory[i];
      highMemory[i] = memory[i];
    }
    node->children[0] = subdivide(bestLow, depth + 1, (axis + 1) % 3, bestLowList, lowMemory);
    node->children[1] = subdivide(bestHigh, depth + 1, (axis + 1) % 3, bestHighList, highMemory);
    return node;
  }

  // Pre-order: the node, its whole low subtree, then its high subtree; children are freed once packed.
  unsigned int pack(Node& node) {
    const unsigned int index = tree_.add(JtPackedNode());
    JtPackedNode packed;
    if (node.leaf) {
      const unsigned int count = node.list.count();
      packed.word0 = 1u | (count << 1) | (count ? static_cast<uint32_t>(node.list[0]) << 16 : 0u);
      if (count > kLeafSize) {
        packed.word1 = leaves_.count();
        leaves_.add(node.list.data(), count);
      } else {
        packed.word1 = (count > 1 ? node.list[1] : 0u) | (count > 2 ? static_cast<uint32_t>(node.list[2]) << 16 : 0u);
      }
    } else {
      const unsigned int low = pack(*node.children[0]);
      node.children[0].reset();
      const unsigned int high = pack(*node.children[1]);
      node.children[1].reset();
      packed.word0 = (node.axis << 1) | (low << 4) | (high << 18);
      packed.word1 = JtWorldStream::bitsOf(node.split);
    }
    tree_[index] = packed;
    return index;
  }

  const JtCluster& cluster_;
  Utils::Vector<JtPackedNode>& tree_;
  Utils::Vector<uint16_t>& leaves_;
  std::vector<Maths::Box3f> boxes_;
};

}  // namespace

// The in-memory index through which a cluster answers ray queries: a wide box tree over the placed boxes
// of the attachments that its stored tree holds, each with its placement worked out once.
class ClusterRayIndex {
 public:
  struct Entry {
    unsigned int slot;
    Placement placement;
  };

  // An index that is not usable answers nothing: its cluster's queries walk the stored tree.
  ClusterRayIndex(const std::vector<Entry>& entries, const std::vector<Maths::Box3f>& boxes, bool usable)
      : usable_(usable) {
    const BoxTree tree(boxes, 1);
    nodes_ = tree.nodes();
    leaves_ = tree.leaves();
    root_ = tree.root();
    for (uint32_t item : tree.order()) entries_.push_back(entries[item]);
    for (const Entry& entry : entries_) {
      for (unsigned int i = 0; i < 3; ++i) largestScale_ = std::max(largestScale_, entry.placement.matrix[i].vec3().modulus());
    }
  }

  bool usable() const { return usable_; }

  // The attachments in the order the ray meets their boxes, each tested as the walk of the stored tree tests
  // it, over the query's distances; boxes beyond the nearest hit so far are passed over. reach is how far
  // along the ray the cluster's box goes, which sets the margin of the box tests.
  bool intersect(const JtCluster& cluster, const Maths::Rayf& ray, bool nearest, unsigned int mask,
                 JtIntersection& hit, float tmin, float tmax, float reach) const {
    if (root_ == BoxTree::kEmpty) return false;
    const Maths::Vec3<float>& origin = ray.origin();
    BoxTreeRay walk(ray, 1e-5f * (std::fabs(origin.x) + std::fabs(origin.y) + std::fabs(origin.z) + reach) + 1e-6f);
    // Geoms accept hits a little before tmin, in their own lengths; a hit's distance is a length along the ray
    // or, through a scaling matrix, a distance in the cluster's space.
    const float length = ray.direction().modulus();
    const float lowest = tmin - 0.0001f * std::max(1.0f, largestScale_) / std::min(1.0f, length);
    const auto narrowToHit = [&] {
      const float dist = hit.dist();
      walk.limits(lowest, dist < tmax ? std::min(std::max(dist, dist / length), tmax) : tmax);
    };
    narrowToHit();
    DeferredFill deferred;
    bool found = false;
    const auto visit = [&](uint32_t at) {
      const BoxTree::Leaf& leaf = leaves_[at];
      for (uint32_t i = leaf.first; i < leaf.first + leaf.count; ++i) {
        const Entry& entry = entries_[i];
        const JtClusterGeomItem& attachment = *cluster.geomMap().item(entry.slot);
        if (attachment.capsMarker == 1 && (attachment.caps & JtGeomCaps::kIntersectable) == 0) continue;
        if (!meets(cluster, attachment, entry.placement, ray, nearest, mask, hit, tmin, tmax, &deferred)) continue;
        hit.index(entry.slot);
        deferred.attachment = entry.slot;
        found = true;
        if (!nearest) return false;
        narrowToHit();
      }
      return true;
    };
    walkNearestFirst([this](uint32_t at) -> const BoxTree::Node& { return nodes_[at]; }, root_, walk, visit,
                     [](uint32_t) {});
    deferred.finish(mask, hit);
    return found;
  }

 private:
  bool usable_;
  std::vector<BoxTree::Node> nodes_;
  std::vector<BoxTree::Leaf> leaves_;
  std::vector<Entry> entries_;
  uint32_t root_ = BoxTree::kEmpty;
  float largestScale_ = 0.0f;
};

JtCluster::JtCluster() : JtGeom(0x7Eu), flags_(0) {}

JtCluster::JtCluster(JtRegBlank* blank) : JtGeom(blank), flags_(0) {}

// Editing ------------------------------------------------------------------------------------------------

unsigned int JtCluster::addItem(const Maths::Vec3<float>& position, const Maths::Vec3<float>& scale,
                                const Maths::Quat4f& orientation, unsigned short parent) {
  if (parent != JtClusterItem::kNone && parent >= items_.count()) {
    logRefusal(__LINE__, "an item's parent must be an earlier item");
    return JtClusterItem::kNone;
  }
  const unsigned int index = items_.add(JtClusterItem(position, scale, orientation, parent));
  flags_ |= kStaleItems;
  modified(true);
  return index;
}

unsigned int JtCluster::add(unsigned int item, const JtOIDRef<JtGeom>& geom) {
  const JtProtector<JtGeom> pinned(geom.demand());
  if (pinned.valid() && jtIsExactly<JtLight>(*pinned)) return kRefused;
  if (item >= items_.count() || !geomMap_.canTake(geom)) return kRefused;
  if (!geomMap_.add(item, geom)) return kFailed;
  flags_ |= kStaleItems | kChangedRenderable | kStaleTree;
  modified(true);
  return 0;
}

unsigned int JtCluster::remove(unsigned int item, const JtOIDRef<JtGeom>& geom) {
  if (!geomMap_.remove(item, geom)) return kFailed;
  flags_ |= kStaleItems | kChangedRenderable | kStaleTree;
  modified(true);
  return 0;
}

// Bringing up to date ------------------------------------------------------------------------------------

// As a mesh: queries on several threads may meet a stale cluster, the first brings it up to date while the
// others wait, and the stale bits are cleared, atomically, only once the work they stand for is done.
void JtCluster::update() {
  if ((__atomic_load_n(&flags_, __ATOMIC_ACQUIRE) & (kStaleItems | kStaleTree)) == 0) return;
  const std::lock_guard<std::recursive_mutex> updating(lazyUpdateLock());
  if (flags_ & (kStaleItems | kStaleTree)) rayIndex_.reset();
  if (flags_ & kStaleItems) {
    updateTransforms();
    updateBounds();
    __atomic_fetch_and(&flags_, ~kStaleItems, __ATOMIC_RELEASE);
  }
  if (flags_ & kStaleTree) {
    if (caps() & kIntersectable) buildIntersectionTree();
    __atomic_fetch_and(&flags_, ~kStaleTree, __ATOMIC_RELEASE);
  }
}

// Parents come before their items, so each item's parent matrix is final when the item is computed.
void JtCluster::updateTransforms() {
  for (unsigned int i = 0; i < items_.count(); ++i) {
    JtClusterItem& item = items_[i];
    const unsigned short parent = item.parent();
    const unsigned short parentHandle =
        parent < i ? items_[parent].flattenMatrixValue() : static_cast<unsigned short>(JtClusterItem::kNone);
    const unsigned short handle = item.flattenMatrixValue();
    engine()->setMatrix(item.transform().matrix());
    engine()->storeMatrix(handle);
    if (parentHandle != JtClusterItem::kNone) engine()->multiplyMatrices(handle, parentHandle, handle);
  }
}

void JtCluster::updateBounds() {
  box_.invalidate();
  for (unsigned int i = 0; i < geomMap_.itemCount(); ++i) {
    JtClusterGeomItem& attachment = *geomMap_.item(i);
    const JtProtector<JtGeom> geom(geomMap_.geomOf(attachment).demand());
    if (!geom.valid()) continue;
    const Maths::Box3f local = geom->box();
    if (!local.valid()) continue;
    attachment.sphere = Maths::Sphere3f(local);
    box_.add(local.transform(storedMatrix(attachment.transform)));
  }
}

void JtCluster::buildIntersectionTree() { TreeBuilder(*this, tree_, leaves_).build(box_); }

Maths::Matrix4f JtCluster::itemMatrix(unsigned int item) const {
  refresh();
  return storedMatrix(item);
}

Maths::Matrix4f JtCluster::storedMatrix(unsigned int item) const {
  Maths::Matrix4f m;
  const_cast<JtClusterItem&>(items_[item]).getMatrix(m);
  return m;
}

Maths::Box3f JtCluster::box() const {
  refresh();
  return box_;
}

// Queries ------------------------------------------------------------------------------------------------

Maths::Box3f JtCluster::attachmentBox(const JtClusterGeomItem& attachment, const Maths::Matrix4f& matrix) const {
  const JtProtector<JtGeom> geom(geomMap_.geomOf(attachment).demand());
  if (!geom.valid()) return Maths::Box3f();
  const Maths::Box3f local = geom->box();
  return local.valid() ? local.transform(matrix) : Maths::Box3f();
}

Maths::Box3f JtCluster::attachmentBox(const JtClusterGeomItem& attachment) const {
  return attachmentBox(attachment, storedMatrix(attachment.transform));
}

bool JtCluster::boxIntersect(const JtClusterGeomItem& attachment, const Maths::Box3f& box) const {
  const Maths::Box3f placedBox = attachmentBox(attachment);
  return placedBox.valid() && placedBox.intersects(box);
}

namespace {

// Serialises the builds of cluster ray indices, whatever their thread.
std::mutex& rayIndexLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

const ClusterRayIndex* JtCluster::rayIndex() const {
  return rayIndex_.get(rayIndexLock(), [this] { return makeRayIndex(); });
}

// Over the attachments of the leaves that the tree reaches, with a box. A path of more than kMostPending inner
// nodes (a stored tree this build does not make) may end a walk early: such a tree gets an index that is not
// usable, so that queries over it walk the tree as it stands.
const ClusterRayIndex* JtCluster::makeRayIndex() const {
  std::vector<uint8_t> listed(geomMap_.itemCount(), 0);
  const bool shallow = forEachReachedLeaf(tree_.data(), tree_.count(), kMostPending, [&](const JtPackedNode& node) {
    forEachSlot(node, leaves_, [&](unsigned int slot) {
      if (slot < listed.size()) listed[slot] = 1;
      return false;
    });
  });
  std::vector<ClusterRayIndex::Entry> entries;
  std::vector<Maths::Box3f> boxes;
  for (unsigned int slot = 0; shallow && slot < listed.size(); ++slot) {
    if (!listed[slot]) continue;
    const JtClusterGeomItem& attachment = *geomMap_.item(slot);
    const Maths::Matrix4f matrix = storedMatrix(attachment.transform);
    const Maths::Box3f placedBox = attachmentBox(attachment, matrix);
    if (!placedBox.valid()) continue;
    entries.push_back(ClusterRayIndex::Entry{slot, Placement(matrix, attachment.sphere, true)});
    boxes.push_back(placedBox);
  }
  return new ClusterRayIndex(entries, boxes, shallow);
}

// The index answers as the walk of the tree does: the nearest hit of the attachments, or the first one met.
// Rays that are not all finite numbers and trees too deep for the walk's stack take the walk.
bool JtCluster::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                             float tmax) const {
  if ((caps() & kIntersectable) == 0) return false;
  const Maths::Box3f bounds = box();
  float entry = tmin, exit = tmax;
  if (!bounds.valid() || !bounds.intersects(ray, entry, exit) || tree_.count() == 0) return false;
  const ClusterRayIndex* index = finiteRay(ray) ? rayIndex() : nullptr;
  if (!index || !index->usable()) return walkTree(ray, nearest, mask, hit, tmin, tmax);
  const float reach = std::max(std::fabs(entry), std::fabs(exit)) * ray.direction().modulus();
  return index->intersect(*this, ray, nearest, mask, hit, tmin, tmax, reach);
}

bool JtCluster::walkTree(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                         float tmax) const {
  struct Pending {
    unsigned int node;
    float tmin;
    float tmax;
  };
  Pending stack[kMostPending];
  unsigned int pending = 0;
  unsigned int at = 0;
  for (;;) {
    const JtPackedNode& node = tree_[at];
    if (!node.leaf()) {
      const unsigned int k = node.axis();
      const float d = node.split() - ray.origin()[k];
      const float t = d * ray.invDir()[k];
      const unsigned int nearSide = d >= 0.0f ? 0 : 1;
      const unsigned int nearChild = node.child(nearSide);
      const unsigned int farChild = node.child(1 - nearSide);
      // A ray in the split plane (t is no number) stays on the near side, which holds everything on the plane.
      if (!(tmax - t >= 0.0f) || t < 0.0f) {
        at = nearChild;
      } else if (t < tmin) {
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

bool JtCluster::leafIntersect(const JtPackedNode& leaf, const Maths::Rayf& ray, bool nearest, unsigned int mask,
                              JtIntersection& hit, float tmin, float tmax) const {
  bool any = false;
  forEachSlot(leaf, leaves_, [&](unsigned int slot) {
    const JtClusterGeomItem& attachment = *geomMap_.item(slot);
    if (attachment.capsMarker == 1 && (attachment.caps & kIntersectable) == 0) return false;
    if (!intersects(attachment, storedMatrix(attachment.transform), ray, nearest, mask, hit, tmin, tmax)) return false;
    hit.index(slot);
    any = true;
    return !nearest;
  });
  return any;
}

bool JtCluster::intersects(const JtClusterGeomItem& attachment, const Maths::Matrix4f& matrix, const Maths::Rayf& ray,
                           bool nearest, unsigned int mask, JtIntersection& hit, float tmin, float tmax) const {
  return meets(*this, attachment, Placement(matrix, attachment.sphere, false), ray, nearest, mask, hit, tmin, tmax,
               nullptr);
}

// Capabilities and loading -------------------------------------------------------------------------------

unsigned int JtCluster::setIntersectable(bool on) {
  if (((caps() & kIntersectable) != 0) == on) return 0;
  setBit(kIntersectable, on);
  if (on) {
    flags_ |= kStaleTree;
    update();
  } else {
    rayIndex_.reset();
    tree_.purge();
    leaves_.purge();
    flags_ &= ~kStaleTree;
  }
  modified(true);
  return 0;
}

void JtCluster::disabled(bool off, JtBody* body) {
  if (body) {
    body->setVisible(!off);
    return;
  }
  setBit(kVisible, !off);
  setBit(kDisabled, off);
}

void JtCluster::preLoad(JtSimpleLoadObject* loader) {
  for (unsigned int i = 0; i < geomMap_.geomCount(); ++i) {
    if (geomMap_.geom(i).valid()) loader->loadDependency(geomMap_.geom(i));
  }
}

void JtCluster::postLoad(Utils::Vector<JtOIDRefBase>& releasable) {
  for (unsigned int i = 0; i < geomMap_.geomCount(); ++i) {
    const JtProtector<JtGeom> geom(geomMap_.geom(i).demand());
    if (geom.valid()) geom->postLoad(releasable);
  }
}

void JtCluster::loaded() {
  rayIndex_.reset();
  for (unsigned int i = 0; i < items_.count(); ++i) items_[i].loaded();
  updateTransforms();
}

void JtCluster::saving() {
  update();
  geomMap_.saving();
  items_.sizeToExact(items_.count());
  tree_.sizeToExact(tree_.count());
  leaves_.sizeToExact(leaves_.count());
}

// Stored form --------------------------------------------------------------------------------------------

unsigned int JtCluster::pack(DStream& stream) const {
  refresh();
  stream.put(caps());
  stream.put(items_.count());
  for (unsigned int i = 0; i < items_.count(); ++i) items_[i].pack(stream);
  geomMap_.pack(stream);
  JtWorldStream::put(stream, box_);
  stream.put(tree_.count());
  for (unsigned int i = 0; i < tree_.count(); ++i) {
    stream.put(tree_[i].word0);
    stream.put(tree_[i].word1);
  }
  unsigned int result = stream.put(leaves_.count());
  for (unsigned int i = 0; result == 0 && i < leaves_.count(); ++i) result = stream.put(leaves_[i]);
  return result;
}

// Read into a blank cluster and taken only when every index it holds stays inside its table.
unsigned int JtCluster::unpack(DStream& stream) {
  JtCluster read(static_cast<JtRegBlank*>(nullptr));
  unsigned int caps = 0, itemCount = 0, nodeCount = 0, leafCount = 0;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(itemCount);
  if (result == 0) result = stream.checkCount(itemCount, 11);
  for (unsigned int i = 0; result == 0 && i < itemCount; ++i) {
    JtClusterItem item;
    result = item.unpack(stream);
    read.items_.add(item);
  }
  if (result == 0) result = read.geomMap_.unpack(stream);
  if (result == 0) result = JtWorldStream::get(stream, read.box_);
  if (result == 0) result = stream.get(nodeCount);
  if (result == 0) result = stream.checkCount(nodeCount, 2);
  for (unsigned int i = 0; result == 0 && i < nodeCount; ++i) {
    JtPackedNode node;
    result = stream.get(node.word0);
    if (result == 0) result = stream.get(node.word1);
    read.tree_.add(node);
  }
  if (result == 0) result = stream.get(leafCount);
  if (result == 0) result = stream.checkCount(leafCount, 1);
  for (unsigned int i = 0; result == 0 && i < leafCount; ++i) {
    unsigned short slot = 0;
    result = stream.get(slot);
    read.leaves_.add(slot);
  }
  if (result != 0) return result;
  if (!read.indicesValid()) return DStream::kCorrupt;
  JtGeomCaps::setCaps(caps);
  flags_ = 0;
  items_ = read.items_;
  geomMap_ = read.geomMap_;
  box_ = read.box_;
  tree_ = read.tree_;
  leaves_ = read.leaves_;
  rayIndex_.reset();
  return 0;
}

bool JtCluster::indicesValid() const {
  for (unsigned int i = 0; i < items_.count(); ++i) {
    const unsigned short parent = items_[i].parent();
    if (parent != JtClusterItem::kNone && parent >= i) {
      logRefusal(__LINE__, "an item's parent is not an earlier item");
      return false;
    }
  }
  if (!geomMap_.valid(items_.count())) {
    logRefusal(__LINE__, "an attachment names a missing item or geom, or is out of order");
    return false;
  }
  if (!treeValid()) {
    logRefusal(__LINE__, "a tree word points outside the tree, the leaf list or the attachments");
    return false;
  }
  return true;
}

// Children come after their parent and inside the table, which rules out cycles; leaves name attachments.
bool JtCluster::treeValid() const {
  if (tree_.count() > JtPackedNode::kMostNodes) return false;
  const unsigned int attachments = geomMap_.itemCount();
  for (unsigned int i = 0; i < tree_.count(); ++i) {
    const JtPackedNode& node = tree_[i];
    if (!node.leaf()) {
      if (node.axis() > 2) return false;
      for (unsigned int side = 0; side < 2; ++side) {
        if (node.child(side) <= i || node.child(side) >= tree_.count()) return false;
      }
      continue;
    }
    const unsigned int count = node.count();
    if (count > kLeafSize && (node.word1 > leaves_.count() || count > leaves_.count() - node.word1)) return false;
    if (forEachSlot(node, leaves_, [&](unsigned int slot) { return slot >= attachments; })) return false;
  }
  return true;
}
