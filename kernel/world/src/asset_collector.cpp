/*
 * Gathers the assets recorded for each cell and the crossings between cells, then turns both into
 * clumps. add() and addPortal() fill cells_ and crossings_, and buildClumps() must come after
 * them. It makes one clump per cell, then one per crossing whose two cells both have records.
 * fill() loads each clump and enter() files it in clumps_ under its pair of cells, the map finally
 * handed to the tree.
 */
#include "jkworld/asset_collector.h"

#include <stdio.h>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_slice.h"
#include "jkstore/store_state.h"
#include "jkworld/animation.h"
#include "jkworld/cell.h"
#include "jkworld/geom.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_geoms.h"
#include "jkworld/sound_object.h"

namespace {

// Whether the asset does more than draw: animations, sequences, lights, effect classes and sources, sounds,
// and geoms that take part in rays, bounds or events.
bool doesMoreThanDraw(JtStorableBase& asset) {
  // Animations and sequences must match their brand exactly, while the four brands in the loop are
  // tested by kind.
  const unsigned int brand = asset.brand();
  if (jtIsExactly(brand, JtAnimation::mybrand()) || jtIsExactly(brand, JtFxClassSequence::mybrand())) return true;
  for (unsigned int kind : {JtLight::mybrand(), JtFxClass::mybrand(), JtFxSource::mybrand(), JtSound::mybrand()}) {
    if (jtIsKindOf(brand, kind)) return true;
  }
  const unsigned int kActiveCaps = 0x4 | 0x8 | 0x10 | 0x20;
  // The brand test comes first because the cast to JtGeom holds only for a geom.
  return jtIsGeomBrand(brand) && (static_cast<JtGeom&>(asset).caps() & kActiveCaps) != 0;
}

String nameOf(const JtOIDRef<JtCell>& cell) { return JtKB::theKB().queryObjectName(cell); }

}  // namespace

JtAssetCollector::JtAssetCollector(const JtAssetCollector& other)
    : cells_(other.cells_), crossings_(other.crossings_) {
  jtCopyClumpMap(other.clumps_, clumps_);
}

JtAssetCollector& JtAssetCollector::operator=(const JtAssetCollector& other) {
  // Without this test a self-assignment would clear clumps_ before copying from it.
  if (this == &other) return *this;
  cells_ = other.cells_;
  crossings_ = other.crossings_;
  clumps_.clear();
  jtCopyClumpMap(other.clumps_, clumps_);
  return *this;
}

bool JtAssetCollector::add(const JtOIDRef<JtCell>& cell, const JtOIDRefBase& asset, unsigned int bits) {
  if (!asset.valid() || !asset.isInterned()) return false;
  JtProtectorBase pin;
  // A concept is recorded without being loaded. Any other asset must load, so that its brand can
  // be read, and loses kPureRender if it does more than draw. A refused asset returns before
  // cells_ is touched, so it leaves no empty entry for the cell.
  if (!JtConcept::isConcept(asset)) {
    if (asset.demand(pin) != 0 || !pin.valid()) return false;
    if (doesMoreThanDraw(**pin)) bits &= ~JtAssetCollectorRec::kPureRender;
  }
  cells_[cell].add(JtAssetCollectorRec(asset, bits));
  return true;
}

void JtAssetCollector::addPortal(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to) {
  JtCellPair pair;
  pair.from = from;
  pair.to = to;
  // crossings_ is kept in the order of compare(). The walk stops at the first element that does
  // not come before the pair, which is where an equal one would sit, so a single look finds a
  // duplicate, and otherwise the same index is the place to insert.
  unsigned int at = 0;
  while (at < crossings_.count() && crossings_[at].compare(pair) > 0) ++at;
  if (at < crossings_.count() && crossings_[at] == pair) return;
  crossings_.insert(pair, at);
}

