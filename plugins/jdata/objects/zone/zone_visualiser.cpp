/*
 * Builds the cage that marks a zone, hangs it below the zone's root and takes it down again.
 * rebuild keeps a fixed order: unplug, destroy the old mesh, build the new one, replug, so that no
 * cage instance is left showing a mesh that is being destroyed. Mesh, group and instance are all
 * made in the transient database.
 */
#include "zone/zone_visualiser.h"

#include "common/residency_holds.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "zone/zone_vis.h"

namespace JEditor {

ZoneVisualiser::ZoneVisualiser(VisType type, ZoneVisualisee* visualisee)
    : VisualiserImpl(type, visualisee), manager_(getVisManager()) {
  rebuild();
  connect(zoneVis(), &ZoneVis::cageChanged, this, &ZoneVisualiser::onCageChanged);
}

ZoneVisualiser::~ZoneVisualiser() {
  BusyMark busy;
  // Called here because the base destructor, which runs later, can no longer reach this override.
  unplug();
  if (cageMesh_.valid()) cageMesh_.destroy();
  cageMesh_ = J::Mesh();
}

J::Zone ZoneVisualiser::zone() const {
  const auto* shown = dynamic_cast<const ZoneVisualisee*>(theVisualisee());
  return shown ? shown->zone() : J::Zone();
}

void ZoneVisualiser::onCageChanged() { rebuild(); }

void ZoneVisualiser::rebuild() {
  BusyMark busy;
  unplug();
  if (cageMesh_.valid()) cageMesh_.destroy();
  cageMesh_ = J::Mesh();
  buildCage();
  replug();
}

void ZoneVisualiser::buildCage() {
  const J::Zone shown = zone();
  if (!shown.valid()) return;
  const J::Shader shader = VisHelpers::uniformShader(zoneVis()->cageColor());
  cageMesh_ = J::Mesh::create(nullptr, J::Database::transient());
  if (cageMesh_.valid()) VisHelpers::addCage(cageMesh_, VisHelpers::heavyBox(shown), zoneVis()->cageRadius(), shader);
}

void ZoneVisualiser::replug() {
  const J::Zone shown = zone();
  // A valid cageGroup_ means the cage already hangs, so a second replug neither adds another nor
  // takes a second hold.
  if (!cageMesh_.valid() || cageGroup_.valid() || !shown.valid()) return;
  BusyMark busy;
  J::Group root = shown.root();
  ResidencyHolds::hold(root);
  // Remembered so that unplug releases the very group that was held, without asking the zone
  // again.
  heldRoot_ = root;
  cageGroup_ = J::Group::create(nullptr, root, J::Database::transient());
  cageInstance_ = J::Instance::create(nullptr, cageMesh_, cageGroup_, J::Database::transient());
  if (manager_) manager_->registerObject(cageInstance_, this);
}

void ZoneVisualiser::unplug() {
  if (!cageInstance_.valid() && !cageGroup_.valid()) return;
  BusyMark busy;
  if (manager_) manager_->unregisterObject(cageInstance_, this);
  // The instance goes before the group that contains it, and each is checked separately because
  // either may have gone already.
  if (cageInstance_.valid()) cageInstance_.destroy();
  cageInstance_ = J::Instance();
  if (cageGroup_.valid()) cageGroup_.destroy();
  cageGroup_ = J::Group();
  // The root's hold is shared with the marks of the groups and instances in the zone, which keep theirs.
  if (heldRoot_.valid()) ResidencyHolds::release(heldRoot_);
  heldRoot_ = J::Group();
}

}  // namespace JEditor
