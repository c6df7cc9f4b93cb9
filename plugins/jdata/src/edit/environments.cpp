/*
 * Puts one shared fogging environment in place of the zones' own and takes it out again, keeping
 * each replaced one in an entry with its zone. While a zone has an entry, its environment is read
 * and written there, otherwise in the engine. showOverride() fills the entries and showOwn()
 * empties them, whereas unplug() and replug() only switch what the engine shows and rely on the
 * entries staying between them.
 */
#include "edit/environments.h"

#include <algorithm>

#include "jserver/object_iterator.h"

namespace JEditor {

const Environments::Entry* Environments::entryOf(const J::Zone& zone) const {
  const auto at =
      std::find_if(entries_.begin(), entries_.end(), [&zone](const Entry& entry) { return entry.zone == zone; });
  return at == entries_.end() || !zone.valid() ? nullptr : &*at;
}

Environments::Entry* Environments::entryOf(const J::Zone& zone) {
  return const_cast<Entry*>(static_cast<const Environments*>(this)->entryOf(zone));
}

J::Environment Environments::environment(const J::Zone& zone) const {
  const Entry* entry = entryOf(zone);
  return entry ? entry->own : zone.environment();
}

unsigned int Environments::setEnvironment(const J::Zone& zone, const J::Environment& environment) {
  if (Entry* entry = entryOf(zone)) {
    // The engine is showing the override, so the new environment waits in the entry until
    // showOwn() or unplug() hands it to the zone.
    entry->own = environment;
    return 0;
  }
  return J::Zone(zone).setEnvironment(environment);
}

void Environments::setOverride(bool on, const J::Camera& camera) {
  if (on == on_) return;
  on_ = on;
  if (on) {
    showOverride(camera);
  } else {
    showOwn();
  }
}

void Environments::setColour(unsigned int argb) {
  colour_ = argb;
  if (override_.valid()) override_.setFogColor(Maths::Color4b(argb));
}

void Environments::followCamera(const J::Camera& camera) {
  if (!override_.valid() || !camera.valid()) return;
  // With a far clip of 100 the fog starts at 99.8 and ends at 99.9.
  const float farClip = camera.farClip();
  override_.setFogStart(farClip - kFogStartBeforeFar);
  override_.setFogEnd(farClip - kFogEndBeforeFar);
}

void Environments::showOverride(const J::Camera& camera) {
  override_ = J::Environment::create(nullptr, J::Database::transient());
  override_.setFogging(true);
  setColour(colour_);
  followCamera(camera);
  for (J::ObjectIterator zones = J::Database().zones(); zones.valid(); zones.next()) {
    const J::Zone zone = J::Zone::cast(zones.current());
    // A zone that already has an entry is skipped: a second one could record the override as the
    // zone's own environment.
    if (!zone.valid() || entryOf(zone)) continue;
    entries_.push_back({zone, zone.environment()});
    J::Zone(zone).setEnvironment(override_);
  }
}

void Environments::showOwn() {
  for (const Entry& entry : entries_) {
    if (entry.zone.valid()) J::Zone(entry.zone).setEnvironment(entry.own);
  }
  entries_.clear();
  if (override_.valid()) override_.destroy();
  override_ = J::Environment();
}

void Environments::unplug() {
  for (const Entry& entry : entries_) {
    if (entry.zone.valid()) J::Zone(entry.zone).setEnvironment(entry.own);
  }
}

void Environments::replug() {
  for (const Entry& entry : entries_) {
    if (entry.zone.valid()) J::Zone(entry.zone).setEnvironment(override_);
  }
}

// Nothing is written to the zones here, so they get their own environments back only if unplug()
// ran before.
void Environments::clear() {
  entries_.clear();
  if (override_.valid()) override_.destroy();
  override_ = J::Environment();
}

void Environments::reapply(const J::Camera& camera) {
  if (!on_) return;
  showOwn();
  showOverride(camera);
}

}  // namespace JEditor
