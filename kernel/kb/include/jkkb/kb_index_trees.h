// The knowledge base's two kinds of persistent ordered maps, both instances of the store's B-tree: the
// connection tree that every concept is (relation concept -> value, several values per relation) and the
// object map of a scope (object <-> naming concept, each association stored once under each end).
#pragma once

#include "jkkb/export.h"
#include "jkstore/btree.h"
#include "jkstore/btree_cursor.h"
#include "jkstore/btree_node.h"
#include "jkstore/oid.h"
#include "jkstore/persistent_vector.h"

// Keys of both trees ascend in the natural OID order, like OIDs.
template <>
struct BTreeEntryTraits<OID2> {
  static int compare(const OID2& a, const OID2& b) { return -a.compare(b); }
  static constexpr unsigned int kValueLoadSize = 12;
  static void loaded(OID2&) {}
};

template <>
struct BTreeEntryTraits<OID3> {
  static int compare(const OID3& a, const OID3& b) { return -a.compare(b); }
  static constexpr unsigned int kValueLoadSize = 12;
  static void loaded(OID3&) {}
};

// The object map's keys are OIDs under a type of their own: a loaded node may keep them packed.
template <>
struct BTreeKeyPacking<OID3> {
  static constexpr bool kPacked = true;
};

// A concept's connections: key = the relation concept's OID, value = the target's OID. Equal pairs may be
// held more than once; a search for a key from the top ends on the first entry of the key's run.
typedef BTree<OID2, OID, 1> JtConnectionTree;
// A scope's object map: (object, concept) and (concept, object) for every association; one entry per key.
typedef BTree<OID3, OID, 0> JtObjectMapTree;

// The order of both trees: a node holds at most 999 entries and, after a removal, at least 499.
constexpr unsigned int kKBTreeOrder = 1000;

// A cursor that is on no entry gives the null key.
template <>
struct BTreeNullEntry<OID2> {
  static const OID2& value() {
    static const OID2 null(OID::nullOID());
    return null;
  }
};

template <>
struct BTreeNullEntry<OID3> {
  static const OID3& value() {
    static const OID3 null(OID::nullOID());
    return null;
  }
};

// A connection-tree node rebuilt from a volume may be swapped out from then on: its flags become 1.
template <>
JKKB_API void BTreeNode<OID2, OID, 1>::loaded();

// The connection-tree node and its vectors are instantiated wherever they are used (the specialization
// above makes the node class complete here); the other instances live in this library.
extern template class JKKB_API BTree<OID2, OID, 1>;
extern template class JKKB_API BTreeCursor<OID2, OID, 1>;
extern template class JKKB_API StreamableOrderedVector<OID3>;
extern template class JKKB_API StreamableVector<JtOIDRef<BTreeNode<OID3, OID, 0>>>;
extern template class JKKB_API BTreeNode<OID3, OID, 0>;
extern template class JKKB_API BTree<OID3, OID, 0>;
extern template class JKKB_API BTreeCursor<OID3, OID, 0>;
