/*
 * Returns a default-constructed object handle from both create and find, and keeps destroy empty.
 */
#include "cluster/cluster_data.h"

namespace JEditor {

ClusterData::ClusterData() = default;
ClusterData::~ClusterData() = default;

J::Object ClusterData::create() { return J::Object(); }
J::Object ClusterData::find() { return J::Object(); }
void ClusterData::destroy() {}

}  // namespace JEditor
