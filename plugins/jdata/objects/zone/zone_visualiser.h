// The mark of a zone in the 3-D screens: a cage of twelve rods along the box of the zone's stored content, in
// the zone preferences' colour and thickness, shown by an unnamed instance in an unnamed group under the
// zone's root group and registered with the visualiser manager. A change of the preferences or the scene
// scale rebuilds it; around a save the group and instance go and come back, the cage mesh staying.
#pragma once

#include <QtCore/QPointer>

#include "jejwidgets/vis_manager.h"
#include "jejwidgets/visualisee.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"

namespace JEditor {

class ZoneVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  ZoneVisualiser(VisType type, ZoneVisualisee* visualisee);
  ~ZoneVisualiser() override;

  void unplug() override;
  void replug() override;

  const J::Mesh& cageMesh() const { return cageMesh_; }
  // Empty handles while unplugged.
  const J::Instance& cageInstance() const { return cageInstance_; }
  const J::Group& cageGroup() const { return cageGroup_; }

 private slots:
  void onCageChanged();

 private:
  J::Zone zone() const;
  void rebuild();
  void buildCage();

  // Taken when made: the manager may be on its way out when the visualiser goes.
  QPointer<VisManager> manager_;
  J::Mesh cageMesh_;
  J::Instance cageInstance_;
  // The instance's group, kept so that it goes even when the instance went first.
  J::Group cageGroup_;
  // The zone's root, held resident while the cage hangs below it.
  J::Group heldRoot_;
};

}  // namespace JEditor
