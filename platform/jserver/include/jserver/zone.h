// Zones: the cells of the world, each with its own tree of groups under an unnamed root group, the bodies
// indexed inside it and the environment it is drawn and heard in.
#pragma once

#include "jmaths/box.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class Environment;
class Group;

class JSERVER_API Zone : public Object {
  J_KIND_MEMBERS(Zone, Object)

  // A new zone with its root group (see Database for an empty handle); invalid when it cannot be made.
  static Zone create(const char* name, const Database& database = Database());

  Group root() const;
  // The box of what the zone holds.
  Maths::Box3f box() const;
  Environment environment() const;
  // An invalid handle leaves the zone without environment. 0, or a failure for an invalid zone.
  unsigned int setEnvironment(const Environment& environment);
};

}  // namespace J
