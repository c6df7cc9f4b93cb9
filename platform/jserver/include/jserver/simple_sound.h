// Simple sounds: a sample played as it is, in no place, at a volume in decibels and fading in and out over its
// times; environments play one as their ambient sound.
#pragma once

#include "jserver/audio_effect.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"
#include "jserver/sample.h"

namespace J {

class JSERVER_API SimpleSound : public Object {
  J_KIND_MEMBERS(SimpleSound, Object)

  // A new simple sound without a sample, at volume 0, without fades (see Database for an empty handle).
  static SimpleSound create(const char* name, const Database& database = Database());

  float volume() const;
  unsigned int setVolume(float volume);
  float fadeIn() const;
  float fadeOut() const;
  // A failure, and nothing changed, for a negative time.
  unsigned int setFade(float fadeIn, float fadeOut);
  // Empty when the sound has none (or plays a file rather than a clip).
  Sample sample() const;
  // The empty sample leaves the sound without one.
  unsigned int setSample(const Sample& sample);
  // Plays the sample from its start through the world's sound output, once or looping. With `destroyWhenDone`
  // a sound played once is destroyed after it has played to its end, so that a sound that nobody keeps does
  // not stay behind: the next call of `play` destroys every such sound that has ended. 0, or a failure for an
  // invalid handle or a sample that does not play.
  unsigned int play(bool looping, bool destroyWhenDone);
  // Whether its voice plays now; false for a sound that never played (as with the sound output off).
  bool playing() const;
  // Fades out over the fade-out time and stops, or stops at once without one. 0, also when it is not playing;
  // a failure for an invalid handle.
  unsigned int stop();
  AudioEffect audioEffect() const;
  // An invalid handle removes the effect.
  unsigned int setAudioEffect(const AudioEffect& effect);
};

}  // namespace J
