#include <cmath>

#include "jkservices/game_clock.h"
#include "parts.h"

namespace Audio {

VoiceCore::VoiceCore(BufferImpl* buffer, ContextImpl* context, bool threeDimensional)
    : output_(Output::shared()), buffer_(buffer), context_(context), threeDimensional_(threeDimensional),
      looping_(false), playing_(false), startOffset_(0.0), rate_(1.0f), level_(0.0f), fading_(false),
      fadeFrom_(0.0f), fadeTarget_(0.0f), fadeSeconds_(0.0f), stopAtFadeEnd_(false), position_(0.0f, 0.0f, 0.0f),
      velocity_(0.0f, 0.0f, 0.0f), minDistance_(1.0f), maxDistance_(1000000000.0f), handle_(0), handleGroup_(0),
      startDue_(false), devicePlaying_(false), placeDue_(true) {
  buffer_->enter(this);
  output_->enter(this);
}

VoiceCore::~VoiceCore() {
  output_->leave(this);
  buffer_->leave(this);
  if (handle_ && output_->ready()) output_->device()->destroyVoice(handle_);
}

Utils::Time VoiceCore::now() { return JtGameClock::theGameClock().time(); }

double VoiceCore::playedSeconds() const {
  return startOffset_ + static_cast<double>(now() - startedAt_) * rate_;
}

void VoiceCore::advance() {
  if (fading_ && static_cast<double>(now() - fadeStart_) >= fadeSeconds_) {
    fading_ = false;
    level_ = fadeTarget_;
    if (stopAtFadeEnd_) playing_ = false;
  }
  if (playing_ && !looping_ && playedSeconds() >= buffer_->length()) playing_ = false;
}

void VoiceCore::context(Context2** context) { *context = context_.share(); }

int VoiceCore::state() {
  advance();
  return playing_ ? kPlaying : kStopped;
}

float VoiceCore::position() {
  advance();
  if (!playing_) return 0.0f;
  const double played = playedSeconds();
  const double length = buffer_->length();
  return static_cast<float>(looping_ && length > 0.0 ? std::fmod(played, length) : played);
}

float VoiceCore::volume() {
  advance();
  if (!fading_) return level_;
  const float part = static_cast<float>(static_cast<double>(now() - fadeStart_) / fadeSeconds_);
  return fadeFrom_ + (fadeTarget_ - fadeFrom_) * part;
}

void VoiceCore::restartWhereItIs() {
  startOffset_ = position();
  startedAt_ = now();
  startDue_ = playing_;
}

void VoiceCore::setContext(Context2* context) {
  restartWhereItIs();
  context_ = AudioData::ComponentRef<ContextImpl>(static_cast<ContextImpl*>(context));
  rate_ = context_ ? context_->rate() : 1.0f;
}

void VoiceCore::setVolume(float level) {
  fading_ = false;
  level_ = level;
}

void VoiceCore::setLooping(bool looping) {
  if (looping == looping_) return;
  restartWhereItIs();
  looping_ = looping;
}

Com::Result VoiceCore::playFrom(float seconds) {
  if (!buffer_->loaded()) return static_cast<Com::Result>(kFailure);
  if (fading_ && stopAtFadeEnd_) setVolume(volume());
  const float length = buffer_->length();
  startOffset_ = seconds > 0.0f && (seconds < length || looping_) ? seconds : 0.0f;
  if (looping_ && length > 0.0f) startOffset_ = std::fmod(startOffset_, double(length));
  startedAt_ = now();
  rate_ = context_ ? context_->rate() : 1.0f;
  playing_ = true;
  startDue_ = true;
  return Com::kOk;
}

void VoiceCore::stop() {
  if (fading_) setVolume(volume());
  playing_ = false;
  startDue_ = false;
}

void VoiceCore::fadeTo(float level, float seconds, bool thenStop) {
  const float from = volume();
  if (seconds <= 0.0f) {
    setVolume(level);
    if (thenStop) stop();
    return;
  }
  fadeFrom_ = from;
  fadeTarget_ = level;
  fadeStart_ = now();
  fadeSeconds_ = seconds;
  stopAtFadeEnd_ = thenStop;
  fading_ = true;
}

void VoiceCore::setPosition(const Maths::Vec3<float>& position) {
  position_ = position;
  placeDue_ = true;
}

void VoiceCore::setVelocity(const Maths::Vec3<float>& velocity) {
  velocity_ = velocity;
  placeDue_ = true;
}

void VoiceCore::setDistances(float minimum, float maximum) {
  minDistance_ = minimum;
  maxDistance_ = maximum;
  placeDue_ = true;
}

void VoiceCore::bufferGone() {
  stop();
  if (handle_ && devicePlaying_ && output_->ready()) output_->device()->stopVoice(handle_);
  devicePlaying_ = false;
}

void VoiceCore::recreate(Device& device, uint32_t plainGroup) {
  if (handle_) device.destroyVoice(handle_);
  handle_ = 0;
  handleGroup_ = context_ && context_->group() ? context_->group() : plainGroup;
  const Result made = threeDimensional_ ? device.create3DVoice(handleGroup_, 0.0f, &handle_)
                                        : device.createVoice(handleGroup_, 0.0f, &handle_);
  if (made != 0) handle_ = 0;
  devicePlaying_ = false;
  placeDue_ = true;
}

void VoiceCore::apply(Device& device, uint32_t plainGroup) {
  const bool playing = state() == kPlaying;
  const uint32_t group = context_ && context_->group() ? context_->group() : plainGroup;
  if (playing && (!handle_ || group != handleGroup_)) {
    recreate(device, plainGroup);
    startDue_ = true;
  }
  if (!handle_) return;
  if (!playing && devicePlaying_) {
    device.stopVoice(handle_);
    devicePlaying_ = false;
  }
  device.setVoiceVolume(handle_, volume());
  if (threeDimensional_ && placeDue_) {
    device.setVoicePosition(handle_, position_.x, position_.y, position_.z);
    device.setVoiceVelocity(handle_, velocity_.x, velocity_.y, velocity_.z);
    device.setVoiceDistances(handle_, minDistance_, maxDistance_);
    placeDue_ = false;
  }
  if (playing && startDue_) {
    devicePlaying_ = device.playBuffer(handle_, buffer_->handle(), looping_, position()) == 0;
    startDue_ = false;
  }
}

}  // namespace Audio
