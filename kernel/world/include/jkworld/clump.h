// Clumps: the stored groups of assets that the loader brings in together, and their tree.
#pragma once

#include "jkstore/storable.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtClump : public JtStorable<JtClump> {
  JT_WORLD_IMAGE_MEMBERS(JtClump, 1535)

 public:
  // A new stored object.
  JtClump();
  // The blank prototype: no record, and nothing owned.
  explicit JtClump(JtRegBlank* blank);
  JtClump(const JtClump& other) = default;
  JtClump& operator=(const JtClump& other) = default;
  ~JtClump() override = default;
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
