// Voices: a buffer playing once or looping, at a level that may fade, through a context's effect. A simple
// sound plays at the same level in both channels; a 3-D sound is placed relative to the listener and fades
// with distance. Levels are decibels (0 full, the device's silence level quietest); positions are seconds
// of the buffer's data and move with the game clock, faster or slower through a context of effect 1.
#pragma once

#include "jcom/unknown.h"
#include "jmaths/vec.h"

namespace Audio {

class Context2;

// A voice's state.
constexpr int kStopped = 0;
constexpr int kPlaying = 1;

class Voice2 : public Com::Unknown {
 public:
  // The context with a reference of the caller's, or null.
  virtual void context(Context2** context) = 0;
  virtual int state() = 0;
  virtual bool looping() = 0;
  // The buffer's length, and the seconds played into it (0 while stopped).
  virtual float length() = 0;
  virtual float position() = 0;
  // The level now, part way through a fade.
  virtual float volume() = 0;
  // A playing voice goes on from where it is through the new context.
  virtual void setContext(Context2* context) = 0;
  // Sets the level at once, ending a fade.
  virtual void setVolume(float level) = 0;
  virtual void setLooping(bool looping) = 0;
  // Plays from that many seconds in (from the start for one at or past the end of a voice that does not
  // loop); 0x80000000 when the buffer is not loaded. Ends a fade that stops.
  virtual Com::Result playFrom(float seconds) = 0;
  virtual Com::Result play() = 0;
  virtual void stop() = 0;
  // Moves the level to `level` evenly over the seconds, from the level it has now.
  virtual void fadeTo(float level, float seconds) = 0;
  // The same, stopping the voice when the fade ends.
  virtual void fadeToAndStop(float level, float seconds) = 0;
};

class SimpleSound2 : public Voice2 {
 public:
  static constexpr Com::UUID iid{0x7B0D3F6E, 0x21C9, 0x4E8A, {0xB7, 0x40, 0x5D, 0x19, 0x6A, 0x2C, 0xE3, 0x81}};
};

class Sound3D2 : public Voice2 {
 public:
  static constexpr Com::UUID iid{0x9F4E2A17, 0x6C3B, 0x4D05, {0x8E, 0x92, 0x1A, 0x74, 0xB0, 0x5F, 0xC6, 0x28}};

  virtual void setPosition(const Maths::Vec3<float>& position) = 0;
  virtual void setVelocity(const Maths::Vec3<float>& velocity) = 0;
  // Full level up to the minimum distance, falling off beyond it down to the maximum distance.
  virtual void setMinDistance(float distance) = 0;
  virtual void setMaxDistance(float distance) = 0;
};

}  // namespace Audio
