/*
 * Captures a particle class's radius, orientation and aspect ratio on top of the general fx class
 * properties, and can write, compare, recreate or destroy from that record. Reading and writing
 * run the base part first.
 */
#include "fx_particle/fxcp_data.h"

#include "common/tolerance.h"
#include "fx_class/fx_dimension.h"
#include "jejwidgets/busy_mark.h"

namespace JEditor {

FXCPData::FXCPData() = default;
FXCPData::~FXCPData() = default;

void FXCPData::read(const J::Object& object, bool copy) {
  FXCData::read(object, copy);
  BusyMark busy;
  const J::FxClassParticle particle = J::FxClassParticle::cast(object);
  if (!particle.valid()) return;
  radius_ = particle.radius();
  orientation_ = particle.orientation();
  aspectRatio_ = particle.aspectRatio();
}

// Sets only what differs from the record and returns true if the base or any of the three values
// was written. For an object that is no particle class the base's answer stands.
bool FXCPData::write(const J::Object& object, bool copy) {
  bool changed = FXCData::write(object, copy);
  J::FxClassParticle particle = J::FxClassParticle::cast(object);
  if (!particle.valid()) return changed;
  if (!sameDimension(particle.radius(), radius_)) {
    particle.setRadius(radius_);
    changed = true;
  }
  if (!sameDimension(particle.orientation(), orientation_)) {
    particle.setOrientation(orientation_);
    changed = true;
  }
  if (!sameFloat(particle.aspectRatio(), aspectRatio_)) {
    particle.setAspectRatio(aspectRatio_);
    changed = true;
  }
  return changed;
}

bool FXCPData::equals(const JObjectData& other) const {
  // A snapshot of another type gives null here and compares unequal before any field is read.
  const auto* same = dynamic_cast<const FXCPData*>(&other);
  return same && FXCData::equals(other) && sameDimension(radius_, same->radius_) &&
         sameDimension(orientation_, same->orientation_) && sameFloat(aspectRatio_, same->aspectRatio_);
}

J::Object FXCPData::create() { return J::FxClassParticle::create(recordedName(), recordedDatabase()); }

J::Object FXCPData::find() { return J::FxClassParticle::find(recordedName()); }

// Looks the class up by its recorded name; when none is found, nothing happens.
void FXCPData::destroy() {
  J::FxClassParticle particle = J::FxClassParticle::find(recordedName());
  if (particle.valid()) particle.destroy();
}

}  // namespace JEditor
