/*
 * Passes calls on a sound handle to the world's JtSound and walks its list of clips with
 * SampleIterator. The iterator holds a sound and an index, not a clip, and checks the index
 * against the current clip count at each read. Changing the list through one iterator can
 * therefore end another.
 */
#include "jserver/sound.h"

#include "effect_association.h"
#include "jkworld/sound_object.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// Takes the world's getter as a member pointer, so that the distance and fade getters share one
// fallback of 0.0; store() does the same for the setters that take one float.
float valueOf(const Sound& sound, float (JtSound::*reader)() const) {
  return readFrom<JtSound>(sound, 0.0f, [reader](JtSound& object) { return (object.*reader)(); });
}

unsigned int store(Sound& sound, unsigned int (JtSound::*writer)(float), float value) {
  return writeTo<JtSound>(sound, [writer, value](JtSound& object) { return (object.*writer)(value); });
}

bool emptyAt(const JtSound& sound, unsigned int index) { return sound.clip(index).text()[0] == '\0'; }

}  // namespace

Sound Sound::create(const char* name, const Database& database) {
  return Sound(recordOfNew(new JtSound, name, database));
}

// Falloff is the world's minimum distance and range its maximum distance.
float Sound::falloff() const { return valueOf(*this, &JtSound::minDistance); }
unsigned int Sound::setFalloff(float distance) { return store(*this, &JtSound::setMinDistance, distance); }
float Sound::range() const { return valueOf(*this, &JtSound::maxDistance); }
unsigned int Sound::setRange(float distance) { return store(*this, &JtSound::setMaxDistance, distance); }
float Sound::fadeIn() const { return valueOf(*this, &JtSound::fadeIn); }
float Sound::fadeOut() const { return valueOf(*this, &JtSound::fadeOut); }

unsigned int Sound::setFade(float fadeIn, float fadeOut) {
  return writeTo<JtSound>(*this, [=](JtSound& sound) { return sound.setFade(fadeIn, fadeOut); });
}

SampleIterator Sound::samples() const { return SampleIterator(*this); }

AudioEffect Sound::effectOverride() const { return effectOf<JtSound>(*this); }

unsigned int Sound::setEffectOverride(const AudioEffect& effect) { return setEffectOf<JtSound>(*this, effect); }

bool SampleIterator::valid() const {
  return readFrom<JtSound>(sound_, false, [this](JtSound& sound) { return index_ < sound.clipCount(); });
}

Sample SampleIterator::sample() const {
  return readFrom<JtSound>(sound_, Sample(), [this](JtSound& sound) {
    return index_ < sound.clipCount() ? Sample(sound.clip(index_).text()) : Sample();
  });
}

// Sets the clip at the index, then removes empty clips from the end. Clearing the last of a, b, c
// leaves a, b; if b was already empty, only a is left. An empty clip in the middle stays, so the
// clips after it keep their indices. The iterator may be past the end afterwards.
unsigned int SampleIterator::setSample(const Sample& sample) {
  return writeTo<JtSound>(sound_, [this, &sample](JtSound& sound) {
    const unsigned int result = sound.setClip(index_, sample.clipName());
    while (sound.clipCount() > 0 && emptyAt(sound, sound.clipCount() - 1)) sound.removeClip(sound.clipCount() - 1);
    // The caller gets the answer of setClip(), whatever the trimming removed.
    return result;
  });
}

unsigned int SampleIterator::add(const Sample& sample) {
  if (!sample.valid()) return kRefused;
  const JtProtector<JtSound> sound = pinnedAs<JtSound>(sound_);
  if (!sound.valid()) return kRefused;
  // The iterator moves to the new clip, so that sample() and setSample() then work on it. A
  // refusal above leaves the index where it was.
  index_ = sound->addClip(sample.clipName());
  return index_;
}

}  // namespace J
