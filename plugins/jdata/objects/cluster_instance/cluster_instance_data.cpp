/*
 * Asks the base for the cluster and group at the moment of re-creation, and looks the instance up
 * again before deleting it, so deletion does nothing when no instance has the recorded name.
 */
#include "cluster_instance/cluster_instance_data.h"

#include "jserver/cluster_instance.h"

namespace JEditor {

ClusterInstanceData::ClusterInstanceData() = default;
ClusterInstanceData::~ClusterInstanceData() = default;

J::Object ClusterInstanceData::create() {
  return J::ClusterInstance::create(recordedName(), J::Cluster::cast(findGeom()), findGroup(), recordedDatabase());
}

J::Object ClusterInstanceData::find() { return J::ClusterInstance::find(recordedName()); }

void ClusterInstanceData::destroy() {
  J::ClusterInstance instance = J::ClusterInstance::find(recordedName());
  if (instance.valid()) instance.destroy();
}

}  // namespace JEditor
