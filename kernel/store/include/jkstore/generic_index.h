// A stored map from keys of any kind to OIDs: a B-tree over POS<IndexKey> keys whose nodes are stored in
// the index's own volume. Several entries may share a key with different OIDs.
#pragma once

#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/btree_node.h"
#include "jkstore/export.h"
#include "jkstore/index_key.h"
#include "jkstore/oid.h"
#include "jkstore/persistent_pointer.h"

// Keys compare once through compareAny.
template <>
struct BTreeEntryTraits<POS<IndexKey>> {
  static int compare(const POS<IndexKey>& a, const POS<IndexKey>& b) {
    const IndexKey* other = b;
    return a->compareAny(*other);
  }
  static constexpr unsigned int kValueLoadSize = 12;
  static void loaded(POS<IndexKey>&) {}
};

// A loaded node keeps its keys as texts while every one is a text key (IndexKeyString) in the written form.
template <>
struct JKSTORE_API BTreeKeyText<POS<IndexKey>> {
  static constexpr bool kLazy = true;
  static bool passTexts(DStream& stream, String& texts, Utils::Vector<uint32_t>& starts, uint32_t& shared);
  static int compare(const char* head, unsigned int headSize, const char* text, unsigned int size,
                     const POS<IndexKey>& key);
  static POS<IndexKey> build(const char* head, unsigned int headSize, const char* text, unsigned int size);
};

// A node lets go of its keys last to first, each fetched ahead with the blocks that its release reads: the
// key, its text's representation and the text.
template <>
struct JKSTORE_API BTreeKeyRelease<POS<IndexKey>> {
  static void releaseAll(StreamableOrderedVector<POS<IndexKey>>& keys);
};

extern template class JKSTORE_API BTreeNode<POS<IndexKey>, OID, 0>;
extern template class JKSTORE_API BTree<POS<IndexKey>, OID, 0>;
extern template class JKSTORE_API BTreeCursor<POS<IndexKey>, OID, 0>;

class JKSTORE_API JtGenericIndex : public BTree<POS<IndexKey>, OID, 0> {
 public:
  typedef BTree<POS<IndexKey>, OID, 0> Tree;

  // Order 0.
  JtGenericIndex() {}
  explicit JtGenericIndex(JtRegBlank* blank) : Tree(blank) {}
  explicit JtGenericIndex(unsigned int order) : Tree(order) {}
  JtGenericIndex(const JtGenericIndex& other) = default;
  JtGenericIndex& operator=(const JtGenericIndex& other) = default;
  ~JtGenericIndex() override;

  // The value of an entry of that key, or null. The pointer points into the node holding the entry and
  // stays valid while that node stays in memory.
  const OID* find(const POS<IndexKey>& key);
  // True when the pair was added; false when it was already there, or when a node that cannot be loaded
  // leaves it no place. New nodes go into the index's own object index once the index object is stored.
  bool intern(const POS<IndexKey>& key, const OID& oid);
  // Removes one entry of that key and destroys the nodes its merges emptied; false when there is none.
  bool remove(const POS<IndexKey>& key);

  // The store manager never swaps the index object out; its nodes leave through the tree.
  bool swappable() const override { return false; }

  JT_STREAMABLE_MEMBERS(JtGenericIndex)
};
