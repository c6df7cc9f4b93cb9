// Weight-balanced intrusive trees ordered by a comparison function, with best-fit style searches and
// removal of whole key ranges. A node's key data follow its WTreeNodeBase in memory.
#pragma once

#include <cstdint>

#include "jutils/export.h"

namespace Utils {

// A node's weight is the number of empty subtrees below it: a leaf weighs 2, an empty subtree counts 1.
struct WTreeNodeBase {
  uint32_t weight_;
  WTreeNodeBase* left_;
  WTreeNodeBase* right_;
};

class JUTILS_API WTreeBase {
 public:
  // Receives the key data of a node and another key; its sign is that of the other key minus the node's
  // key: negative when the other key belongs to the left of the node, positive to the right, 0 when equal.
  using Compare = int (*)(const void* nodeKey, const void* otherKey);

  WTreeBase() : top_(nullptr) {}

  WTreeNodeBase* top() const { return top_; }
  // The root link, for the operations that work on a subtree's link.
  WTreeNodeBase** topLink() { return &top_; }

  // The address of a node's key data.
  static const void* keyOf(const WTreeNodeBase* node) { return node + 1; }

  // Attaches the node unless a node of an equal key is present (then false).
  bool insert(WTreeNodeBase* node, Compare compare);
  // Takes out the node whose key equals the given node's key; null when there is none.
  WTreeNodeBase* remove(WTreeNodeBase* node, Compare compare);
  // Takes out the node of the least key not before the given node's key; null when there is none.
  WTreeNodeBase* removesup(WTreeNodeBase* node, Compare compare);

  // Take out of the subtree at the link every node whose key lies from the low key up to the high one
  // (excluded by remove, included by removeC), and return them in key order, linked through their left links.
  // The bounds are keys that every key of the subtree lies strictly between (null: unbounded); a subtree
  // whose bounds lie wholly inside the range is taken whole.
  static WTreeNodeBase* remove(const void* lowKey, const void* highKey, const void* lowBound,
                               const void* highBound, WTreeNodeBase** link, Compare compare);
  static WTreeNodeBase* removeC(const void* lowKey, const void* highKey, const void* lowBound,
                                const void* highBound, WTreeNodeBase** link, Compare compare);

  WTreeNodeBase* minNode() const;
  WTreeNodeBase* nextNode(const WTreeNodeBase* node, Compare compare) const;
  uint32_t size() const;
  uint32_t depth() const;

  static uint32_t wt(const WTreeNodeBase* node) { return node ? node->weight_ : 1; }
  // Detaches the subtree at the link; its nodes in key order, linked through their left links.
  static WTreeNodeBase* prune(WTreeNodeBase** link);
  static void lrot(WTreeNodeBase** link);
  static void rrot(WTreeNodeBase** link);
  // The balance rule at the node of the link: adjust applies it once (one single or double rotation at
  // most; true when it rotated), checkrots until both of its tests pass.
  static void checkrots(WTreeNodeBase** link);
  static bool adjust(WTreeNodeBase** link);
  static uint32_t sizeAux(const WTreeNodeBase* node);

 private:
  WTreeNodeBase* top_;
};

}  // namespace Utils
