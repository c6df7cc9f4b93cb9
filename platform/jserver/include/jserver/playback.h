// Playbacks: players of animations. What is bound to a playback (the groups of an animation bundle, a texture
// on an instance's shader) reads its tracks at the playback's time, which advances as the world is updated.
// Playbacks belong to the running program: they are kept in memory and never stored.
#pragma once

#include "jserver/animation.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class Group;
class Playback;

// Told of a playback's requests as the world's messages are delivered (each tick): one began to play, one
// played to its end. Both do nothing unless overridden.
class JSERVER_API PlaybackListener {
 public:
  virtual ~PlaybackListener();
  virtual void onAnimationStarted(const Playback& playback);
  virtual void onAnimationFinished(const Playback& playback);
};

class JSERVER_API Playback : public Object {
  J_KIND_MEMBERS(Playback, Object)
  // Play now (the request playing stops, the one queued is dropped), or queue behind the request playing.
  enum Mode : unsigned int { kPlayNow = 0, kQueue = 1 };

  // A new idle playback at speed 1.
  static Playback create();

  // Plays the animation from `start` to `end` seconds (backwards when start is after end) at `speed` times
  // the world's time, blending for `blend` seconds from the present pose into the animation's; an invalid
  // animation leaves the playback idle. 0, or a failure for another mode or a handle of another kind.
  unsigned int playAnimation(Mode mode, const Animation& animation, float speed, float blend, float start, float end);
  // The listener is the caller's and must stay until it is removed; each is told once per message, and may
  // remove itself while it is told. Adding one twice adds nothing. 0, or a failure for an invalid playback or
  // a null listener (remove: one that is not there).
  unsigned int addListener(PlaybackListener* listener);
  unsigned int removeListener(PlaybackListener* listener);
};

class JSERVER_API AnimationBundle : public Object {
  J_KIND_MEMBERS(AnimationBundle, Object)
  // The answer of `addEntry` that added nothing.
  static constexpr unsigned int kRefused = 0x80000000u;

  // A new bundle without entries (see Database for an empty handle).
  static AnimationBundle create(const char* name, const Database& database = Database());

  // Binds the group to the animation tracks from `firstTrack` on (position, orientation, scale); the entry's
  // number, or kRefused for an invalid group. A bundle with a playback binds the group to it at once.
  unsigned int addEntry(const Group& group, unsigned int firstTrack);
  unsigned int entryCount() const;
  // 0, or a failure (the outputs untouched) for an entry that does not exist.
  unsigned int getEntry(unsigned int entry, Group& group, unsigned int& firstTrack) const;
  // Binds every entry's group to the playback: 0, or the first failure.
  unsigned int setPlayback(const Playback& playback);
  // A new unnamed bundle of the same entries and no playback, made like any unnamed object (see Database).
  AnimationBundle copy() const;
};

}  // namespace J
