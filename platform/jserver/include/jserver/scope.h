// Scopes: the request to keep in memory the zones around a group, those within a number of portal steps of
// the group's zone.
#pragma once

#include "jserver/export.h"
#include "jserver/kind_family.h"
#include "jserver/list.h"

namespace J {

class Group;

class JSERVER_API Scope : public Object {
  J_KIND_MEMBERS(Scope, Object)

  // A new scope around the group reaching `radius` portal steps, kept in memory only while handles of it
  // last; invalid without a valid group.
  static Scope create(const Group& group, unsigned int radius);

  // The group's zone first, then the zones reached through portal instances that load through, nearer ones
  // before farther ones; empty when the group is in no zone.
  List zones() const;
};

}  // namespace J
