// The clump analysis: every stored cell (or each cell of a set) is loaded through its own scope while the
// asset collector records what each load touched; the clumps built from the records and their tree are then
// stored (or handed back unstored).
#include <memory>

#include "jkstore/jt_volume.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/asset_collector.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "jkworld/world_library.h"
#include "jutils/log.h"

namespace {

void everyStoredCell(const JtOIDRefBase& cellMeta, Utils::Vector<JtOIDRef<JtCell>>& cells) {
  for (JtStoreIter stored(JtStoreState::theStoreState(), cellMeta.oid()); stored.valid(); ++stored) {
    cells.add(JtOIDRef<JtCell>(*stored));
  }
}

// A scope of radius 0 on the root mover of every cell that has one.
void scopeEveryCell(const Utils::Vector<JtOIDRef<JtCell>>& cells, Utils::Vector<JtOIDRef<JtScope>>& scopes) {
  for (unsigned int i = 0; i < cells.count(); ++i) {
    JtProtector<JtCell> cell(cells[i].demand());
    if (cell.valid() && cell->root().valid()) scopes.add((new JtScope(cell->root(), 0))->self());
  }
}

// Preloads until no seed is live; false when `stallBound` preloads in a row left as many live seeds as before.
bool preloadEverything(JtWorld* world, unsigned int stallBound) {
  unsigned int remaining = 0;
  world->preloadScope(&remaining, 0);
  unsigned int lowest = remaining;
  unsigned int stalled = 0;
  while (remaining != 0) {
    if (stalled >= stallBound) {
      Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, __LINE__,
                                  "The clump analysis stopped: %u path seeds stay live", remaining);
      return false;
    }
    world->preloadScope(&remaining, 0);
    if (remaining < lowest) {
      lowest = remaining;
      stalled = 0;
    } else {
      ++stalled;
    }
  }
  return true;
}

// In the volume of the destination cell when that volume takes new objects, else wherever the store puts it.
bool storeClump(const JtOIDRef<JtClump>& clump) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* destination = state.findVolume(clump->toCell());
  if (destination && !destination->creatable()) destination = nullptr;
  const JtOIDRef<JtKBSlice>& slice = clump->kbSlice();
  if (slice.valid() && !slice.isInterned() && !state.intern(slice, destination) && !state.intern(slice, nullptr))
    return false;
  return (destination && state.intern(clump, destination)) || state.intern(clump, nullptr);
}

}  // namespace

unsigned int JtClump::analyseCells(const Utils::Vector<JtOIDRef<JtCell>>& cells,
                                   Utils::Vector<JtOIDRef<JtClump>>& made, JtOIDRef<JtClumpTree>& tree,
                                   unsigned int stallBound) {
  Utils::Vector<JtOIDRef<JtScope>> scopes;
  scopeEveryCell(cells, scopes);
  JtWorld* world = JtWorld::theWorld();
  const std::unique_ptr<JtAssetCollector> collector(world->startAssetCollector());
  const bool preloaded = preloadEverything(world, stallBound);
  world->stopAssetCollector();
  if (!preloaded) return kPreloadStalled;
  JtProtector<JtClumpTree> madeTree(new JtClumpTree);
  tree = madeTree->self();
  collector->buildClumps(made, tree);
  return 0;
}

unsigned int JtClump::performClumpAnalysis(unsigned int stallBound) {
  JtStoreState& state = JtStoreState::theStoreState();
  if (!state.allowClumps()) return kNoClumpsAllowed;
  JtVolume* anyVolume = nullptr;
  const JtOIDRefBase cellMeta = state.queryMetaObject("JtCell", &anyVolume);
  if (!cellMeta.valid()) return kNoCellClass;
  Utils::Vector<JtOIDRef<JtCell>> cells;
  everyStoredCell(cellMeta, cells);
  Utils::Vector<JtOIDRef<JtClump>> made;
  JtOIDRef<JtClumpTree> treeRef;
  const unsigned int analysed = analyseCells(cells, made, treeRef, stallBound);
  if (analysed != 0) return analysed;
  // The clumps go first, so that a failure leaves no stored tree naming clumps that are not stored.
  for (unsigned int i = 0; i < made.count(); ++i) {
    if (!storeClump(made[i])) return kNotStored;
  }
  return state.intern(treeRef, nullptr) ? 0 : kNotStored;
}
