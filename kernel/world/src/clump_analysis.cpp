// The clump analysis: every stored cell is loaded through its own scope while the asset collector records
// what each load touched; the clumps built from the records and their tree are then stored.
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

// A scope of radius 0 on the root mover of every stored cell that has one.
void scopeEveryCell(const JtOIDRefBase& cellMeta, Utils::Vector<JtOIDRef<JtScope>>& scopes) {
  for (JtStoreIter cells(JtStoreState::theStoreState(), cellMeta.oid()); cells.valid(); ++cells) {
    JtProtector<JtCell> cell((*cells).demand());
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

unsigned int JtClump::performClumpAnalysis(unsigned int stallBound) {
  JtStoreState& state = JtStoreState::theStoreState();
  if (!state.allowClumps()) return kNoClumpsAllowed;
  JtVolume* anyVolume = nullptr;
  const JtOIDRefBase cellMeta = state.queryMetaObject("JtCell", &anyVolume);
  if (!cellMeta.valid()) return kNoCellClass;
  Utils::Vector<JtOIDRef<JtScope>> scopes;
  scopeEveryCell(cellMeta, scopes);
  JtWorld* world = JtWorld::theWorld();
  const std::unique_ptr<JtAssetCollector> collector(world->startAssetCollector());
  const bool preloaded = preloadEverything(world, stallBound);
  world->stopAssetCollector();
  if (!preloaded) return kPreloadStalled;
  JtProtector<JtClumpTree> tree(new JtClumpTree);
  JtOIDRef<JtClumpTree> treeRef = tree->self();
  Utils::Vector<JtOIDRef<JtClump>> made;
  collector->buildClumps(made, treeRef);
  // The clumps go first, so that a failure leaves no stored tree naming clumps that are not stored.
  for (unsigned int i = 0; i < made.count(); ++i) {
    if (!storeClump(made[i])) return kNotStored;
  }
  return state.intern(treeRef, nullptr) ? 0 : kNotStored;
}
