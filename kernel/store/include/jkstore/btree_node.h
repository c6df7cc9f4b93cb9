// One node of a persistent B-tree: a stored object holding its order, flags, parent reference and the
// ascending keys, their values and the child references between them. Nodes load on demand through their
// references; the tree and its cursor (btree.h, btree_cursor.h) keep them consistent.
#pragma once

#include <cstdint>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/storable.h"

// How a tree orders and accounts its keys and values. The default orders by the type's own == and <=
// (ascending); a key or value type that needs more specializes it before the tree is instantiated.
template <class T>
struct BTreeEntryTraits {
  // Positive when a sorts after b, 0 when they are equal, negative when a sorts before b.
  static int compare(const T& a, const T& b) { return a == b ? 0 : (a <= b ? -1 : 1); }
  // The bytes one value accounts for in a node's load size.
  static constexpr unsigned int kValueLoadSize = 12;
  // Called for each value of a node just brought into memory.
  static void loaded(T&) {}
};

// OIDs ascend in their natural order: UID::compare gives +1 to the smaller operand.
template <>
struct BTreeEntryTraits<OID> {
  static int compare(const OID& a, const OID& b) { return -a.compare(b); }
  static constexpr unsigned int kValueLoadSize = 12;
  static void loaded(OID&) {}
};

// The entry a cursor gives when it is not on one: a default-made key or value, the null OID for OIDs.
template <class T>
struct BTreeNullEntry {
  static const T& value() {
    static const T null = T();
    return null;
  }
};

template <>
struct BTreeNullEntry<OID> {
  static const OID& value() { return OID::nullOID(); }
};

template <class K, class V, int multi>
class BTreeNode : public JtStorable<BTreeNode<K, V, multi>> {
 public:
  JT_STREAMABLE_MEMBERS(BTreeNode)

  typedef JtOIDRef<BTreeNode> Ref;
  typedef StreamableOrderedVector<K> Keys;
  typedef StreamableVector<V> Values;
  typedef StreamableVector<Ref> Children;

  // Flag bit 0: the store manager may swap the node out.
  static constexpr unsigned int kSwappable = 1;
  static constexpr unsigned int kBrand = 349;

  // A new node with its own record; order 0.
  BTreeNode() : order_(0), flags_(0) {}
  // A blank node for loading (null) or a node with the wanted OID.
  explicit BTreeNode(JtRegBlank* blank) : JtStorable<BTreeNode>(blank), order_(0), flags_(0) {}
  // A new node of the tree's order.
  explicit BTreeNode(unsigned int order) : order_(static_cast<uint16_t>(order)), flags_(0) {}
  BTreeNode(const BTreeNode& other) = default;
  BTreeNode& operator=(const BTreeNode& other) = default;
  ~BTreeNode() override = default;

  unsigned int order() const { return order_; }
  void order(unsigned int order) { order_ = static_cast<uint16_t>(order); }
  unsigned int flags() const { return flags_; }
  void flags(unsigned int flags) { flags_ = static_cast<uint16_t>(flags); }
  // Null for the top node.
  const Ref& parent() const { return parent_; }
  void parent(const JtOIDRefBase& parent) { parent_ = parent; }

  unsigned int keyCount() const { return keys_.count(); }
  Keys& keys() { return keys_; }
  const Keys& keys() const { return keys_; }
  Values& values() { return values_; }
  const Values& values() const { return values_; }
  Children& children() { return children_; }
  const Children& children() const { return children_; }

  // A leaf has no child: every child reference is null.
  bool isLeaf() const { return children_.count() == 0 || !children_[0].valid(); }
  // The position of `child` among the children; the child count when it is none of them.
  unsigned int childPosition(const JtOIDRefBase& child) const;
  // Whether any child is in memory.
  bool hasResidentChild() const;

  // 'i' (flags << 16) | order, the parent's OID, then keys, values and children as streamable objects.
  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;
  // Tells every value that it was loaded (BTreeEntryTraits<V>::loaded).
  void loaded() override;
  // 28 + (12 + key capacity x 16) + (12 + value capacity x value size) + (12 + child capacity x 4).
  unsigned int loadSize() const override;
  bool swappable() const override { return (flags_ & kSwappable) != 0; }
  unsigned int brand() const override { return kBrand; }

 private:
  uint16_t order_;
  uint16_t flags_;
  Ref parent_;
  Keys keys_;
  Values values_;
  Children children_;
};

template <class K, class V, int multi>
typename BTreeNode<K, V, multi>::RegMan BTreeNode<K, V, multi>::reg_;

template <class K, class V, int multi>
BTreeNode<K, V, multi>::RegMan::RegMan()
    : StreamableRegistrar(BTreeNode::thisClassName(), BTreeNode::builderFn, nullptr, 0) {}

template <class K, class V, int multi>
JtStreamable* BTreeNode<K, V, multi>::builderFn() {
  return new BTreeNode(static_cast<JtRegBlank*>(nullptr));
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::childPosition(const JtOIDRefBase& child) const {
  for (uint32_t i = 0; i < children_.count(); ++i) {
    if (children_[i] == child) return i;
  }
  return children_.count();
}

template <class K, class V, int multi>
bool BTreeNode<K, V, multi>::hasResidentChild() const {
  for (uint32_t i = 0; i < children_.count(); ++i) {
    if (children_[i].resident()) return true;
  }
  return false;
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::pack(DStream& stream) const {
  unsigned int result = stream.put((static_cast<unsigned int>(flags_) << 16) | order_);
  if (result == 0) result = stream.put(static_cast<const JtOIDRefBase&>(parent_));
  if (result == 0) result = stream.put(static_cast<const JtStreamable&>(keys_));
  if (result == 0) result = stream.put(static_cast<const JtStreamable&>(values_));
  if (result == 0) result = stream.put(static_cast<const JtStreamable&>(children_));
  return result;
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::unpack(DStream& stream) {
  unsigned int word = 0;
  unsigned int result = stream.get(word);
  if (result != 0) return result;
  order_ = static_cast<uint16_t>(word & 0xFFFFu);
  flags_ = static_cast<uint16_t>(word >> 16);
  result = stream.get(parent_);
  if (result == 0) result = stream.get(static_cast<JtStreamable&>(keys_));
  if (result == 0) result = stream.get(static_cast<JtStreamable&>(values_));
  if (result == 0) result = stream.get(static_cast<JtStreamable&>(children_));
  return result;
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::loaded() {
  for (uint32_t i = 0; i < values_.count(); ++i) BTreeEntryTraits<V>::loaded(values_[i]);
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::loadSize() const {
  return 28 + (12 + keys_.capacity() * 16) + (12 + values_.capacity() * BTreeEntryTraits<V>::kValueLoadSize) +
         (12 + children_.capacity() * 4);
}