void JtAssetCollector::fill(JtClump& clump, const Utils::Vector<JtAssetCollectorRec>& records,
                            const Utils::Vector<JtAssetCollectorRec>* source) {
  Utils::Vector<JtOIDRefBase> concepts;
  // Runs from the last record to the first, so assets are added in the reverse of their recorded
  // order. Concepts are set aside until the slice exists.
  for (unsigned int i = records.count(); i-- > 0;) {
    const JtAssetCollectorRec& record = records[i];
    if (JtConcept::isConcept(record.asset)) {
      concepts.add(record.asset);
    } else {
      uint32_t at = 0;
      // The flag is true when the source cell holds the record too; with no source list it is
      // false.
      clump.addAsset(record, source && source->locate(record, at));
    }
  }
  clump.buildSlice();
  // If the slice cannot be pinned, the clump keeps its assets but gets none of the concepts.
  JtProtectorBase slicePin;
  if (clump.kbSlice().demand(slicePin) != 0 || !slicePin.valid()) return;
  JtKBSlice& slice = *static_cast<JtKBSlice*>(*slicePin);
  for (unsigned int i = 0; i < concepts.count(); ++i) {
    const JtOIDRef<JtConcept> concept(concepts[i]);
    JtKBQuery query(JtKB::theKB(), concept, JtOIDRef<JtConcept>());
    slice.add(query, concept);
    slice.addISA(concept);
  }
}

// The key is the pair buildClumps looks up, so a clump entered here stops a second one for the
// same crossing.
void JtAssetCollector::enter(JtClump& clump, Utils::Vector<JtOIDRef<JtClump>>& made) {
  JtCellPair pair;
  pair.from = clump.fromCell();
  pair.to = clump.toCell();
  JtClumpInfo info;
  info.clump = clump.self();
  clumps_.insert(pair, info);
  made.add(clump.self());
}

void JtAssetCollector::buildClumps(Utils::Vector<JtOIDRef<JtClump>>& made, JtOIDRef<JtClumpTree>& tree) {
  unsigned int initial = 0;
  for (const auto& entry : cells_) {
    // A null `from` marks the clump of a cell on its own, which keeps its key apart from those of
    // crossings between two valid cells.
    JtProtector<JtClump> clump(new JtClump(JtOIDRef<JtCell>(), entry.first));
    fill(*clump, entry.second, nullptr);
    enter(*clump, made);
    ++initial;
  }
  printf("built %d initial clumps\n", static_cast<int>(initial));
  printf("building clumps for %d cell transitions\n", static_cast<int>(crossings_.count()));
  // An empty list for the references below to bind to when a cell has no entry.
  const Utils::Vector<JtAssetCollectorRec> none;
  for (unsigned int i = 0; i < crossings_.count(); ++i) {
    const JtCellPair& pair = crossings_[i];
    if (clumps_.find(pair)) continue;
    const auto sourceAt = cells_.find(pair.from);
    const auto destinationAt = cells_.find(pair.to);
    const Utils::Vector<JtAssetCollectorRec>& source = sourceAt == cells_.end() ? none : sourceAt->second;
    const Utils::Vector<JtAssetCollectorRec>& destination =
        destinationAt == cells_.end() ? none : destinationAt->second;
    const String from = nameOf(pair.from);
    const String to = nameOf(pair.to);
    if (source.count() > 0 && destination.count() > 0) {
      // The clump holds the destination's records only; the source serves to flag those both cells
      // share. With A, B at the source and B, C at the destination, it gets B flagged and C not.
      JtProtector<JtClump> clump(new JtClump(pair.from, pair.to));
      fill(*clump, destination, &source);
      enter(*clump, made);
    } else if (source.count() > 0) {
      printf("%s -> %s, no destination assets?\n", static_cast<const char*>(from), static_cast<const char*>(to));
    } else if (destination.count() > 0) {
      printf("%s -> %s, no source assets?\n", static_cast<const char*>(from), static_cast<const char*>(to));
    } else {
      printf("%s -> %s, no source or destination assets!\n", static_cast<const char*>(from), static_cast<const char*>(to));
    }
  }
  fflush(stdout);
  // Without a tree the clumps are still built, and listed in `made`.
  if (!tree.valid()) return;
  tree->consumeTree(clumps_);
  tree->modified(true);
}
