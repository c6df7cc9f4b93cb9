// The cursor over a persistent B-tree: a position (node and entry index) that searches, steps through the
// entries in order, changes values, and inserts or removes entries while keeping the nodes filled. With
// demand set it loads the nodes it goes to; with demand clear it only enters nodes already in memory.
#pragma once

#include <cstdint>

#include "jkstore/btree.h"
#include "jkstore/btree_node.h"
#include "jkstore/oid_ref.h"
#include "jutils/vector.h"

template <class K, class V, int multi>
class BTreeCursor {
 public:
  typedef BTree<K, V, multi> Tree;
  typedef BTreeNode<K, V, multi> Node;
  typedef JtOIDRef<Node> NodeRef;
  typedef Utils::Vector<JtOIDRefBase> NodeList;

  // Pins the tree, resets, then goes to the first entry.
  BTreeCursor(Tree& tree, bool demand);
  // Pins the tree and stands at its top node, index 0, without going down to the first entry: for searches
  // from the top, which need no node but the ones on their way.
  static BTreeCursor atTop(Tree& tree, bool demand);
  BTreeCursor(const BTreeCursor& other) = default;
  BTreeCursor& operator=(const BTreeCursor& other) = default;
  ~BTreeCursor() = default;

  Tree& tree() const { return *tree_; }
  const NodeRef& node() const { return node_; }
  unsigned int index() const { return index_; }
  void index(unsigned int index) { index_ = index; }
  bool demand() const { return demand_; }
  void demand(bool demand) { demand_ = demand; }
  // On an entry: a node and an index below its key count.
  bool valid() const;
  // In a leaf, where an entry is inserted without children.
  bool atLeaf() const;

  // The top node, index 0.
  void reset();
  // Down the child at the index while it is available, each time at index 0.
  void first();
  // Down the child after the index while it is available, each time at the child's last entry.
  void last();
  // Moves n entries forward (n > 0) or backward (n < 0) in entry order; past either end the cursor is
  // invalid. A node that cannot be entered on the way also ends it.
  void step(int n);
  // Searches the key from the current node downward (reset first for a search from the top). True on the
  // entry found; false with the cursor at the last node reached and the insertion index. With multi = 1 a
  // match continues back to the first entry of the key's run.
  bool seek(const K& key);
  // Searches the (key, value) pair from the top, pairs ordered by key, then value.
  bool seekEntry(const K& key, const V& value);
  // From an entry with a child at the index (an equal pair met in an inner node): to just after the last
  // entry of the rightmost leaf of that child, where an equal pair is inserted. Nothing in a leaf.
  void toInsertionLeaf();

  // The entry at the cursor; a shared empty key or null value when the cursor is not valid. The references
  // point into the node and stay valid while it stays in memory and unchanged.
  const K& key() const;
  const V& value() const;
  // The value at the cursor when the node has built it; null when the cursor is not valid or the value still
  // waits in the node's stored image (so nothing of it is in memory).
  const V* builtValue() const;
  // Replaces the value at the cursor and marks the node modified; nothing when the cursor is not valid.
  void setValue(const V& value);

  // Node-level insertion at the cursor: (key, value) with left child `left` at the index, `right` after it
  // when the node had no children yet; then an overflow is redistributed with a sibling or splits the node
  // (up to a new top). Every node made is appended to `created` when given.
  void insertHere(const K& key, const V& value, const NodeRef& left, const NodeRef& right, NodeList* created);
  // Removes the entry at the cursor (an inner entry is replaced by its in-order successor, which is removed
  // from its leaf) and rebalances. Nodes emptied by merges are appended to `emptied` when given. False when
  // the cursor is not on an entry or the successor cannot be reached.
  bool removeHere(NodeList* emptied);

 private:
  friend class BTree<K, V, multi>;

  // Pins the tree and stands at no node, loading the nodes it goes to: for the tree's insertions and
  // removals, which search from the top.
  explicit BTreeCursor(Tree& tree) : tree_(&tree), index_(0), demand_(true) {}

