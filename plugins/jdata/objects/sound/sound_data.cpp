/*
 * Copies a sound's properties into plain values and names, and later brings a sound back to them,
 * setting just what differs. The read side turns the effect and the clips into names, and the
 * write side resolves those names at the time of writing, so the fields kept here hold no handles.
 * Writing runs the geometry part first and then four helpers, each of which compares with the
 * sound before setting anything and returns whether it changed something. Creating, finding and
 * destroying go by the recorded name.
 */
#include "sound/sound_data.h"

#include <vector>

#include "common/references.h"
#include "common/tolerance.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/audio_effect.h"
#include "jserver/clip.h"
#include "jserver/sound.h"

namespace JEditor {

namespace {

// The clips the sound's samples name, in sample order; an invalid handle where a sample's clip is gone.
std::vector<J::Clip> clipsOf(const J::Sound& sound) {
  std::vector<J::Clip> clips;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    // Empty positions are skipped, but a missing clip still adds an invalid handle. The result
    // then differs from a list of valid clips, which makes writeSamples rewrite the samples.
    if (sample.valid()) clips.push_back(J::Clip::find(sample.clipName(), nullptr));
  }
  return clips;
}

}  // namespace

SoundData::SoundData() = default;
SoundData::~SoundData() = default;

QStringList SoundData::sampleClipNames(const J::Sound& sound) {
  QStringList names;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    const J::Sample sample = at.sample();
    // The result can be shorter than the sample list: positions holding clip A, nothing and clip B
    // give two names.
    if (!sample.valid()) continue;
    const J::Clip clip = J::Clip::find(sample.clipName(), nullptr);
    if (clip.valid() && clip.isPersistent()) names.append(referenceName(clip));
  }
  return names;
}

void SoundData::read(const J::Object& object, bool copy) {
  GeomData::read(object, copy);
  const J::Sound sound = J::Sound::cast(object);
  // For an object that is not a sound, the geometry part is already read and the fields below keep
  // their earlier values.
  if (!sound.valid()) return;
  falloff_ = sound.falloff();
  range_ = sound.range();
  fadeIn_ = sound.fadeIn();
  fadeOut_ = sound.fadeOut();
  effectOverride_ = referenceName(sound.effectOverride());
  sampleClips_ = sampleClipNames(sound);
}

bool SoundData::write(const J::Object& object, bool copy) {
  bool changed = GeomData::write(object, copy);
  J::Sound sound = J::Sound::cast(object);
  if (!sound.valid()) return changed;
  changed |= writeDistances(sound);
  changed |= writeFades(sound);
  // Both results are stored before they are tested. Calling the helpers inside the condition would
  // skip writeSamples whenever the effect had changed.
  const bool effectChanged = writeEffect(sound);
  const bool samplesChanged = writeSamples(sound);
  if (!effectChanged && !samplesChanged) return changed;
  emit childrenChanged(sound);
  return true;
}

bool SoundData::writeDistances(J::Sound& sound) {
  bool changed = false;
  if (!sameFloat(sound.falloff(), falloff_)) {
    sound.setFalloff(falloff_);
    changed = true;
  }
  if (!sameFloat(sound.range(), range_)) {
    sound.setRange(range_);
    changed = true;
    // Only a changed range gets here; falloff leaves the instance boxes alone.
    if (JData* tool = getJData()) tool->resetInstanceBoxes(sound);
  }
  return changed;
}

bool SoundData::writeFades(J::Sound& sound) {
  bool changed = false;
  if (!sameFloat(sound.fadeIn(), fadeIn_)) {
    // setFade takes both fades, so each step passes the sound's current value for the other one.
    // From 1 and 2 to 3 and 4, the first call sets 3 and 2, the second 3 and 4.
    sound.setFade(fadeIn_, sound.fadeOut());
    changed = true;
  }
  if (!sameFloat(sound.fadeOut(), fadeOut_)) {
    sound.setFade(sound.fadeIn(), fadeOut_);
    changed = true;
  }
  return changed;
}

bool SoundData::writeEffect(J::Sound& sound) {
  const J::AudioEffect wanted = J::AudioEffect::cast(referencedObject(effectOverride_));
  // The test for an empty name separates a recorded "no override" from a name that fails to
  // resolve; both could otherwise end as an invalid handle and clear the override.
  if (!effectOverride_.isEmpty() && !wanted.valid()) return false;
  if (wanted == sound.effectOverride()) return false;
  sound.setEffectOverride(wanted);
  return true;
}

// The recorded clips that still resolve are compared with what the sound's samples name, so that a name gone
// meanwhile changes the sound once and not at every later write. The run time drops the empty positions left
// at the end, so emptying every position and adding the wanted clips leaves exactly those.
bool SoundData::writeSamples(J::Sound& sound) {
  std::vector<J::Clip> wanted;
  for (const QString& name : sampleClips_) {
    const J::Clip clip = J::Clip::cast(referencedObject(name));
    if (clip.valid()) wanted.push_back(clip);
  }
  if (clipsOf(sound) == wanted) return false;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) at.setSample(J::Sample());
  J::SampleIterator end = sound.samples();
  for (const J::Clip& clip : wanted) end.add(J::Sample(clip));
  return true;
}

bool SoundData::equals(const JObjectData& other) const {
  // A snapshot of another kind gives null here and compares as unequal. Clip names must match in
  // order, while the floats are compared with a tolerance, as the write helpers do.
  const auto* same = dynamic_cast<const SoundData*>(&other);
  return same && sampleClips_ == same->sampleClips_ && GeomData::equals(other) &&
         sameFloat(falloff_, same->falloff_) && sameFloat(range_, same->range_) &&
         sameFloat(fadeIn_, same->fadeIn_) && sameFloat(fadeOut_, same->fadeOut_) &&
         effectOverride_ == same->effectOverride_;
}

J::Object SoundData::create() { return J::Sound::create(recordedName(), recordedDatabase()); }

J::Object SoundData::find() { return J::Sound::find(recordedName()); }

void SoundData::destroy() {
  J::Sound sound = J::Sound::find(recordedName());
  if (sound.valid()) sound.destroy();
}

}  // namespace JEditor
