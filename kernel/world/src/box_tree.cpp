/*
 * Builds the tree by permuting one array of item numbers, order_, in place: split reorders a range
 * and cuts it in two, build repeats that until a node has its children, and a leaf merely names
 * its stretch of order_. The constructor must fill centres_ and order_ before build runs, and it
 * does all the work, so boxes_, a reference to the caller's vector, is read only while it runs.
 * leafSize has to be at least 1, since leaf counts are divided by it.
 */
#include "box_tree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const unsigned int kBins = 32;
// Below this depth splits follow the areas; deeper ones halve the items, which bounds the depth of any tree.
const unsigned int kAreaDepth = 32;

// Half the surface is enough, as areas are only compared with one another: a 1 x 2 x 3 box gives 2
// + 6 + 3 = 11.
float halfArea(const Maths::Box3f& box) {
  const Maths::Vec3<float> size = box.max - box.min;
  return size.x * size.y + size.y * size.z + size.z * size.x;
}

}  // namespace

BoxTree::BoxTree(const std::vector<Maths::Box3f>& boxes, unsigned int leafSize)
    : boxes_(boxes), leafSize_(leafSize) {
  // Indexed by item number, not by position in order_; the entries of invalid boxes are never
  // read, because order_ leaves those items out.
  centres_.resize(boxes.size());
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    if (!boxes[i].valid()) continue;
    centres_[i] = (boxes[i].min + boxes[i].max) * 0.5f;
    order_.push_back(i);
  }
  if (order_.empty()) return;
  nodes_.reserve(order_.size() / 2 + 1);
  leaves_.reserve(order_.size() / 2 + 1);
  const Range all = rangeOf(0, static_cast<uint32_t>(order_.size()));
  root_ = build(all, 0);
  if (root_ & kLeaf) {
    // A walk starts at a node: a lone leaf becomes a node's only child.
    Node node;
    for (unsigned int k = 0; k < 3; ++k) {
      std::fill(node.bounds[2 * k], node.bounds[2 * k] + kWidth, FLT_MAX);
      std::fill(node.bounds[2 * k + 1], node.bounds[2 * k + 1] + kWidth, -FLT_MAX);
      node.bounds[2 * k][0] = all.bounds.min[k];
      node.bounds[2 * k + 1][0] = all.bounds.max[k];
    }
    std::fill(node.child, node.child + kWidth, kEmpty);
    node.child[0] = root_;
    node.used = 1;
    node.leaves = 1;
    nodes_.push_back(node);
    root_ = 0;
  }
}

BoxTree::Range BoxTree::rangeOf(uint32_t first, uint32_t count) const {
  Range range{first, count, Maths::Box3f()};
  for (uint32_t i = first; i < first + count; ++i) range.bounds.add(boxes_[order_[i]]);
  return range;
}

// The children of a node are found by splitting the range, then its largest part, until there are kWidth
// or no part is larger than a leaf.
uint32_t BoxTree::build(const Range& range, unsigned int depth) {
  // The top bit tells a leaf from a node: the third leaf made is returned as 0x80000002.
  if (range.count <= leafSize_) {
    leaves_.push_back(Leaf{range.first, range.count});
    return kLeaf | static_cast<uint32_t>(leaves_.size() - 1);
  }
  Range parts[kWidth] = {range};
  unsigned int count = 1;
  while (count < kWidth) {
    int widest = -1;
    for (unsigned int i = 0; i < count; ++i) {
      if (parts[i].count <= leafSize_) continue;
      // The part of largest area is divided, not the one with most items, since a ray is likelier
      // to meet a larger box.
      if (widest < 0 || halfArea(parts[i].bounds) > halfArea(parts[widest].bounds)) widest = static_cast<int>(i);
    }
    if (widest < 0) break;
    Range low, high;
    split(parts[widest], depth >= kAreaDepth, low, high);
    parts[widest] = low;
    parts[count++] = high;
  }
  // The index is claimed before the children are built, so a parent precedes its children and the
  // root is node 0.
  const uint32_t index = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back(Node());
  uint32_t children[kWidth];
  for (unsigned int i = 0; i < count; ++i) children[i] = build(parts[i], depth + 1);
  // Taken only now: the recursion above grows nodes_, which may move its elements and leave an
  // earlier reference dangling.
  Node& node = nodes_[index];
  // One bit for each child present: 5 children give 31.
  node.used = (1u << count) - 1;
  node.leaves = 0;
  for (unsigned int i = 0; i < kWidth; ++i) {
    node.child[i] = i < count ? children[i] : kEmpty;
    if (i < count && (children[i] & kLeaf) != 0) node.leaves |= 1u << i;
    for (unsigned int k = 0; k < 3; ++k) {
      node.bounds[2 * k][i] = i < count ? parts[i].bounds.min[k] : FLT_MAX;
      node.bounds[2 * k + 1][i] = i < count ? parts[i].bounds.max[k] : -FLT_MAX;
    }
  }
  return index;
}

