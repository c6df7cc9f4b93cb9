// The asset collector of the clump analysis: while every cell of the store is loaded, it records which assets
// each cell's loading touched and which portal crossings were walked, then turns both into clumps.
#pragma once

#include <cstdint>
#include <map>

#include "jkstore/oid_ref.h"
#include "jkworld/cell_pair.h"
#include "jkworld/clump.h"
#include "jkworld/export.h"
#include "jutils/vector.h"

class JtCell;

// One recorded asset and its bits.
class JKWORLD_API JtAssetCollectorRec {
 public:
  static constexpr uint32_t kPureRender = 0x4;
  static constexpr uint32_t kDependent = 0x8;

  JtAssetCollectorRec() : bits(0) {}
  JtAssetCollectorRec(const JtOIDRefBase& recorded, uint32_t recordedBits) : asset(recorded), bits(recordedBits) {}

  // Records are the same record when their assets are.
  bool operator==(const JtAssetCollectorRec& other) const { return asset == other.asset; }

  JtOIDRefBase asset;
  uint32_t bits;
};

class JKWORLD_API JtAssetCollector {
 public:
  // Cells in the order of their records' addresses, as the clump trees order them.
  struct CellOrder {
    bool operator()(const JtOIDRef<JtCell>& a, const JtOIDRef<JtCell>& b) const { return a.compare(b) > 0; }
  };
  typedef std::map<JtOIDRef<JtCell>, Utils::Vector<JtAssetCollectorRec>, CellOrder> CellMap;

  JtAssetCollector() = default;
  JtAssetCollector(const JtAssetCollector& other);
  JtAssetCollector& operator=(const JtAssetCollector& other);
  ~JtAssetCollector() = default;

  // Records a stored asset under the cell; the pure-render bit is dropped for assets that do more than
  // draw. False for a null asset or one in no volume.
  bool add(const JtOIDRef<JtCell>& cell, const JtOIDRefBase& asset, unsigned int bits);
  // Records a crossing once.
  void addPortal(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to);
  // The initial clump of each cell and a clump for each crossing with assets on both sides, appended to
  // `made`; the tree, when set, takes the clump map over.
  void buildClumps(Utils::Vector<JtOIDRef<JtClump>>& made, JtOIDRef<JtClumpTree>& tree);

  const CellMap& cells() const { return cells_; }
  const Utils::Vector<JtCellPair>& crossings() const { return crossings_; }
  const JtClumpMap& clumps() const { return clumps_; }

 private:
  // Fills the clump from the records, last first, concepts into its slice after the other assets.
  void fill(JtClump& clump, const Utils::Vector<JtAssetCollectorRec>& records,
            const Utils::Vector<JtAssetCollectorRec>* source);
  void enter(JtClump& clump, Utils::Vector<JtOIDRef<JtClump>>& made);

  CellMap cells_;
  Utils::Vector<JtCellPair> crossings_;
  JtClumpMap clumps_;
};
