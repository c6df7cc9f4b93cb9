// Clumps: the stored groups of assets that the loader brings in together (a span of the volume file read
// ahead of a crossing from one cell into another), and their tree. A clump packs itself: its asset and meta
// lists are stored members the layout walker cannot describe.
#pragma once

#include <cstdint>

#include "jkstore/oid.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JtCell;
class JtClump;
class JtKBScope;
class JtKBSlice;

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
  // A new stored object.
  JtClump();
  // The blank prototype: no record, and nothing owned.
  explicit JtClump(JtRegBlank* blank);
  JtClump(const JtClump& other) = default;
  JtClump& operator=(const JtClump& other) = default;
  ~JtClump() override = default;

  JtOIDRef<JtClump> self() const { return JtOIDRef<JtClump>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtCell>& fromCell() const { return fromCell_; }
  const JtOIDRef<JtCell>& toCell() const { return toCell_; }
  // The clump's span in the volume file is active when it is not empty.
  bool active() const { return start_ < end_; }
  uint32_t size() const { return end_ - start_; }
  const Utils::Vector<JtClumpAsset>& assets() const { return assets_; }
  const Utils::Vector<OID>& metas() const { return metas_; }
  const JtOIDRef<JtKBSlice>& kbSlice() const { return kbSlice_; }

 private:
  JtOIDRef<JtCell> fromCell_;
  JtOIDRef<JtCell> toCell_;
  uint32_t start_;
  uint32_t end_;
  Utils::Vector<JtClumpAsset> assets_;
  Utils::Vector<OID> metas_;
  JtOIDRef<JtKBSlice> kbSlice_;
};

class JKWORLD_API JtClumpTree : public JtStorable<JtClumpTree> {
  JT_WORLD_IMAGE_MEMBERS(JtClumpTree, 1555)

 public:
  // A new stored object.
  JtClumpTree();
  // The blank prototype: no record, and nothing owned.
  explicit JtClumpTree(JtRegBlank* blank);
  JtClumpTree(const JtClumpTree& other) = default;
  JtClumpTree& operator=(const JtClumpTree& other) = default;
  ~JtClumpTree() override = default;
};
