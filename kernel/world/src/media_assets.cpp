#include "jkworld/media_assets.h"

#include "jkstore/field_info.h"
#include "jkworld/camera_instance.h"
#include "jkworld/media_geoms.h"
#include "stream_values.h"

namespace {

const JtKnowableDescription<JtFxClass> kFxClassKnowable("LJtStorable<JtFxClass>;");
const JtKnowableDescription<JtFxClassSequence> kFxClassSequenceKnowable("LJtStorable<JtFxClassSequence>;");
const JtKnowableDescription<JtEnvironment> kEnvironmentKnowable("LJtStorable<JtEnvironment>;");
const JtKnowableDescription<JtTextureEffect> kTextureEffectKnowable("LJtStorable<JtTextureEffect>;");
const JtKnowableDescription<JtAudioEffect> kAudioEffectKnowable("LJtStorable<JtAudioEffect>;");
const JtKnowableDescription<JtSimpleSound> kSimpleSoundKnowable("LJtStorable<JtSimpleSound>;");
const JtKnowableDescription<JtFont> kFontKnowable("LJtStorable<JtFont>;");

}  // namespace

JT_WORLD_REGISTER_IMAGE(JtSampleIterator)
JT_WORLD_DESCRIBE_ABSTRACT(JtFxClass, "LJtKnowable<JtFxClass>;", JT_FIELD(JtFxClass, texture_, "@LJtTexture;"),
                           JT_FIELD(JtFxClass, origin_, "[2F"), JT_FIELD(JtFxClass, extent_, "[2F"))
JT_WORLD_REGISTER_IMAGE(JtFxClassSequence)
JT_WORLD_REGISTER_PACKED(JtEnvironment)
JT_WORLD_DESCRIBE_IMAGE(JtAudioEffect, "LJtKnowable<JtAudioEffect>;")
JT_WORLD_DESCRIBE_IMAGE(JtSimpleSound, "LJtKnowable<JtSimpleSound>;")
JT_WORLD_DESCRIBE_IMAGE(JtFont, "LJtKnowable<JtFont>;")
JT_WORLD_DESCRIBE_IMAGE(JtFxClassParticle, "LJtFxClass;")

JtSampleIterator::JtSampleIterator() : index_(0) {}

JtSampleIterator::JtSampleIterator(const JtOIDRef<JtSound>& sound) : sound_(sound), index_(0) {}

JtSampleIterator::JtSampleIterator(JtRegBlank* blank) : JtStorable<JtSampleIterator>(blank), index_(0) {}

void JtSampleIterator::pop() {
  const uint32_t count = stack_.count();
  if (count == 0) return;
  index_ = stack_[count - 1];
  stack_.removeAt(count - 1);
}

unsigned int JtSampleIterator::size() const {
  const JtProtector<JtSound> sound(sound_.demand());
  return sound.valid() ? sound->clipCount() : 0;
}

bool JtSampleIterator::setIndex(unsigned int i) {
  index_ = i;
  return i < size();
}

JtFxClass::JtFxClass() : origin_(0.0f, 0.0f), extent_(0.0f, 0.0f) {}

JtFxClass::JtFxClass(JtRegBlank* blank) : JtKnowable<JtFxClass>(blank), origin_(0.0f, 0.0f), extent_(0.0f, 0.0f) {}

JtFxClassSequence::JtFxClassSequence() {}

JtFxClassSequence::JtFxClassSequence(JtRegBlank* blank) : JtKnowable<JtFxClassSequence>(blank) {}

JtFxClassSequence::JtFxClassSequence(const Utils::Vector<JtFxClassUse>& uses) : uses_(uses) {}

JtFxClassSequence::JtFxClassSequence(const JtFxClassUse& use) { uses_.add(use); }

const JtFxClassUse& JtFxClassSequence::at(unsigned int i) const {
  static const JtFxClassUse kBlank;
  return i < uses_.count() ? uses_[i] : kBlank;
}

