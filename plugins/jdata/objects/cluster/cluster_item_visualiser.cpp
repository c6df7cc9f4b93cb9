/*
 * Keeps a list of marker geometries and mirrors it in the cluster instance and the visualiser
 * manager. Each listed marker stands for one registration, made in addGeom and undone in takeOut.
 */
#include "cluster/cluster_item_visualiser.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/lookups.h"
#include "log_category.h"

namespace JEditor {

namespace {

// The top bit signals failure: 0x80000001 fails, while 0 and 1 both pass.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

}  // namespace

ClusterItemVisualiser::ClusterItemVisualiser(VisType type, ClusterVisualisee* visualisee)
    : VisualiserImpl(type, visualisee),
      manager_(getVisManager()),
      cluster_(visualisee ? visualisee->clusterInstance() : J::ClusterInstance()),
      index_(visualisee ? visualisee->transformIndex() : 0) {}

// A cluster instance destroyed meanwhile is left alone: its handle is no longer valid.
ClusterItemVisualiser::~ClusterItemVisualiser() { removeAllGeoms(); }

bool ClusterItemVisualiser::listed(const J::Geom& geom) const {
  unsigned int at = 0;
  return geom.valid() && markers_.locate(geom, at);
}

void ClusterItemVisualiser::addGeom(const J::Geom& geom) {
  if (!geom.valid()) return;
  if (listed(geom)) {
    JEJDATA_WARNING("Attempted to add duplicate Geom to ClusterItemVisualiser");
    return;
  }
  // The marker is listed and registered even if the cluster instance then refuses it, so that a
  // later removal still finds it and undoes the registration.
  markers_.add(geom);
  if (manager_) manager_->registerObject(cluster_, this);
  BusyMark busy;
  if (!cluster_.valid() || failed(cluster_.add(index_, geom))) {
    JEJDATA_WARNING("Failed to add marker geom to cluster idx %u", index_);
  }
}

void ClusterItemVisualiser::takeOut(const J::Geom& geom) {
  BusyMark busy;
  if (cluster_.valid() && failed(cluster_.remove(index_, geom))) {
    JEJDATA_WARNING("Failed to remove marker geom from cluster idx %u", index_);
  }
  // This runs even when the cluster instance is no longer valid, which keeps registrations and
  // removals in balance.
  if (manager_) manager_->unregisterObject(cluster_, this);
}

void ClusterItemVisualiser::removeGeom(const J::Geom& geom) {
  unsigned int at = 0;
  if (!geom.valid() || !markers_.locate(geom, at)) return;
  // The entry goes before takeOut uses the argument, so a caller must not pass a reference into
  // the marker list.
  markers_.removeAtOrdered(at);
  takeOut(geom);
}

void ClusterItemVisualiser::removeAllGeoms() {
  for (unsigned int index = 0; index < markers_.count(); ++index) takeOut(markers_[index]);
  markers_.clear();
}

// The list and the registrations stay untouched, so replug can add the same markers again.
void ClusterItemVisualiser::unplug() {
  BusyMark busy;
  for (unsigned int index = 0; cluster_.valid() && index < markers_.count(); ++index) {
    cluster_.remove(index_, markers_[index]);
  }
}

void ClusterItemVisualiser::replug() {
  BusyMark busy;
  for (unsigned int index = 0; cluster_.valid() && index < markers_.count(); ++index) {
    cluster_.add(index_, markers_[index]);
  }
}

}  // namespace JEditor
