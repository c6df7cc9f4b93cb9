// The transform marker of a cluster instance's transform: the shared cube of a user mark or of the active
// object drawn on the transform while ShowTransforms is on; it lets go of the cube before a marker change
// and takes the new one after it.
#pragma once

#include "cluster/cluster_item_visualiser.h"
#include "jserver/mesh.h"

namespace JEditor {

class ClusterTransformVisualiser : public ClusterItemVisualiser {
  Q_OBJECT

 public:
  ClusterTransformVisualiser(VisType type, ClusterTransformVisualisee* visualisee);
  ~ClusterTransformVisualiser() override;

  const J::Mesh& marker() const { return marker_; }

 private slots:
  void onBeforeMarkerChanged();
  void onAfterMarkerChanged();
  void onShowTransformsChanged(bool on);

 private:
  void show();
  void removeMarker();

  J::Mesh marker_;
};

}  // namespace JEditor
