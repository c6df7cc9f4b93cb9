/*
 * Captures and restores the two flags that a portal instance adds to the instance snapshot. read()
 * fills the fields, equals() compares them and write() puts back only what differs. The
 * load-through flag goes through the JData tool, the active flag straight to the portal.
 */
#include "portal_instance/portal_instance_data.h"

#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/portal.h"

namespace JEditor {

PortalInstanceData::PortalInstanceData() = default;
PortalInstanceData::~PortalInstanceData() = default;

void PortalInstanceData::read(const J::Object& object, bool copy) {
  InstanceData::read(object, copy);
  const J::PortalInstance portal = J::PortalInstance::cast(object);
  if (!portal.valid()) return;
  JData* tool = getJData();
  // Without the tool the portal's own flag is read, and write() then leaves load-through alone.
  loadThrough_ = tool ? tool->isLoadThrough(portal) : portal.loadThrough();
  active_ = portal.active();
}

bool PortalInstanceData::write(const J::Object& object, bool copy) {
  // Starts from the base result, so a change there is reported even when both flags already agree.
  bool changed = InstanceData::write(object, copy);
  J::PortalInstance portal = J::PortalInstance::cast(object);
  if (!portal.valid()) return changed;
  JData* tool = getJData();
  if (tool && tool->isLoadThrough(portal) != loadThrough_) {
    tool->setLoadThrough(portal, loadThrough_);
    changed = true;
  }
  if (portal.active() != active_) {
    portal.setActive(active_);
    changed = true;
  }
  return changed;
}

bool PortalInstanceData::equals(const JObjectData& other) const {
  // A snapshot of another type casts to null and counts as unequal.
  const auto* same = dynamic_cast<const PortalInstanceData*>(&other);
  return same && InstanceData::equals(other) && loadThrough_ == same->loadThrough_ && active_ == same->active_;
}

J::Object PortalInstanceData::create() { return J::Object(); }
J::Object PortalInstanceData::find() { return J::Object(); }
void PortalInstanceData::destroy() {}

}  // namespace JEditor
