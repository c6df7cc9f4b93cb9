// Playing animations. A playback is a stored, named player: its consumers (movers, cluster transforms,
// animated textures) register the track numbers they read, and it keeps for each a held value and the track
// it is read from, the current animation's or a two-key blend track of its own. The world advances its clock
// every frame; it plays one request at a time with one more queued behind it, can blend from the present pose
// into the start of a request, and tells the program through the message sender when an animation starts and
// when it finishes. An animation bundle binds a list of movers, each at its track offset, to one playback.
// Both pack themselves: a playback stores its speed only (a loaded one is idle, and its consumers register
// their tracks again when they bind), a bundle its entries and its playback.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/animation.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class JtMover;

// One registered track of a playback: the value its consumers read and the track it is read from (null when
// the track is not animated).
struct JKWORLD_API JtPlaybackTrack {
  explicit JtPlaybackTrack(unsigned int number) : index(static_cast<uint16_t>(number)) {}

  // Evaluates the source, when there is one, at the time vector into the held value; the held value.
  const Maths::Vec4<float>& read(const Maths::Vec4<float>& timeVector);

  Maths::Vec4<float> value{0.0f, 0.0f, 0.0f, 0.0f};
  uint16_t useCount = 1;
  // The track number.
  uint16_t index;
  JtTrackData* source = nullptr;
  uint32_t hint = JtTrackData::kNoHint;
};

class JKWORLD_API JtPlayback : public JtKnowable<JtPlayback> {
  JT_WORLD_PACKED_MEMBERS(JtPlayback, 1415)

 public:
  enum PlaybackMode : uint32_t { kPlayNow = 0, kQueue = 1 };
  enum State : uint32_t { kIdle = 0, kBlending = 1, kPlaying = 2 };
  // The world messages of a playback: the started message and the finished one.
  static constexpr unsigned int kStartedMessage = 4;
  static constexpr unsigned int kFinishedMessage = 5;

  // An animation request; its animation is pinned while requested.
  struct Request {
    JtProtector<JtAnimation> animation;
    float blend = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float rate = 1.0f;
  };

  // A new stored playback: idle, speed 1, no tracks.
  JtPlayback();
  // The blank prototype: no record, and nothing owned.
  explicit JtPlayback(JtRegBlank* blank);
  // The copy has track records of its own (and blend tracks of its own) and pins the requests' animations.
  JtPlayback(const JtPlayback& other);
  JtPlayback& operator=(const JtPlayback& other);
  // Stops and frees every track record and releases both requests' animations.
  ~JtPlayback() override;

