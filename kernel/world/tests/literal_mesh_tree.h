// The intersection tree of a mesh built in its literal form, for comparison with the mesh's own build: every
// triangle of a node's list clipped against both grown sides of each quarter-point split, the last split of
// each axis carried down as a copy, then packed as the mesh packs its tree. Only the packed words are kept.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "jkworld/mesh.h"

namespace LiteralMeshTree {

// The packed result, with the root at index 0. The leaves table holds slots only for leaves of
// four or more triangles; smaller leaves fit in their node.
struct Tree {
  std::vector<JtPackedNode> nodes;
  std::vector<uint16_t> leaves;
};

// Refers to the mesh without copying it, so the mesh must outlive the builder. Call build() once
// per builder: the packed tables are not cleared between calls.
class Builder {
 public:
  explicit Builder(const JtMesh& mesh) : mesh_(mesh) {}

  Tree build() {
    Node root;
    std::vector<uint16_t> all;
    for (unsigned int i = 0; i < mesh_.triangleCount(); ++i) all.push_back(static_cast<uint16_t>(mesh_.triangleList(i)));
    const Maths::Box3f box = mesh_.box();
    if (!all.empty()) {
      root.leaf = false;
      root.axis = 2;
      root.split = (box.min.z + box.max.z) * 0.5f;
      Maths::Box3f low = box, high = box;
      low.max.z = root.split;
      high.min.z = root.split;
      // The root's split is fixed at the middle of z, and both halves receive the whole list
      // unclipped; clipping starts one level down, on axis 0. A mesh without triangles skips this
      // and packs as one empty leaf.
      subdivide(root, 0, low, 1, 0, all, Saved());
      subdivide(root, 1, high, 1, 0, all, Saved());
    }
    pack(root);
    return tree_;
  }

 private:
  struct Node {
    bool leaf = true;
    unsigned int axis = 0;
    float split = 0.0f;
    std::vector<uint16_t> slots;
    std::unique_ptr<Node> child[2];
  };
  struct Entry {
    std::vector<uint16_t> low, high;
    Maths::Box3f lowBox, highBox;
    float split = 0.0f;
    bool valid = false;
  };
  // The last split taken on each axis on the way down. It is passed by value, so one branch never
  // sees the splits of its sibling.
  struct Saved {
    Entry axes[3];
  };

  bool touches(uint16_t slot, const Maths::Box3f& box) const {
    const JtTriangle t = mesh_.triangle(slot);
    Maths::Vec3<float> corners[3];
    for (unsigned int i = 0; i < 3; ++i) corners[i] = mesh_.vertex(mesh_.wedge(t.wedge(i)).vertex());
    // Growing the box makes a triangle that lies on the split plane belong to both sides, so
    // neither side loses it to rounding.
    return box.expandBy(0.001f).intersects(corners, 3);
  }

