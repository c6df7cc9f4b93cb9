// The visualiser of an instance in the 3-D screens: the cages round the instance's box, in its own frame and
// in the world's, in the colours of a mark by the user or of the active instance, each shown and pickable as
// the instance visualisation preferences say. What it draws lives in the run time's transient database: the
// local cage in an unnamed group under the instance's group, the world cage in one under its zone's root.
#pragma once

#include <QtCore/QObject>

#include <memory>

#include "instance/inst_vis.h"
#include "jejwidgets/visualisee.h"
#include "jmaths/box.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"

namespace JEditor {

class InstanceVisualiser : public VisualiserImpl {
  Q_OBJECT

 public:
  // What makes up one cage; empty handles when the cage is not shown.
  struct Cage {
    Maths::Box3f box;
    J::Group group;
    J::Mesh mesh;
    J::Instance marker;
  };

  InstanceVisualiser(VisType type, InstanceVisualisee* visualisee);
  ~InstanceVisualiser() override;

  // Takes both cage groups out of the scene, for a save; replug puts them back.
  void unplug() override;
  void replug() override;

  const Cage& localCage() const;
  const Cage& worldCage() const;

 public slots:
  void onCageThicknessChanged();
  // Called by the router for the instance and the groups above it only.
  void onObjectChanged(const J::Object& object);
  void onLocalToggled();
  void onWorldToggled();
  void onIvcColorChanged(JEditor::InstVisColor index);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
