/*
 * Describes what a crossing from one cell to another needs: a JtClump lists the assets with their
 * place and length, and refers to a slice of knowledge-base facts about them. addAsset and
 * insertAsset fill the list, buildSlice derives the facts from it, and loadKBAssets later turns
 * the slice into a scope of the knowledge base. JtClumpTree finds the clump by the pair of cells.
 * Both are streamed by hand, so each pack and its unpack must keep the same order.
 */
#include "jkworld/clump.h"

#include "jkkb/kb.h"
#include "jkkb/kb_context.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_slice.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/asset_collector.h"
#include "jkworld/cell.h"

JT_WORLD_REGISTER_PACKED(JtClump)
JT_WORLD_REGISTER_PACKED(JtClumpTree)

namespace {

// The knowledge-base name of a cell, "0" for none.
String nameOf(const JtOIDRef<JtCell>& cell) {
  if (!cell.valid()) return String("0");
  return JtKB::theKB().queryObjectName(cell);
}

// Adds the facts of the concept to the slice, for the object.
void addConceptFacts(JtKBSlice& slice, const JtOIDRef<JtConcept>& concept, const JtOIDRefBase& object) {
  JtKBQuery query(JtKB::theKB(), concept, JtOIDRef<JtConcept>());
  slice.add(query, object);
  slice.addISA(concept);
}

}  // namespace

JtClump::JtClump() : start_(0), end_(0) {}

JtClump::JtClump(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to)
    : fromCell_(from), toCell_(to), start_(0), end_(0) {}

JtClump::JtClump(JtRegBlank* blank) : JtStorable<JtClump>(blank), start_(0), end_(0) {}

void JtClump::start(const unsigned int& offset) {
  start_ = offset;
  modified(true);
}

void JtClump::end(const unsigned int& offset) {
  end_ = offset;
  modified(true);
}

// An index past the end is ignored.
void JtClump::setPPos(unsigned int index, unsigned int position, unsigned int length) {
  if (index >= assets_.count()) return;
  assets_[index].position = position;
  assets_[index].length = length;
  modified(true);
}

// Each meta OID is stored once and assets refer to it by index, so entries of metas_ must not be
// moved or removed while assets use them.
unsigned int JtClump::internMetaAsset(const JtOIDRefBase& meta) {
  if (!meta.valid()) return 0;
  const OID& oid = meta.oid();
  for (unsigned int i = 0; i < metas_.count(); ++i) {
    if (metas_[i] == oid) return i;
  }
  metas_.add(oid);
  return metas_.count() - 1;
}

// Returns the index of the asset in the list, whether it was added or already there; setPPos takes
// the same index.
unsigned int JtClump::addAsset(const JtAssetCollectorRec& record, bool noData) {
  JtClumpAsset asset;
  asset.oid = record.asset.oid();
  asset.metaIndex = internMetaAsset(record.asset.meta());
  if (noData) asset.flags |= JtClumpAsset::kNoData;
  // A dependent record does not get the pure-render flag, even if both bits are set.
  if (record.bits & JtAssetCollectorRec::kDependent) {
    asset.flags |= JtClumpAsset::kDependent;
  } else if (record.bits & JtAssetCollectorRec::kPureRender) {
    asset.flags |= JtClumpAsset::kPureRender;
  }
  for (unsigned int i = 0; i < assets_.count(); ++i) {
    if (!(assets_[i] == asset)) continue;
    // The flag stays only while every record of the asset has the bit: added first with it and
    // then without it, the asset keeps its index but loses the flag.
    if (!(record.bits & JtAssetCollectorRec::kPureRender)) assets_[i].flags &= ~JtClumpAsset::kPureRender;
    return i;
  }
  assets_.add(asset);
  modified(true);
  return assets_.count() - 1;
}

// Unlike addAsset this does not look for duplicates. Inserting shifts the later assets by one, so
// indexes held for them no longer fit; an index at or past the end appends.
void JtClump::insertAsset(const JtOIDRefBase& object, unsigned int index) {
  JtClumpAsset asset;
  asset.oid = object.oid();
  asset.metaIndex = internMetaAsset(object.meta());
  if (index >= assets_.count()) {
    assets_.add(asset);
  } else {
    assets_.insert(asset, index);
  }
  modified(true);
}

// Assets the store does not find, or for which the knowledge base has no concept, add nothing to
// the slice.
void JtClump::buildSlice() {
  JtProtector<JtKBSlice> slice(new JtKBSlice);
  JtKB& kb = JtKB::theKB();
  for (unsigned int i = 0; i < assets_.count(); ++i) {
    JtOIDRefBase object;
    JtStoreState::theStoreState().queryObject(assets_[i].oid, object, nullptr);
    if (!object.valid()) continue;
    JtOIDRef<JtConcept> concept;
    kb.findConcept(object, concept);
    if (concept.valid()) addConceptFacts(*slice, concept, object);
  }
  kbSlice(slice->self());
}

void JtClump::kbSlice(const JtOIDRef<JtKBSlice>& slice) {
  kbSlice_ = slice;
  modified(true);
}

// Gives an empty protector when there is no slice or it cannot be brought in.
JtProtector<JtKBScope> JtClump::loadKBAssets() {
  if (!kbSlice_.valid()) return JtProtector<JtKBScope>();
  JtProtectorBase slicePin;
  if (kbSlice_.demand(slicePin) != 0 || !slicePin.valid()) return JtProtector<JtKBScope>();
  JtKBContext* context = new JtKBContext;
  // The protector holds the context; the bare pointer stays only for the calls that belong to
  // JtKBContext.
  JtProtector<JtKBScope> scope(context);
  // The scope is filled before it is added to the knowledge base.
  static_cast<JtKBSlice*>(*slicePin)->realize(scope);
  JtKB::theKB().addScope(scope);
  context->finish();
  context->signature(signature());
  // The facts are now in the scope, so the slice need not stay in memory. This method's own pin is
  // let go before the record is asked to displace it.
  slicePin = JtProtectorBase();
  if (kbSlice_.info()) kbSlice_.info()->displace();
  return scope;
}

