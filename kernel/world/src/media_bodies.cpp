#include "jkworld/media_bodies.h"

JT_WORLD_REGISTER_PACKED(JtSoundInstance)
JT_WORLD_REGISTER_PACKED(JtMicrophone)
JT_WORLD_REGISTER_PACKED(JtFxInstance)
JT_WORLD_REGISTER_PACKED(JtTransitionInstance)

JtSoundInstance::JtSoundInstance() { takeSoundCaps(); }

JtSoundInstance::JtSoundInstance(const JtOIDRef<JtGeom>& geom) : JtBody(geom) { takeSoundCaps(); }

JtSoundInstance::JtSoundInstance(JtRegBlank* blank) : JtBody(blank) {}

JtMicrophone::JtMicrophone() : changed_(false) { takeListenerCaps(); }

JtMicrophone::JtMicrophone(const JtOIDRef<JtGeom>& geom) : JtBody(geom), changed_(false) { takeListenerCaps(); }

JtMicrophone::JtMicrophone(JtRegBlank* blank) : JtBody(blank), changed_(false) {}

void JtMicrophone::addSound(JtBody* sound) {
  uint32_t at = 0;
  const HeardSound heard{JtProtector<JtBody>(sound), 0};
  if (!sounds_.locate(heard, at)) at = sounds_.add(heard);
  ++sounds_[at].count;
}

void JtMicrophone::removeSound(JtBody* sound) {
  uint32_t at = 0;
  if (!sounds_.locate(HeardSound{JtProtector<JtBody>(sound), 0}, at)) return;
  if (--sounds_[at].count == 0) sounds_.removeAtOrdered(at);
}

void JtSoundInstance::takeSoundCaps() { setCaps((caps() | kAudible) & ~kLightable); }

void JtMicrophone::takeListenerCaps() { setCaps((caps() | kListener) & ~kLightable); }

JtFxInstance::JtFxInstance() {}

JtFxInstance::JtFxInstance(JtRegBlank* blank) : JtBody(blank) {}

JtTransitionInstance::JtTransitionInstance() {}

JtTransitionInstance::JtTransitionInstance(JtRegBlank* blank) : JtBody(blank) {}

unsigned int JtSoundInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  return stream.put(sound_);
}

unsigned int JtSoundInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  if (result == 0) result = stream.get(sound_);
  return result;
}

unsigned int JtMicrophone::pack(DStream& stream) const { return JtBody::pack(stream); }

unsigned int JtMicrophone::unpack(DStream& stream) { return JtBody::unpack(stream); }

unsigned int JtFxInstance::pack(DStream& stream) const { return JtBody::pack(stream); }

unsigned int JtFxInstance::unpack(DStream& stream) { return JtBody::unpack(stream); }

unsigned int JtTransitionInstance::pack(DStream& stream) const { return JtBody::pack(stream); }

unsigned int JtTransitionInstance::unpack(DStream& stream) { return JtBody::unpack(stream); }

