/*
 * Plays keyframed animations on numbered tracks and binds groups of movers to a playback. A
 * playback is idle, blending or playing: startNewAnimation picks the phase, update advances time
 * through it, and endPhase moves from blend to clip, then to the queued request or back to idle. A
 * track reads its value at the shared timeVector_ from a source, either a blend it owns or data of
 * the animation, so sources are let go before their animation is. The bundle stores movers with
 * track offsets and hands its playback to them.
 */
#include "jkworld/playback.h"

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"
#include "jkworld/mover.h"
#include "jkworld/world.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const JtKnowableDescription<JtPlayback> kPlaybackKnowable("LJtStorable<JtPlayback>;");
const JtKnowableDescription<JtAnimationBundle> kAnimationBundleKnowable("LJtStorable<JtAnimationBundle>;");

const unsigned int kRefused = 0x80000000u;
const unsigned int kBadArgument = 0x80000003u;
const unsigned int kNoAnimation = 0x80040702u;
const unsigned int kFailureBit = 0x80000000u;
// The result of binding an entry whose mover cannot be loaded.
const unsigned int kNoMover = 0x80000000u;
// An entry takes at least its reference's tag and its offset in the stream.
const unsigned int kLeastEntryBytes = 1 + sizeof(uint32_t);

// The powers of t let a polynomial up to the cubic be evaluated as a dot product; t = 2 gives (1,
// 2, 4, 8).
Maths::Vec4<float> timeVectorOf(float t) { return Maths::Vec4<float>(1.0f, t, t * t, t * t * t); }

void logRefusal(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line, "%s", text);
}

// Only the blend tracks built by buildTween are temporary and owned by the playback track; other
// sources belong to an animation.
void freeIfTemporary(JtTrackData* source) {
  if (source && source->temporary()) delete source;
}

// A track record with a source of its own when the other's is a blend track.
JtPlaybackTrack* copyOf(const JtPlaybackTrack& other) {
  JtPlaybackTrack* copy = new JtPlaybackTrack(other);
  if (other.source && other.source->temporary()) copy->source = new JtTrackData(*other.source);
  return copy;
}

JtOIDRefBase referenceOf(const JtProtector<JtAnimation>& animation) {
  return animation.valid() ? animation->JtStorableBase::self() : JtOIDRefBase();
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtPlayback)
JT_WORLD_REGISTER_PACKED(JtAnimationBundle)

const Maths::Vec4<float>& JtPlaybackTrack::read(const Maths::Vec4<float>& timeVector) {
  // With no source the value stays as last read, which is how a stopped track holds its pose.
  if (source) source->evaluate(timeVector, value, hint);
  return value;
}

JtPlayback::JtPlayback()
    : state_(kIdle),
      elapsed_(0.0f),
      phaseLength_(0.0f),
      phaseRate_(1.0f),
      speed_(1.0f),
      base_(0.0f),
      direction_(1.0f),
      timeVector_(timeVectorOf(0.0f)) {}

JtPlayback::JtPlayback(JtRegBlank* blank)
    : JtKnowable<JtPlayback>(blank),
      state_(kIdle),
      elapsed_(0.0f),
      phaseLength_(0.0f),
      phaseRate_(1.0f),
      speed_(1.0f),
      base_(0.0f),
      direction_(1.0f),
      timeVector_(timeVectorOf(0.0f)) {}

JtPlayback::JtPlayback(const JtPlayback& other) : JtKnowable<JtPlayback>(other) { copyFrom(other); }

JtPlayback& JtPlayback::operator=(const JtPlayback& other) {
  if (this == &other) return *this;
  JtKnowable<JtPlayback>::operator=(other);
  freeTracks();
  copyFrom(other);
  return *this;
}

JtPlayback::~JtPlayback() {
  // Stopping a track reads its source once more, so the tracks go before the animations that hold
  // the sources.
  freeTracks();
  current_.animation.invalidate();
  queued_.animation.invalidate();
  posed_.invalidate();
}

// Appends to tracks_, so the caller must have emptied it. Sources that are not blend tracks are
// shared with the other playback.
void JtPlayback::copyFrom(const JtPlayback& other) {
  state_ = other.state_;
  for (uint32_t i = 0; i < other.tracks_.count(); ++i) tracks_.add(copyOf(*other.tracks_[i]));
  elapsed_ = other.elapsed_;
  phaseLength_ = other.phaseLength_;
  phaseRate_ = other.phaseRate_;
  speed_ = other.speed_;
  base_ = other.base_;
  direction_ = other.direction_;
  timeVector_ = other.timeVector_;
  current_ = other.current_;
  queued_ = other.queued_;
  posed_ = other.posed_;
}

