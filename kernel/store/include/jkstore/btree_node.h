// One node of a persistent B-tree: a stored object holding its order, flags, parent reference and the
// ascending keys, their values and the child references between them. Nodes load on demand through their
// references; the tree and its cursor (btree.h, btree_cursor.h) keep them consistent. A loaded node decodes
// its keys at once, unless their type can keep them as texts or packed OIDs that searches compare in place;
// values of a type with a stored shape, and the references to its children, wait in the node's stored image
// until reached. A leaf holds no child list: it is stored, and shown by children(), as one null reference per
// key plus one.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid.h"
#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"
#include "jkstore/oid_ref.h"
#include "jkstore/packed_keys.h"
#include "jkstore/packed_values.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/storable.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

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

// Keys that a loaded node may keep as their texts alone, compared in place by the cursor's searches and built
// only when the key list is asked for. The default builds every key with its node. A specialization has
// kLazy true and:
//   static bool passTexts(DStream& stream, String& texts, Utils::Vector<uint32_t>& starts, uint32_t& shared);
//     passes the stored key vector at the stream's position when every key has a text form, giving first
//     the head that every text begins with (`shared` bytes), then the rest of each text one after another,
//     and where each rest starts (one more start, the end of the last); false, with the stream where it
//     was, when a key has none.
//   static int compare(const char* head, unsigned int headSize, const char* text, unsigned int size,
//                      const T& key);
//     as BTreeEntryTraits<T>::compare of the key built from the head and text and `key`.
//   static T build(const char* head, unsigned int headSize, const char* text, unsigned int size);
template <class T>
struct BTreeKeyText {
  static constexpr bool kLazy = false;
  static bool passTexts(DStream&, String&, Utils::Vector<uint32_t>&, uint32_t&) { return false; }
  static int compare(const char*, unsigned int, const char*, unsigned int, const T&) { return 0; }
  static T build(const char*, unsigned int, const char*, unsigned int) { return T(); }
};

// Keys that a loaded node may keep packed (packed_keys.h) when they share their machine number and time: OIDs
// and types of the same bits, made from and seen as an OID, which BTreeEntryTraits<T> orders as OIDs. The
// default builds every key with its node.
template <class T>
struct BTreeKeyPacking {
  static constexpr bool kPacked = false;
};

template <>
struct BTreeKeyPacking<OID> {
  static constexpr bool kPacked = true;
};

// The stored shape of a value that a loaded node builds only when the value is first reached, in the letters
// of DStream::pass. Null, the default, builds every value with its node. kKeyItem is the item of the shape
// that may be the entry's OID key as written, which the node then need not keep twice; -1 for none. A node
// of fewer than kLeastWaiting values builds them with the node.
template <class T>
struct BTreeValueShape {
  static constexpr const char* kLetters = nullptr;
  static constexpr int kKeyItem = -1;
  static constexpr unsigned int kLeastWaiting = 0;
};

// The entry a cursor gives when it is not on one: a default-made key or value, the null OID for OIDs.
template <class T>
struct BTreeNullEntry {
  static const T& value() {
    static const T null = T();
    return null;
  }
};

// The OID values of a node of many entries wait packed, where they mostly keep a few bytes each.
template <>
struct BTreeValueShape<OID> {
  static constexpr const char* kLetters = "@";
  static constexpr int kKeyItem = -1;
  static constexpr unsigned int kLeastWaiting = 64;
};

template <>
struct BTreeNullEntry<OID> {
  static const OID& value() { return OID::nullOID(); }
};

// How a node lets go of its values when it is destroyed: by default the value vector's own destruction does it.
template <class T>
struct BTreeValueRelease {
  static void releaseAll(StreamableVector<T>&) {}
};

// How a node lets go of its built keys when it is destroyed: by default the key vector's own destruction
// does it.
template <class T>
struct BTreeKeyRelease {
  static void releaseAll(StreamableOrderedVector<T>&) {}
};