  // The current node in memory, null when there is none.
  Node* here() const { return pin_.valid() ? &*pin_ : nullptr; }
  void enter(const NodeRef& ref, const JtProtector<Node>& pin, unsigned int index);
  void clear();
  // Pins the node when it is available (loading it with demand set); false for a null or absent node.
  bool available(const NodeRef& ref, JtProtector<Node>& pin) const;
  // Pins the node, loading it when needed; false for a null node or a failed load.
  static bool fetch(const JtOIDRefBase& ref, JtProtector<Node>& pin);
  // Binary search of the node's keys; on a miss `index` is the insertion position.
  static bool locate(const Node& node, const K& key, unsigned int& index);
  static bool locateEntry(const Node& node, const K& key, const V& value, unsigned int& index);
  // Asks for the keys of both probes that may follow the one at `middle`, so that their cache misses overlap
  // this probe's compare in place of following it.
  static void prefetchNextProbes(const Node& node, int low, int middle, int high);
  unsigned int stepForward(unsigned int remaining);
  unsigned int stepBackward(unsigned int remaining);
  void moveToRunStart(const K& key);
  void overflow(NodeList* created);
  void moveRight(Node& node, Node& parent, unsigned int position, Node& sibling);
  void moveLeft(Node& node, Node& parent, unsigned int position, Node& sibling);
  void split(NodeList* created);
  void rebalance(NodeList* emptied);
  void merge(Node& left, Node& parent, unsigned int separator, Node& right, NodeList* emptied);
  void rotateRight(Node& node, Node& parent, unsigned int position, Node& left);
  void rotateLeft(Node& node, Node& parent, Node& right);
  // For two nodes of one level: when they are leaves, both let go of their null children (true).
  static bool shedLeafChildren(Node& node, Node& other);
  // Makes `node` the parent of each non-null child in [first, last) of its child list, marking them modified.
  static void adopt(Node& node, unsigned int first, unsigned int last);
  unsigned int minimumFill() const;

  JtProtector<Tree> tree_;
  NodeRef node_;
  JtProtector<Node> pin_;
  uint32_t index_;
  bool demand_;
};

template <class K, class V, int multi>
BTreeCursor<K, V, multi>::BTreeCursor(Tree& tree, bool demand) : tree_(&tree), index_(0), demand_(demand) {
  reset();
  first();
}