void JtPlayback::freeTracks() {
  for (uint32_t i = 0; i < tracks_.count(); ++i) {
    stopTrack(tracks_[i]);
    delete tracks_[i];
  }
  tracks_.purge();
}

// A request to play now drops the queue and stops what is running; with a null animation it does
// nothing more, so it serves as a stop.
unsigned int JtPlayback::playAnimation(PlaybackMode mode, const JtOIDRef<JtAnimation>& animation, float rate,
                                       float blend, float start, float end) {
  Request request;
  if (animation.valid()) request.animation = JtProtector<JtAnimation>(animation.demand());
  request.blend = blend;
  request.start = start;
  request.end = end;
  request.rate = rate;
  if (mode == kQueue && !current_.animation.valid()) mode = kPlayNow;
  if (mode == kPlayNow) {
    if (state_ != kIdle) stopAnimation();
    current_ = request;
    queued_ = Request();
    if (current_.animation.valid()) startNewAnimation(true);
  } else if (mode == kQueue) {
    queued_ = request;
  }
  return 0;
}

unsigned int JtPlayback::getAnimation(PlaybackMode mode, JtOIDRef<JtAnimation>& animation, float& rate,
                                      float& blend, float& start, float& end) const {
  if (mode == kQueue) {
    if (!queued()) return kNoAnimation;
    animation = JtOIDRef<JtAnimation>(referenceOf(queued_.animation));
    rate = queued_.rate;
    blend = queued_.blend;
    start = queued_.start;
    end = queued_.end;
    return 0;
  }
  if (mode != kPlayNow) return kBadArgument;
  if (!current_.animation.valid()) return kNoAnimation;
  animation = JtOIDRef<JtAnimation>(referenceOf(current_.animation));
  rate = current_.rate;
  const bool blending = state_ == kBlending;
  // While blending, the caller gets the blend time still to run and the clip's own start;
  // afterwards, no blend and the present time. With a blend of 0.5 and 0.2 elapsed, blend is 0.3.
  blend = blending ? phaseLength_ - elapsed_ : 0.0f;
  start = blending ? current_.start : time();
  end = current_.end;
  return 0;
}

unsigned int JtPlayback::seek(const JtOIDRef<JtAnimation>& animation, float time) {
  if (state_ != kIdle) {
    logRefusal(__LINE__, "a playback cannot seek while playing animations");
    return Utils::raiseError(kRefused);
  }
  JtProtector<JtAnimation> posed;
  if (animation.valid()) posed = JtProtector<JtAnimation>(animation.demand());
  setTime(time);
  for (uint32_t i = 0; i < tracks_.count(); ++i) {
    JtPlaybackTrack* track = tracks_[i];
    track->hint = JtTrackData::kNoHint;
    freeIfTemporary(track->source);
    track->source = posed.valid() ? posed->trackData(track->index) : nullptr;
    track->read(timeVector_);
  }
  // Assigned only after each track has left its old source, since that source may belong to the
  // animation posed_ held until now.
  posed_ = posed;
  return 0;
}

void JtPlayback::update(float dt) {
  if (state_ == kIdle) return;
  float step = speed_ * phaseRate_ * dt;
  // One step can end several phases, so the part beyond each end is carried into the next phase.
  // With 0.9 elapsed of a phase of 1.0 and a step of 0.3, the next phase receives 0.2.
  while (state_ != kIdle && elapsed_ + step >= phaseLength_) {
    const float left = elapsed_ + step - phaseLength_;
    endPhase();
    if (state_ == kIdle) return;
    step = left;
  }
  elapsed_ += step;
  setTime(time());
  readTracks();
}

// The phase's tracks are stopped at the phase's end, so that a finished animation leaves its last pose.
void JtPlayback::endPhase() {
  elapsed_ = phaseLength_;
  setTime(time());
  if (state_ == kBlending) {
    // A zero blend makes startNewAnimation go to the clip itself; the started message went out
    // when the blend began, so it is not sent again.
    current_.blend = 0.0f;
    stopTracks();
    startNewAnimation(false);
    return;
  }
  // Sent while current_ still names the finished animation, because send takes its reference and
  // its times from there.
  send(kFinishedMessage);
  if (!queued()) {
    stopAnimation();
    return;
  }
  // The tracks keep the last pose as their value, from which a blend into the queued animation
  // starts.
  stopTracks();
  current_ = queued_;
  queued_ = Request();
  startNewAnimation(true);
}

