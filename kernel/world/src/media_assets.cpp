#include "jkworld/media_assets.h"

#include "jkstore/field_info.h"
#include "jkworld/camera_instance.h"
#include "jkworld/media_geoms.h"

namespace {

const JtKnowableDescription<JtBitmap> kBitmapKnowable("LJtStorable<JtBitmap>;");
const JtKnowableDescription<JtFxClass> kFxClassKnowable("LJtStorable<JtFxClass>;");
const JtKnowableDescription<JtFxClassSequence> kFxClassSequenceKnowable("LJtStorable<JtFxClassSequence>;");
const JtKnowableDescription<JtEnvironment> kEnvironmentKnowable("LJtStorable<JtEnvironment>;");
const JtKnowableDescription<JtTextureEffect> kTextureEffectKnowable("LJtStorable<JtTextureEffect>;");
const JtKnowableDescription<JtAudioEffect> kAudioEffectKnowable("LJtStorable<JtAudioEffect>;");
const JtKnowableDescription<JtSimpleSound> kSimpleSoundKnowable("LJtStorable<JtSimpleSound>;");
const JtKnowableDescription<JtFont> kFontKnowable("LJtStorable<JtFont>;");

}  // namespace

JT_WORLD_REGISTER_IMAGE(JtBitmap)
JT_WORLD_REGISTER_IMAGE(JtSampleIterator)
JT_WORLD_DESCRIBE_ABSTRACT(JtFxClass, "LJtKnowable<JtFxClass>;", JT_FIELD(JtFxClass, texture_, "@LJtTexture;"),
                           JT_FIELD(JtFxClass, origin_, "[2F"), JT_FIELD(JtFxClass, extent_, "[2F"))
JT_WORLD_REGISTER_IMAGE(JtFxClassSequence)
JT_WORLD_DESCRIBE_IMAGE(JtEnvironment, "LJtKnowable<JtEnvironment>;")
JT_WORLD_DESCRIBE_ABSTRACT(JtTextureEffect, "LJtKnowable<JtTextureEffect>;",
                           JT_FIELD_FLAGS(JtTextureEffect, cacheObject_, "*LCacheObject;", FieldInfo::kTransient))
JT_WORLD_DESCRIBE_IMAGE(JtAudioEffect, "LJtKnowable<JtAudioEffect>;")
JT_WORLD_DESCRIBE_IMAGE(JtSimpleSound, "LJtKnowable<JtSimpleSound>;")
JT_WORLD_DESCRIBE_IMAGE(JtFont, "LJtKnowable<JtFont>;")
JT_WORLD_DESCRIBE_IMAGE(JtFxClassParticle, "LJtFxClass;")
JT_WORLD_REGISTER_IMAGE(JtTexture)
JT_WORLD_DESCRIBE_IMAGE(JtFrameTexture, "LJtTextureEffect;")
JT_WORLD_DESCRIBE_IMAGE(JtCameraTexture, "LJtTextureEffect;", JT_FIELD(JtCameraTexture, camera_, "@LJtCameraInstance;"))

JtBitmap::JtBitmap() {}

JtBitmap::JtBitmap(JtRegBlank* blank) : JtKnowable<JtBitmap>(blank) {}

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

JtEnvironment::JtEnvironment() {}

JtEnvironment::JtEnvironment(JtRegBlank* blank) : JtKnowable<JtEnvironment>(blank) {}

JtTextureEffect::JtTextureEffect() : cacheObject_(nullptr) {}

JtTextureEffect::JtTextureEffect(JtRegBlank* blank) : JtKnowable<JtTextureEffect>(blank), cacheObject_(nullptr) {}

JtAudioEffect::JtAudioEffect() {}

JtAudioEffect::JtAudioEffect(JtRegBlank* blank) : JtKnowable<JtAudioEffect>(blank) {}

JtSimpleSound::JtSimpleSound() {}

JtSimpleSound::JtSimpleSound(JtRegBlank* blank) : JtKnowable<JtSimpleSound>(blank) {}

JtFont::JtFont() {}

JtFont::JtFont(JtRegBlank* blank) : JtKnowable<JtFont>(blank) {}

JtFxClassParticle::JtFxClassParticle() {}

JtFxClassParticle::JtFxClassParticle(JtRegBlank* blank) : JtFxClass(blank) {}

JtTexture::JtTexture() {}

JtTexture::JtTexture(JtRegBlank* blank) : JtTextureEffect(blank) {}

JtOIDRef<JtBitmap> JtTexture::mip(unsigned int i) { return i < mips_.count() ? mips_[i] : JtOIDRef<JtBitmap>(); }

JtFrameTexture::JtFrameTexture() {}

JtFrameTexture::JtFrameTexture(JtRegBlank* blank) : JtTextureEffect(blank) {}

JtCameraTexture::JtCameraTexture() {}

JtCameraTexture::JtCameraTexture(JtRegBlank* blank) : JtTextureEffect(blank) {}

unsigned int JtCameraTexture::camera(const JtOIDRef<JtCameraInstance>& camera) {
  camera_ = camera;
  return 0;
}
