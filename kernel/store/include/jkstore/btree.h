// The store's persistent ordered map: a B-tree whose nodes are stored objects of their own, loaded on demand
// through their references. The tree object holds only its order (the most children a node may have) and
// the reference of its top node; entries are ordered by key, then by value.
#pragma once

#include <cstdint>

#include "jkstore/btree_node.h"
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jutils/vector.h"

template <class K, class V, int multi>
class BTreeCursor;

template <class K, class V, int multi>
class BTree : public JtStorable<BTree<K, V, multi>> {
 public:
  JT_STREAMABLE_MEMBERS(BTree)

  typedef BTreeNode<K, V, multi> Node;
  typedef JtOIDRef<Node> NodeRef;
  typedef BTreeCursor<K, V, multi> Cursor;
  typedef Utils::Vector<JtOIDRefBase> NodeList;
  // Tells whether the entry holding the value is unused; called with null after each node displaced.
  typedef bool (*UnusedTest)(const V* value);
  // A step of the node walk: the node and the walk's argument.
  typedef void (*NodeVisitor)(Node& node, void* argument);

  // Order 0 and no top; a tree of order 0 never splits its node.
  BTree() : order_(0) {}
  explicit BTree(JtRegBlank* blank) : JtStorable<BTree>(blank), order_(0) {}
  explicit BTree(unsigned int order) : order_(order) {}
  // Copies share the top node.
  BTree(const BTree& other) = default;
  BTree& operator=(const BTree& other) = default;
  // Displaces the resident nodes (empty), frees the nodes never stored unless a copy still shares them, and
  // drops the top reference.
  ~BTree() override;

  unsigned int order() const { return order_; }
  void order(unsigned int order) { order_ = order; }
  const NodeRef& top() const { return top_; }
  // Sets the top and marks the tree modified.
  void top(const JtOIDRefBase& top);

  // Adds the pair, which must not be in the tree yet (with multi = 1 it may be); true unless a node on the
  // way to the leaf could not be loaded. Every node made is appended to `created` when given.
  bool insert(const K& key, const V& value, NodeList* created = nullptr);
  // Removes the entry of that key and value; false when there is none. Nodes emptied by merges are appended
  // to `emptied` when given (an old top left empty is not).
  bool remove(const K& key, const V& value, NodeList* emptied = nullptr);
  // Removes one entry of that key: the one a search from the top ends on.
  bool remove(const K& key, NodeList* emptied = nullptr);

  // The number of entries; loads every node.
  unsigned int size();
  // Displaces every resident node below the top; the entries stay in the tree.
  void empty();
  // Displaces each resident node below the top that has no resident child and whose values the test all
  // declares unused (a value still in the node's stored image is unused); returns 0 (counting is the test's).
  unsigned int swapUnusedNodes(UnusedTest test);
  // Post-order walk from the top: each available child (loaded when `load`, else only resident ones), then
  // the node itself.
  void walk(NodeVisitor visitor, void* argument, bool load);

  // Adds the node's key count to the unsigned counter `argument`.
  static void countKeys(Node& node, void* argument);
  // The displacement step of swapUnusedNodes; `argument` points at the UnusedTest.
  static void nodeSwapper(Node& node, void* argument);

  // 'i' order, then the top node's OID.
  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;
  // 28, plus the top node's load size when there is a top (the top is loaded for it).
  unsigned int loadSize() const override;
  // Depth 0 fetches the top's record, 1 the top node in memory, deeper ones what the top node points at.
  void prefetchOwned(unsigned int depth) const override;

 private:
  static void walkNode(const JtOIDRefBase& ref, NodeVisitor visitor, void* argument, bool load);
  static void displaceChildren(Node& node, void* argument);
  static void cutUnstoredParent(Node& node, void* argument);
  // The teardown of a resident top without children, under a single pin; false when the top has children,
  // which the full walk tears down. A top out of memory leaves nothing to tear down.
  bool tearDownLeafTop();
  // Whether anything but this tree and the top's own children holds the top (true for a top out of memory).
  bool topShared() const;
  bool topShared(const Node& top) const;
  // A cursor that loads nodes, made without walking down to the first entry.
  Cursor loadingCursor();

  NodeRef top_;
  uint32_t order_;
};

template <class K, class V, int multi>
typename BTree<K, V, multi>::RegMan BTree<K, V, multi>::reg_;

template <class K, class V, int multi>
BTree<K, V, multi>::RegMan::RegMan() : StreamableRegistrar(BTree::thisClassName(), BTree::builderFn, nullptr, 0) {}

template <class K, class V, int multi>
JtStreamable* BTree<K, V, multi>::builderFn() {
  return new BTree(static_cast<JtRegBlank*>(nullptr));
}

template <class K, class V, int multi>
BTree<K, V, multi>::~BTree() {
  if (!tearDownLeafTop()) {
    empty();
    if (!topShared()) walk(cutUnstoredParent, nullptr, false);
  }
  top_.invalidate();
}

template <class K, class V, int multi>
bool BTree<K, V, multi>::tearDownLeafTop() {
  JtProtector<Node> top;
  top_.probe(top, false);
  if (!top.valid()) return true;
  if (top->childCount() != 0) return false;
  if (!topShared(*top)) cutUnstoredParent(*top, nullptr);
  return true;
}

template <class K, class V, int multi>
void BTree<K, V, multi>::top(const JtOIDRefBase& top) {
  top_ = top;
  this->modified(true);
}

template <class K, class V, int multi>
typename BTree<K, V, multi>::Cursor BTree<K, V, multi>::loadingCursor() {
  return Cursor(*this);
}