  void subdivide(Node& parent, unsigned int side, const Maths::Box3f& box, unsigned int depth, unsigned int axis,
                 const std::vector<uint16_t>& list, Saved saved) {
    Node* node = new Node;
    parent.child[side].reset(node);
    // Three slots are the most a packed node holds itself. The depth limit also bounds the tree to
    // 2^14 - 1 nodes, so child indices fit the 14 bits that pack() gives them.
    if (list.size() <= 3 || depth >= 13) {
      node->slots = list;
      return;
    }
    Entry best;
    size_t bestImbalance = 0;
    for (unsigned int j = 1; j <= 3; ++j) {
      Entry candidate;
      // The candidates are the quarter points: a box from 0 to 8 is tried at 2, 4 and 6.
      candidate.split = box.min[axis] + static_cast<float>(j) * (box.max[axis] - box.min[axis]) * 0.25f;
      candidate.lowBox = box;
      candidate.highBox = box;
      candidate.lowBox.max[axis] = candidate.split;
      candidate.highBox.min[axis] = candidate.split;
      for (const uint16_t slot : list) {
        if (touches(slot, candidate.lowBox)) candidate.low.push_back(slot);
        if (touches(slot, candidate.highBox)) candidate.high.push_back(slot);
      }
      const size_t lows = candidate.low.size(), highs = candidate.high.size();
      const size_t imbalance = lows > highs ? lows - highs : highs - lows;
      // The most even split wins, and a tie keeps the earlier one: sides of 5 and 3 lose to 4 and
      // 4.
      if (j == 1 || imbalance < bestImbalance) {
        best = candidate;
        bestImbalance = imbalance;
      }
    }
    Entry& last = saved.axes[axis];
    // If the previous split on this axis gave the same two lists, splitting again separates
    // nothing, so the node becomes a leaf, possibly with more than three slots.
    if (last.valid && best.low == last.low && best.high == last.high) {
      node->slots = list;
      return;
    }
    // Has to be stored before the calls below, which hand it down to both children.
    last = best;
    last.valid = true;
    node->leaf = false;
    node->axis = axis;
    node->split = best.split;
    subdivide(*node, 0, best.lowBox, depth + 1, (axis + 1) % 3, best.low, saved);
    subdivide(*node, 1, best.highBox, depth + 1, (axis + 1) % 3, best.high, saved);
  }

  unsigned int packLeaf(const Node& leaf) {
    const unsigned int count = static_cast<unsigned int>(leaf.slots.size());
    JtPackedNode node;
    node.word0 = 1;
    node.word1 = 0;
    // Bit 0 marks a leaf, the count follows, and the first slot takes the upper half: slot 5 with
    // 3 triangles gives 0x00050007.
    if (count > 0) node.word0 = static_cast<uint32_t>(leaf.slots[0]) << 16 | count << 1 | 1;
    if (count == 2 || count == 3) {
      node.word1 = leaf.slots[1];
      if (count == 3) node.word1 |= static_cast<uint32_t>(leaf.slots[2]) << 16;
    } else if (count >= 4) {
      // From four slots on, word1 is where the run starts in the leaves table; the run repeats the
      // first slot.
      node.word1 = static_cast<uint32_t>(tree_.leaves.size());
      tree_.leaves.insert(tree_.leaves.end(), leaf.slots.begin(), leaf.slots.end());
    }
    tree_.nodes.push_back(node);
    return static_cast<unsigned int>(tree_.nodes.size() - 1);
  }

  // Holds a place for an inner node, whose words can be written only once its children have
  // indices.
  unsigned int reserve() {
    tree_.nodes.push_back(JtPackedNode());
    return static_cast<unsigned int>(tree_.nodes.size() - 1);
  }

  void pack(const Node& root) {
    if (root.leaf) {
      packLeaf(root);
      return;
    }
    struct Pending {
      const Node* node;
      unsigned int index;
    };
    std::vector<Pending> stack;
    Pending current{&root, reserve()};
    for (;;) {
      unsigned int indices[2];
      for (unsigned int side = 0; side < 2; ++side) {
        const Node& child = *current.node->child[side];
        indices[side] = child.leaf ? packLeaf(child) : reserve();
      }
      // Taken only after both children are placed, since adding nodes can move the vector and
      // leave an earlier reference dangling.
      JtPackedNode& node = tree_.nodes[current.index];
      // Bit 0 stays clear for an inner node; the axis starts at bit 1, the low child at bit 4 and
      // the high child at bit 18.
      node.word0 = current.node->axis << 1 | indices[0] << 4 | indices[1] << 18;
      std::memcpy(&node.word1, &current.node->split, sizeof node.word1);
      const Node* low = current.node->child[0].get();
      const Node* high = current.node->child[1].get();
      if (!low->leaf) {
        // The low side is followed first and the high side waits on the stack. This order decides
        // the node numbers, so changing it changes the packed words.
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

  const JtMesh& mesh_;
  Tree tree_;
};

}  // namespace LiteralMeshTree
