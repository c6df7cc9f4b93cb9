#include "jkworld/media_assets.h"

#include "jkstore/field_info.h"
#include "jkworld/camera_instance.h"
#include "jkworld/media_geoms.h"

namespace {

const JtKnowableDescription<JtFxClass> kFxClassKnowable("LJtStorable<JtFxClass>;");
const JtKnowableDescription<JtFxClassSequence> kFxClassSequenceKnowable("LJtStorable<JtFxClassSequence>;");
const JtKnowableDescription<JtEnvironment> kEnvironmentKnowable("LJtStorable<JtEnvironment>;");
const JtKnowableDescription<JtTextureEffect> kTextureEffectKnowable("LJtStorable<JtTextureEffect>;");
const JtKnowableDescription<JtFont> kFontKnowable("LJtStorable<JtFont>;");

}  // namespace

JT_WORLD_DESCRIBE_ABSTRACT(JtFxClass, "LJtKnowable<JtFxClass>;", JT_FIELD(JtFxClass, texture_, "@LJtTexture;"),
                           JT_FIELD(JtFxClass, origin_, "[2F"), JT_FIELD(JtFxClass, extent_, "[2F"))
JT_WORLD_REGISTER_IMAGE(JtFxClassSequence)
JT_WORLD_DESCRIBE_IMAGE(JtEnvironment, "LJtKnowable<JtEnvironment>;", JT_FIELD(JtEnvironment, flags_, "I"),
                        JT_FIELD(JtEnvironment, fogStart_, "F"), JT_FIELD(JtEnvironment, fogEnd_, "F"),
                        JT_FIELD(JtEnvironment, fogColor_, "I"), JT_FIELD(JtEnvironment, sceneAmbient_, "[3F"),
                        JT_FIELD(JtEnvironment, skyBox_, "@LJtMover;"))
JT_WORLD_DESCRIBE_IMAGE(JtFont, "LJtKnowable<JtFont>;")
JT_WORLD_DESCRIBE_IMAGE(JtFxClassParticle, "LJtFxClass;")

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

JtEnvironment::~JtEnvironment() {
  JtAudioEffectManager::theManager().remove(this);
  JtAmbientManager::theManager().remove(this);
}

JtOIDRef<JtSimpleSound> JtEnvironment::ambientSound() const { return JtAmbientManager::theManager().ambientSound(this); }

JtOIDRef<JtAudioEffect> JtEnvironment::audioEffect() const {
  JtOIDRef<JtAudioEffect> effect;
  JtAudioEffectManager::theManager().getAudioEffect(this, effect);
  return effect;
}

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

JtFont::JtFont() {}

JtFont::JtFont(JtRegBlank* blank) : JtKnowable<JtFont>(blank) {}

JtFxClassParticle::JtFxClassParticle() {}

JtFxClassParticle::JtFxClassParticle(JtRegBlank* blank) : JtFxClass(blank) {}
