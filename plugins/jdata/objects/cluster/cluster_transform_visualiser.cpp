/*
 * Draws a marker mesh borrowed from the cluster preferences. A marker change comes in two steps:
 * the handle is dropped at the first signal and fetched anew at the second.
 */
#include "cluster/cluster_transform_visualiser.h"

#include "cluster/cluster_vis.h"

namespace JEditor {

ClusterTransformVisualiser::ClusterTransformVisualiser(VisType type, ClusterTransformVisualisee* visualisee)
    : ClusterItemVisualiser(type, visualisee) {
  ClusterVis* prefs = clusterVis();
  connect(prefs, &ClusterVis::beforeMarkerChanged, this, &ClusterTransformVisualiser::onBeforeMarkerChanged);
  connect(prefs, &ClusterVis::afterMarkerChanged, this, &ClusterTransformVisualiser::onAfterMarkerChanged);
  connect(prefs, &ClusterVis::showTransformsChanged, this, &ClusterTransformVisualiser::onShowTransformsChanged);
  show();
}

ClusterTransformVisualiser::~ClusterTransformVisualiser() = default;

void ClusterTransformVisualiser::removeMarker() {
  // The mesh is only taken off the transform and not destroyed, because it is shared with other
  // visualisers.
  if (listed(marker_)) removeGeom(marker_);
  marker_ = J::Mesh();
}

void ClusterTransformVisualiser::show() {
  removeMarker();
  ClusterVis* prefs = clusterVis();
  if (!prefs->showTransforms()) return;
  // Type 1, the active object, asks for a different cube than a user mark; addGeom ignores an
  // invalid one.
  marker_ = prefs->markerMesh(kind() == 1);
  addGeom(marker_);
}

void ClusterTransformVisualiser::onBeforeMarkerChanged() { removeMarker(); }
void ClusterTransformVisualiser::onAfterMarkerChanged() { show(); }
void ClusterTransformVisualiser::onShowTransformsChanged(bool) { show(); }

}  // namespace JEditor