// The values of a loaded node while any may still wait in its stored image: each block of kBlock values is
// made when a value of it is first built, so that a node loaded for a few searches holds little besides what
// its image keeps. The values do not move while the blocks hold them.
template <class V>
class BTreeValueBlocks {
 public:
  static constexpr uint32_t kBlock = 16;

  BTreeValueBlocks() = default;
  BTreeValueBlocks(const BTreeValueBlocks& other) { copy(other); }
  BTreeValueBlocks& operator=(const BTreeValueBlocks& other) {
    if (this != &other) {
      clear();
      copy(other);
    }
    return *this;
  }
  ~BTreeValueBlocks() { clear(); }

  bool holds() const { return count_ != 0; }
  uint32_t count() const { return count_; }
  // Room for `count` values, none made.
  void size(uint32_t count) {
    clear();
    if (count == 0) return;
    count_ = count;
    blocks_ = new V*[blockCount()]();
  }
  // Value i (below the count), its block made first.
  V& operator[](uint32_t i) {
    V*& block = blocks_[i / kBlock];
    if (!block) block = new V[kBlock];
    return block[i % kBlock];
  }
  // Copies the values made into `values`, sized to the count (the others default values), and holds none.
  void moveInto(StreamableVector<V>& values) {
    values.sizeToExact(count_);
    for (uint32_t b = 0; b < blockCount(); ++b) {
      if (!blocks_[b]) continue;
      for (uint32_t j = 0; j < kBlock && b * kBlock + j < count_; ++j) values[b * kBlock + j] = blocks_[b][j];
    }
    clear();
  }
  // Lets go of the values, last to first.
  void clear() {
    for (uint32_t b = blockCount(); b-- > 0;) delete[] blocks_[b];
    delete[] blocks_;
    blocks_ = nullptr;
    count_ = 0;
  }

 private:
  uint32_t blockCount() const { return (count_ + kBlock - 1) / kBlock; }
  void copy(const BTreeValueBlocks& other) {
    size(other.count_);
    for (uint32_t b = 0; b < blockCount(); ++b) {
      if (!other.blocks_[b]) continue;
      blocks_[b] = new V[kBlock];
      for (uint32_t j = 0; j < kBlock; ++j) blocks_[b][j] = other.blocks_[b][j];
    }
  }

  V** blocks_ = nullptr;
  uint32_t count_ = 0;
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
  // A node that holds no child list lets go of its values first, through BTreeValueRelease, in the order
  // of the vector's own destruction; others as their members are destroyed. Then the keys go, through
  // BTreeKeyRelease.
  ~BTreeNode() override {
    valueBlocks_.clear();
    if (children_.count() == 0) BTreeValueRelease<V>::releaseAll(values_);
    BTreeKeyRelease<K>::releaseAll(keys_);
  }

  unsigned int order() const { return order_; }
  void order(unsigned int order) { order_ = static_cast<uint16_t>(order); }
  unsigned int flags() const { return flags_; }
  void flags(unsigned int flags) { flags_ = static_cast<uint16_t>(flags); }
  // Null for the top node.
  const Ref& parent() const { return parent_; }
  void parent(const JtOIDRefBase& parent) { parent_ = parent; }

