// Clumps: what the world loads together, a zone's own assets or those needed when moving from one zone into
// another, with the knowledge about them.
#pragma once

#include "jserver/export.h"
#include "jserver/knowledge_slice.h"
#include "jserver/list.h"
#include "jserver/object.h"
#include "jserver/zone.h"

namespace J {

class Scope;

class JSERVER_API Clump : public Object {
 public:
  Clump() = default;
  explicit Clump(Impl* impl) : Object(impl) {}
  static unsigned int classType();
  static Clump cast(const ObjectBase& object);

  // Runs the world's clump analysis over the zones of the scope and hands back the clumps, which are not
  // stored: the databases stay as they were. Empty for an invalid scope or when the analysis fails.
  static List buildClumps(const Scope& scope);

  // The objects loaded with the clump, in its order.
  List assets() const;
  // The zone one comes from for a transition clump; invalid for a zone's own clump.
  Zone fromZone() const;
  Zone toZone() const;
  // Invalid when the clump carries no knowledge.
  KnowledgeSlice knowledge() const;
};

}  // namespace J
