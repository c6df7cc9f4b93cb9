/*
 * Runs the kernel's clump analysis over the zones of a scope and reads the resulting clumps. The
 * analysis needs a world with a client and a running loader, which a ClumpWorld provides while
 * buildClumps runs. The accessors pin the clump and turn its kernel references into handles, with
 * an empty handle or list where there is nothing to refer to.
 */
#include "jserver/clump.h"

#include "jkstore/store_state.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/mover.h"
#include "clump_world.h"
#include "jserver/scope.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

Utils::Vector<JtOIDRef<JtCell>> cellsOf(const List& zones) {
  Utils::Vector<JtOIDRef<JtCell>> cells;
  for (unsigned int i = 0; i < zones.size(); ++i) {
    const JtOIDRef<JtCell> cell = referenceAs<JtCell>(zones.at(i));
    // Entries that give no cell are dropped, so the analysis sees only usable references.
    if (cell.valid()) cells.add(cell);
  }
  return cells;
}

// The asset's object: the one in memory, else the stored one.
JtOIDRefBase objectOf(const JtClumpAsset& asset) {
  JtOIDRefBase object;
  JtStoreState::theStoreState().queryObject(asset.oid, object, nullptr);
  return object;
}

}  // namespace

unsigned int Clump::classType() { return JtClump::mybrand(); }

Clump Clump::cast(const ObjectBase& object) { return castTo<Clump>(object); }

List Clump::buildClumps(const Scope& scope) {
  List clumps;
  if (!scope.valid()) return clumps;
  Utils::Vector<JtOIDRef<JtClump>> made;
  JtOIDRef<JtClumpTree> tree;
  // Has to be made before the analysis and outlive it: its destructor takes back the set-up, and
  // at the end of this function that comes after the handles are made.
  const ClumpWorld world;
  // Any result but 0 gives an empty list, even if some clumps had been made by then.
  if (JtClump::analyseCells(cellsOf(scope.zones()), made, tree) != 0) return clumps;
  for (unsigned int i = 0; i < made.count(); ++i) clumps.add(handleOf<Clump>(made[i]));
  return clumps;
}

List Clump::assets() const {
  List found;
  const JtProtector<JtClump> clump = pinnedAs<JtClump>(*this);
  if (!clump.valid()) return found;
  const Utils::Vector<JtClumpAsset>& assets = clump->assets();
  for (unsigned int i = 0; i < assets.count(); ++i) {
    const JtOIDRefBase object = objectOf(assets[i]);
    // Assets whose object cannot be found are left out, so positions in this list need not match
    // those in the clump's own.
    if (object.valid()) found.add(handleOf<Object>(object));
  }
  return found;
}

Zone Clump::fromZone() const {
  const JtProtector<JtClump> clump = pinnedAs<JtClump>(*this);
  return clump.valid() && clump->fromCell().valid() ? handleOf<Zone>(clump->fromCell()) : Zone();
}

Zone Clump::toZone() const {
  const JtProtector<JtClump> clump = pinnedAs<JtClump>(*this);
  return clump.valid() && clump->toCell().valid() ? handleOf<Zone>(clump->toCell()) : Zone();
}

KnowledgeSlice Clump::knowledge() const {
  const JtProtector<JtClump> clump = pinnedAs<JtClump>(*this);
  return clump.valid() && clump->kbSlice().valid() ? handleOf<KnowledgeSlice>(clump->kbSlice())
                                                   : KnowledgeSlice();
}

}  // namespace J
