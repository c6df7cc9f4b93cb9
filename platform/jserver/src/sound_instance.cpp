/*
 * Places sounds and microphones in the world: both are created on a group, which must resolve to a
 * JtMover, and a sound instance also needs a JtSound to play. Later calls go through readFrom and
 * writeTo to the world's object, with a fallback value for reads and a result code for writes.
 * Play modes are checked and translated here before the world sees them.
 */
#include "jserver/sound_instance.h"

#include "effect_association.h"
#include "jkworld/mover.h"
#include "jkworld/sound_object.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

constexpr unsigned int kInvalidArgument = 0x80000003u;

}  // namespace

SoundInstance SoundInstance::create(const char* name, const Sound& sound, const Group& group,
                                    const Database& database) {
  // Both references are resolved before anything is allocated, so a group or sound of the wrong
  // kind gives an empty handle and leaves no half-made object behind.
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  const JtOIDRef<JtSound> played = referenceAs<JtSound>(sound);
  if (!mover.valid() || !played.valid()) return SoundInstance();
  return SoundInstance(recordOfNew(new JtSoundInstance(mover, played), name, database));
}

Sound SoundInstance::sound() const {
  // The typed reference is turned into the base type so that the lambda and the fallback agree. An
  // instance that can't be read gives a null reference, and handleOf makes the Sound from that.
  return handleOf<Sound>(
      readFrom<JtSoundInstance>(*this, JtOIDRefBase(), [](JtSoundInstance& i) { return JtOIDRefBase(i.sound()); }));
}

bool SoundInstance::multiChannel() const {
  return readFrom<JtSoundInstance>(*this, false, [](JtSoundInstance& instance) { return instance.multiChannel(); });
}

unsigned int SoundInstance::setMultiChannel(bool on) {
  return writeTo<JtSoundInstance>(*this, [on](JtSoundInstance& instance) { return instance.setMultiChannel(on); });
}

float SoundInstance::volume() const {
  return readFrom<JtSoundInstance>(*this, 0.0f, [](JtSoundInstance& instance) { return instance.volume(); });
}

unsigned int SoundInstance::setVolume(float volume) {
  return writeTo<JtSoundInstance>(*this, [volume](JtSoundInstance& instance) { return instance.setVolume(volume); });
}

AudioEffect SoundInstance::effectOverride() const { return effectOf<JtSoundInstance>(*this); }

unsigned int SoundInstance::setEffectOverride(const AudioEffect& effect) {
  return setEffectOf<JtSoundInstance>(*this, effect);
}

// The index picks the clip of the sound and is passed on unchecked, so the answer for a bad one
// comes from the world.
unsigned int SoundInstance::play(unsigned int index, ReplayMode replay, LifetimeMode lifetime) {
  // The comparison relies on kHit being the highest replay mode that is accepted. A sound can't be
  // asked to outlive its instance: lifetimes other than kWithInstance are refused before the world
  // is called.
  if (replay > kHit || lifetime != kWithInstance) return kInvalidArgument;
  // The world plays a hit as it plays a sample once.
  const JtSoundInstance::ReplayMode mode = replay == kLooping ? JtSoundInstance::kLoop : JtSoundInstance::kOnce;
  return writeTo<JtSoundInstance>(*this, [=](JtSoundInstance& instance) { return instance.play(index, mode); });
}

unsigned int SoundInstance::stop() {
  return writeTo<JtSoundInstance>(*this, [](JtSoundInstance& instance) { return instance.stop(); });
}

Microphone Microphone::create(const char* name, const Group& group, const Database& database) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return Microphone();
  return Microphone(recordOfNew(new JtMicrophone(mover), name, database));
}

Microphone::InputType Microphone::inputType() const {
  // The world's type is cast by number, so InputType must keep the same values as the world's
  // enumeration; setInputType() relies on this in the other direction.
  return readFrom<JtMicrophone>(*this, kSimple,
                                [](JtMicrophone& microphone) { return static_cast<InputType>(microphone.type()); });
}

unsigned int Microphone::setInputType(InputType type) {
  return writeTo<JtMicrophone>(*this, [type](JtMicrophone& microphone) { return microphone.setType(type); });
}

float Microphone::volume() const {
  return readFrom<JtMicrophone>(*this, 0.0f, [](JtMicrophone& microphone) { return microphone.volume(); });
}

unsigned int Microphone::setVolume(float volume) {
  return writeTo<JtMicrophone>(*this, [volume](JtMicrophone& microphone) {
    // The world's setter gives no code to pass on here, so 0 is reported once the microphone has
    // been reached.
    microphone.setVolume(volume);
    return 0u;
  });
}

AudioEffect Microphone::effectOverride() const { return effectOf<JtMicrophone>(*this); }

unsigned int Microphone::setEffectOverride(const AudioEffect& effect) {
  return setEffectOf<JtMicrophone>(*this, effect);
}

}  // namespace J
