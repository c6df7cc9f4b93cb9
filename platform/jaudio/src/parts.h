// The implementations of the jaudio components, which know one another's insides: buffers of the sound
// memory, contexts as groups of the sound device, voices, and the listener.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "jaudio/context.h"
#include "jaudio/listener.h"
#include "jaudio/sound_memory.h"
#include "jaudio/voice.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/sample.h"
#include "jcom/com_object.h"
#include "jutils/time.h"
#include "output.h"

namespace Audio {

// The pool's sizes, shared by every sound memory object of the process.
struct SoundPool {
  static SoundPool& the();
  unsigned total = kDefaultSoundMemory;
  unsigned used = 0;
};

class BufferImpl : public Com::ComObject<Buffer2> {
 public:
  BufferImpl(AudioData::Sample* sample, unsigned flags, unsigned size);
  ~BufferImpl() override;

  float length() override { return length_; }
  bool loaded() override { return loaded_; }
  Com::Result load() override;
  void unload() override;

  bool threeDimensional() const { return (flags_ & kThreeDimensional) != 0; }
  // The sound device's buffer, 0 when the output is not ready.
  uint32_t handle() const { return handle_; }
  void enter(VoiceCore* voice) { voices_.push_back(voice); }
  void leave(VoiceCore* voice);

 private:
  void freeRoom();

  Utils::Ref<Output> output_;
  AudioData::ComponentRef<AudioData::Sample> sample_;
  unsigned flags_;
  unsigned size_;
  bool holdsRoom_;
  bool loaded_;
  float length_;
  uint32_t handle_;
  std::vector<VoiceCore*> voices_;
};

class ContextImpl : public Com::ComObject<Context2> {
 public:
  ContextImpl();
  ~ContextImpl() override;

  float floatParameter(unsigned index, unsigned subIndex) override;
  int intParameter(unsigned index, unsigned subIndex) override;
  Com::Result setEffect(unsigned number) override;
  void setFloatParameter(unsigned index, unsigned subIndex, float value) override;
  void setIntParameter(unsigned index, unsigned subIndex, int value) override;

  // The sound device's group of the voices given this context (0 when not ready).
  uint32_t group() const { return group_; }
  // How fast its voices' positions move: the pitch factor of effect 1, else 1.
  float rate() const;

 private:
  using Key = std::pair<unsigned, unsigned>;

  Utils::Ref<Output> output_;
  uint32_t group_;
  unsigned effect_;
  std::map<Key, float> floats_;
  std::map<Key, int> ints_;
};

class ListenerImpl : public Com::ComObject<Listener2> {
 public:
  void setPosition(const Maths::Vec3<float>& position) override;
  void setVelocity(const Maths::Vec3<float>& velocity) override;
  void setOrientation(float x, float y, float z, float w) override;

  // Hands changed values to the sound device.
  void apply(Device& device);

 private:
  Maths::Vec3<float> position_{0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> velocity_{0.0f, 0.0f, 0.0f};
  float orientation_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bool changed_ = true;
};

// What both kinds of voice are: the state they have by the game clock, and the sound device's voice that
// follows it at each update.
class VoiceCore {
 public:
  VoiceCore(BufferImpl* buffer, ContextImpl* context, bool threeDimensional);
  VoiceCore(const VoiceCore&) = delete;
  VoiceCore& operator=(const VoiceCore&) = delete;
  virtual ~VoiceCore();

  void context(Context2** context);
  int state();
  bool looping() const { return looping_; }
  float length() const { return buffer_->length(); }
  float position();
  float volume();
  void setContext(Context2* context);
  void setVolume(float level);
  void setLooping(bool looping);
  Com::Result playFrom(float seconds);
  void stop();
  void fadeTo(float level, float seconds, bool thenStop);
  void setPosition(const Maths::Vec3<float>& position);
  void setVelocity(const Maths::Vec3<float>& velocity);
  void setDistances(float minimum, float maximum);
  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }

  // Keeps the voice alive in the output until it stops.
  void lingerIn(Com::Unknown* voice) { output_->linger(voice, this); }
  // The buffer was unloaded: the voice stops where it is.
  void bufferGone();
  // Hands the voice's state to the sound device.
  void apply(Device& device, uint32_t plainGroup);

 private:
  static Utils::Time now();
  // Ends the play or the fade that the clock has run past.
  void advance();
  // Seconds into the buffer's data now, unbounded.
  double playedSeconds() const;
  void restartWhereItIs();
  void recreate(Device& device, uint32_t plainGroup);

  Utils::Ref<Output> output_;
  AudioData::ComponentRef<BufferImpl> buffer_;
  AudioData::ComponentRef<ContextImpl> context_;
  const bool threeDimensional_;
  bool looping_;
  bool playing_;
  Utils::Time startedAt_;
  double startOffset_;
  float rate_;
  float level_;
  bool fading_;
  float fadeFrom_;
  float fadeTarget_;
  Utils::Time fadeStart_;
  float fadeSeconds_;
  bool stopAtFadeEnd_;
  Maths::Vec3<float> position_;
  Maths::Vec3<float> velocity_;
  float minDistance_;
  float maxDistance_;
  // The sound device's side: its voice and group, and what it was last given.
  uint32_t handle_;
  uint32_t handleGroup_;
  bool startDue_;
  bool devicePlaying_;
  bool placeDue_;
};

template <class Interface>
class VoiceImpl : public Com::ComObject<Interface>, public VoiceCore {
 public:
  using VoiceCore::VoiceCore;

  void context(Context2** context) override { VoiceCore::context(context); }
  int state() override { return VoiceCore::state(); }
  bool looping() override { return VoiceCore::looping(); }
  float length() override { return VoiceCore::length(); }
  float position() override { return VoiceCore::position(); }
  float volume() override { return VoiceCore::volume(); }
  void setContext(Context2* context) override { VoiceCore::setContext(context); }
  void setVolume(float level) override { VoiceCore::setVolume(level); }
  void setLooping(bool looping) override { VoiceCore::setLooping(looping); }
  Com::Result playFrom(float seconds) override { return VoiceCore::playFrom(seconds); }
  Com::Result play() override { return VoiceCore::playFrom(0.0f); }
  void stop() override { VoiceCore::stop(); }
  void fadeTo(float level, float seconds) override { VoiceCore::fadeTo(level, seconds, false); }
  void fadeToAndStop(float level, float seconds) override {
    VoiceCore::fadeTo(level, seconds, true);
    if (VoiceCore::state() == kPlaying) lingerIn(this);
  }
};

class SimpleSoundImpl : public VoiceImpl<SimpleSound2> {
 public:
  SimpleSoundImpl(BufferImpl* buffer, ContextImpl* context) : VoiceImpl(buffer, context, false) {}
};

class Sound3DImpl : public VoiceImpl<Sound3D2> {
 public:
  Sound3DImpl(BufferImpl* buffer, ContextImpl* context) : VoiceImpl(buffer, context, true) {}

  void setPosition(const Maths::Vec3<float>& position) override { VoiceCore::setPosition(position); }
  void setVelocity(const Maths::Vec3<float>& velocity) override { VoiceCore::setVelocity(velocity); }
  void setMinDistance(float distance) override { setDistances(distance, maxDistance()); }
  void setMaxDistance(float distance) override { setDistances(minDistance(), distance); }
};

}  // namespace Audio
