// The scene-data tool's edits of objects: each hands over to the tool's edits.
#include "edit/get_instance_dlg_impl.h"
#include "edit/jdata_edits.h"
#include "jdata_impl.h"

namespace JEditor {

// The second argument, which the header calls reserved, is left unnamed and goes no further; only
// flags reaches the deletion code.
bool JDataImpl::deleteObject(const J::Object& object, int, int flags) {
  return edits_->deletion().deleteObject(object, flags);
}

bool JDataImpl::canDelete(const J::Object& object) { return edits_->deletion().canDelete(object); }

// This one goes to the edits object itself, while isHidden below asks its overrides.
void JDataImpl::setVisibility(const J::Object& object, bool visible, unsigned int flags) {
  edits_->setVisibility(object, visible, flags);
}

bool JDataImpl::isHidden(const J::Object& object) { return edits_->overrides().isHidden(object); }
bool JDataImpl::isDisabled(const J::Instance& instance) { return edits_->overrides().isDisabled(instance); }
bool JDataImpl::isIntersectable(const J::Instance& instance) { return edits_->overrides().isIntersectable(instance); }
void JDataImpl::setDisabled(const J::Instance& instance, bool on) { edits_->overrides().setDisabled(instance, on); }

void JDataImpl::setIntersectable(const J::Instance& instance, bool on) {
  edits_->overrides().setIntersectable(instance, on);
}

bool JDataImpl::isLoadThrough(const J::PortalInstance& portal) { return edits_->overrides().isLoadThrough(portal); }

void JDataImpl::setLoadThrough(const J::PortalInstance& portal, bool on) {
  edits_->overrides().setLoadThrough(portal, on);
  // Marked after the override is written, so that the portal's file counts as changed. markChanged
  // passes over a portal that is not valid or not persistent, and it emits no objectChanged.
  markChanged(portal);
}

void JDataImpl::setInstancesFlag(const J::Geom& geom, int flag, bool on) { edits_->setInstancesFlag(geom, flag, on); }

void JDataImpl::resetInstanceBoxes(const J::Geom& geom) { edits_->resetInstanceBoxes(geom); }

void JDataImpl::findGeomInstances(Utils::Vector<J::Object>& instances, const J::Geom& geom, const J::Object& group,
                                  bool recursive) {
  edits_->geomInstances().find(instances, geom, group, recursive);
}

J::Environment JDataImpl::environment(const J::Zone& zone) { return edits_->environments().environment(zone); }

// The result is held in a local so that the zone's file can be marked before returning. The mark
// is made whatever the result is, so a caller that gets an unexpected value back still finds the
// file marked.
unsigned int JDataImpl::setEnvironment(const J::Zone& zone, const J::Environment& environment) {
  const unsigned int result = edits_->environments().setEnvironment(zone, environment);
  markChanged(zone);
  return result;
}

// Needs nothing from the tool's own state: the dialog class does the whole job through a static
// call, and its answer is returned as it comes.
J::Instance JDataImpl::getOrCreateInstance(const Utils::Vector<J::Object>& instances,
                                           const Utils::Vector<J::Object>& geoms, const J::Object& preset) {
  return GetInstanceDlgImpl::run(instances, geoms, preset);
}

}  // namespace JEditor
