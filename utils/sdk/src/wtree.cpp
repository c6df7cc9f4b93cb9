// Weight-balanced trees. Each side of a node weighs at least sqrt(2) - 1 of the other side; single and double
// rotations restore that after every change, and subtrees of any weights are joined by descending the heavier
// one's spine.
#include "jutils/wtree.h"

namespace Utils {

namespace {

using Compare = WTreeBase::Compare;

using Wide = unsigned __int128;

// Whether the side weighs less than sqrt(2) - 1 of the other, that is whether side + other < sqrt(2) * other,
// compared exactly. Ratios rounded to either side of sqrt(2) - 1 let a single rotation leave the node out of
// balance the other way, and the next rotation undo it, for ever.
bool tooLight(uint64_t side, uint64_t other) {
  const Wide sum = Wide(side) + other;
  return sum * sum < 2 * Wide(other) * other;
}
bool rightTooLight(uint64_t left, uint64_t right) { return tooLight(right, left); }
bool leftTooLight(uint64_t left, uint64_t right) { return tooLight(left, right); }

// A heavy child is rotated first when its outer side weighs less than 1 / sqrt(2) of its inner side.
bool needsDoubleRotation(uint64_t outer, uint64_t inner) { return 2 * Wide(outer) * outer < Wide(inner) * inner; }

void recomputeWeight(WTreeNodeBase* node) { node->weight_ = WTreeBase::wt(node->left_) + WTreeBase::wt(node->right_); }

// Nodes collected in key order, linked through their left links.
class NodeList {
 public:
  NodeList() : head_(nullptr), tail_(&head_) {}

  void append(WTreeNodeBase* node) {
    node->left_ = nullptr;
    *tail_ = node;
    tail_ = &node->left_;
  }
  void appendInOrder(WTreeNodeBase* node) {
    if (!node) return;
    WTreeNodeBase* left = node->left_;
    WTreeNodeBase* right = node->right_;
    appendInOrder(left);
    node->right_ = nullptr;
    append(node);
    appendInOrder(right);
  }
  WTreeNodeBase* head() const { return head_; }

