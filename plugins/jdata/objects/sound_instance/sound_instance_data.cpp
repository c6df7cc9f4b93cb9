/*
 * Moves a sound instance's properties between the engine and a snapshot. Reading fills the fields;
 * writing compares each with the instance, sets those that differ and reports whether anything
 * changed. The audio effect is held by name and looked up again at each write, so the snapshot
 * does not depend on the effect object staying alive.
 */
#include "sound_instance/sound_instance_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jserver/audio_effect.h"
#include "jserver/sound_instance.h"

namespace JEditor {

SoundInstanceData::SoundInstanceData() = default;
SoundInstanceData::~SoundInstanceData() = default;

void SoundInstanceData::read(const J::Object& object, bool copy) {
  InstanceData::read(object, copy);
  const J::SoundInstance instance = J::SoundInstance::cast(object);
  // For another kind of object the base part has been read, but the three fields here keep their
  // former values.
  if (!instance.valid()) return;
  multiChannel_ = instance.multiChannel();
  volume_ = instance.volume();
  effectOverride_ = referenceName(instance.effectOverride());
}

bool SoundInstanceData::write(const J::Object& object, bool copy) {
  bool changed = InstanceData::write(object, copy);
  J::SoundInstance instance = J::SoundInstance::cast(object);
  if (!instance.valid()) return changed;
  if (instance.multiChannel() != multiChannel_) {
    instance.setMultiChannel(multiChannel_);
    changed = true;
  }
  if (!sameFloat(instance.volume(), volume_)) {
    instance.setVolume(volume_);
    changed = true;
  }
  const J::AudioEffect wanted = J::AudioEffect::cast(referencedObject(effectOverride_));
  // Say the recorded name is "Hall" and no such effect is found: the write stops here and the
  // instance keeps its override. An empty name passes on, and the invalid effect then clears an
  // existing override.
  if (!effectOverride_.isEmpty() && !wanted.valid()) return changed;
  if (wanted == instance.effectOverride()) return changed;
  instance.setEffectOverride(wanted);
  // The override is shown as a child of the instance, so its row has to be refreshed as well.
  emit childrenChanged(instance);
  return true;
}

bool SoundInstanceData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const SoundInstanceData*>(&other);
  return same && InstanceData::equals(other) && effectOverride_ == same->effectOverride_ &&
         multiChannel_ == same->multiChannel_ && sameFloat(volume_, same->volume_);
}

J::Object SoundInstanceData::create() {
  // Volume, multi-channel flag and override are not passed here; a write to the new instance sets
  // them.
  return J::SoundInstance::create(recordedName(), J::Sound::cast(findGeom()), findGroup(), recordedDatabase());
}

J::Object SoundInstanceData::find() { return J::SoundInstance::find(recordedName()); }

void SoundInstanceData::destroy() {
  J::SoundInstance instance = J::SoundInstance::find(recordedName());
  if (instance.valid()) instance.destroy();
}

}  // namespace JEditor