  JtOIDRef<JtPlayback> self() const { return JtOIDRef<JtPlayback>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Play now (a playing request is stopped first, the queued one dropped; a null animation leaves the
  // playback idle) or queue behind the current request; a queue on a playback without a current animation
  // plays now. Start greater than end plays backwards. Always 0; other modes do nothing.
  unsigned int playAnimation(PlaybackMode mode, const JtOIDRef<JtAnimation>& animation, float rate, float blend,
                             float start, float end);
  // The current request as it stands now (handing it back to playAnimation resumes from here), or the queued
  // one; 0x80040702 when there is none, 0x80000003 for other modes.
  unsigned int getAnimation(PlaybackMode mode, JtOIDRef<JtAnimation>& animation, float& rate, float& blend,
                            float& start, float& end) const;
  // Only while idle: shows the animation's pose at the time on every registered track, and keeps showing it.
  // While playing it is refused, logged and 0x80000000 raised.
  unsigned int seek(const JtOIDRef<JtAnimation>& animation, float time);
  // Advances the clock by dt seconds times the speed and the phase's rate, through as many phase ends as the
  // step reaches, and reads every animated track at the new time into its held value; the world calls it
  // every frame while the playback plays.
  void update(float dt);

  // A negative speed is refused, logged and 0x80000003 returned.
  unsigned int setSpeed(float speed);
  float speed() const { return speed_; }
  // The playback time: direction x elapsed + base.
  float time() const { return direction_ * elapsed_ + base_; }
  bool playing() const { return state_ != kIdle; }
  State state() const { return static_cast<State>(state_); }
  // (1, t, t squared, t cubed) of the present playback time, at which the consumers read their tracks.
  const Maths::Vec4<float>& timePoly() const { return timeVector_; }

  // The record of a track number: an existing one with its use count raised, else a new one that reads
  // the present request's track.
  JtPlaybackTrack* registerTrack(unsigned int trackNumber);
  // Lowers the use count; at 0 the record is stopped and freed.
  void unregisterTrack(JtPlaybackTrack* track);
  // The registered record of the track number; null when none.
  JtPlaybackTrack* track(unsigned int trackNumber) const;
  unsigned int trackCount() const { return tracks_.count(); }
  // Gives the track a temporary two-key track from its present value (at time 0) to the animation's value at
  // `start` (at time `blend`); no source when the animation has no such track.
  void buildTween(JtPlaybackTrack* track, JtAnimation* animation, float start, float blend);

 private:
  void copyFrom(const JtPlayback& other);
  void freeTracks();
  void stopTrack(JtPlaybackTrack* track);
  void stopTracks();
  void readTracks();
  void stopAnimation();
  void startNewAnimation(bool notify);
  void endPhase();
  void setTime(float t);
  void send(unsigned int type) const;
  bool queued() const { return queued_.animation.valid(); }

  uint32_t state_;
  Utils::Vector<JtPlaybackTrack*> tracks_;
  float elapsed_;
  float phaseLength_;
  float phaseRate_;
  float speed_;
  float base_;
  float direction_;
  Maths::Vec4<float> timeVector_;
  Request current_;
  Request queued_;
  // The animation a seek showed, pinned while the tracks read it.
  JtProtector<JtAnimation> posed_;
};

class JKWORLD_API JtAnimationBundle : public JtKnowable<JtAnimationBundle> {
  JT_WORLD_PACKED_MEMBERS(JtAnimationBundle, 1465)

 public:
  struct Entry {
    bool operator==(const Entry& other) const { return mover == other.mover && trackOffset == other.trackOffset; }
    JtOIDRef<JtMover> mover;
    uint32_t trackOffset = 0;
  };

  // A new stored bundle without entries or playback.
  JtAnimationBundle();
  // The blank prototype: no record, and nothing owned.
  explicit JtAnimationBundle(JtRegBlank* blank);
  JtAnimationBundle(const JtAnimationBundle& other) = default;
  JtAnimationBundle& operator=(const JtAnimationBundle& other) = default;
  ~JtAnimationBundle() override = default;

  JtOIDRef<JtAnimationBundle> self() const { return JtOIDRef<JtAnimationBundle>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Appends an entry, binding the mover at once when the bundle has a playback; the entry's index.
  unsigned int addEntry(const JtOIDRef<JtMover>& mover, unsigned int trackOffset);
  unsigned int entryCount() const { return entries_.count(); }
  // Indices below entryCount only, for these three and playback(index).
  unsigned int getEntry(unsigned int index, JtOIDRef<JtMover>& mover, unsigned int& trackOffset) const;
  // Stores the playback and binds every entry's mover to it at the entry's offset; the first failure, else 0.
  unsigned int setPlayback(const JtOIDRef<JtPlayback>& playback);
  // Binds that entry's mover only; the bundle keeps its own playback. The mover's result.
  unsigned int setPlayback(unsigned int index, const JtOIDRef<JtPlayback>& playback);
  // The playback bound to that entry's mover.
  JtOIDRef<JtPlayback> playback(unsigned int index) const;
  const JtOIDRef<JtPlayback>& playback() const { return playback_; }

  // Drops the playback and the entries, then the object.
  unsigned int destroy() override;

 private:
  Utils::Vector<Entry> entries_;
  JtOIDRef<JtPlayback> playback_;
};