unsigned int JtPlayback::setSpeed(float speed) {
  // update finds the end of a phase only by elapsed_ growing, and a negative speed would move away
  // from it. Zero is accepted and holds the animation still.
  if (speed < 0.0f) {
    logRefusal(__LINE__, "Can't set speed to negative value");
    return kBadArgument;
  }
  speed_ = speed;
  modified(true);
  return 0;
}

JtPlaybackTrack* JtPlayback::track(unsigned int trackNumber) const {
  for (uint32_t i = 0; i < tracks_.count(); ++i) {
    if (tracks_[i]->index == trackNumber) return tracks_[i];
  }
  return nullptr;
}

// Callers of one track number share a record by use count, so each registerTrack needs its own
// unregisterTrack.
JtPlaybackTrack* JtPlayback::registerTrack(unsigned int trackNumber) {
  JtPlaybackTrack* existing = this->track(trackNumber);
  if (existing) {
    ++existing->useCount;
    return existing;
  }
  JtPlaybackTrack* track = new JtPlaybackTrack(trackNumber);
  tracks_.add(track);
  if (state_ == kBlending) {
    buildTween(track, current_.animation.operator->(), current_.start, phaseLength_ - elapsed_);
  } else if (state_ == kPlaying) {
    track->source = current_.animation->trackData(trackNumber);
  }
  return track;
}

void JtPlayback::unregisterTrack(JtPlaybackTrack* track) {
  uint32_t index = 0;
  if (!track || !tracks_.locate(track, index)) return;
  if (--track->useCount > 0) return;
  tracks_.removeAtOrdered(index);
  stopTrack(track);
  delete track;
}

// Builds a two-key linear track from the present value to the animation's value at start. For a
// plain component with a present value of 2, a goal of 5 and a blend of 0.5, the keys are 2 at 0
// and 5 at 0.5, so 0.25 gives 3.5.
void JtPlayback::buildTween(JtPlaybackTrack* track, JtAnimation* animation, float start, float blend) {
  const JtTrackData* target = animation ? animation->trackData(track->index) : nullptr;
  // Must be read before the old source is freed, as that may be the tween now running.
  const Maths::Vec4<float> present = track->read(timeVector_);
  freeIfTemporary(track->source);
  track->source = nullptr;
  if (!target) return;
  Maths::Vec4<float> goal(0.0f, 0.0f, 0.0f, 0.0f);
  uint32_t hint = JtTrackData::kNoHint;
  target->evaluate(timeVectorOf(start), goal, hint);
  JtTrackData* tween = new JtTrackData;
  tween->temporary(true);
  tween->quaternion(target->quaternion());
  tween->addKey(JtTrackData::kLinear, 0.0f, present);
  tween->addKey(JtTrackData::kLinear, blend, goal);
  track->source = tween;
}

void JtPlayback::stopTrack(JtPlaybackTrack* track) {
  if (!track->source) return;
  // This last read fixes the value at timeVector_, so endPhase sets the time to the phase's end
  // before it stops the tracks.
  track->read(timeVector_);
  freeIfTemporary(track->source);
  track->source = nullptr;
}

void JtPlayback::stopTracks() {
  for (uint32_t i = 0; i < tracks_.count(); ++i) stopTrack(tracks_[i]);
}

void JtPlayback::readTracks() {
  for (uint32_t i = 0; i < tracks_.count(); ++i) tracks_[i]->read(timeVector_);
}

// Leaves the queue alone: playAnimation replaces it, and endPhase comes here only when it is
// empty.
void JtPlayback::stopAnimation() {
  stopTracks();
  current_.animation.invalidate();
  posed_.invalidate();
  state_ = kIdle;
}

void JtPlayback::startNewAnimation(bool notify) {
  JtAnimation* animation = current_.animation.operator->();
  for (uint32_t i = 0; i < tracks_.count(); ++i) tracks_[i]->hint = JtTrackData::kNoHint;
  if (notify) send(kStartedMessage);
  // Tested before state_ changes, so a playback going from one phase to the next is not added to
  // the world a second time.
  if (state_ == kIdle) JtWorld::theWorld()->addPlayback(this);
  if (current_.blend > 0.0f) {
    for (uint32_t i = 0; i < tracks_.count(); ++i) buildTween(tracks_[i], animation, current_.start, current_.blend);
    // The tween has its own time from 0 to the blend length, run at rate 1 whatever the clip's
    // rate.
    base_ = 0.0f;
    direction_ = 1.0f;
    phaseLength_ = current_.blend;
    phaseRate_ = 1.0f;
    state_ = kBlending;
  } else {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
      freeIfTemporary(tracks_[i]->source);
      tracks_[i]->source = animation->trackData(tracks_[i]->index);
    }
    base_ = current_.start;
    // An end before the start plays backwards: 2 to 0.5 gives direction -1 and a length of 1.5, so
    // elapsed_ can still grow from 0.
    direction_ = current_.end > current_.start ? 1.0f : -1.0f;
    phaseRate_ = current_.rate;
    phaseLength_ = (current_.end - current_.start) * direction_;
    state_ = kPlaying;
  }
  posed_.invalidate();
  elapsed_ = 0.0f;
  // Comes last because buildTween reads the present pose at the old timeVector_.
  setTime(base_);
}

