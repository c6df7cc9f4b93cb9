// The bodies of the world media: particle instances, transition and cluster instances.
// Like every body they pack themselves.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/cluster_items.h"
#include "jkworld/export.h"
#include "jkworld/sound_object.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JKWORLD_API JtFxInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtFxInstance, 2085)

 public:
  // A new stored object.
  JtFxInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxInstance(JtRegBlank* blank);
  JtFxInstance(const JtFxInstance& other) = default;
  JtFxInstance& operator=(const JtFxInstance& other) = default;
  ~JtFxInstance() override = default;

  JtOIDRef<JtFxInstance> self() const { return JtOIDRef<JtFxInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;
};

class JKWORLD_API JtTransitionInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtTransitionInstance, 2265)

 public:
  // A new stored object.
  JtTransitionInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtTransitionInstance(JtRegBlank* blank);
  JtTransitionInstance(const JtTransitionInstance& other) = default;
  JtTransitionInstance& operator=(const JtTransitionInstance& other) = default;
  ~JtTransitionInstance() override = default;
};

class JKWORLD_API JtClusterInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtClusterInstance, 4155)

 public:
  // A new stored object.
  JtClusterInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtClusterInstance(JtRegBlank* blank);
  JtClusterInstance(const JtClusterInstance& other) = default;
  JtClusterInstance& operator=(const JtClusterInstance& other) = default;
  ~JtClusterInstance() override = default;

  unsigned char generation() const { return generation_; }
  const JtGeomMap& geomMap() const { return geomMap_; }
  unsigned int transformCount() const { return transforms_.count(); }
  // Null for an index out of range: the indexes come from stored data.
  JtClusterTransform* transform(unsigned int i) { return i < transforms_.count() ? &transforms_[i] : nullptr; }

  JtOIDRef<JtClusterInstance> self() const { return JtOIDRef<JtClusterInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  uint8_t generation_;
  JtGeomMap geomMap_;
  Utils::Vector<JtClusterTransform> transforms_;
};
