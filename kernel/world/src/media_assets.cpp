#include "jkworld/media_assets.h"

namespace {

const JtKnowableDescription<JtSurface> kSurfaceKnowable("LJtStorable<JtSurface>;");
const JtKnowableDescription<JtBitmap> kBitmapKnowable("LJtStorable<JtBitmap>;");
const JtKnowableDescription<JtFxClass> kFxClassKnowable("LJtStorable<JtFxClass>;");
const JtKnowableDescription<JtFxClassSequence> kFxClassSequenceKnowable("LJtStorable<JtFxClassSequence>;");
const JtKnowableDescription<JtEnvironment> kEnvironmentKnowable("LJtStorable<JtEnvironment>;");
const JtKnowableDescription<JtTextureEffect> kTextureEffectKnowable("LJtStorable<JtTextureEffect>;");
const JtKnowableDescription<JtAudioEffect> kAudioEffectKnowable("LJtStorable<JtAudioEffect>;");
const JtKnowableDescription<JtSimpleSound> kSimpleSoundKnowable("LJtStorable<JtSimpleSound>;");
const JtKnowableDescription<JtFont> kFontKnowable("LJtStorable<JtFont>;");
const JtKnowableDescription<JtAnimation> kAnimationKnowable("LJtStorable<JtAnimation>;");
const JtKnowableDescription<JtPlayback> kPlaybackKnowable("LJtStorable<JtPlayback>;");
const JtKnowableDescription<JtAnimationBundle> kAnimationBundleKnowable("LJtStorable<JtAnimationBundle>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtSurface, "LJtKnowable<JtSurface>;")
JT_WORLD_DESCRIBE_IMAGE(JtBitmap, "LJtKnowable<JtBitmap>;")
JT_WORLD_DESCRIBE_IMAGE(JtSampleIterator, "LJtStorable<JtSampleIterator>;")
JT_WORLD_DESCRIBE_ABSTRACT(JtFxClass, "LJtKnowable<JtFxClass>;")
JT_WORLD_DESCRIBE_IMAGE(JtFxClassSequence, "LJtKnowable<JtFxClassSequence>;")
JT_WORLD_DESCRIBE_IMAGE(JtEnvironment, "LJtKnowable<JtEnvironment>;")
JT_WORLD_DESCRIBE_ABSTRACT(JtTextureEffect, "LJtKnowable<JtTextureEffect>;")
JT_WORLD_DESCRIBE_IMAGE(JtAudioEffect, "LJtKnowable<JtAudioEffect>;")
JT_WORLD_DESCRIBE_IMAGE(JtSimpleSound, "LJtKnowable<JtSimpleSound>;")
JT_WORLD_DESCRIBE_IMAGE(JtFont, "LJtKnowable<JtFont>;")
JT_WORLD_DESCRIBE_IMAGE(JtAnimation, "LJtKnowable<JtAnimation>;")
JT_WORLD_DESCRIBE_IMAGE(JtPlayback, "LJtKnowable<JtPlayback>;")
JT_WORLD_DESCRIBE_IMAGE(JtAnimationBundle, "LJtKnowable<JtAnimationBundle>;")
JT_WORLD_DESCRIBE_IMAGE(JtFxClassParticle, "LJtFxClass;")
JT_WORLD_DESCRIBE_IMAGE(JtTexture, "LJtTextureEffect;")
JT_WORLD_DESCRIBE_IMAGE(JtFrameTexture, "LJtTextureEffect;")
JT_WORLD_DESCRIBE_IMAGE(JtCameraTexture, "LJtTextureEffect;")

JtSurface::JtSurface() {}

JtSurface::JtSurface(JtRegBlank* blank) : JtKnowable<JtSurface>(blank) {}

JtBitmap::JtBitmap() {}

JtBitmap::JtBitmap(JtRegBlank* blank) : JtKnowable<JtBitmap>(blank) {}

JtSampleIterator::JtSampleIterator() {}

JtSampleIterator::JtSampleIterator(JtRegBlank* blank) : JtStorable<JtSampleIterator>(blank) {}

JtFxClass::JtFxClass() {}

JtFxClass::JtFxClass(JtRegBlank* blank) : JtKnowable<JtFxClass>(blank) {}

JtFxClassSequence::JtFxClassSequence() {}

JtFxClassSequence::JtFxClassSequence(JtRegBlank* blank) : JtKnowable<JtFxClassSequence>(blank) {}

JtEnvironment::JtEnvironment() {}

JtEnvironment::JtEnvironment(JtRegBlank* blank) : JtKnowable<JtEnvironment>(blank) {}

JtTextureEffect::JtTextureEffect() {}

JtTextureEffect::JtTextureEffect(JtRegBlank* blank) : JtKnowable<JtTextureEffect>(blank) {}

JtAudioEffect::JtAudioEffect() {}

JtAudioEffect::JtAudioEffect(JtRegBlank* blank) : JtKnowable<JtAudioEffect>(blank) {}

JtSimpleSound::JtSimpleSound() {}

JtSimpleSound::JtSimpleSound(JtRegBlank* blank) : JtKnowable<JtSimpleSound>(blank) {}

JtFont::JtFont() {}

JtFont::JtFont(JtRegBlank* blank) : JtKnowable<JtFont>(blank) {}

JtAnimation::JtAnimation() {}

JtAnimation::JtAnimation(JtRegBlank* blank) : JtKnowable<JtAnimation>(blank) {}

JtPlayback::JtPlayback() {}

JtPlayback::JtPlayback(JtRegBlank* blank) : JtKnowable<JtPlayback>(blank) {}

JtAnimationBundle::JtAnimationBundle() {}

JtAnimationBundle::JtAnimationBundle(JtRegBlank* blank) : JtKnowable<JtAnimationBundle>(blank) {}

JtFxClassParticle::JtFxClassParticle() {}

JtFxClassParticle::JtFxClassParticle(JtRegBlank* blank) : JtFxClass(blank) {}

JtTexture::JtTexture() {}

JtTexture::JtTexture(JtRegBlank* blank) : JtTextureEffect(blank) {}

JtFrameTexture::JtFrameTexture() {}

JtFrameTexture::JtFrameTexture(JtRegBlank* blank) : JtTextureEffect(blank) {}

JtCameraTexture::JtCameraTexture() {}

JtCameraTexture::JtCameraTexture(JtRegBlank* blank) : JtTextureEffect(blank) {}