  unsigned int keyCount() const {
    if (packedKeys_.holds()) return packedKeys_.count();
    return keysWait() ? keyStarts_.count() - 1 : keys_.count();
  }
  // Every key, each built first when the keys still wait as texts or packed. The keys may change through it: values
  // still waiting that are built from their keys are built first.
  Keys& keys() {
    buildKeys();
    if (packedValues_.needsKeys()) buildValues();
    return keys_;
  }
  const Keys& keys() const {
    buildKeys();
    return keys_;
  }
  // The order of key i (below the key count) against `key`, as BTreeEntryTraits<K>::compare; a key that
  // waits as its text or packed is compared there.
  int compareKey(unsigned int i, const K& key) const {
    if constexpr (BTreeKeyPacking<K>::kPacked) {
      if (packedKeys_.holds()) return packedKeys_.compare(i, key);
    }
    if (!keysWait()) return BTreeEntryTraits<K>::compare(keys_[i], key);
    return BTreeKeyText<K>::compare(static_cast<const char*>(keyTexts_), keyHead_, keyText(i), keyTextSize(i), key);
  }
  // Where `key` lies among keys that wait packed: true, with `found` and `index` as the cursor's search gives
  // them (the index of the key equal to it, else of the first key after it); false when the keys do not wait
  // packed.
  bool locatePacked(const K& key, unsigned int& index, bool& found) const {
    if constexpr (BTreeKeyPacking<K>::kPacked) {
      if (!packedKeys_.holds()) return false;
      uint32_t at = 0;
      found = packedKeys_.locate(key, at);
      index = at;
      return true;
    }
    return false;
  }
  // Asks the cache for key i (below the key count) ahead of its compare, where it waits or as built.
  void prefetchKey(unsigned int i) const {
    if (packedKeys_.holds()) {
      __builtin_prefetch(packedKeys_.ticks() + i);
    } else if (keysWait()) {
      __builtin_prefetch(keyText(i));
    } else {
      __builtin_prefetch(keys_.data() + i);
    }
  }
  // Every value, each built first when it still waits in the stored image. The values built before move
  // into the vector.
  Values& values() {
    holdAllValues();
    return values_;
  }
  const Values& values() const {
    holdAllValues();
    return values_;
  }
  // The value of entry i (below the key count), built first when it still waits in the stored image.
  const V& value(unsigned int i) const {
    if (pendingValues_ != 0) buildValue(i);
    return valueAt(i);
  }
  unsigned int valueCount() const { return valueBlocks_.holds() ? valueBlocks_.count() : values_.count(); }
  // The value of entry i when it is built, null while it waits in the stored image.
  const V* builtValue(unsigned int i) const {
    return pendingValues_ != 0 && valueWaits(i) ? nullptr : &valueAt(i);
  }
  // The child list as stored: a leaf's null references are made here when the leaf holds none.
  Children& children() {
    holdNullChildren();
    return childList();
  }
  const Children& children() const {
    holdNullChildren();
    return childList();
  }
  // The child list held, every reference resolved: empty for a leaf that holds no child list.
  Children& childList() {
    resolveChildren();
    return children_;
  }
  const Children& childList() const {
    resolveChildren();
    return children_;
  }
  // The length of the child list held, resolving nothing.
  unsigned int childCount() const { return children_.count(); }
  // Child i of the list held (below childCount()), its reference resolved first when it still waits.
  const Ref& child(unsigned int i) const {
    if (pendingChildren_ != 0) resolveChild(i);
    return children_[i];
  }
  // Child i as it stands in memory, loading nothing: a reference still waiting is resolved only when the
  // node's index has the child's record at hand; else it stays waiting and this is null, for then the child
  // is not in memory.
  const Ref& residentChild(unsigned int i) const {
    if (childWaits(i)) resolveChildAtHand(i);
    return children_[i];
  }
  // A leaf lets go of its null child references, keeping them only as its stored form; nothing for an inner
  // node.
  void shedNullChildren();
  // The node has no child list at all, not even a leaf's (stored with no child).
  void dropChildren();

  // A leaf has no child: every child reference is null.
  bool isLeaf() const { return nullChildren_ || children_.count() == 0 || (!children_[0].valid() && !childWaits(0)); }
  // The position of `child` among the children; the child count when it is none of them.
  unsigned int childPosition(const JtOIDRefBase& child) const;
  // Whether any child is in memory.
  bool hasResidentChild() const;

