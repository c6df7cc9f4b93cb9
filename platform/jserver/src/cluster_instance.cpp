#include "jserver/cluster_instance.h"

#include "jkworld/cluster.h"
#include "jkworld/mover.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

ClusterInstance ClusterInstance::create(const char* name, const Cluster& cluster, const Group& group,
                                        const Database& database) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  const JtOIDRef<JtCluster> shape = referenceAs<JtCluster>(cluster);
  if (!mover.valid() || !shape.valid()) return ClusterInstance();
  return ClusterInstance(recordOfNew(new JtClusterInstance(mover, shape), name, database));
}

}  // namespace J
