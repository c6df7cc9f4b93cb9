// The property snapshot of a cluster instance: the instance's; undo makes it again with its cluster in its
// group, and finds and deletes it by name.
#pragma once

#include "instance/instance_data.h"

namespace JEditor {

class ClusterInstanceData : public InstanceData {
 public:
  ClusterInstanceData();
  ~ClusterInstanceData() override;

  // A new cluster instance of the recorded name, cluster and group in the recorded database; invalid when the
  // recorded geometry is no cluster.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;
};

}  // namespace JEditor
