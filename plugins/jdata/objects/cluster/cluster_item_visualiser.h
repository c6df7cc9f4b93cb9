// The base of the visualisers that mark one transform of a cluster instance: it draws marker geometries on
// that transform, so that they move with it, and registers the cluster instance with the visualiser manager
// for each, so that picks on it come here; around a save it takes them out of the scene and puts them back.
#pragma once

#include <QtCore/QPointer>

#include "jejwidgets/vis_manager.h"
#include "jejwidgets/visualisee.h"
#include "jserver/cluster_instance.h"
#include "jserver/geom.h"
#include "jutils/vector.h"

namespace JEditor {

class ClusterItemVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  ClusterItemVisualiser(VisType type, ClusterVisualisee* visualisee);
  ~ClusterItemVisualiser() override;

  void unplug() override;
  void replug() override;

  const Utils::Vector<J::Geom>& markers() const { return markers_; }
  J::ClusterInstance clusterInstance() const { return cluster_; }
  unsigned int transformIndex() const { return index_; }

 protected:
  // Draws a marker on the transform; an invalid one is ignored, a second add of one logged and ignored.
  void addGeom(const J::Geom& geom);
  // Takes a listed marker off and forgets it.
  void removeGeom(const J::Geom& geom);
  void removeAllGeoms();
  bool listed(const J::Geom& geom) const;

 private:
  void takeOut(const J::Geom& geom);

  // Taken when made: the manager may be on its way out when the visualiser goes.
  QPointer<VisManager> manager_;
  J::ClusterInstance cluster_;
  unsigned int index_;
  Utils::Vector<J::Geom> markers_;
};

}  // namespace JEditor