  // 'i' (flags << 16) | order, the parent's OID, then keys, values and children as streamable objects.
  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;
  // Tells every built value that it was loaded (BTreeEntryTraits<V>::loaded); a value built later is told
  // when it is built.
  void loaded() override;
  // 28 + (12 + key capacity x 16) + (12 + value capacity x value size) + (12 + child capacity x 4).
  unsigned int loadSize() const override;
  bool swappable() const override { return (flags_ & kSwappable) != 0; }
  unsigned int brand() const override { return kBrand; }
  // Depth 0 fetches the heads of the key, value and child blocks, which the destructor releases.
  void prefetchOwned(unsigned int depth) const override;
  // A node holds its children and each child its parent: the child lets go of its parent, so that the nodes
  // of a detached volume's tree go when nothing else holds them.
  void volumeDetached() override { parent_ = Ref(); }

 private:
  // Reads the stored key vector: as texts when the key type allows it and every key has one, else built.
  unsigned int unpackKeys(DStream& stream);
  // Whether the keys wait as texts or packed.
  bool keysWait() const { return keyStarts_.count() != 0 || packedKeys_.holds(); }
  const char* keyText(unsigned int i) const { return static_cast<const char*>(keyTexts_) + keyStarts_[i]; }
  unsigned int keyTextSize(unsigned int i) const { return keyStarts_[i + 1] - keyStarts_[i]; }
  void buildKeys() const;
  // Key i built from its text or its packed form.
  K waitingKey(unsigned int i) const;
  void dropWaitingKeys() const;
  // Reads the stored value vector: built at once, or with a stored shape left in `stream`'s image, the start
  // of each value noted.
  unsigned int unpackValues(DStream& stream);
  // Packs the `count` values at the stream's position and moves past them, when they are in the written form.
  bool packWaitingValues(DStream& stream, unsigned int count);
  // The keys the packed values may repeat: the OID keys, else none.
  PackedValues::Keys keysOfValues() const;
  bool valueWaits(unsigned int i) const {
    return packedValues_.holds() ? packedValues_.waits(i) : valueStarts_[i] != 0;
  }
  void keepOnlyWaitingValues(unsigned int valuesEnd);
  // Where value i is held: in its block while the blocks hold the values, else in the vector.
  V& valueAt(unsigned int i) const { return valueBlocks_.holds() ? valueBlocks_[i] : values_[i]; }
  void buildValue(unsigned int i) const;
  void buildValues() const;
  // Builds every value and gathers them in the vector.
  void holdAllValues() const;
  void dropPendingValues() const;
  // Reads the stored child list's OIDs, noting where each non-null reference starts in `stream`'s image; the
  // references are resolved when reached. A leaf's null references are passed over, no list held.
  unsigned int unpackChildren(DStream& stream);
  bool childWaits(unsigned int i) const { return pendingChildren_ != 0 && childStarts_[i] != 0; }
  void resolveChild(unsigned int i) const;
  void resolveChildAtHand(unsigned int i) const;
  void resolveChildren() const;
  void dropPendingChildren() const;
  // Lets go of the stored image once nothing waits in it (packed values wait elsewhere).
  void releaseImage() const;
  void holdNullChildren() const;

  uint16_t order_;
  uint16_t flags_;
  Ref parent_;
  mutable Keys keys_;
  // While the keys wait as texts: the head every text begins with, the rest of each one after another, and
  // where each rest starts with the end of the last (empty once the keys are built).
  mutable String keyTexts_;
  mutable Utils::Vector<uint32_t> keyStarts_;
  mutable uint32_t keyHead_ = 0;
  // While the keys wait packed (empty once they are built).
  mutable PackedKeys packedKeys_;
  mutable Values values_;
  // The values of a node loaded with values waiting, until all are asked for (values_ is empty meanwhile).
  mutable BTreeValueBlocks<V> valueBlocks_;
  mutable Children children_;
  // A leaf whose child list is one null reference per key plus one, not held.
  mutable bool nullChildren_ = false;
  // While values or child references wait: the node's stored image, where each starts in it (0 once built
  // or resolved, and for a null child) and how many still wait. Packed values wait in `packedValues_` instead,
  // and the image is then kept only while child references wait.
  mutable DStream image_;
  mutable Utils::Vector<uint32_t> valueStarts_;
  // Where the image starts in the stored node: not 0 once only the waiting values' bytes are kept.
  mutable uint32_t imageBase_ = 0;
  mutable PackedValues packedValues_;
  mutable uint32_t pendingValues_ = 0;
  mutable Utils::Vector<uint32_t> childStarts_;
  mutable uint32_t pendingChildren_ = 0;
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
    if (!childWaits(i) && children_[i] == child) return i;
    if (childWaits(i) && child.valid()) {
      OID stored;
      image_.pos(childStarts_[i]);
      if (image_.get(stored) == 0 && stored == child.oid()) return i;
    }
  }
  return children_.count();
}

