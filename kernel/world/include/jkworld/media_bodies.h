// The bodies of the world media: transition instances (particle and sound instances, microphones and cluster
// instances have headers of their own). Like every body they pack themselves.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/cluster.h"
#include "jkworld/export.h"
#include "jkworld/fx_source.h"
#include "jkworld/sound_object.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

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

