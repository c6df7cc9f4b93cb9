// Clumps: the stored groups of assets that the loader brings in together (a span of the volume file read
// ahead of a crossing from one cell into another), and their tree. A clump packs itself: its asset and meta
// lists are stored members the layout walker cannot describe.
#pragma once

#include <cstdint>

#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkworld/export.h"
#include "jkworld/cell_pair.h"
#include "jkworld/world_class.h"
#include "jutils/avl_tree.h"
#include "jutils/string.h"
#include "jutils/vector.h"

class JtAssetCollectorRec;
class JtCell;
class JtClump;
class JtClumpPreloadState;
class JtClumpTree;
class JtKBScope;
class JtKBSlice;
class OIDInfo;

// One asset of a clump: what it is, where its data lie in the volume file and its class's meta index.
struct JKWORLD_API JtClumpAsset {
  // Bits of `flags`.
  static constexpr uint32_t kNoData = 0x1;
  static constexpr uint32_t kDuplicate = 0x2;
  static constexpr uint32_t kPureRender = 0x4;
  static constexpr uint32_t kDependent = 0x8;

  // Assets are the same asset when their OIDs are.
  bool operator==(const JtClumpAsset& other) const { return oid == other.oid; }
  void init() { flags = position = length = metaIndex = 0; }

  uint32_t flags = 0;
  OID oid;
  uint32_t position = 0;
  uint32_t length = 0;
  uint32_t metaIndex = 0;
};

// What a clump tree knows of one clump: the clump, whether a load of it is under way, its knowledge-base scope
// once loaded and the figures of its last preload.
struct JKWORLD_API JtClumpInfo {
  // Entries are the same entry when their clumps are.
  bool operator==(const JtClumpInfo& other) const { return clump == other.clump; }
  void init() {
    active = false;
    bytesLoaded = 0;
    preloadTime = readingTime = unpackingTime = 0.0f;
  }

  JtOIDRef<JtClump> clump;
  bool active = false;
  JtProtector<JtKBScope> kbScope;
  uint32_t bytesLoaded = 0;
  float preloadTime = 0.0f;
  float readingTime = 0.0f;
  float unpackingTime = 0.0f;
};

class JKWORLD_API JtClump : public JtStorable<JtClump> {
  JT_WORLD_PACKED_MEMBERS(JtClump, 1535)

 public:
  // Result codes of the analysis.
  static constexpr unsigned int kNoClumpsAllowed = 0x80040706u;
  static constexpr unsigned int kNoCellClass = 0x80000000u;
  static constexpr unsigned int kNotStored = 0x80040003u;
  static constexpr unsigned int kPreloadStalled = 0x80004005u;
  // Preloads in a row that may leave as many live path seeds as before (each waits up to half a second)
  // before the analysis gives up.
  static constexpr unsigned int kStalledPreloads = 20;

  // A new stored object.
  JtClump();
  // A new clump for the crossing from `from` (null: from nowhere) into `to`.
  JtClump(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to);
  // The blank prototype: no record, and nothing owned.
  explicit JtClump(JtRegBlank* blank);
  JtClump(const JtClump& other) = default;
  JtClump& operator=(const JtClump& other) = default;
  ~JtClump() override = default;

