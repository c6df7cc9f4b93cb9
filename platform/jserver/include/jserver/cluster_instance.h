// Cluster instances: the placement of a cluster in a group. The instance starts with every transform as its
// cluster holds it; its geometry is the cluster.
#pragma once

#include "jserver/cluster.h"
#include "jserver/export.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API ClusterInstance : public Instance {
  J_KIND_MEMBERS(ClusterInstance, Instance)

  // A new instance of the cluster in the group; invalid without a valid cluster or group.
  static ClusterInstance create(const char* name, const Cluster& cluster, const Group& group,
                                const Database& database = Database());
};

}  // namespace J
