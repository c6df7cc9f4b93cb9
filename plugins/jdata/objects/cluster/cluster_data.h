// The property snapshot of a cluster: a geometry's name and flags. Clusters are never made, found or deleted
// through undo: those steps do nothing.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class ClusterData : public GeomData {
 public:
  ClusterData();
  ~ClusterData() override;

  J::Object create() override;
  J::Object find() override;
  void destroy() override;
};

}  // namespace JEditor
