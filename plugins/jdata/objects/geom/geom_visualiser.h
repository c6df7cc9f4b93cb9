// The base of the visualisers that mark one geometry in the 3-D screens. Its subclasses build marker
// geometries and hand them over; it places them: for a geometry shown by an instance, as unnamed instances in
// an unnamed marker group under the instance's group, each registered so that picks on it come here; for a
// geometry of a cluster transform, as extra geometries drawn on that transform of the cluster instance. Around
// a save it takes them out of the scene and puts them back, so that no marker is stored.
#pragma once

#include <QtCore/QPointer>

#include "jejwidgets/vis_manager.h"
#include "jejwidgets/visualisee.h"
#include "jserver/cluster_instance.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jutils/vector.h"

namespace JEditor {

class GeomVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  // The visualisee is an instanced geometry ("InstancedGeom") or a clustered one.
  GeomVisualiser(VisType type, Visualisee* visualisee);
  ~GeomVisualiser() override;

  void unplug() override;
  void replug() override;

  bool instanced() const { return instanced_; }
  const Utils::Vector<J::Geom>& markers() const { return markers_; }
  // Instanced mode only; an empty handle otherwise.
  const J::Group& markerGroup() const { return markerGroup_; }

 protected:
  // Puts one marker into the scene; an invalid one is ignored and a second add of one is logged and ignored.
  void addGeom(const J::Geom& geom);
  // Takes a listed marker out and forgets it.
  void removeGeom(const J::Geom& geom);
  void removeAllGeoms();

 private:
  // The group of the visualisee's instance, or an empty handle when it is gone.
  J::Group shownGroup() const;
  // The visualisee's cluster instance and transform index.
  J::ClusterInstance cluster() const;
  unsigned int transformIndex() const;
  void takeOut(const J::Geom& geom);
  void letClusterGo();

  // Taken when made: the manager may be on its way out when the visualiser goes.
  QPointer<VisManager> manager_;
  bool instanced_ = false;
  Utils::Vector<J::Geom> markers_;
  J::Group markerGroup_;
  // The instance's group, held resident while its markers hang below it.
  J::Group heldGroup_;
};

}  // namespace JEditor
