#include "jkstore/generic_index.h"

#include "jkstore/oid_indexable.h"
#include "jkstore/oid_info.h"

template class BTreeNode<POS<IndexKey>, OID, 0>;
template class BTree<POS<IndexKey>, OID, 0>;
template class BTreeCursor<POS<IndexKey>, OID, 0>;

JT_DEFINE_STORABLE(JtGenericIndex)

JtGenericIndex::~JtGenericIndex() {}

const OID* JtGenericIndex::find(const POS<IndexKey>& key) {
  Cursor cursor(*this, false);
  cursor.demand(true);
  cursor.reset();
  if (!cursor.seek(key)) return nullptr;
  return &cursor.value();
}

bool JtGenericIndex::intern(const POS<IndexKey>& key, const OID& oid) {
  Cursor cursor(*this, false);
  cursor.demand(true);
  if (cursor.seekEntry(key, oid)) {
    cursor.setValue(oid);
    return false;
  }
  NodeList created;
  if (!insert(key, oid, &created)) return false;
  // The index's own reference, not a copy: releasing a copy could drop an index nothing else holds.
  const OIDInfo* record = JtStorableBase::self().info();
  OIDIndexable* index = record ? record->mIndex() : nullptr;
  if (!index) return true;
  for (uint32_t i = 0; i < created.count(); ++i) index->intern(created[i], created[i].meta());
  return true;
}

bool JtGenericIndex::remove(const POS<IndexKey>& key) {
  NodeList emptied;
  if (!Tree::remove(key, &emptied)) return false;
  for (uint32_t i = 0; i < emptied.count(); ++i) emptied[i].destroy();
  return true;
}
