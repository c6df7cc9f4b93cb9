// The two kinds of instance of the world's sound: a sound instance places a sound in a group, where it plays;
// a microphone is where the sounds are heard from, placed in a group by itself. Both have a volume in
// decibels and may override the audio effect of the zone they are in.
#pragma once

#include "jserver/audio_effect.h"
#include "jserver/export.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"
#include "jserver/sound.h"

namespace J {

class Group;

class JSERVER_API SoundInstance : public Instance {
  J_KIND_MEMBERS(SoundInstance, Instance)
  // How a sample plays: once, over and over until stopped, or as a hit, a single strike played once.
  enum ReplayMode : unsigned int { kNormal = 0, kLooping = 1, kHit = 2 };
  // How long the playing lasts: as long as the instance plays it (the one mode there is).
  enum LifetimeMode : unsigned int { kWithInstance = 0 };

  // A new instance of the sound in the group; invalid without a valid sound and group, or when it cannot be
  // made (see Database for an empty handle).
  static SoundInstance create(const char* name, const Sound& sound, const Group& group,
                              const Database& database = Database());

  Sound sound() const;
  // Whether a clip played starts beside the ones playing rather than in their place.
  bool multiChannel() const;
  unsigned int setMultiChannel(bool on);
  float volume() const;
  unsigned int setVolume(float volume);
  AudioEffect effectOverride() const;
  // An invalid handle removes the override.
  unsigned int setEffectOverride(const AudioEffect& effect);
  // Starts the sample at that position of the sound's list from its start, heard through the microphones in
  // range from the next sound render; a single-channel instance stops what it played before. 0, or a failure
  // for an invalid handle, a mode out of range, a position without a sample, or a sample that cannot be had
  // (as with the sound output off).
  unsigned int play(unsigned int index, ReplayMode replay, LifetimeMode lifetime);
  // Stops every sample it plays. 0, also when it plays none; a failure for an invalid handle.
  unsigned int stop();
};

class JSERVER_API Microphone : public Instance {
  J_KIND_MEMBERS(Microphone, Instance)
  // How the microphone hears: as one point, or as a head with two ears.
  enum InputType : unsigned int { kSimple = 0, kHead = 1 };

  // A new head microphone in the group; invalid without a valid group, or when it cannot be made.
  static Microphone create(const char* name, const Group& group, const Database& database = Database());

  InputType inputType() const;
  unsigned int setInputType(InputType type);
  float volume() const;
  unsigned int setVolume(float volume);
  AudioEffect effectOverride() const;
  unsigned int setEffectOverride(const AudioEffect& effect);
};

}  // namespace J
