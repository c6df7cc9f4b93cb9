// A wide tree of bounding boxes over numbered items (triangles of a mesh, attachments of a cluster), built
// in memory for ray queries by binned surface-area splits, and the ray set-up and box test of its walks. Only
// ray queries read it: it is never stored, and once built it is read by any thread.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "jkworld/mesh.h"
#include "jmaths/box.h"
#include "jmaths/ray.h"

class BoxTree {
 public:
  // The children a node has at the most: two groups of four, each tested at once.
  static constexpr unsigned int kWidth = 8;
  // The children's boxes, axis by axis (minimum x, maximum x, minimum y, ...), then their references: a
  // node's index, a leaf's index with kLeaf set, or kEmpty (whose box is inverted); bit i of used is set when
  // child i is not kEmpty, bit i of leaves when it is a leaf. A node fills two aligned pairs of cache lines,
  // which the memory system fetches together.
  struct alignas(128) Node {
    float bounds[6][kWidth];
    uint32_t child[kWidth];
    uint32_t used;
    uint32_t leaves;
  };
  // A leaf's items are order[first] to order[first + count - 1].
  struct Leaf {
    uint32_t first;
    uint32_t count;
  };
  static constexpr uint32_t kLeaf = 0x80000000u;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  // More than the entries a walk of the deepest tree the build makes keeps pending.
  static constexpr unsigned int kStack = 512;

  // Leaves of at most leafSize items; items whose box is invalid are left out.
  BoxTree(const std::vector<Maths::Box3f>& boxes, unsigned int leafSize);

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Leaf>& leaves() const { return leaves_; }
  const std::vector<uint32_t>& order() const { return order_; }
  // The reference the walk starts from: node 0, or kEmpty for a tree without items.
  uint32_t root() const { return root_; }

 private:
  struct Range {
    uint32_t first;
    uint32_t count;
    Maths::Box3f bounds;
  };

  uint32_t build(const Range& range, unsigned int depth);
  bool split(const Range& range, bool median, Range& low, Range& high);
  Range rangeOf(uint32_t first, uint32_t count) const;
  uint32_t leavesFor(uint32_t count) const;

  const std::vector<Maths::Box3f>& boxes_;
  std::vector<Maths::Vec3<float>> centres_;
  unsigned int leafSize_;
  std::vector<Node> nodes_;
  std::vector<Leaf> leaves_;
  std::vector<uint32_t> order_;
  uint32_t root_ = kEmpty;
};

// A ray ready for conservative box tests: each box is grown by a margin that covers the rounding of the exact
// tests of the items inside, and the distances accepted are widened by a slack, so that a box is passed over
// only when nothing inside it can be met.
struct BoxTreeRay {
  BoxTreeRay(const Maths::Rayf& ray, float margin) {
    for (unsigned int k = 0; k < 3; ++k) {
      const float origin = ray.origin()[k];
      const float reciprocal = ray.invDir()[k];
      const bool forward = !std::signbit(reciprocal);
      // Entering through the low plane of a forward axis, the box's low side is moved back by the margin.
      nearOrigin[k] = _mm_set1_ps(forward ? origin + margin : origin - margin);
      farOrigin[k] = _mm_set1_ps(forward ? origin - margin : origin + margin);
      inverse[k] = _mm_set1_ps(reciprocal);
      nearPlane[k] = 2 * k + (forward ? 0 : 1);
      farPlane[k] = 2 * k + (forward ? 1 : 0);
    }
    limits(0.0f, 0.0f);
  }
  // The distances within which items are accepted; widened here by the slack.
  void limits(float low, float high) {
    // The exact tests compare products, not quotients: an item may be met a rounding beyond either distance.
    const float slack = 1e-5f * (std::fabs(low) + std::fabs(high)) + 1e-7f;
    from = _mm_set1_ps(low - slack);
    to = _mm_set1_ps(high + slack);
  }

  __m128 nearOrigin[3];
  __m128 farOrigin[3];
  __m128 inverse[3];
  __m128 from;
  __m128 to;
  unsigned int nearPlane[3];
  unsigned int farPlane[3];
};

