// Cluster instances: the placement of a cluster in a group. The instance starts with every transform as its
// cluster holds it; its geometry is the cluster. Bound to a playback, its transforms follow three tracks each.
// Extra geometries can be drawn on its transforms for the run time only.
#pragma once

#include "jserver/cluster.h"
#include "jserver/export.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"
#include "jserver/playback.h"

namespace J {

class JSERVER_API ClusterInstance : public Instance {
  J_KIND_MEMBERS(ClusterInstance, Instance)

  // A new instance of the cluster in the group; invalid without a valid cluster or group.
  static ClusterInstance create(const char* name, const Cluster& cluster, const Group& group,
                                const Database& database = Database());

  // Binds every transform to the playback: transform i to its tracks 3 i (position), 3 i + 1 (orientation)
  // and 3 i + 2 (scale), which start from the transform's present values. An empty handle releases the
  // bindings; a failure for a handle of another kind.
  unsigned int setPlayback(const Playback& playback);

  // A geometry drawn on the transform for as long as the instance stays in memory (advise it resident),
  // never stored: what a program shows only to show. Each geometry once per transform. 0; a failure for an
  // invalid handle or geometry, a light, a transform out of range, a geometry there already (add) or not there
  // (remove).
  unsigned int add(unsigned int transformIndex, const Geom& geom);
  unsigned int remove(unsigned int transformIndex, const Geom& geom);
};

}  // namespace J