 private:
  WTreeNodeBase* head_;
  WTreeNodeBase** tail_;
};

// One tree of the node between two balanced trees whose keys lie before and after its key.
WTreeNodeBase* join(WTreeNodeBase* left, WTreeNodeBase* node, WTreeNodeBase* right) {
  const uint32_t leftWeight = WTreeBase::wt(left);
  const uint32_t rightWeight = WTreeBase::wt(right);
  if (rightTooLight(leftWeight, rightWeight)) {
    left->right_ = join(left->right_, node, right);
    recomputeWeight(left);
    WTreeBase::checkrots(&left);
    return left;
  }
  if (leftTooLight(leftWeight, rightWeight)) {
    right->left_ = join(left, node, right->left_);
    recomputeWeight(right);
    WTreeBase::checkrots(&right);
    return right;
  }
  node->left_ = left;
  node->right_ = right;
  node->weight_ = leftWeight + rightWeight;
  return node;
}

WTreeNodeBase* takeMin(WTreeNodeBase** link) {
  WTreeNodeBase* node = *link;
  if (!node->left_) {
    *link = node->right_;
    node->right_ = nullptr;
    return node;
  }
  WTreeNodeBase* taken = takeMin(&node->left_);
  --node->weight_;
  WTreeBase::checkrots(link);
  return taken;
}

WTreeNodeBase* takeMax(WTreeNodeBase** link) {
  WTreeNodeBase* node = *link;
  if (!node->right_) {
    *link = node->left_;
    node->left_ = nullptr;
    return node;
  }
  WTreeNodeBase* taken = takeMax(&node->right_);
  --node->weight_;
  WTreeBase::checkrots(link);
  return taken;
}

// One tree of two balanced trees whose keys all lie before, respectively after, each other.
WTreeNodeBase* merge(WTreeNodeBase* left, WTreeNodeBase* right) {
  if (!left) return right;
  if (!right) return left;
  WTreeNodeBase* middle = WTreeBase::wt(left) > WTreeBase::wt(right) ? takeMax(&left) : takeMin(&right);
  return join(left, middle, right);
}

// Unlinks the node at the link, its subtrees taking its place.
WTreeNodeBase* takeOut(WTreeNodeBase** link) {
  WTreeNodeBase* node = *link;
  *link = merge(node->left_, node->right_);
  node->left_ = nullptr;
  node->right_ = nullptr;
  return node;
}

bool insertAt(WTreeNodeBase** link, WTreeNodeBase* node, Compare compare) {
  WTreeNodeBase* at = *link;
  if (!at) {
    node->weight_ = 2;
    node->left_ = nullptr;
    node->right_ = nullptr;
    *link = node;
    return true;
  }
  const int order = compare(WTreeBase::keyOf(at), WTreeBase::keyOf(node));
  if (order == 0) return false;
  if (!insertAt(order < 0 ? &at->left_ : &at->right_, node, compare)) return false;
  ++at->weight_;
  WTreeBase::adjust(link);
  return true;
}

WTreeNodeBase* removeEqual(WTreeNodeBase** link, const void* key, Compare compare) {
  WTreeNodeBase* at = *link;
  if (!at) return nullptr;
  const int order = compare(WTreeBase::keyOf(at), key);
  if (order == 0) return takeOut(link);
  WTreeNodeBase* removed = removeEqual(order < 0 ? &at->left_ : &at->right_, key, compare);
  if (removed) {
    --at->weight_;
    WTreeBase::adjust(link);
  }
  return removed;
}

WTreeNodeBase* removeLeastNotBefore(WTreeNodeBase** link, const void* key, Compare compare) {
  WTreeNodeBase* at = *link;
  if (!at) return nullptr;
  const int order = compare(WTreeBase::keyOf(at), key);
  if (order == 0) return takeOut(link);
  WTreeNodeBase* removed = removeLeastNotBefore(order < 0 ? &at->left_ : &at->right_, key, compare);
  if (!removed) return order < 0 ? takeOut(link) : nullptr;
  --at->weight_;
  WTreeBase::adjust(link);
  return removed;
}

// Appends to the list every node of the subtree at the link whose key lies in the range, in key order, and
// leaves the rest as one balanced tree at the link.
void removeRange(const void* lowKey, const void* highKey, bool highIncluded, const void* lowBound,
                 const void* highBound, WTreeNodeBase** link, Compare compare, NodeList& removed) {
  WTreeNodeBase* at = *link;
  if (!at) return;
  if (lowBound && highBound && compare(lowKey, lowBound) >= 0 && compare(highKey, highBound) <= 0) {
    removed.appendInOrder(at);
    *link = nullptr;
    return;
  }
  const void* key = WTreeBase::keyOf(at);
  const int fromLow = compare(key, lowKey);
  const int fromHigh = compare(key, highKey);
  const bool inRange = fromLow <= 0 && (fromHigh > 0 || (highIncluded && fromHigh == 0));
  if (fromLow < 0) removeRange(lowKey, highKey, highIncluded, lowBound, key, &at->left_, compare, removed);
  WTreeNodeBase* left = at->left_;
  if (inRange) removed.append(at);
  if (fromHigh > 0) removeRange(lowKey, highKey, highIncluded, key, highBound, &at->right_, compare, removed);
  WTreeNodeBase* right = at->right_;
  if (inRange) {
    at->right_ = nullptr;
    *link = merge(left, right);
  } else {
    *link = join(left, at, right);
  }
}

uint32_t depthAux(const WTreeNodeBase* node) {
  if (!node) return 0;
  const uint32_t left = depthAux(node->left_);
  const uint32_t right = depthAux(node->right_);
  return 1 + (left > right ? left : right);
}

}  // namespace

bool WTreeBase::insert(WTreeNodeBase* node, Compare compare) { return insertAt(&top_, node, compare); }

WTreeNodeBase* WTreeBase::remove(WTreeNodeBase* node, Compare compare) {
  return removeEqual(&top_, keyOf(node), compare);
}

WTreeNodeBase* WTreeBase::removesup(WTreeNodeBase* node, Compare compare) {
  return removeLeastNotBefore(&top_, keyOf(node), compare);
}

WTreeNodeBase* WTreeBase::remove(const void* lowKey, const void* highKey, const void* lowBound,
                                 const void* highBound, WTreeNodeBase** link, Compare compare) {
  NodeList removed;
  removeRange(lowKey, highKey, false, lowBound, highBound, link, compare, removed);
  return removed.head();
}

WTreeNodeBase* WTreeBase::removeC(const void* lowKey, const void* highKey, const void* lowBound,
                                  const void* highBound, WTreeNodeBase** link, Compare compare) {
  NodeList removed;
  removeRange(lowKey, highKey, true, lowBound, highBound, link, compare, removed);
  return removed.head();
}

WTreeNodeBase* WTreeBase::minNode() const {
  WTreeNodeBase* node = top_;
  if (!node) return nullptr;
  while (node->left_) node = node->left_;
  return node;
}

WTreeNodeBase* WTreeBase::nextNode(const WTreeNodeBase* node, Compare compare) const {
  const void* key = keyOf(node);
  WTreeNodeBase* after = nullptr;
  WTreeNodeBase* at = top_;
  while (at) {
    const int order = compare(keyOf(at), key);
    if (order < 0) {
      after = at;
      at = at->left_;
    } else if (order > 0) {
      at = at->right_;
    } else {
      if (!at->right_) return after;
      at = at->right_;
      while (at->left_) at = at->left_;
      return at;
    }
  }
  return after;
}

uint32_t WTreeBase::size() const { return sizeAux(top_); }

uint32_t WTreeBase::depth() const { return depthAux(top_); }

WTreeNodeBase* WTreeBase::prune(WTreeNodeBase** link) {
  NodeList pruned;
  pruned.appendInOrder(*link);
  *link = nullptr;
  return pruned.head();
}

void WTreeBase::lrot(WTreeNodeBase** link) {
  WTreeNodeBase* node = *link;
  WTreeNodeBase* right = node->right_;
  node->right_ = right->left_;
  right->left_ = node;
  recomputeWeight(node);
  recomputeWeight(right);
  *link = right;
}

void WTreeBase::rrot(WTreeNodeBase** link) {
  WTreeNodeBase* node = *link;
  WTreeNodeBase* left = node->left_;
  node->left_ = left->right_;
  left->right_ = node;
  recomputeWeight(node);
  recomputeWeight(left);
  *link = left;
}

bool WTreeBase::adjust(WTreeNodeBase** link) {
  WTreeNodeBase* node = *link;
  if (!node) return false;
  const uint64_t left = wt(node->left_);
  const uint64_t right = wt(node->right_);
  if (rightTooLight(left, right)) {
    if (needsDoubleRotation(wt(node->left_->left_), wt(node->left_->right_))) lrot(&node->left_);
    rrot(link);
    return true;
  }
  if (leftTooLight(left, right)) {
    if (needsDoubleRotation(wt(node->right_->right_), wt(node->right_->left_))) rrot(&node->right_);
    lrot(link);
    return true;
  }
  return false;
}

void WTreeBase::checkrots(WTreeNodeBase** link) {
  while (adjust(link)) {
  }
}

uint32_t WTreeBase::sizeAux(const WTreeNodeBase* node) {
  if (!node) return 0;
  return 1 + sizeAux(node->left_) + sizeAux(node->right_);
}

}  // namespace Utils
