/*
 * Rebuilds the cage mesh from scratch whenever one of its preferences changes. All three slots end
 * in build, which first drops the old mesh, then makes a new one and hands it to the base class to
 * be drawn on the transform.
 */
#include "cluster/cluster_geom_box_visualiser.h"

#include "cluster/cluster_vis.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"

namespace JEditor {

ClusterGeomBoxVisualiser::ClusterGeomBoxVisualiser(VisType type, ClusterGeomBoxVisualisee* visualisee)
    : ClusterItemVisualiser(type, visualisee), geom_(visualisee ? visualisee->geom() : J::Geom()) {
  ClusterVis* prefs = clusterVis();
  connect(prefs, &ClusterVis::boxThicknessChanged, this, &ClusterGeomBoxVisualiser::onBoxThicknessChanged);
  connect(prefs, &ClusterVis::boxColorChanged, this, &ClusterGeomBoxVisualiser::onBoxColorChanged);
  connect(prefs, &ClusterVis::showBoxesChanged, this, &ClusterGeomBoxVisualiser::onShowBoxesChanged);
  build();
}

ClusterGeomBoxVisualiser::~ClusterGeomBoxVisualiser() { removeBox(); }

void ClusterGeomBoxVisualiser::removeBox() {
  // The mesh has to leave the transform and the base's marker list before it is destroyed, or both
  // would keep a handle to a dead mesh.
  if (listed(box_)) removeGeom(box_);
  BusyMark busy;
  if (box_.valid()) box_.destroy();
  box_ = J::Mesh();
}

void ClusterGeomBoxVisualiser::build() {
  removeBox();
  const ClusterVis* prefs = clusterVis();
  if (!prefs->showBoxes() || !geom_.valid()) return;
  {
    BusyMark busy;
    box_ = J::Mesh::create(nullptr, J::Database::transient());
    // After a failed create the handle stays invalid, so the next removeBox skips both of its
    // steps.
    if (!box_.valid()) return;
    box_.setIntersectable(false);
    const Maths::Color4b colour = prefs->colour(kind() == 1 ? kActiveGeomBox : kNormalGeomBox);
    VisHelpers::addCage(box_, geom_.box(), prefs->boxWidth(), VisHelpers::uniformShader(colour));
  }
  addGeom(box_);
}

void ClusterGeomBoxVisualiser::onBoxThicknessChanged() { build(); }
void ClusterGeomBoxVisualiser::onBoxColorChanged() { build(); }
void ClusterGeomBoxVisualiser::onShowBoxesChanged(bool) { build(); }

}  // namespace JEditor
