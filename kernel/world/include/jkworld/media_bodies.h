// The bodies of the world media: particle instances (transition instances, sound instances, microphones and
// cluster instances have headers of their own). Like every body they pack themselves.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/cluster.h"
#include "jkworld/export.h"
#include "jkworld/sound_object.h"
#include "jkworld/transition.h"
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