// A leaf's items are tested together: a part costs by the leaves it fills at the least.
uint32_t BoxTree::leavesFor(uint32_t count) const { return (count + leafSize_ - 1) / leafSize_; }

// The split of least area cost among the planes between bins of the centres on each axis; the median of the
// longest axis when the centres are not spread (or when asked).
bool BoxTree::split(const Range& range, bool median, Range& low, Range& high) {
  Maths::Box3f centres;
  for (uint32_t i = range.first; i < range.first + range.count; ++i) centres.add(centres_[order_[i]]);
  const Maths::Vec3<float> extent = centres.max - centres.min;
  unsigned int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  uint32_t* begin = order_.data() + range.first;
  uint32_t* end = begin + range.count;
  uint32_t lowCount = range.count / 2;
  if (!median && extent[axis] > 0.0f) {
    float bestCost = FLT_MAX;
    unsigned int bestAxis = 0, bestBin = 0;
    for (unsigned int k = 0; k < 3; ++k) {
      if (!(extent[k] > 0.0f)) continue;
      Maths::Box3f bins[kBins];
      uint32_t counts[kBins] = {};
      const float scale = static_cast<float>(kBins) / extent[k];
      for (uint32_t* i = begin; i != end; ++i) {
        // With an extent of 8 the scale is 4, so a centre 3 above the minimum falls in bin 12; the
        // one at the maximum would give 32 and is held to bin 31.
        const unsigned int bin =
            std::min(kBins - 1, static_cast<unsigned int>((centres_[*i][k] - centres.min[k]) * scale));
        bins[bin].add(boxes_[*i]);
        ++counts[bin];
      }
      float highArea[kBins];
      uint32_t highCount[kBins];
      Maths::Box3f above;
      uint32_t aboveCount = 0;
      // Sweeps down so that entry b describes bins b and above. Entry 0 stays unset and unread, as
      // a plane needs a bin beneath it.
      for (unsigned int b = kBins; b-- > 1;) {
        if (counts[b]) above.add(bins[b]);
        aboveCount += counts[b];
        highArea[b] = aboveCount ? halfArea(above) : 0.0f;
        highCount[b] = aboveCount;
      }
      Maths::Box3f below;
      uint32_t belowCount = 0;
      for (unsigned int b = 0; b + 1 < kBins; ++b) {
        if (counts[b]) below.add(bins[b]);
        belowCount += counts[b];
        // A plane with nothing on one side is no split; skipping it keeps both halves non-empty,
        // so the recursion ends.
        if (belowCount == 0 || highCount[b + 1] == 0) continue;
        // With leaves of 4, a side of 9 items counts as 3 leaves, so an area of 10 adds 30.
        const float cost = halfArea(below) * static_cast<float>(leavesFor(belowCount)) +
                           highArea[b + 1] * static_cast<float>(leavesFor(highCount[b + 1]));
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = k;
          bestBin = b;
        }
      }
    }
    // No plane qualifies when, for instance, the areas overflow to infinity; the median of the
    // longest axis then serves.
    if (bestCost < FLT_MAX) {
      const float scale = static_cast<float>(kBins) / extent[bestAxis];
      const float from = centres.min[bestAxis];
      // The bin is worked out exactly as in the counting pass, so the items fall on the sides
      // whose cost was measured.
      uint32_t* middle = std::partition(begin, end, [&](uint32_t item) {
        return std::min(kBins - 1, static_cast<unsigned int>((centres_[item][bestAxis] - from) * scale)) <= bestBin;
      });
      lowCount = static_cast<uint32_t>(middle - begin);
      axis = bestAxis;
      median = false;
    } else {
      median = true;
    }
  } else {
    median = true;
  }
  if (median) {
    // Needs no full sort, and still halves the range when all centres coincide: 7 items give 3 and
    // 4.
    std::nth_element(begin, begin + lowCount, end,
                     [&](uint32_t a, uint32_t b) { return centres_[a][axis] < centres_[b][axis]; });
  }
  low = rangeOf(range.first, lowCount);
  high = rangeOf(range.first + lowCount, range.count - lowCount);
  return true;
}
