/*
 * Collects the persistent instances of the zones' group trees and keeps them sorted by the
 * geometry they show. rebuild() fills the map from a full walk, onLifetime() then adds or removes
 * single instances, and find() narrows the result of of() to a group. Lookups run through the
 * entries one by one and compare handles.
 */
#include "edit/geom_instances.h"

#include <algorithm>

#include "jserver/group.h"
#include "jserver/list.h"
#include "jserver/object_iterator.h"
#include "jserver/zone.h"

namespace JEditor {

namespace {

// The markers and their copies live in the run time's transient database, in memory only: they are shown,
// not placed.
void instancesOf(const J::Group& group, std::vector<J::Instance>& out) {
  const J::List instances = group.instances();
  for (unsigned int index = 0; index < instances.size(); ++index) {
    const J::Instance instance = J::Instance::cast(instances.at(index));
    if (instance.valid() && instance.isPersistent()) out.push_back(instance);
  }
}

// Climbs the parents from `group`; the top itself counts as below, so a recursive search includes
// the instances directly in the group asked for.
bool isBelow(const J::Group& group, const J::Group& top) {
  for (J::Group at = group; at.valid(); at = at.parent()) {
    if (at == top) return true;
  }
  return false;
}

}  // namespace

std::vector<J::Instance> everyPlacedInstance() {
  std::vector<J::Instance> placed;
  for (J::ObjectIterator zones = J::Database().zones(); zones.valid(); zones.next()) {
    const J::Group root = J::Zone::cast(zones.current()).root();
    // The root's own instances are taken separately, ahead of those in the groups that children()
    // lists.
    instancesOf(root, placed);
    const J::List below = root.children(1);
    for (unsigned int index = 0; index < below.size(); ++index) instancesOf(J::Group::cast(below.at(index)), placed);
  }
  return placed;
}

void GeomInstances::rebuild() {
  entries_.clear();
  for (const J::Instance& instance : everyPlacedInstance()) add(instance);
}

void GeomInstances::clear() { entries_.clear(); }

// An instance without a geometry stays out of the map, and one already listed under its geometry
// is not added twice, so a repeated announcement does no harm.
void GeomInstances::add(const J::Instance& instance) {
  const J::Geom geom = instance.geom();
  if (!geom.valid()) return;
  auto at = std::find_if(entries_.begin(), entries_.end(), [&geom](const Entry& entry) { return entry.geom == geom; });
  if (at == entries_.end()) at = entries_.insert(entries_.end(), Entry{geom, {}});
  if (std::find(at->instances.begin(), at->instances.end(), instance) == at->instances.end()) {
    at->instances.push_back(instance);
  }
}

void GeomInstances::onLifetime(const J::Object& object, bool created) {
  const J::Instance instance = J::Instance::cast(object);
  if (!instance.valid()) return;
  if (created) {
    add(instance);
    return;
  }
  // Every entry is searched, so the removal need not ask the departing instance for its geometry;
  // an entry left empty stays for later instances.
  for (Entry& entry : entries_) {
    entry.instances.erase(std::remove(entry.instances.begin(), entry.instances.end(), instance), entry.instances.end());
  }
}

std::vector<J::Instance> GeomInstances::of(const J::Geom& geom) const {
  std::vector<J::Instance> found;
  if (!geom.valid()) return found;
  for (const Entry& entry : entries_) {
    if (entry.geom != geom) continue;
    for (const J::Instance& instance : entry.instances) {
      // Handles that have become invalid since they were added are left out of the answer but stay
      // in the map.
      if (instance.valid()) found.push_back(instance);
    }
  }
  return found;
}

void GeomInstances::find(Utils::Vector<J::Object>& out, const J::Geom& geom, const J::Object& group,
                         bool recursive) const {
  const J::Group top = J::Group::cast(group);
  for (const J::Instance& instance : of(geom)) {
    const J::Group at = instance.group();
    if (!group.valid() || at == top || (recursive && isBelow(at, top))) out.add(instance);
  }
}

}  // namespace JEditor