// A missing cell appears as 0, so a crossing from nowhere into a cell named hall gives "0->hall".
String JtClump::signature() const {
  String text = nameOf(fromCell_);
  text += "->";
  text += nameOf(toCell_);
  return text;
}

unsigned int JtClump::pack(DStream& stream) const {
  stream.put(fromCell_);
  stream.put(toCell_);
  stream.put(start_);
  stream.put(end_);
  // Each list is preceded by its count, which unpack checks before it reads the entries.
  stream.put(assets_.count());
  for (uint32_t i = 0; i < assets_.count(); ++i) {
    const JtClumpAsset& asset = assets_[i];
    stream.put(asset.flags);
    stream.put(asset.oid);
    stream.put(asset.position);
    stream.put(asset.length);
    stream.put(asset.metaIndex);
  }
  stream.put(metas_.count());
  for (uint32_t i = 0; i < metas_.count(); ++i) stream.put(metas_[i]);
  return stream.put(kbSlice_);
}

// Counts the stream cannot hold (each asset takes at least its four words, each meta OID its tag byte) are
// refused before anything is allocated; the clump keeps its lists until everything was read.
unsigned int JtClump::unpack(DStream& stream) {
  Utils::Vector<JtClumpAsset> assets;
  Utils::Vector<OID> metas;
  unsigned int count = 0;
  // The cells, the offsets and the slice are read straight into the members, so after a failure
  // they may be new while the lists are still the old ones.
  unsigned int result = stream.get(fromCell_);
  if (result == 0) result = stream.get(toCell_);
  if (result == 0) result = stream.get(start_);
  if (result == 0) result = stream.get(end_);
  if (result == 0) result = stream.get(count);
  // A count of 1000 thus needs at least 16000 bytes of stream.
  if (result == 0) result = stream.checkCount(count, 4 * sizeof(uint32_t));
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtClumpAsset asset;
    result = stream.get(asset.flags);
    if (result == 0) result = stream.get(asset.oid);
    if (result == 0) result = stream.get(asset.position);
    if (result == 0) result = stream.get(asset.length);
    if (result == 0) result = stream.get(asset.metaIndex);
    if (result == 0) assets.add(asset);
  }
  if (result == 0) result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    OID meta;
    result = stream.get(meta);
    if (result == 0) metas.add(meta);
  }
  if (result == 0) result = stream.get(kbSlice_);
  if (result != 0) return result;
  assets_ = assets;
  metas_ = metas;
  return 0;
}

// Adds to the target without clearing it, so callers that mean to replace a map clear it first.
// The cast is there because the iterator takes a map that is not const; the source is only read.
void jtCopyClumpMap(const JtClumpMap& from, JtClumpMap& to) {
  Utils::AVLTreeIter<JtCellPair, JtClumpInfo, JtCellPairOrder> at(const_cast<JtClumpMap&>(from));
  for (bool more = at.first(); more; more = at.next()) to.insert(at.key(), at.value());
}

JtClumpTree::JtClumpTree() {}

JtClumpTree::JtClumpTree(JtRegBlank* blank) : JtStorable<JtClumpTree>(blank) {}

JtClumpTree::JtClumpTree(const JtClumpTree& other) : JtStorable<JtClumpTree>(other) {
  jtCopyClumpMap(other.tree_, tree_);
}

JtClumpTree& JtClumpTree::operator=(const JtClumpTree& other) {
  // Without this test the clear below would empty the source as well.
  if (this == &other) return *this;
  JtStorable<JtClumpTree>::operator=(other);
  tree_.clear();
  jtCopyClumpMap(other.tree_, tree_);
  return *this;
}

// The pair has a direction: a clump stored for A to B is not found when asking for B to A.
const JtClumpInfo* JtClumpTree::lookup(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to) const {
  JtCellPair pair;
  pair.from = from;
  pair.to = to;
  return tree_.find(pair);
}

// Adds the entries to those already in the tree and leaves the given map empty.
void JtClumpTree::consumeTree(JtClumpMap& entries) {
  jtCopyClumpMap(entries, tree_);
  entries.clear();
}

// The map as its count, then each crossing and its clump.
unsigned int JtClumpTree::pack(DStream& stream) const {
  unsigned int count = 0;
  Utils::AVLTreeIter<JtCellPair, JtClumpInfo, JtCellPairOrder> at(const_cast<JtClumpMap&>(tree_));
  // The map is walked once just to count, because the count must stand ahead of the entries in the
  // stream.
  for (bool more = at.first(); more; more = at.next()) ++count;
  unsigned int result = stream.put(count);
  for (bool more = at.first(); more && result == 0; more = at.next()) {
    result = stream.put(at.key().from);
    if (result == 0) result = stream.put(at.key().to);
    if (result == 0) result = stream.put(at.value().clump);
  }
  return result;
}

// Each entry takes at least three reference tags; the map is replaced only when every entry was read.
unsigned int JtClumpTree::unpack(DStream& stream) {
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 3);
  JtClumpMap entries;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtCellPair pair;
    JtClumpInfo info;
    result = stream.get(pair.from);
    if (result == 0) result = stream.get(pair.to);
    if (result == 0) result = stream.get(info.clump);
    if (result == 0) entries.insert(pair, info);
  }
  if (result != 0) return result;
  tree_.clear();
  jtCopyClumpMap(entries, tree_);
  return 0;
}