template <class K, class V, int multi>
BTreeCursor<K, V, multi> BTreeCursor<K, V, multi>::atTop(Tree& tree, bool demand) {
  BTreeCursor cursor(tree);
  cursor.demand_ = demand;
  cursor.reset();
  return cursor;
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::valid() const {
  const Node* node = here();
  return node && index_ < node->keyCount();
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::atLeaf() const {
  const Node* node = here();
  return node && node->isLeaf();
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::reset() {
  clear();
  JtProtector<Node> pin;
  if (available(tree_->top(), pin)) enter(tree_->top(), pin, 0);
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::enter(const NodeRef& ref, const JtProtector<Node>& pin, unsigned int index) {
  node_ = ref;
  pin_ = pin;
  index_ = index;
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::clear() {
  node_.invalidate();
  pin_.invalidate();
  index_ = 0;
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::available(const NodeRef& ref, JtProtector<Node>& pin) const {
  if (!ref.valid()) return false;
  ref.probe(pin, demand_);
  return pin.valid();
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::fetch(const JtOIDRefBase& ref, JtProtector<Node>& pin) {
  if (!ref.valid()) return false;
  ref.probe(pin, true);
  return pin.valid();
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::first() {
  JtProtector<Node> child;
  while (Node* node = here()) {
    if (index_ >= node->childCount() || !available(node->child(index_), child)) return;
    const NodeRef next = node->child(index_);
    enter(next, child, 0);
  }
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::last() {
  JtProtector<Node> child;
  while (Node* node = here()) {
    if (index_ + 1 >= node->childCount() || !available(node->child(index_ + 1), child)) return;
    if (child->keyCount() == 0) return;
    const NodeRef next = node->child(index_ + 1);
    enter(next, child, child->keyCount() - 1);
  }
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::step(int n) {
  if (n > 0) {
    unsigned int remaining = static_cast<unsigned int>(n);
    while (remaining > 0 && here()) remaining -= stepForward(remaining);
  } else if (n < 0) {
    unsigned int remaining = 0u - static_cast<unsigned int>(n);
    while (remaining > 0 && here()) remaining -= stepBackward(remaining);
  }
}

// One move forward; returns the entries passed. Within an inner node only one entry is passed at a time,
// so that a resident subtree after an absent one is still visited.
template <class K, class V, int multi>
unsigned int BTreeCursor<K, V, multi>::stepForward(unsigned int remaining) {
  Node* node = here();
  JtProtector<Node> next;
  if (index_ + 1 < node->childCount() && available(node->child(index_ + 1), next)) {
    const NodeRef child = node->child(index_ + 1);
    enter(child, next, 0);
    first();
    return 1;
  }
  if (index_ + 1 < node->keyCount()) {
    const unsigned int room = node->keyCount() - 1 - index_;
    const unsigned int moved = !node->isLeaf() ? 1 : (remaining < room ? remaining : room);
    index_ += moved;
    return moved;
  }
  while (node->parent().valid()) {
    const NodeRef parent = node->parent();
    if (!available(parent, next)) break;
    const unsigned int position = next->childPosition(node_);
    enter(parent, next, position);
    node = here();
    if (position < node->keyCount()) return 1;
  }
  clear();
  return remaining;
}

template <class K, class V, int multi>
unsigned int BTreeCursor<K, V, multi>::stepBackward(unsigned int remaining) {
  Node* node = here();
  JtProtector<Node> next;
  if (index_ < node->childCount() && available(node->child(index_), next) && next->keyCount() > 0) {
    const NodeRef child = node->child(index_);
    enter(child, next, next->keyCount() - 1);
    last();
    return 1;
  }
  if (index_ > 0) {
    const unsigned int moved = !node->isLeaf() ? 1 : (remaining < index_ ? remaining : index_);
    index_ -= moved;
    return moved;
  }
  while (node->parent().valid()) {
    const NodeRef parent = node->parent();
    if (!available(parent, next)) break;
    const unsigned int position = next->childPosition(node_);
    enter(parent, next, position);
    node = here();
    if (position > 0 && position <= node->keyCount()) {
      index_ = position - 1;
      return 1;
    }
  }
  clear();
  return remaining;
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::prefetchNextProbes(const Node& node, int low, int middle, int high) {
  node.prefetchKey(static_cast<unsigned int>((low + middle) / 2));
  node.prefetchKey(static_cast<unsigned int>((middle + high) / 2));
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::locate(const Node& node, const K& key, unsigned int& index) {
  bool found = false;
  if (node.locatePacked(key, index, found)) return found;
  int low = -1;
  int high = static_cast<int>(node.keyCount());
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    prefetchNextProbes(node, low, middle, high);
    const int order = node.compareKey(middle, key);
    if (order == 0) {
      index = static_cast<unsigned int>(middle);
      return true;
    }
    if (order > 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  index = static_cast<unsigned int>(high);
  return false;
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::locateEntry(const Node& node, const K& key, const V& value, unsigned int& index) {
  int low = -1;
  int high = static_cast<int>(node.keyCount());
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    prefetchNextProbes(node, low, middle, high);
    int order = node.compareKey(middle, key);
    if (order == 0) order = BTreeEntryTraits<V>::compare(node.value(middle), value);
    if (order == 0) {
      index = static_cast<unsigned int>(middle);
      return true;
    }
    if (order > 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  index = static_cast<unsigned int>(high);
  return false;
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::seek(const K& key) {
  JtProtector<Node> child;
  while (Node* node = here()) {
    if (locate(*node, key, index_)) {
      if (multi) moveToRunStart(key);
      return true;
    }
    if (index_ >= node->childCount() || !available(node->child(index_), child)) return false;
    const NodeRef next = node->child(index_);
    enter(next, child, 0);
  }
  return false;
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::seekEntry(const K& key, const V& value) {
  reset();
  JtProtector<Node> child;
  while (Node* node = here()) {
    if (locateEntry(*node, key, value, index_)) return true;
    if (index_ >= node->childCount() || !available(node->child(index_), child)) return false;
    const NodeRef next = node->child(index_);
    enter(next, child, 0);
  }
  return false;
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::toInsertionLeaf() {
  Node* node = here();
  JtProtector<Node> child;
  if (!node || index_ >= node->childCount() || !fetch(node->child(index_), child)) return;
  if (child->keyCount() == 0) return;
  const NodeRef next = node->child(index_);
  enter(next, child, child->keyCount() - 1);
  const bool demand = demand_;
  demand_ = true;
  last();
  demand_ = demand;
  ++index_;
}

// Steps back while the entry before still holds the key, ending on the first entry of the run.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::moveToRunStart(const K& key) {
  while (true) {
    const NodeRef node = node_;
    const JtProtector<Node> pin = pin_;
    const unsigned int index = index_;
    step(-1);
    if (!valid() || BTreeEntryTraits<K>::compare(this->key(), key) != 0) {
      enter(node, pin, index);
      return;
    }
  }
}

template <class K, class V, int multi>
const K& BTreeCursor<K, V, multi>::key() const {
  return valid() ? static_cast<const Node*>(here())->keys()[index_] : BTreeNullEntry<K>::value();
}

template <class K, class V, int multi>
const V& BTreeCursor<K, V, multi>::value() const {
  return valid() ? here()->value(index_) : BTreeNullEntry<V>::value();
}

template <class K, class V, int multi>
const V* BTreeCursor<K, V, multi>::builtValue() const {
  return valid() ? here()->builtValue(index_) : nullptr;
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::setValue(const V& value) {
  if (!valid()) return;
  here()->values()[index_] = value;
  here()->modified(true);
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::insertHere(const K& key, const V& value, const NodeRef& left, const NodeRef& right,
                                          NodeList* created) {
  Node* node = here();
  if (!node) return;
  node->modified(true);
  node->keys().insert(key, index_);
  node->values().insert(value, index_);
  if (left.valid() || right.valid()) {
    node->childList().insert(left, index_);
    if (node->childList().count() < 2) node->childList().insert(right, index_ + 1);
  } else {
    node->shedNullChildren();
  }
  if (node->order() != 0 && node->keyCount() >= node->order()) overflow(created);
}

// The current node holds as many keys as its order: hand entries to a sibling with room through the
// parent, or split.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::overflow(NodeList* created) {
  Node& node = *here();
  const unsigned int order = node.order();
  JtProtector<Node> parent;
  if (node.parent().valid()) {
    if (!fetch(node.parent(), parent)) return;
    const unsigned int position = parent->childPosition(node_);
    JtProtector<Node> sibling;
    unsigned int siblingKeys = order;
    bool right = false;
    if (position < parent->keyCount() && fetch(parent->childList()[position + 1], sibling)) {
      siblingKeys = sibling->keyCount();
      right = true;
    }
    if (siblingKeys >= order - 1 && position > 0) {
      siblingKeys = order;
      right = false;
      if (fetch(parent->childList()[position - 1], sibling)) siblingKeys = sibling->keyCount();
    }
    if (siblingKeys < order - 1) {
      if (right) {
        moveRight(node, *parent, position, *sibling);
      } else {
        moveLeft(node, *parent, position, *sibling);
      }
      return;
    }
  }
  split(created);
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::moveRight(Node& node, Node& parent, unsigned int position, Node& sibling) {
  const unsigned int count = node.keyCount();
  const unsigned int kept = (sibling.keyCount() + count) / 2;
  const unsigned int moved = count - kept - 1;
  const bool leaves = shedLeafChildren(node, sibling);
  sibling.keys().insert(parent.keys()[position], 0);
  sibling.keys().insert(node.keys().data() + kept + 1, moved, 0);
  sibling.values().insert(parent.values()[position], 0);
  sibling.values().insert(node.values().data() + kept + 1, moved, 0);
  if (!leaves) sibling.childList().insert(node.childList().data() + kept + 1, moved + 1, 0);
  parent.keys()[position] = node.keys()[kept];
  parent.values()[position] = node.values()[kept];
  node.keys().removeAt(kept, count);
  node.values().removeAt(kept, count);
  if (!leaves) node.childList().removeAt(kept + 1, count + 1);
  adopt(sibling, 0, count - kept);
  sibling.modified(true);
  parent.modified(true);
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::moveLeft(Node& node, Node& parent, unsigned int position, Node& sibling) {
  const unsigned int count = node.keyCount();
  const unsigned int moved = count - (sibling.keyCount() + count) / 2;
  const bool leaves = shedLeafChildren(node, sibling);
  const unsigned int firstTaken = sibling.childList().count();
  sibling.keys().insert(parent.keys()[position - 1], sibling.keyCount());
  sibling.keys().insert(node.keys().data(), moved - 1, sibling.keyCount());
  sibling.values().insert(parent.values()[position - 1], sibling.values().count());
  sibling.values().insert(node.values().data(), moved - 1, sibling.values().count());
  if (!leaves) sibling.childList().insert(node.childList().data(), moved, sibling.childList().count());
  parent.keys()[position - 1] = node.keys()[moved - 1];
  parent.values()[position - 1] = node.values()[moved - 1];
  node.keys().removeAt(0, moved);
  node.values().removeAt(0, moved);
  if (!leaves) node.childList().removeAt(0, moved);
  adopt(sibling, firstTaken, sibling.childList().count());
  sibling.modified(true);
  parent.modified(true);
}

// The lower half goes to a new left node; the median goes up into the parent, or into a new top.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::split(NodeList* created) {
  Node& node = *here();
  const unsigned int half = node.keyCount() / 2;
  Node* left = new Node(node.order());
  const NodeRef leftRef = left->self();
  const bool leaves = shedLeafChildren(node, *left);
  left->keys().insert(node.keys().data(), half, 0);
  left->values().insert(node.values().data(), half, 0);
  if (!leaves) left->childList().insert(node.childList().data(), half + 1, 0);
  adopt(*left, 0, half + 1);
  const K median = node.keys()[half];
  const V medianValue = node.values()[half];
  node.keys().removeAt(0, half + 1);
  node.values().removeAt(0, half + 1);
  if (!leaves) node.childList().removeAt(0, half + 1);
  if (created) created->add(leftRef);
  const NodeRef nodeRef = node_;
  if (node.parent().valid()) {
    JtProtector<Node> parent;
    if (!fetch(node.parent(), parent)) return;
    left->parent(node.parent());
    const NodeRef parentRef = node.parent();
    enter(parentRef, parent, parent->childPosition(nodeRef));
    insertHere(median, medianValue, leftRef, nodeRef, created);
    return;
  }
  Node* top = new Node(node.order());
  const NodeRef topRef = top->self();
  top->keys().insert(median, 0);
  top->values().insert(medianValue, 0);
  top->childList().insert(leftRef, 0);
  top->childList().insert(nodeRef, 1);
  left->parent(topRef);
  node.parent(topRef);
  if (created) created->add(topRef);
  tree_->top(topRef);
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::shedLeafChildren(Node& node, Node& other) {
  if (!node.isLeaf()) return false;
  node.shedNullChildren();
  other.shedNullChildren();
  return true;
}

template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::adopt(Node& node, unsigned int first, unsigned int last) {
  JtProtector<Node> child;
  for (unsigned int i = first; i < last && i < node.childList().count(); ++i) {
    if (!fetch(node.childList()[i], child)) continue;
    child->parent(node.JtStorableBase::self());
    child->modified(true);
  }
}

template <class K, class V, int multi>
bool BTreeCursor<K, V, multi>::removeHere(NodeList* emptied) {
  if (!valid()) return false;
  Node* node = here();
  if (index_ + 1 < node->childList().count() && node->childList()[index_ + 1].valid()) {
    BTreeCursor successor(*this);
    successor.demand_ = true;
    successor.step(1);
    if (!successor.valid() || !successor.here()->isLeaf()) return false;
    node->keys()[index_] = successor.key();
    node->values()[index_] = successor.value();
    node->modified(true);
    return successor.removeHere(emptied);
  }
  node->keys().removeAt(index_);
  node->values().removeAt(index_);
  node->shedNullChildren();
  node->modified(true);
  rebalance(emptied);
  return true;
}

template <class K, class V, int multi>
unsigned int BTreeCursor<K, V, multi>::minimumFill() const {
  const int fill = static_cast<int>(tree_->order()) / 2 - 1;
  return fill < 1 ? 1u : static_cast<unsigned int>(fill);
}

// Brings the current node back to the minimum fill: merge with a sibling at most that full, else borrow one
// entry from it; a merge may leave the parent short in turn. An empty top gives way to its first child.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::rebalance(NodeList* emptied) {
  const unsigned int minimum = minimumFill();
  while (Node* node = here()) {
    if (node->keyCount() >= minimum) return;
    if (!node->parent().valid()) {
      if (node->keyCount() > 0) return;
      const NodeRef child = node->childList().count() > 0 ? node->childList()[0] : NodeRef();
      JtProtector<Node> pin;
      if (fetch(child, pin)) {
        pin->parent(JtOIDRefBase());
        pin->modified(true);
      }
      tree_->top(child);
      reset();
      return;
    }
    JtProtector<Node> parent;
    if (!fetch(node->parent(), parent)) return;
    const unsigned int position = parent->childPosition(node_);
    if (position >= parent->childList().count() || parent->childList().count() < 2) return;
    const NodeRef siblingRef = parent->childList()[position > 0 ? position - 1 : 1];
    JtProtector<Node> sibling;
    if (!fetch(siblingRef, sibling)) return;
    const NodeRef parentRef = node->parent();
    if (sibling->keyCount() > minimum) {
      if (position > 0) {
        rotateRight(*node, *parent, position, *sibling);
      } else {
        rotateLeft(*node, *parent, *sibling);
      }
      return;
    }
    if (position > 0) {
      merge(*sibling, *parent, position - 1, *node, emptied);
    } else {
      merge(*node, *parent, 0, *sibling, emptied);
    }
    enter(parentRef, parent, 0);
  }
}

// `left` absorbs the separator and everything of `right`, which leaves the parent and goes to `emptied`.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::merge(Node& left, Node& parent, unsigned int separator, Node& right,
                                     NodeList* emptied) {
  const bool leaves = shedLeafChildren(left, right);
  const unsigned int firstTaken = left.childList().count();
  left.keys().insert(parent.keys()[separator], left.keyCount());
  left.values().insert(parent.values()[separator], left.values().count());
  left.keys().insert(right.keys().data(), right.keyCount(), left.keyCount());
  left.values().insert(right.values().data(), right.values().count(), left.values().count());
  if (!leaves) left.childList().insert(right.childList().data(), right.childList().count(), left.childList().count());
  left.modified(true);
  adopt(left, firstTaken, left.childList().count());
  const NodeRef rightRef = right.self();
  if (emptied) emptied->add(rightRef);
  right.keys().purge();
  right.values().purge();
  right.dropChildren();
  right.parent(JtOIDRefBase());
  parent.keys().removeAt(separator);
  parent.values().removeAt(separator);
  parent.childList().removeAt(separator + 1);
  parent.modified(true);
}

// One entry comes from the left sibling through the separator.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::rotateRight(Node& node, Node& parent, unsigned int position, Node& left) {
  const unsigned int last = left.keyCount() - 1;
  const bool leaves = shedLeafChildren(node, left);
  node.keys().insert(parent.keys()[position - 1], 0);
  node.values().insert(parent.values()[position - 1], 0);
  if (!leaves) node.childList().insert(left.childList()[last + 1], 0);
  adopt(node, 0, 1);
  parent.keys()[position - 1] = left.keys()[last];
  parent.values()[position - 1] = left.values()[last];
  left.keys().removeAt(last);
  left.values().removeAt(last);
  if (!leaves) left.childList().removeAt(last + 1);
  node.modified(true);
  left.modified(true);
  parent.modified(true);
}

// One entry comes from the right sibling through the separator.
template <class K, class V, int multi>
void BTreeCursor<K, V, multi>::rotateLeft(Node& node, Node& parent, Node& right) {
  const bool leaves = shedLeafChildren(node, right);
  node.keys().insert(parent.keys()[0], node.keyCount());
  node.values().insert(parent.values()[0], node.values().count());
  if (!leaves) {
    node.childList().insert(right.childList()[0], node.childList().count());
    adopt(node, node.childList().count() - 1, node.childList().count());
  }
  parent.keys()[0] = right.keys()[0];
  parent.values()[0] = right.values()[0];
  right.keys().removeAt(0);
  right.values().removeAt(0);
  if (!leaves) right.childList().removeAt(0);
  node.modified(true);
  right.modified(true);
  parent.modified(true);
}
