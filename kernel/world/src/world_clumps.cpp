// The world's clump trees, its asset collector and the release of clump assets.
#include "jkkb/kb.h"
#include "jkkb/kb_scope.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/asset_collector.h"
#include "jkworld/clump_preload.h"
#include "jkworld/world.h"

namespace {

// Keeps the world's list of clump trees, answers searches by cell pair or by clump, and lets go of
// assets tied to a cell. A tree joins or leaves the list directly, or through its volume, for
// which the first stored tree stands. Searches walk the list in order and the first match answers.
// releaseAssets takes its cell from the clump of the transient state, while purgeClumpAssets is
// given one and also resets the matching clump records.
typedef Utils::AVLTreeIter<JtCellPair, JtClumpInfo, JtCellPairOrder> ClumpMapIter;

// The first clump tree stored in the volume; null when it holds none.
JtOIDRef<JtClumpTree> firstTreeIn(JtVolume* volume) {
  const JtOIDRefBase meta = JtStoreState::theStoreState().queryMetaObject("JtClumpTree", &volume);
  if (!meta.valid()) return JtOIDRef<JtClumpTree>();
  JtStoreIter objects(volume, meta.oid());
  return objects.valid() ? JtOIDRef<JtClumpTree>(*objects) : JtOIDRef<JtClumpTree>();
}

}  // namespace

void JtWorld::addClumpTree(const JtOIDRef<JtClumpTree>& tree) {
  JtProtector<JtClumpTree> pinned(tree.demand());
  uint32_t at = 0;
  // A reference that cannot be loaded and a tree already listed both leave the list as it was, so
  // one removal undoes repeated additions.
  if (!pinned.valid() || clumpTrees_.locate(pinned, at)) return;
  clumpTrees_.add(pinned);
}

void JtWorld::removeClumpTree(const JtOIDRef<JtClumpTree>& tree) {
  for (unsigned int i = 0; i < clumpTrees_.count(); ++i) {
    if (clumpTrees_[i]->self() == tree) {
      clumpTrees_.removeAtOrdered(i);
      // Stopping here is enough: addClumpTree lets a tree in only once, so no second entry can
      // follow.
      return;
    }
  }
}

void JtWorld::addVolumeClumpTree(JtVolume* volume) {
  const JtOIDRef<JtClumpTree> tree = firstTreeIn(volume);
  if (tree.valid()) addClumpTree(tree);
}

void JtWorld::removeVolumeClumpTree(JtVolume* volume) {
  const JtOIDRef<JtClumpTree> tree = firstTreeIn(volume);
  if (tree.valid()) removeClumpTree(tree);
}

const JtClumpInfo* JtWorld::findClump(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to) const {
  for (unsigned int i = 0; i < clumpTrees_.count(); ++i) {
    const JtClumpInfo* info = clumpTrees_[i]->lookup(from, to);
    if (info) return info;
  }
  return nullptr;
}

JtClumpInfo* JtWorld::findClump(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to) {
  return const_cast<JtClumpInfo*>(static_cast<const JtWorld*>(this)->findClump(from, to));
}

const JtClumpInfo* JtWorld::findClump(const JtOIDRef<JtClump>& clump) const {
  for (unsigned int i = 0; i < clumpTrees_.count(); ++i) {
    // The trees are keyed by cell pair, so a search by clump has to step through the entries.
    ClumpMapIter at(clumpTrees_[i]->tree());
    for (bool more = at.first(); more; more = at.next()) {
      if (at.value().clump == clump) return &at.value();
    }
  }
  return nullptr;
}

JtAssetCollector* JtWorld::startAssetCollector() {
  if (!assetCollector_) assetCollector_ = new JtAssetCollector;
  return assetCollector_;
}

void JtWorld::releaseAssets(Utils::Vector<JtOIDRefBase>& assets) {
  if (!transientState_ || !transientState_->clumpInfo()) return;
  JtProtector<JtClump> clump(transientState_->clumpInfo()->clump.demand());
  if (!clump.valid()) return;
  const JtOIDRefBase token = clump->toCell();
  for (unsigned int i = 0; i < assets.count(); ++i) {
    JtProtectorBase pin;
    // An entry without info, or whose probe yields no object, is passed over and the rest are
    // still released.
    if (!assets[i].info() || assets[i].info()->probe(false, pin) != 0 || !pin.valid()) continue;
    assetManager_.releaseFrom(token, assets[i]);
  }
}

// The cell's assets are let go of, and the knowledge-base scopes of the clumps into it are taken out.
void JtWorld::purgeClumpAssets(const JtOIDRef<JtCell>& cell) {
  removeToken(cell);
  for (unsigned int i = 0; i < clumpTrees_.count(); ++i) {
    ClumpMapIter at(clumpTrees_[i]->tree());
    for (bool more = at.first(); more; more = at.next()) {
      // Only the destination counts: a cell entered from three others has three records reset.
      if (!(at.key().to == cell)) continue;
      JtClumpInfo& info = at.value();
      info.active = false;
      if (!info.kbScope.valid()) continue;
      JtKB::theKB().removeScope(info.kbScope);
      // With the handle emptied, a second purge of the cell stops at the validity check and does
      // not remove the scope twice.
      info.kbScope = JtProtector<JtKBScope>();
    }
  }
  OIDInfo::swap(false);
}