// The children of the node that the ray may meet within its limits (bit i for child i), and their entry
// distances.
inline unsigned int boxesMet(const BoxTree::Node& node, const BoxTreeRay& ray, float* entries) {
  unsigned int met = 0;
  // A group whose children are all kEmpty is not tested.
  for (unsigned int group = 0; group < BoxTree::kWidth && (node.used >> group) != 0; group += 4) {
    __m128 in = ray.from;
    __m128 out = ray.to;
    for (unsigned int k = 0; k < 3; ++k) {
      const __m128 nearT = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.bounds[ray.nearPlane[k]] + group), ray.nearOrigin[k]),
                                      ray.inverse[k]);
      const __m128 farT = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.bounds[ray.farPlane[k]] + group), ray.farOrigin[k]),
                                     ray.inverse[k]);
      in = _mm_max_ps(nearT, in);
      out = _mm_min_ps(farT, out);
    }
    _mm_store_ps(entries + group, in);
    met |= static_cast<unsigned int>(_mm_movemask_ps(_mm_cmple_ps(in, out))) << group;
  }
  return met & node.used;
}

// Whether every component of the ray is a finite number: the walks need it, other rays take the stored tree.
inline bool finiteRay(const Maths::Rayf& ray) {
  for (unsigned int k = 0; k < 3; ++k) {
    if (!std::isfinite(ray.origin()[k]) || !std::isfinite(ray.direction()[k]) || !std::isfinite(ray.invDir()[k])) {
      return false;
    }
  }
  return true;
}

// A pending child of a walk: its reference and the distance at which the ray enters its box.
struct BoxTreePending {
  uint32_t reference;
  float entry;
};

// Pushes the children met but the nearest, farthest first, and gives the nearest, which the walk visits
// next, with its entry distance; kEmpty when none is met. Each child met is handed to fetch first.
template <class Fetch>
inline uint32_t pushNearestLast(const BoxTree::Node& node, unsigned int met, const float* entry,
                                BoxTreePending* stack, unsigned int& pending, float& nearestEntry, Fetch fetch) {
  if (met == 0) return BoxTree::kEmpty;
  const unsigned int a = static_cast<unsigned int>(__builtin_ctz(met));
  fetch(node.child[a]);
  met &= met - 1;
  if (met == 0) {
    nearestEntry = entry[a];
    return node.child[a];
  }
  const unsigned int b = static_cast<unsigned int>(__builtin_ctz(met));
  fetch(node.child[b]);
  met &= met - 1;
  if (met == 0) {
    const bool aFirst = entry[a] <= entry[b];
    stack[pending++] = BoxTreePending{node.child[aFirst ? b : a], entry[aFirst ? b : a]};
    nearestEntry = entry[aFirst ? a : b];
    return node.child[aFirst ? a : b];
  }
  BoxTreePending found[BoxTree::kWidth] = {{node.child[a], entry[a]}, {node.child[b], entry[b]}};
  unsigned int count = 2;
  for (; met != 0; met &= met - 1) {
    const unsigned int i = static_cast<unsigned int>(__builtin_ctz(met));
    fetch(node.child[i]);
    found[count++] = BoxTreePending{node.child[i], entry[i]};
  }
  // Decreasing entry distance: the nearest comes last.
  for (unsigned int i = 1; i < count; ++i) {
    const BoxTreePending moving = found[i];
    unsigned int at = i;
    for (; at > 0 && found[at - 1].entry < moving.entry; --at) found[at] = found[at - 1];
    found[at] = moving;
  }
  for (unsigned int i = 0; i + 1 < count; ++i) stack[pending++] = found[i];
  nearestEntry = found[count - 1].entry;
  return found[count - 1].reference;
}

