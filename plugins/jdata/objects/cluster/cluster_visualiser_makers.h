// Files the makers of the transform markers ("ClusterTransformVisualisee") and the geometry boxes
// ("ClusterGeomBoxVisualisee") with the visualisee kinds while it lives: the plug-in keeps one from its load
// to its unload.
#pragma once

namespace JEditor {

class ClusterVisualiserMakers {
 public:
  ClusterVisualiserMakers();
  ~ClusterVisualiserMakers();
  ClusterVisualiserMakers(const ClusterVisualiserMakers&) = delete;
  ClusterVisualiserMakers& operator=(const ClusterVisualiserMakers&) = delete;
};

}  // namespace JEditor