template <class K, class V, int multi>
bool BTree<K, V, multi>::insert(const K& key, const V& value, NodeList* created) {
  Cursor cursor = loadingCursor();
  if (!top_.valid()) {
    const NodeRef node = (new Node(order_))->self();
    top(node);
    if (created) created->add(node);
    cursor.reset();
  } else {
    if (cursor.seekEntry(key, value)) cursor.toInsertionLeaf();
    // A search that a node failing to load stopped above the leaves has no place for the entry.
    if (!cursor.atLeaf()) return false;
  }
  cursor.insertHere(key, value, NodeRef(), NodeRef(), created);
  return true;
}

template <class K, class V, int multi>
bool BTree<K, V, multi>::remove(const K& key, const V& value, NodeList* emptied) {
  Cursor cursor = loadingCursor();
  return cursor.seekEntry(key, value) && cursor.removeHere(emptied);
}

template <class K, class V, int multi>
bool BTree<K, V, multi>::remove(const K& key, NodeList* emptied) {
  Cursor cursor = loadingCursor();
  cursor.reset();
  return cursor.seek(key) && cursor.removeHere(emptied);
}

template <class K, class V, int multi>
unsigned int BTree<K, V, multi>::size() {
  unsigned int count = 0;
  walk(countKeys, &count, true);
  return count;
}

template <class K, class V, int multi>
void BTree<K, V, multi>::empty() {
  walk(displaceChildren, nullptr, false);
}

template <class K, class V, int multi>
unsigned int BTree<K, V, multi>::swapUnusedNodes(UnusedTest test) {
  walk(nodeSwapper, &test, false);
  return 0;
}

template <class K, class V, int multi>
void BTree<K, V, multi>::walk(NodeVisitor visitor, void* argument, bool load) {
  if (top_.valid()) walkNode(top_, visitor, argument, load);
}

template <class K, class V, int multi>
void BTree<K, V, multi>::walkNode(const JtOIDRefBase& ref, NodeVisitor visitor, void* argument, bool load) {
  JtProtector<Node> pin;
  ref.probe(pin, load);
  if (!pin.valid()) return;
  for (uint32_t i = 0; i < pin->childCount(); ++i) {
    const JtOIDRefBase child = load ? pin->child(i) : pin->residentChild(i);
    if (child.valid()) walkNode(child, visitor, argument, load);
  }
  visitor(*pin, argument);
}

template <class K, class V, int multi>
void BTree<K, V, multi>::countKeys(Node& node, void* argument) {
  *static_cast<unsigned int*>(argument) += node.keyCount();
}

template <class K, class V, int multi>
void BTree<K, V, multi>::nodeSwapper(Node& node, void* argument) {
  const UnusedTest test = *static_cast<UnusedTest*>(argument);
  if (node.hasResidentChild()) return;
  for (uint32_t i = 0; i < node.valueCount(); ++i) {
    const V* value = node.builtValue(i);
    if (value && !test(value)) return;
  }
  if (!node.parent().valid()) return;
  if (node.JtStorableBase::self().displace()) test(nullptr);
}

template <class K, class V, int multi>
void BTree<K, V, multi>::displaceChildren(Node& node, void*) {
  for (uint32_t i = 0; i < node.childCount(); ++i) {
    const JtOIDRefBase child = node.residentChild(i);
    if (child.valid()) child.displace();
  }
}

// A node never stored cannot be displaced; cutting its parent link leaves the parent and child references
// without a cycle, so that the nodes are freed with the last reference to the top.
template <class K, class V, int multi>
void BTree<K, V, multi>::cutUnstoredParent(Node& node, void*) {
  if (!node.JtStorableBase::self().isInterned()) node.parent(JtOIDRefBase());
}

template <class K, class V, int multi>
bool BTree<K, V, multi>::topShared() const {
  JtProtector<Node> top;
  top_.probe(top, false);
  return !top.valid() || topShared(*top);
}

template <class K, class V, int multi>
bool BTree<K, V, multi>::topShared(const Node& top) const {
  unsigned int links = 0;
  for (uint32_t i = 0; i < top.childCount(); ++i) {
    JtProtector<Node> child;
    top.residentChild(i).probe(child, false);
    if (child.valid() && child->parent() == top_) ++links;
  }
  return top_.refCount() > 2 + links;
}

template <class K, class V, int multi>
unsigned int BTree<K, V, multi>::pack(DStream& stream) const {
  unsigned int result = stream.put(static_cast<unsigned int>(order_));
  if (result == 0) result = stream.put(static_cast<const JtOIDRefBase&>(top_));
  return result;
}

template <class K, class V, int multi>
unsigned int BTree<K, V, multi>::unpack(DStream& stream) {
  unsigned int order = 0;
  unsigned int result = stream.get(order);
  if (result != 0) return result;
  order_ = order;
  return stream.get(top_);
}

// The store asks for the size each time the tree enters or leaves its working set: a top in memory is
// measured where it is, without the pin whose release would move the top in that set.
template <class K, class V, int multi>
unsigned int BTree<K, V, multi>::loadSize() const {
  const OIDInfo* const record = top_.info();
  if (record && record->object()) return 28 + record->object()->loadSize();
  JtProtector<Node> top;
  top_.probe(top, true);
  return 28 + (top.valid() ? top->loadSize() : 0);
}

template <class K, class V, int multi>
void BTree<K, V, multi>::prefetchOwned(unsigned int depth) const {
  const OIDInfo* const record = top_.info();
  if (!record || depth == 0) {
    JtStorableBase::prefetch(record, sizeof(OIDInfo));
    return;
  }
  const JtStorableBase* const top = record->object();
  if (depth == 1) {
    JtStorableBase::prefetch(top, sizeof(Node));
  } else if (top) {
    top->prefetchOwned(depth - 2);
  }
}

#include "jkstore/btree_cursor.h"