void JtPlayback::setTime(float t) { timeVector_ = timeVectorOf(t); }

void JtPlayback::send(unsigned int type) const {
  JtAPIMessage* message = new JtAPIMessage(static_cast<JtAPIMessage::Type>(type));
  message->subject(JtStorableBase::self());
  message->argument(referenceOf(current_.animation));
  message->arg1(current_.start);
  message->arg2(current_.end);
  JtMsgSender::theSender().send(message, false, nullptr);
}

unsigned int JtPlayback::pack(DStream& stream) const { return stream.put(speed_); }

unsigned int JtPlayback::unpack(DStream& stream) {
  float speed = 1.0f;
  const unsigned int result = stream.get(speed);
  if (result == 0) speed_ = speed;
  return result;
}

JtAnimationBundle::JtAnimationBundle() {}

JtAnimationBundle::JtAnimationBundle(JtRegBlank* blank) : JtKnowable<JtAnimationBundle>(blank) {}

unsigned int JtAnimationBundle::addEntry(const JtOIDRef<JtMover>& mover, unsigned int trackOffset) {
  Entry entry;
  entry.mover = mover;
  entry.trackOffset = trackOffset;
  const unsigned int index = entries_.add(entry);
  modified(true);
  if (playback_.valid()) setPlayback(index, playback_);
  return index;
}

unsigned int JtAnimationBundle::getEntry(unsigned int index, JtOIDRef<JtMover>& mover,
                                         unsigned int& trackOffset) const {
  mover = entries_[index].mover;
  trackOffset = entries_[index].trackOffset;
  return 0;
}

unsigned int JtAnimationBundle::setPlayback(const JtOIDRef<JtPlayback>& playback) {
  playback_ = playback;
  modified(true);
  for (uint32_t i = 0; i < entries_.count(); ++i) {
    const unsigned int result = setPlayback(i, playback);
    // A failure leaves the earlier entries bound and playback_ already set; a mover that cannot be
    // loaded counts as one.
    if (result & kFailureBit) return result;
  }
  return 0;
}

unsigned int JtAnimationBundle::setPlayback(unsigned int index, const JtOIDRef<JtPlayback>& playback) {
  const JtProtector<JtMover> mover(entries_[index].mover.demand());
  return mover.valid() ? mover->setPlayback(playback, entries_[index].trackOffset) : kNoMover;
}

JtOIDRef<JtPlayback> JtAnimationBundle::playback(unsigned int index) const {
  const JtProtector<JtMover> mover(entries_[index].mover.demand());
  const JtPlayback* bound = mover.valid() ? mover->playback() : nullptr;
  return bound ? bound->self() : JtOIDRef<JtPlayback>();
}

unsigned int JtAnimationBundle::destroy() {
  playback_ = JtOIDRef<JtPlayback>();
  entries_.purge();
  return JtKnowable<JtAnimationBundle>::destroy();
}

unsigned int JtAnimationBundle::pack(DStream& stream) const {
  // unpack reads the same order: the count, a mover and offset for each entry, then the playback.
  unsigned int result = stream.put(entries_.count());
  for (uint32_t i = 0; result == 0 && i < entries_.count(); ++i) {
    stream.put(entries_[i].mover);
    result = stream.put(entries_[i].trackOffset);
  }
  // A playback of the running program only (in no volume) is not stored with the bundle.
  if (result == 0) result = stream.put(playback_.isInterned() ? playback_ : JtOIDRef<JtPlayback>());
  return result;
}

// A count the stream cannot hold is refused before anything is allocated; the bundle keeps its entries until
// everything was read.
unsigned int JtAnimationBundle::unpack(DStream& stream) {
  Utils::Vector<Entry> entries;
  JtOIDRef<JtPlayback> playback;
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, kLeastEntryBytes);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    Entry entry;
    result = stream.get(entry.mover);
    if (result == 0) result = stream.get(entry.trackOffset);
    if (result == 0) entries.add(entry);
  }
  if (result == 0) result = stream.get(playback);
  if (result != 0) return result;
  entries_ = entries;
  playback_ = playback;
  return 0;
}
