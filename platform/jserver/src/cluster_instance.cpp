/*
 * Creates and edits objects that pair a group's mover with a cluster's shape. The methods first
 * turn the handles they are given into typed store references, stop if a needed reference is
 * missing or of another kind, and only then hand writeTo a small edit for the JtClusterInstance
 * behind this handle.
 */
#include "jserver/cluster_instance.h"

#include "jkworld/cluster.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

ClusterInstance ClusterInstance::create(const char* name, const Cluster& cluster, const Group& group,
                                        const Database& database) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  const JtOIDRef<JtCluster> shape = referenceAs<JtCluster>(cluster);
  // Both references are checked before the new object is allocated, so a refused call creates
  // nothing.
  if (!mover.valid() || !shape.valid()) return ClusterInstance();
  return ClusterInstance(recordOfNew(new JtClusterInstance(mover, shape), name, database));
}

unsigned int ClusterInstance::setPlayback(const Playback& playback) {
  const JtOIDRef<JtPlayback> player = referenceAs<JtPlayback>(playback);
  // An invalid handle is let through and passes an empty reference to the instance; only a valid
  // handle that names no playback is refused.
  if (playback.valid() && !player.valid()) return kRefused;
  return writeTo<JtClusterInstance>(*this,
                                    [&player](JtClusterInstance& instance) { return instance.setPlayback(player); });
}

unsigned int ClusterInstance::add(unsigned int transformIndex, const Geom& geom) {
  const JtOIDRef<JtGeom> shape = referenceAs<JtGeom>(geom);
  if (!shape.valid()) return kRefused;
  return writeTo<JtClusterInstance>(
      *this, [transformIndex, &shape](JtClusterInstance& instance) { return instance.addExtra(transformIndex, shape); });
}

unsigned int ClusterInstance::remove(unsigned int transformIndex, const Geom& geom) {
  const JtOIDRef<JtGeom> shape = referenceAs<JtGeom>(geom);
  if (!shape.valid()) return kRefused;
  return writeTo<JtClusterInstance>(*this, [transformIndex, &shape](JtClusterInstance& instance) {
    return instance.removeExtra(transformIndex, shape);
  });
}

}  // namespace J
