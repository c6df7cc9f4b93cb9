// Positional sounds: the geometry of a sound source, a list of samples heard from the falloff distance (at full
// volume) out to the range, fading in and out over its times. Sound instances place it in groups. Its samples
// are reached through a sample iterator, a cursor over the positions of the list.
#pragma once

#include "jserver/audio_effect.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"
#include "jserver/sample.h"

namespace J {

class SampleIterator;

class JSERVER_API Sound : public Geom {
  J_KIND_MEMBERS(Sound, Geom)

  // A new sound without samples, heard from 10 to 100 units, without fades (see Database for an empty handle).
  static Sound create(const char* name, const Database& database = Database());

  float falloff() const;
  unsigned int setFalloff(float distance);
  float range() const;
  unsigned int setRange(float distance);
  // Seconds.
  float fadeIn() const;
  float fadeOut() const;
  unsigned int setFade(float fadeIn, float fadeOut);
  // A cursor at the first position of the sample list.
  SampleIterator samples() const;
  // The effect the sound plays through, before its microphone's and its zone's; invalid for none.
  AudioEffect effectOverride() const;
  // An invalid handle removes the override.
  unsigned int setEffectOverride(const AudioEffect& effect);
};

class JSERVER_API SampleIterator {
 public:
  // The answer of `add` that added nothing.
  static constexpr unsigned int kRefused = 0x80000000u;

  SampleIterator() = default;
  explicit SampleIterator(const Sound& sound) : sound_(sound) {}

  // At a position of the list.
  bool valid() const;
  void next() { ++index_; }
  unsigned int index() const { return index_; }
  // The sample at the position; empty past the end or where the position is empty.
  Sample sample() const;
  // Puts the sample at the position: 0, or a failure past the end. The empty sample empties the position;
  // positions left empty at the end of the list are removed, so the list never ends with empty positions.
  unsigned int setSample(const Sample& sample);
  // Appends a valid sample and moves to it: its position, or kRefused for an empty sample.
  unsigned int add(const Sample& sample);

 private:
  Sound sound_;
  unsigned int index_ = 0;
};

}  // namespace J
