/*
 * Extends the instance snapshot with three microphone properties. read() fills the fields, write()
 * puts back only those that differ and reports whether anything changed, and equals() compares two
 * snapshots. The effect is held by name, so write() must resolve it again each time. create(),
 * find() and destroy() work from the recorded name, not from a kept handle.
 */
#include "microphone/microphone_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jserver/audio_effect.h"

namespace JEditor {

MicrophoneData::MicrophoneData() = default;
MicrophoneData::~MicrophoneData() = default;

void MicrophoneData::read(const J::Object& object, bool copy) {
  InstanceData::read(object, copy);
  const J::Microphone microphone = J::Microphone::cast(object);
  // For an object of another class the microphone fields keep their earlier values.
  if (!microphone.valid()) return;
  volume_ = microphone.volume();
  inputType_ = microphone.inputType();
  effectOverride_ = referenceName(microphone.effectOverride());
}

bool MicrophoneData::write(const J::Object& object, bool copy) {
  // Starts from the base's result, so a change to the instance part is still reported when the
  // microphone's own fields match.
  bool changed = InstanceData::write(object, copy);
  J::Microphone microphone = J::Microphone::cast(object);
  if (!microphone.valid()) return changed;
  if (!sameFloat(microphone.volume(), volume_)) {
    microphone.setVolume(volume_);
    changed = true;
  }
  if (microphone.inputType() != inputType_) {
    microphone.setInputType(inputType_);
    changed = true;
  }
  const J::AudioEffect wanted = J::AudioEffect::cast(referencedObject(effectOverride_));
  // An invalid effect has two meanings, told apart by the name. If "Hall" was recorded and no
  // longer resolves, the override stays; if the name is empty, the invalid handle goes on and
  // clears it.
  if (!effectOverride_.isEmpty() && !wanted.valid()) return changed;
  if (wanted == microphone.effectOverride()) return changed;
  microphone.setEffectOverride(wanted);
  // Sent after the new override is set, so that listeners asking for the children find the new
  // effect.
  emit childrenChanged(microphone);
  return true;
}

bool MicrophoneData::equals(const JObjectData& other) const {
  // A snapshot of another kind gives null and compares unequal.
  const auto* same = dynamic_cast<const MicrophoneData*>(&other);
  return same && InstanceData::equals(other) && sameFloat(volume_, same->volume_) &&
         inputType_ == same->inputType_ && effectOverride_ == same->effectOverride_;
}

J::Object MicrophoneData::create() { return J::Microphone::create(recordedName(), findGroup(), recordedDatabase()); }

J::Object MicrophoneData::find() { return J::Microphone::find(recordedName()); }

void MicrophoneData::destroy() {
  J::Microphone microphone = J::Microphone::find(recordedName());
  // A microphone that is already gone is passed over.
  if (microphone.valid()) microphone.destroy();
}

}  // namespace JEditor
