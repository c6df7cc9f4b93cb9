/*
 * Keeps two versions of some instance state: what the engine holds while editing and what belongs
 * in the file. Hiding an instance moves its three flags into an entry, and the getters and setters
 * then work on that entry instead of the engine. unplug() writes the file's version into the
 * engine and replug() the editor's, both leaving the tables as they are so that the pair can be
 * repeated.
 */
#include "edit/instance_overrides.h"

#include <algorithm>

#include "jserver/group.h"

namespace JEditor {

namespace {

// These two overloads let findIn() search the entry table and the plain handle lists with the same
// comparison.
const J::Object& objectOf(const InstanceOverrides::Entry& entry) { return entry.instance; }
const J::Object& objectOf(const J::Object& object) { return object; }

template <class T>
auto findIn(T& list, const J::Object& object) {
  return std::find_if(list.begin(), list.end(), [&object](const auto& entry) { return objectOf(entry) == object; });
}

// The handle is taken by value because the setters need a non-const one; the flags change on the
// engine object it refers to.
void applyHidden(J::Instance instance) {
  instance.setVisible(false);
  instance.setDisabled(true);
  instance.setIntersectable(false);
}

void applyOwn(const InstanceOverrides::Entry& entry) {
  J::Instance instance = entry.instance;
  instance.setDisabled(entry.disabled);
  instance.setVisible(entry.visible);
  instance.setIntersectable(entry.intersectable);
}

}  // namespace

const InstanceOverrides::Entry* InstanceOverrides::entryOf(const J::Object& instance) const {
  const auto at = findIn(entries_, instance);
  return at == entries_.end() || !instance.valid() ? nullptr : &*at;
}

InstanceOverrides::Entry* InstanceOverrides::entryOf(const J::Object& instance) {
  const auto at = findIn(entries_, instance);
  return at == entries_.end() || !instance.valid() ? nullptr : &*at;
}

bool InstanceOverrides::isHidden(const J::Object& object) const {
  if (!object.valid()) return false;
  return entryOf(object) || findIn(hiddenGroups_, object) != hiddenGroups_.end();
}

void InstanceOverrides::setHidden(const J::Object& object, bool hidden) {
  // Leaving when the state already matches keeps a second hide from recording the hidden flags as
  // the user's own, and guarantees that the searches before the erase calls below find something.
  if (!object.valid() || isHidden(object) == hidden) return;
  const J::Instance instance = J::Instance::cast(object);
  if (!instance.valid()) {
    if (hidden) {
      hiddenGroups_.push_back(object);
    } else {
      hiddenGroups_.erase(findIn(hiddenGroups_, object));
    }
    return;
  }
  if (hidden) {
    // The flags must be read before applyHidden() overwrites them. An instance that was visible,
    // enabled and intersectable is stored as true, false, true, and showing it again restores just
    // that.
    entries_.push_back({instance, instance.visible(), instance.disabled(), instance.intersectable()});
    applyHidden(instance);
    return;
  }
  const auto at = findIn(entries_, object);
  applyOwn(*at);
  entries_.erase(at);
}

bool InstanceOverrides::isDisabled(const J::Instance& instance) const {
  const Entry* entry = entryOf(instance);
  // A hidden instance is always disabled in the engine, so only the entry knows what the user set.
  return entry ? entry->disabled : instance.disabled();
}

bool InstanceOverrides::isIntersectable(const J::Instance& instance) const {
  const Entry* entry = entryOf(instance);
  return entry ? entry->intersectable : instance.intersectable();
}

void InstanceOverrides::setDisabled(const J::Instance& instance, bool on) {
  if (Entry* entry = entryOf(instance)) {
    entry->disabled = on;
  } else {
    J::Instance(instance).setDisabled(on);
  }
}

void InstanceOverrides::setIntersectable(const J::Instance& instance, bool on) {
  if (Entry* entry = entryOf(instance)) {
    entry->intersectable = on;
  } else {
    J::Instance(instance).setIntersectable(on);
  }
}

bool InstanceOverrides::isLoadThrough(const J::PortalInstance& portal) const {
  // The list holds the exceptions: a portal that is not in it counts as load-through.
  return findIn(notThrough_, portal) == notThrough_.end();
}

void InstanceOverrides::setLoadThrough(const J::PortalInstance& portal, bool on) {
  const auto at = findIn(notThrough_, portal);
  if (on && at != notThrough_.end()) notThrough_.erase(at);
  if (!on && at == notThrough_.end() && portal.valid()) notThrough_.push_back(portal);
}

void InstanceOverrides::takeLoadThrough(const J::PortalInstance& portal) {
  if (!portal.valid() || portal.loadThrough()) return;
  // The portal is noted before the engine flag is switched on, since afterwards the engine no
  // longer tells that it was stored off. A portal stored off thus runs with true, is set to false
  // by unplug() and to true again by replug().
  setLoadThrough(portal, false);
  J::PortalInstance(portal).setLoadThrough(true);
}

void InstanceOverrides::unplug() {
  for (const Entry& entry : entries_) {
    if (entry.instance.valid()) applyOwn(entry);
  }
  for (J::PortalInstance portal : notThrough_) portal.setLoadThrough(false);
}

void InstanceOverrides::replug() {
  for (const Entry& entry : entries_) {
    if (entry.instance.valid()) applyHidden(entry.instance);
  }
  for (J::PortalInstance portal : notThrough_) portal.setLoadThrough(true);
}

// Only the tables are emptied; the engine keeps the flags it has, so unplug() must run first where
// the user's values are to return.
void InstanceOverrides::clear() {
  entries_.clear();
  hiddenGroups_.clear();
  notThrough_.clear();
}

}  // namespace JEditor
