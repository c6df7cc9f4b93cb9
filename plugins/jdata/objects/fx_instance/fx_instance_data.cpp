/*
 * Records an fx instance's rate override on top of the general instance snapshot. Reading, writing
 * and comparing each run the base part first and then add the flag and the rate. Finding and
 * destroying look the instance up by its recorded name, so the snapshot keeps no handle to it.
 */
#include "fx_instance/fx_instance_data.h"

#include "common/tolerance.h"
#include "jserver/fx_instance.h"

namespace JEditor {

FXInstanceData::FXInstanceData() = default;
FXInstanceData::~FXInstanceData() = default;

void FXInstanceData::read(const J::Object& object, bool copy) {
  InstanceData::read(object, copy);
  const J::FxInstance instance = J::FxInstance::cast(object);
  if (!instance.valid()) return;
  overrideGenRate_ = instance.overrideGenRate();
  if (overrideGenRate_) generationRate_ = instance.generationRate();
}

bool FXInstanceData::write(const J::Object& object, bool copy) {
  // The base result is kept, so a change made there is reported even when the cast below fails.
  bool changed = InstanceData::write(object, copy);
  J::FxInstance instance = J::FxInstance::cast(object);
  if (!instance.valid()) return changed;
  if (instance.overrideGenRate() != overrideGenRate_) {
    instance.setOverrideGenRate(overrideGenRate_);
    changed = true;
  }
  // Compared after the flag is set, because without the override the engine gives the source's
  // rate. The tolerance avoids a write for mere rounding.
  if (overrideGenRate_ && !sameFloat(instance.generationRate(), generationRate_)) {
    instance.setGenerationRate(generationRate_);
    changed = true;
  }
  return changed;
}

bool FXInstanceData::equals(const JObjectData& other) const {
  // A snapshot of another type casts to null and counts as unequal.
  const auto* same = dynamic_cast<const FXInstanceData*>(&other);
  return same && InstanceData::equals(other) && overrideGenRate_ == same->overrideGenRate_ &&
         sameFloat(generationRate_, same->generationRate_);
}

J::Object FXInstanceData::create() {
  return J::FxInstance::create(recordedName(), J::FxSource::cast(findGeom()), findGroup(), recordedDatabase());
}

J::Object FXInstanceData::find() { return J::FxInstance::find(recordedName()); }

void FXInstanceData::destroy() {
  J::FxInstance instance = J::FxInstance::find(recordedName());
  // An instance that is already gone is passed over.
  if (instance.valid()) instance.destroy();
}

}  // namespace JEditor
