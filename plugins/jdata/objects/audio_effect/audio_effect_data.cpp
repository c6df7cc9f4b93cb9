/*
 * Carries an audio effect's properties between the engine object and the editor. read() and
 * write() let the base class handle its share first, then treat the effect number and the
 * parameter that belongs to it; create(), find() and destroy() reach the object by the name the
 * base recorded.
 */
#include "audio_effect/audio_effect_data.h"

#include "jserver/audio_effect.h"

namespace JEditor {

namespace {

// The parameter code and index of each effect's one parameter.
constexpr unsigned int kPitchParameter = 0;
// The codes differ per effect while the index is the same, so each parameter call must use the
// code of the effect number in force.
constexpr unsigned int kReverbParameter = 1;
constexpr unsigned int kFirstIndex = 0;

}  // namespace

AudioEffectData::AudioEffectData() = default;
AudioEffectData::~AudioEffectData() = default;

void AudioEffectData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::AudioEffect effect = J::AudioEffect::cast(object);
  if (!effect.valid()) return;
  effect_ = effect.effect();
  // Both parameters are cleared before one is read, so that nothing is left from an earlier read.
  // A snapshot that held pitch 1.5 and now reads reverb preset 7 ends as number 3, integer 7,
  // float 0; otherwise equals() would compare the stale 1.5.
  floatParam_ = 0.0f;
  intParam_ = 0;
  if (effect_ == kPitch) floatParam_ = effect.floatEffectParameter(kPitchParameter, kFirstIndex);
  if (effect_ == kReverb) intParam_ = effect.intEffectParameter(kReverbParameter, kFirstIndex);
}

bool AudioEffectData::write(const J::Object& object, bool copy) {
  // The result tells whether anything was really changed: it starts with the base's answer, and
  // each setter runs only where the object differs.
  bool changed = JObjectDataImpl::write(object, copy);
  J::AudioEffect effect = J::AudioEffect::cast(object);
  if (!effect.valid()) return changed;
  if (effect.effect() != effect_) {
    effect.setEffect(effect_);
    changed = true;
  }
  if (effect_ == kPitch && effect.floatEffectParameter(kPitchParameter, kFirstIndex) != floatParam_) {
    effect.setFloatEffectParameter(kPitchParameter, kFirstIndex, floatParam_);
    changed = true;
  }
  if (effect_ == kReverb && effect.intEffectParameter(kReverbParameter, kFirstIndex) != intParam_) {
    effect.setIntEffectParameter(kReverbParameter, kFirstIndex, intParam_);
    changed = true;
  }
  return changed;
}

bool AudioEffectData::equals(const JObjectData& other) const {
  // A snapshot of another class gives null here and so compares unequal.
  const auto* same = dynamic_cast<const AudioEffectData*>(&other);
  return same && JObjectDataImpl::equals(other) && effect_ == same->effect_ && intParam_ == same->intParam_ &&
         floatParam_ == same->floatParam_;
}

J::Object AudioEffectData::create() { return J::AudioEffect::create(recordedName(), recordedDatabase()); }

J::Object AudioEffectData::find() { return J::AudioEffect::find(recordedName()); }

void AudioEffectData::destroy() {
  // The effect is looked up afresh by name, and if it is gone nothing happens.
  J::AudioEffect effect = J::AudioEffect::find(recordedName());
  if (effect.valid()) effect.destroy();
}

}  // namespace JEditor