template <class K, class V, int multi>
bool BTreeNode<K, V, multi>::hasResidentChild() const {
  for (uint32_t i = 0; i < children_.count(); ++i) {
    if (residentChild(i).resident()) return true;
  }
  return false;
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::pack(DStream& stream) const {
  holdAllValues();
  resolveChildren();
  buildKeys();
  unsigned int result = stream.put((static_cast<unsigned int>(flags_) << 16) | order_);
  if (result == 0) result = stream.put(static_cast<const JtOIDRefBase&>(parent_));
  if (result == 0) result = stream.put(static_cast<const JtStreamable&>(keys_));
  if (result == 0) result = stream.put(static_cast<const JtStreamable&>(values_));
  if (result == 0 && nullChildren_) {
    Children stored;
    stored.sizeToExact(keys_.count() + 1);
    result = stream.put(static_cast<const JtStreamable&>(stored));
  } else if (result == 0) {
    result = stream.put(static_cast<const JtStreamable&>(children_));
  }
  return result;
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::unpack(DStream& stream) {
  dropPendingChildren();
  unsigned int word = 0;
  unsigned int result = stream.get(word);
  if (result != 0) return result;
  order_ = static_cast<uint16_t>(word & 0xFFFFu);
  flags_ = static_cast<uint16_t>(word >> 16);
  result = stream.get(parent_);
  if (result == 0) result = unpackKeys(stream);
  if (result == 0) result = unpackValues(stream);
  const unsigned int valuesEnd = stream.pos();
  nullChildren_ = false;
  if (result == 0) result = unpackChildren(stream);
  if (result == 0 && children_.count() == keyCount() + 1) shedNullChildren();
  if (result == 0) keepOnlyWaitingValues(valuesEnd);
  return result;
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::shedNullChildren() {
  if (pendingChildren_ != 0) return;
  for (uint32_t i = 0; i < children_.count(); ++i) {
    if (children_[i].valid()) return;
  }
  children_.purge();
  nullChildren_ = true;
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::dropChildren() {
  dropPendingChildren();
  children_.purge();
  nullChildren_ = false;
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::holdNullChildren() const {
  if (!nullChildren_) return;
  nullChildren_ = false;
  children_.sizeToExact(keyCount() + 1);
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::unpackKeys(DStream& stream) {
  dropWaitingKeys();
  keys_.purge();
  if (BTreeKeyPacking<K>::kPacked && packedKeys_.pass(stream)) return 0;
  if (BTreeKeyText<K>::kLazy && BTreeKeyText<K>::passTexts(stream, keyTexts_, keyStarts_, keyHead_)) return 0;
  dropWaitingKeys();
  return stream.get(static_cast<JtStreamable&>(keys_));
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::buildKeys() const {
  if (!keysWait()) return;
  const unsigned int count = keyCount();
  keys_.sizeToExact(count);
  for (uint32_t i = 0; i < count; ++i) keys_[i] = waitingKey(i);
  dropWaitingKeys();
}

template <class K, class V, int multi>
K BTreeNode<K, V, multi>::waitingKey(unsigned int i) const {
  if constexpr (BTreeKeyPacking<K>::kPacked) {
    if (packedKeys_.holds()) return K(packedKeys_.key(i));
  }
  return BTreeKeyText<K>::build(static_cast<const char*>(keyTexts_), keyHead_, keyText(i), keyTextSize(i));
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::dropWaitingKeys() const {
  keyTexts_ = String();
  keyStarts_.purge();
  keyHead_ = 0;
  packedKeys_.clear();
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::unpackValues(DStream& stream) {
  dropPendingValues();
  valueBlocks_.clear();
  if (!BTreeValueShape<V>::kLetters) return stream.get(static_cast<JtStreamable&>(values_));
  const unsigned int start = stream.pos();
  OID meta;
  unsigned int count = 0;
  unsigned int result = stream.get(meta);
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  if (result != 0) return result;
  if (count < BTreeValueShape<V>::kLeastWaiting) {
    stream.pos(start);
    return stream.get(static_cast<JtStreamable&>(values_));
  }
  values_.purge();
  valueBlocks_.size(count);
  if (packWaitingValues(stream, count)) return 0;
  valueStarts_.sizeToExact(count);
  for (uint32_t i = 0; i < count; ++i) {
    valueStarts_[i] = stream.pos();
    result = stream.pass(BTreeValueShape<V>::kLetters);
    if (result != 0) return result;
  }
  image_ = stream;
  pendingValues_ = count;
  if (count == 0) dropPendingValues();
  return 0;
}

// Values in the written form of their shape wait packed; the stream's index is kept to build them.
template <class K, class V, int multi>
bool BTreeNode<K, V, multi>::packWaitingValues(DStream& stream, unsigned int count) {
  const unsigned int at = stream.pos();
  if (at > stream.size()) return false;
  if (!packedValues_.pack(BTreeValueShape<V>::kLetters, stream.data() + at, stream.data() + stream.size(), count,
                          keysOfValues(), BTreeValueShape<V>::kKeyItem)) {
    return false;
  }
  stream.pos(at + packedValues_.packedBytes());
  image_.reset();
  image_.mIndex(stream.mIndex());
  pendingValues_ = count;
  return true;
}

template <class K, class V, int multi>
PackedValues::Keys BTreeNode<K, V, multi>::keysOfValues() const {
  if constexpr (std::is_same<K, OID>::value) {
    if (packedKeys_.holds()) return PackedValues::Keys(packedKeys_);
    return PackedValues::Keys(keys_.data());
  } else {
    return PackedValues::Keys();
  }
}

// A value that cannot be built from the image passed over when the node loaded stays a default value; the
// stream has logged and raised the corrupt file. A packed value is written back into a stream of its own,
// for the image may still hold child references.
template <class K, class V, int multi>
void BTreeNode<K, V, multi>::buildValue(unsigned int i) const {
  if (!valueWaits(i)) return;
  if (packedValues_.holds()) {
    DStream value;
    value.mIndex(image_.mIndex());
    packedValues_.unpack(i, keysOfValues(), value);
    if (value.get(valueAt(i)) == 0) BTreeEntryTraits<V>::loaded(valueAt(i));
  } else {
    image_.pos(valueStarts_[i] - imageBase_);
    valueStarts_[i] = 0;
    if (image_.get(valueAt(i)) == 0) BTreeEntryTraits<V>::loaded(valueAt(i));
  }
  if (--pendingValues_ == 0) dropPendingValues();
}

// When only values wait, not packed, the node keeps their bytes alone, in a buffer of their size: the read
// buffer of the whole node is let go of, and the next node read can reuse it.
template <class K, class V, int multi>
void BTreeNode<K, V, multi>::keepOnlyWaitingValues(unsigned int valuesEnd) {
  if (pendingValues_ == 0 || pendingChildren_ != 0 || packedValues_.holds()) return;
  const uint32_t base = valueStarts_[0];
  if (base > valuesEnd || valuesEnd > image_.size()) return;
  DStream values;
  values.mIndex(image_.mIndex());
  const unsigned int size = valuesEnd - base;
  char* const bytes = values.bufferToFill(size);
  if (values.size() != size) return;
  memcpy(bytes, image_.data() + base, size);
  image_ = values;
  imageBase_ = base;
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::buildValues() const {
  for (uint32_t i = 0; pendingValues_ != 0 && i < valueCount(); ++i) buildValue(i);
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::holdAllValues() const {
  buildValues();
  if (valueBlocks_.holds()) valueBlocks_.moveInto(values_);
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::dropPendingValues() const {
  pendingValues_ = 0;
  valueStarts_.purge();
  imageBase_ = 0;
  packedValues_.clear();
  releaseImage();
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::unpackChildren(DStream& stream) {
  OID meta;
  unsigned int count = 0;
  unsigned int result = stream.get(meta);
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  if (result != 0) return result;
  if (count == keyCount() + 1 && stream.passNullOIDs(count)) {
    dropChildren();
    nullChildren_ = true;
    return 0;
  }
  children_.sizeToExact(count);
  if (stream.passNullOIDs(count)) {
    dropPendingChildren();
    return 0;
  }
  childStarts_.sizeToExact(count);
  uint32_t waiting = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned int start = stream.pos();
    OID oid;
    result = stream.get(oid);
    if (result != 0) return result;
    childStarts_[i] = oid.valid() ? start : 0;
    if (oid.valid()) ++waiting;
  }
  pendingChildren_ = waiting;
  if (waiting == 0) {
    dropPendingChildren();
    return 0;
  }
  if (pendingValues_ == 0 || packedValues_.holds()) image_ = stream;
  return 0;
}

// The reference resolves through the index that holds the node now, as it would have when the node loaded.
template <class K, class V, int multi>
void BTreeNode<K, V, multi>::resolveChild(unsigned int i) const {
  const uint32_t start = childStarts_[i];
  if (start == 0) return;
  const OIDInfo* record = JtStorableBase::self().info();
  image_.mIndex(record ? record->mIndex() : nullptr);
  image_.pos(start);
  childStarts_[i] = 0;
  image_.get(children_[i]);
  if (--pendingChildren_ == 0) dropPendingChildren();
}

// The index has the record at hand when it holds it among its own nodes or in its nodes in memory.
template <class K, class V, int multi>
void BTreeNode<K, V, multi>::resolveChildAtHand(unsigned int i) const {
  const OIDInfo* record = JtStorableBase::self().info();
  OIDIndexable* index = record ? record->mIndex() : nullptr;
  OID oid;
  image_.pos(childStarts_[i]);
  if (!index || image_.get(oid) != 0) return;
  if (index->findNode(oid) || index->findIfResident(oid)) resolveChild(i);
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::resolveChildren() const {
  for (uint32_t i = 0; pendingChildren_ != 0 && i < childStarts_.count(); ++i) resolveChild(i);
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::dropPendingChildren() const {
  pendingChildren_ = 0;
  childStarts_.purge();
  releaseImage();
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::releaseImage() const {
  if (pendingChildren_ == 0 && (pendingValues_ == 0 || packedValues_.holds())) image_.reset();
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::loaded() {
  if (pendingValues_ == valueCount()) return;
  for (uint32_t i = 0; i < valueCount(); ++i) {
    if (builtValue(i)) BTreeEntryTraits<V>::loaded(valueAt(i));
  }
}

template <class K, class V, int multi>
void BTreeNode<K, V, multi>::prefetchOwned(unsigned int depth) const {
  if (depth != 0) return;
  JtStorableBase::prefetchBlockHead(keys_.data());
  JtStorableBase::prefetchBlockHead(values_.data());
  JtStorableBase::prefetchBlockHead(children_.data());
}

template <class K, class V, int multi>
unsigned int BTreeNode<K, V, multi>::loadSize() const {
  const unsigned int keyCapacity = keysWait() ? keyCount() : keys_.capacity();
  const unsigned int valueCapacity = valueBlocks_.holds() ? valueBlocks_.count() : values_.capacity();
  return 28 + (12 + keyCapacity * 16) + (12 + valueCapacity * BTreeEntryTraits<V>::kValueLoadSize) +
         (12 + children_.capacity() * 4);
}
