/*
 * Records a simple sound's fades, volume and two links, and sets on a sound only what differs.
 * Read turns the clip and the effect into names; write resolves them again in writeSample and
 * writeEffect, whose results decide whether the children are announced as changed. Floats compare
 * with a tolerance both in write and in equals.
 */
#include "simple_sound/simple_sound_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jserver/audio_effect.h"
#include "jserver/clip.h"
#include "jserver/simple_sound.h"

namespace JEditor {

namespace {

// The clip the sound's sample names, of any major type; invalid without a sample or when the clip is gone.
J::Clip clipOf(const J::SimpleSound& sound) {
  const J::Sample sample = sound.sample();
  return sample.valid() ? J::Clip::find(sample.clipName(), nullptr) : J::Clip();
}

}  // namespace

SimpleSoundData::SimpleSoundData() = default;
SimpleSoundData::~SimpleSoundData() = default;

void SimpleSoundData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::SimpleSound sound = J::SimpleSound::cast(object);
  if (!sound.valid()) return;
  fadeIn_ = sound.fadeIn();
  fadeOut_ = sound.fadeOut();
  volume_ = sound.volume();
  sampleClip_ = referenceName(clipOf(sound));
  audioEffect_ = referenceName(sound.audioEffect());
}

bool SimpleSoundData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::SimpleSound sound = J::SimpleSound::cast(object);
  if (!sound.valid()) return changed;
  // The call stands left of the || so that the fades are written even when the base has already
  // changed something.
  changed = writeFades(sound) || changed;
  if (!sameFloat(sound.volume(), volume_)) {
    sound.setVolume(volume_);
    changed = true;
  }
  // Both results are taken before either is tested; joined in one || expression, a changed sample
  // would keep the effect from being written.
  const bool sampleChanged = writeSample(sound);
  const bool effectChanged = writeEffect(sound);
  if (!sampleChanged && !effectChanged) return changed;
  emit childrenChanged(sound);
  return true;
}

// The engine sets both fades in one call, so each step passes the sound's current value for the
// other. From fades 1 and 2 to 3 and 4, the calls are setFade(3, 2) and then setFade(3, 4).
bool SimpleSoundData::writeFades(J::SimpleSound& sound) const {
  bool changed = false;
  if (!sameFloat(sound.fadeIn(), fadeIn_)) {
    sound.setFade(fadeIn_, sound.fadeOut());
    changed = true;
  }
  if (!sameFloat(sound.fadeOut(), fadeOut_)) {
    sound.setFade(sound.fadeIn(), fadeOut_);
    changed = true;
  }
  return changed;
}

bool SimpleSoundData::writeSample(J::SimpleSound& sound) const {
  const J::Clip wanted = J::Clip::cast(referencedObject(sampleClip_));
  // Tells the two invalid cases apart: a name that resolves to no clip stops here, while an empty
  // name goes on and replaces the sample by one made from an invalid clip.
  if (!sampleClip_.isEmpty() && !wanted.valid()) return false;
  if (wanted == clipOf(sound)) return false;
  sound.setSample(J::Sample(wanted));
  return true;
}

bool SimpleSoundData::writeEffect(J::SimpleSound& sound) const {
  const J::AudioEffect wanted = J::AudioEffect::cast(referencedObject(audioEffect_));
  if (!audioEffect_.isEmpty() && !wanted.valid()) return false;
  // An effect already in place reports no change, so the tree row is not rebuilt for nothing.
  if (wanted == sound.audioEffect()) return false;
  sound.setAudioEffect(wanted);
  return true;
}

bool SimpleSoundData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const SimpleSoundData*>(&other);
  return same && JObjectDataImpl::equals(other) && sameFloat(fadeIn_, same->fadeIn_) &&
         sameFloat(fadeOut_, same->fadeOut_) && sameFloat(volume_, same->volume_) &&
         sampleClip_ == same->sampleClip_ && audioEffect_ == same->audioEffect_;
}

J::Object SimpleSoundData::create() { return J::SimpleSound::create(recordedName(), recordedDatabase()); }

J::Object SimpleSoundData::find() { return J::SimpleSound::find(recordedName()); }

// Looks the sound up by name at the time of the call, and does nothing when none is found.
void SimpleSoundData::destroy() {
  J::SimpleSound sound = J::SimpleSound::find(recordedName());
  if (sound.valid()) sound.destroy();
}

}  // namespace JEditor
