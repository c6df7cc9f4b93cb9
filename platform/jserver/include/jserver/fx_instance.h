// Effect instances: the placement of a particle source in a group, where it emits. An instance emits at the
// source's generation rate unless it overrides it with a rate of its own.
#pragma once

#include "jserver/export.h"
#include "jserver/fx_source.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"

namespace J {

class Group;

class JSERVER_API FxInstance : public Instance {
  J_KIND_MEMBERS(FxInstance, Instance)

  // A new instance of the source in the group, not overriding its rate; invalid without a valid source and
  // group, or when it cannot be made (see Database for an empty handle).
  static FxInstance create(const char* name, const FxSource& source, const Group& group,
                           const Database& database = Database());

  FxSource fxSource() const;
  bool overrideGenRate() const;
  unsigned int setOverrideGenRate(bool on);
  // The instance's own rate while it overrides, else the source's rate as it is now.
  float generationRate() const;
  // Keeps the instance's own rate, used while it overrides.
  unsigned int setGenerationRate(float rate);
};

}  // namespace J
