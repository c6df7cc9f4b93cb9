/*
 * Places marker geometries in one of two ways, fixed in the constructor by the visualisee's type
 * name: as instances under a marker group, or as geometries added to a cluster transform. markers_
 * lists what was handed over, even when there was no place to put it, and removal works from that
 * list. The shown group or cluster is looked up afresh from the visualisee for each operation and
 * tested before use. unplug and replug leave the list alone, so the same markers can come back.
 */
#include "geom/geom_visualiser.h"

#include "common/residency_holds.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jserver/database.h"
#include "jserver/instance.h"
#include "jserver/list.h"
#include "log_category.h"

namespace JEditor {

namespace {

constexpr unsigned int kKeep = J::Object::kKeepResident;
constexpr unsigned int kAsNeeded = J::Object::kResidentAsNeeded;
constexpr unsigned int kThis = J::Object::kThisObject;
constexpr unsigned int kBelow = J::Object::kWithDescendants;

// Takes the handle by value so that a temporary, such as the result of cluster(), can be passed to
// a call that needs a non-const object.
void advise(J::Object object, unsigned int advice, unsigned int qualification) {
  if (object.valid()) object.adviseResidency(advice, qualification, nullptr);
}

}  // namespace

GeomVisualiser::GeomVisualiser(VisType type, Visualisee* visualisee)
    : VisualiserImpl(type, visualisee), manager_(getVisManager()) {
  instanced_ = visualisee && visualisee->typeName() == QLatin1String("InstancedGeom");
  if (!instanced_) return;
  const J::Group group = shownGroup();
  // Without a group the marker group stays empty; addGeom then lists markers but places none.
  if (!group.valid()) return;
  BusyMark busy;
  ResidencyHolds::hold(group);
  // Remembered so that the destructor releases the very group held here, even if the instance has
  // another group by then.
  heldGroup_ = group;
  markerGroup_ = J::Group::create(nullptr, group, J::Database::transient());
}

// A group or cluster instance destroyed meanwhile is left alone: its handle is no longer valid.
GeomVisualiser::~GeomVisualiser() {
  BusyMark busy;
  // Must come before the marker group is destroyed, because takeOut finds the marker instances
  // through that group to unregister them.
  removeAllGeoms();
  if (!instanced_) return;
  if (markerGroup_.valid()) markerGroup_.destroy();
  markerGroup_ = J::Group();
  if (heldGroup_.valid()) ResidencyHolds::release(heldGroup_);
}

J::Group GeomVisualiser::shownGroup() const {
  const auto* shown = dynamic_cast<const InstancedGeomVisualisee*>(theVisualisee());
  return shown && shown->instance().valid() ? shown->instance().group() : J::Group();
}

J::ClusterInstance GeomVisualiser::cluster() const {
  const auto* shown = dynamic_cast<const ClusterVisualisee*>(theVisualisee());
  return shown ? shown->clusterInstance() : J::ClusterInstance();
}

// The 0 for other visualisees is only a fallback; callers test cluster() first and do not use the
// index without a valid cluster.
unsigned int GeomVisualiser::transformIndex() const {
  const auto* shown = dynamic_cast<const ClusterVisualisee*>(theVisualisee());
  return shown ? shown->transformIndex() : 0;
}

void GeomVisualiser::addGeom(const J::Geom& geom) {
  if (!geom.valid()) return;
  unsigned int at = 0;
  if (markers_.locate(geom, at)) {
    JEJDATA_WARNING("Attempted to add duplicate Geom to GeomVisualiser");
    return;
  }
  // Listed before the checks for a place, so in cluster mode a later replug can still add a marker
  // that found no valid cluster now.
  markers_.add(geom);
  BusyMark busy;
  if (instanced_) {
    if (!markerGroup_.valid()) return;
    const J::Instance marker = J::Instance::create(nullptr, geom, markerGroup_, J::Database::transient());
    if (manager_) manager_->registerObject(marker, this);
    return;
  }
  J::ClusterInstance shown = cluster();
  if (!shown.valid()) return;
  shown.add(transformIndex(), geom);
  advise(shown, kKeep, kThis);
}

void GeomVisualiser::removeGeom(const J::Geom& geom) {
  unsigned int at = 0;
  if (!geom.valid() || !markers_.locate(geom, at)) return;
  markers_.removeAtOrdered(at);
  BusyMark busy;
  takeOut(geom);
  if (markers_.count() == 0) letClusterGo();
}

void GeomVisualiser::removeAllGeoms() {
  BusyMark busy;
  // takeOut leaves markers_ alone, so the indexes stay good until the list is cleared afterwards.
  for (unsigned int index = 0; index < markers_.count(); ++index) takeOut(markers_[index]);
  markers_.clear();
  letClusterGo();
}

// The cluster instance is kept resident while it shows any marker.
void GeomVisualiser::letClusterGo() {
  // In instanced mode nothing is advised here; the hold on the group lasts until the destructor.
  if (!instanced_) advise(cluster(), kAsNeeded, kBelow);
}

void GeomVisualiser::takeOut(const J::Geom& geom) {
  if (!instanced_) {
    J::ClusterInstance shown = cluster();
    if (!shown.valid()) return;
    shown.remove(transformIndex(), geom);
    return;
  }
  if (!markerGroup_.valid()) return;
  const J::List placed = markerGroup_.instances();
  for (unsigned int index = 0; index < placed.size(); ++index) {
    J::Instance marker = J::Instance::cast(placed.at(index));
    if (!marker.valid() || !(marker.geom() == geom)) continue;
    // Unregistered while the handle still names a live instance; destroying it comes second.
    if (manager_) manager_->unregisterObject(marker, this);
    marker.destroy();
  }
}

void GeomVisualiser::unplug() {
  BusyMark busy;
  if (instanced_) {
    // Detaching the group takes all its markers along: five markers need one call here, but five
    // remove calls in cluster mode. Their registrations with the manager stay.
    if (markerGroup_.valid()) markerGroup_.setParent(J::Group());
    return;
  }
  J::ClusterInstance shown = cluster();
  for (unsigned int index = 0; shown.valid() && index < markers_.count(); ++index) {
    shown.remove(transformIndex(), markers_[index]);
  }
}

void GeomVisualiser::replug() {
  BusyMark busy;
  if (instanced_) {
    // Uses the instance's present group, not the one held at construction, so the markers follow
    // an instance that has moved. With no valid group they stay detached.
    const J::Group group = shownGroup();
    if (markerGroup_.valid() && group.valid()) markerGroup_.setParent(group);
    return;
  }
  J::ClusterInstance shown = cluster();
  for (unsigned int index = 0; shown.valid() && index < markers_.count(); ++index) {
    // Adds directly rather than through addGeom, which would refuse these markers as duplicates
    // because they are still listed.
    shown.add(transformIndex(), markers_[index]);
  }
}

}  // namespace JEditor