// Walks the tree from its root, nearest box first: nodeAt gives the node a reference names, and each leaf
// met (its reference without kLeaf) is handed to visit, which says whether the walk goes on. Boxes the ray
// enters beyond its far limit are passed over; the limit is read again after each leaf, which may narrow it.
// Each child met is handed to fetch first.
template <class NodeAt, class Visit, class Fetch>
inline void walkNearestFirst(NodeAt nodeAt, uint32_t root, BoxTreeRay& ray, Visit visit, Fetch fetch) {
  if (root == BoxTree::kEmpty) return;
  BoxTreePending stack[BoxTree::kStack];
  unsigned int pending = 0;
  uint32_t at = root;
  float beyond = _mm_cvtss_f32(ray.to);
  for (;;) {
    if ((at & BoxTree::kLeaf) == 0) {
      const BoxTree::Node& node = nodeAt(at);
      alignas(16) float entry[BoxTree::kWidth];
      const unsigned int met = boxesMet(node, ray, entry);
      float nearestEntry = 0.0f;
      at = pushNearestLast(node, met, entry, stack, pending, nearestEntry, fetch);
      if (at != BoxTree::kEmpty) continue;
    } else {
      if (!visit(at & ~BoxTree::kLeaf)) return;
      beyond = _mm_cvtss_f32(ray.to);
    }
    do {
      if (pending == 0) return;
      --pending;
    } while (stack[pending].entry > beyond);
    at = stack[pending].reference;
  }
}

// Walks the tree from its root as walkNearestFirst does, but the leaves among a node's children met are
// handed to visit at once, in the node's order, and only its inner children wait, nearest first: the walk
// never has to tell leaves from nodes as it goes. For leaves that are cheap to test next to their node.
template <class NodeAt, class Visit, class Fetch>
inline void walkLeavesAtOnce(NodeAt nodeAt, uint32_t root, BoxTreeRay& ray, Visit visit, Fetch fetch) {
  if (root == BoxTree::kEmpty) return;
  BoxTreePending stack[BoxTree::kStack];
  unsigned int pending = 0;
  uint32_t at = root;
  float beyond = _mm_cvtss_f32(ray.to);
  for (;;) {
    const BoxTree::Node& node = nodeAt(at);
    alignas(16) float entry[BoxTree::kWidth];
    const unsigned int met = boxesMet(node, ray, entry);
    unsigned int leaves = met & node.leaves;
    for (unsigned int left = leaves; left != 0; left &= left - 1) fetch(node.child[__builtin_ctz(left)]);
    float nearestEntry = 0.0f;
    at = pushNearestLast(node, met & ~node.leaves, entry, stack, pending, nearestEntry, fetch);
    if (leaves != 0) {
      for (; leaves != 0; leaves &= leaves - 1) {
        if (!visit(node.child[__builtin_ctz(leaves)] & ~BoxTree::kLeaf)) return;
      }
      // A leaf's hit may have narrowed the limit below the nearest inner child's entry.
      beyond = _mm_cvtss_f32(ray.to);
      if (nearestEntry > beyond) at = BoxTree::kEmpty;
    }
    if (at != BoxTree::kEmpty) continue;
    do {
      if (pending == 0) return;
      --pending;
    } while (stack[pending].entry > beyond);
    at = stack[pending].reference;
  }
}

// Hands each leaf of a packed tree that a walk from its root can reach to visit; false when a path from the
// root holds more than mostInner inner nodes, which a walk with that many pending entries may not finish.
// Children come after their parent in a valid tree, so one pass in index order sees every path.
template <class Visit>
bool forEachReachedLeaf(const JtPackedNode* nodes, unsigned int count, unsigned int mostInner, Visit visit) {
  std::vector<uint8_t> reached(count, 0);
  std::vector<unsigned int> innerAbove(count, 0);
  bool shallow = true;
  if (count > 0) reached[0] = 1;
  for (unsigned int i = 0; i < count; ++i) {
    if (!reached[i]) continue;
    const JtPackedNode& node = nodes[i];
    if (node.leaf()) {
      visit(node);
      continue;
    }
    const unsigned int inner = innerAbove[i] + 1;
    if (inner > mostInner) shallow = false;
    for (unsigned int side = 0; side < 2; ++side) {
      const unsigned int child = node.child(side);
      if (child >= count) continue;
      reached[child] = 1;
      if (innerAbove[child] < inner) innerAbove[child] = inner;
    }
  }
  return shallow;
}
