// The geometry box of a cluster instance's transform: a cage of its own round the box of one geometry on the
// transform, drawn on it while ShowBoxes is on, made again when its thickness or colours change.
#pragma once

#include "cluster/cluster_item_visualiser.h"
#include "jserver/mesh.h"

namespace JEditor {

class ClusterGeomBoxVisualiser : public ClusterItemVisualiser {
  Q_OBJECT

 public:
  ClusterGeomBoxVisualiser(VisType type, ClusterGeomBoxVisualisee* visualisee);
  ~ClusterGeomBoxVisualiser() override;

  const J::Mesh& box() const { return box_; }

 private slots:
  void onBoxThicknessChanged();
  void onBoxColorChanged();
  void onShowBoxesChanged(bool on);

 private:
  void build();
  void removeBox();

  J::Geom geom_;
  J::Mesh box_;
};

}  // namespace JEditor