JtEnvironment::JtEnvironment()
    : flags_(0), fogStart_(0.0f), fogEnd_(0.0f), sceneAmbient_{0.6f, 0.6f, 0.6f} {}

JtEnvironment::JtEnvironment(JtRegBlank* blank)
    : JtKnowable<JtEnvironment>(blank), flags_(0), fogStart_(0.0f), fogEnd_(0.0f), sceneAmbient_{0.6f, 0.6f, 0.6f} {}

unsigned int JtEnvironment::setFlag(uint32_t bit, bool on) {
  flags_ = on ? flags_ | bit : flags_ & ~bit;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::fogging(bool on) { return setFlag(kFogging, on); }

unsigned int JtEnvironment::setSkyBoxLighting(bool on) { return setFlag(kSkyBoxLighting, on); }

unsigned int JtEnvironment::fogStart(float distance) {
  fogStart_ = distance;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::fogEnd(float distance) {
  fogEnd_ = distance;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::fogColor(Maths::Color4b colour) {
  fogColor_ = colour;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::sceneAmbient(const Maths::Vec3<float>& colour) {
  sceneAmbient_ = colour;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::skyBox(const JtOIDRef<JtMover>& mover) {
  skyBox_ = mover;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::setLightCount(unsigned int count) {
  while (lights_.count() > count) lights_.removeAt(lights_.count() - 1);
  while (lights_.count() < count) lights_.add(JtEnvironmentLight());
  modified(true);
  return 0;
}

unsigned int JtEnvironment::setLight(unsigned int i, const Maths::Vec3<float>& direction,
                                     const Maths::Vec3<float>& colour) {
  if (i >= lights_.count()) return 0;
  lights_[i].direction = direction;
  lights_[i].colour = colour;
  modified(true);
  return 0;
}

unsigned int JtEnvironment::pack(DStream& stream) const {
  stream.put(flags_);
  stream.put(fogStart_);
  stream.put(fogEnd_);
  stream.put(fogColor_.value());
  JtWorldStream::put(stream, sceneAmbient_);
  stream.put(skyBox_);
  unsigned int result = stream.put(lights_.count());
  for (unsigned int i = 0; i < lights_.count(); ++i) {
    JtWorldStream::put(stream, lights_[i].direction);
    result = JtWorldStream::put(stream, lights_[i].colour);
  }
  return result;
}

unsigned int JtEnvironment::unpack(DStream& stream) {
  unsigned int colour = 0;
  unsigned int count = 0;
  unsigned int result = stream.get(flags_);
  if (result == 0) result = stream.get(fogStart_);
  if (result == 0) result = stream.get(fogEnd_);
  if (result == 0) result = stream.get(colour);
  if (result == 0) result = JtWorldStream::get(stream, sceneAmbient_);
  if (result == 0) result = stream.get(skyBox_);
  if (result == 0) result = stream.get(count);
  fogColor_ = Maths::Color4b(colour);
  lights_.clear();
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtEnvironmentLight light;
    result = JtWorldStream::get(stream, light.direction);
    if (result == 0) result = JtWorldStream::get(stream, light.colour);
    if (result == 0) lights_.add(light);
  }
  return result;
}

JtAudioEffect::JtAudioEffect() {}

JtAudioEffect::JtAudioEffect(JtRegBlank* blank) : JtKnowable<JtAudioEffect>(blank) {}

JtSimpleSound::JtSimpleSound() {}

JtSimpleSound::JtSimpleSound(JtRegBlank* blank) : JtKnowable<JtSimpleSound>(blank) {}

JtFont::JtFont() {}

JtFont::JtFont(JtRegBlank* blank) : JtKnowable<JtFont>(blank) {}

JtFxClassParticle::JtFxClassParticle() {}

JtFxClassParticle::JtFxClassParticle(JtRegBlank* blank) : JtFxClass(blank) {}