  JtOIDRef<JtClump> self() const { return JtOIDRef<JtClump>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtCell>& fromCell() const { return fromCell_; }
  const JtOIDRef<JtCell>& toCell() const { return toCell_; }
  uint32_t start() const { return start_; }
  void start(const unsigned int& offset);
  uint32_t end() const { return end_; }
  void end(const unsigned int& offset);
  // The clump's span in the volume file is active when it is not empty.
  bool active() const { return start_ < end_; }
  uint32_t size() const { return end_ - start_; }
  const Utils::Vector<JtClumpAsset>& assets() const { return assets_; }
  // Where the asset's data lie in the volume file.
  void setPPos(unsigned int index, unsigned int position, unsigned int length);
  const Utils::Vector<OID>& metas() const { return metas_; }
  // The index of the class meta object in the meta table, added when absent; 0 for a null reference.
  unsigned int internMetaAsset(const JtOIDRefBase& meta);
  const OID& metaOID(unsigned int index) const { return metas_[index]; }
  // Adds the recorded asset unless the clump lists it already; its index.
  unsigned int addAsset(const JtAssetCollectorRec& record, bool noData);
  // A plain asset at the index (appended past the end).
  void insertAsset(const JtOIDRefBase& asset, unsigned int index);
  // A new slice of the knowledge-base facts of the assets.
  void buildSlice();
  const JtOIDRef<JtKBSlice>& kbSlice() const { return kbSlice_; }
  void kbSlice(const JtOIDRef<JtKBSlice>& slice);
  // The slice realized as a knowledge-base scope named by the signature; null without a slice.
  JtProtector<JtKBScope> loadKBAssets();
  // "from->to" by the cells' knowledge-base names, "0->to" from nowhere.
  String signature() const;

  // Starts the pre-read of the next span of the clump's file; true when no read is pending afterwards.
  bool preload(JtClumpPreloadState* state);
  // True when the state's pre-read is over (waiting for it when asked).
  bool preloadStatus(JtClumpPreloadState* state, bool wait);
  // Loads the asset through the store from its known position, or through the index when the position is
  // not the one the index holds.
  void loadObject(unsigned int index, OIDInfo* info, JtProtectorBase& protector);

  // Loads every stored cell through the scope machinery while the asset collector records what each load
  // touched, and stores the clumps and their tree; 0 or one of the result codes above.
  static unsigned int performClumpAnalysis(unsigned int stallBound = kStalledPreloads);
  // Loads each cell through a scope of its own while the asset collector records what each load touched,
  // and builds the clumps and their tree, storing neither; 0 or kPreloadStalled.
  static unsigned int analyseCells(const Utils::Vector<JtOIDRef<JtCell>>& cells,
                                   Utils::Vector<JtOIDRef<JtClump>>& made, JtOIDRef<JtClumpTree>& tree,
                                   unsigned int stallBound = kStalledPreloads);
  // Demand loads without the wait callback (true) or as before (false).
  static void activateCallback(bool on);
  static void demandCallback(const JtOIDRefBase& object, void* context);

 private:
  JtOIDRef<JtCell> fromCell_;
  JtOIDRef<JtCell> toCell_;
  uint32_t start_;
  uint32_t end_;
  Utils::Vector<JtClumpAsset> assets_;
  Utils::Vector<OID> metas_;
  JtOIDRef<JtKBSlice> kbSlice_;
};

// Crossings in the order of `JtCellPair::compare`.
struct JtCellPairOrder {
  static bool less(const JtCellPair& a, const JtCellPair& b) { return a.compare(b) > 0; }
};

typedef Utils::AVLTree<JtCellPair, JtClumpInfo, JtCellPairOrder> JtClumpMap;

// Copies every entry of one clump map into another.
JKWORLD_API void jtCopyClumpMap(const JtClumpMap& from, JtClumpMap& to);

// A stored map from crossings to their clumps. It packs itself: the map is a stored member the layout
// walker cannot describe.
class JKWORLD_API JtClumpTree : public JtStorable<JtClumpTree> {
  JT_WORLD_PACKED_MEMBERS(JtClumpTree, 1555)

 public:
  // A new stored object.
  JtClumpTree();
  // The blank prototype: no record, and nothing owned.
  explicit JtClumpTree(JtRegBlank* blank);
  JtClumpTree(const JtClumpTree& other);
  JtClumpTree& operator=(const JtClumpTree& other);
  ~JtClumpTree() override = default;

  JtOIDRef<JtClumpTree> self() const { return JtOIDRef<JtClumpTree>(JtStorableBase::self()); }
  using JtStorableBase::self;

  JtClumpMap& tree() { return tree_; }
  const JtClumpMap& tree() const { return tree_; }
  // The entry of the crossing, or null.
  const JtClumpInfo* lookup(const JtOIDRef<JtCell>& from, const JtOIDRef<JtCell>& to) const;
  // Takes the entries of the given map over (the given map ends empty).
  void consumeTree(JtClumpMap& entries);

 private:
  JtClumpMap tree_;
};
