// The stored assets of the world media that are not placed themselves: surfaces, bitmaps and textures, sounds
// and their cursors, audio effects, fonts, animations, particle classes and environments.
#pragma once

#include "jkkb/knowable.h"
#include "jkstore/storable.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtSurface : public JtKnowable<JtSurface> {
  JT_WORLD_IMAGE_MEMBERS(JtSurface, 265)

 public:
  // A new stored object.
  JtSurface();
  // The blank prototype: no record, and nothing owned.
  explicit JtSurface(JtRegBlank* blank);
  JtSurface(const JtSurface& other) = default;
  JtSurface& operator=(const JtSurface& other) = default;
  ~JtSurface() override = default;
};

class JKWORLD_API JtBitmap : public JtKnowable<JtBitmap> {
  JT_WORLD_IMAGE_MEMBERS(JtBitmap, 305)

 public:
  // A new stored object.
  JtBitmap();
  // The blank prototype: no record, and nothing owned.
  explicit JtBitmap(JtRegBlank* blank);
  JtBitmap(const JtBitmap& other) = default;
  JtBitmap& operator=(const JtBitmap& other) = default;
  ~JtBitmap() override = default;
};

class JKWORLD_API JtSampleIterator : public JtStorable<JtSampleIterator> {
  JT_WORLD_IMAGE_MEMBERS(JtSampleIterator, 415)

 public:
  // A new stored object.
  JtSampleIterator();
  // The blank prototype: no record, and nothing owned.
  explicit JtSampleIterator(JtRegBlank* blank);
  JtSampleIterator(const JtSampleIterator& other) = default;
  JtSampleIterator& operator=(const JtSampleIterator& other) = default;
  ~JtSampleIterator() override = default;
};

class JKWORLD_API JtFxClass : public JtKnowable<JtFxClass> {
  JT_WORLD_ABSTRACT_MEMBERS(JtFxClass, 445)

 public:
  // A new stored object.
  JtFxClass();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxClass(JtRegBlank* blank);
  JtFxClass(const JtFxClass& other) = default;
  JtFxClass& operator=(const JtFxClass& other) = default;
  ~JtFxClass() override = default;
};

class JKWORLD_API JtFxClassSequence : public JtKnowable<JtFxClassSequence> {
  JT_WORLD_IMAGE_MEMBERS(JtFxClassSequence, 515)

 public:
  // A new stored object.
  JtFxClassSequence();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxClassSequence(JtRegBlank* blank);
  JtFxClassSequence(const JtFxClassSequence& other) = default;
  JtFxClassSequence& operator=(const JtFxClassSequence& other) = default;
  ~JtFxClassSequence() override = default;
};

class JKWORLD_API JtEnvironment : public JtKnowable<JtEnvironment> {
  JT_WORLD_IMAGE_MEMBERS(JtEnvironment, 545)

 public:
  // A new stored object.
  JtEnvironment();
  // The blank prototype: no record, and nothing owned.
  explicit JtEnvironment(JtRegBlank* blank);
  JtEnvironment(const JtEnvironment& other) = default;
  JtEnvironment& operator=(const JtEnvironment& other) = default;
  ~JtEnvironment() override = default;
};

class JKWORLD_API JtTextureEffect : public JtKnowable<JtTextureEffect> {
  JT_WORLD_ABSTRACT_MEMBERS(JtTextureEffect, 565)

 public:
  // A new stored object.
  JtTextureEffect();
  // The blank prototype: no record, and nothing owned.
  explicit JtTextureEffect(JtRegBlank* blank);
  JtTextureEffect(const JtTextureEffect& other) = default;
  JtTextureEffect& operator=(const JtTextureEffect& other) = default;
  ~JtTextureEffect() override = default;
};

class JKWORLD_API JtAudioEffect : public JtKnowable<JtAudioEffect> {
  JT_WORLD_IMAGE_MEMBERS(JtAudioEffect, 835)

 public:
  // A new stored object.
  JtAudioEffect();
  // The blank prototype: no record, and nothing owned.
  explicit JtAudioEffect(JtRegBlank* blank);
  JtAudioEffect(const JtAudioEffect& other) = default;
  JtAudioEffect& operator=(const JtAudioEffect& other) = default;
  ~JtAudioEffect() override = default;
};

class JKWORLD_API JtSimpleSound : public JtKnowable<JtSimpleSound> {
  JT_WORLD_IMAGE_MEMBERS(JtSimpleSound, 905)

 public:
  // A new stored object.
  JtSimpleSound();
  // The blank prototype: no record, and nothing owned.
  explicit JtSimpleSound(JtRegBlank* blank);
  JtSimpleSound(const JtSimpleSound& other) = default;
  JtSimpleSound& operator=(const JtSimpleSound& other) = default;
  ~JtSimpleSound() override = default;
};

class JKWORLD_API JtFont : public JtKnowable<JtFont> {
  JT_WORLD_IMAGE_MEMBERS(JtFont, 1355)

 public:
  // A new stored object.
  JtFont();
  // The blank prototype: no record, and nothing owned.
  explicit JtFont(JtRegBlank* blank);
  JtFont(const JtFont& other) = default;
  JtFont& operator=(const JtFont& other) = default;
  ~JtFont() override = default;
};

class JKWORLD_API JtAnimation : public JtKnowable<JtAnimation> {
  JT_WORLD_IMAGE_MEMBERS(JtAnimation, 1405)

 public:
  // A new stored object.
  JtAnimation();
  // The blank prototype: no record, and nothing owned.
  explicit JtAnimation(JtRegBlank* blank);
  JtAnimation(const JtAnimation& other) = default;
  JtAnimation& operator=(const JtAnimation& other) = default;
  ~JtAnimation() override = default;
};

class JKWORLD_API JtPlayback : public JtKnowable<JtPlayback> {
  JT_WORLD_IMAGE_MEMBERS(JtPlayback, 1415)

 public:
  // A new stored object.
  JtPlayback();
  // The blank prototype: no record, and nothing owned.
  explicit JtPlayback(JtRegBlank* blank);
  JtPlayback(const JtPlayback& other) = default;
  JtPlayback& operator=(const JtPlayback& other) = default;
  ~JtPlayback() override = default;
};

class JKWORLD_API JtAnimationBundle : public JtKnowable<JtAnimationBundle> {
  JT_WORLD_IMAGE_MEMBERS(JtAnimationBundle, 1465)

 public:
  // A new stored object.
  JtAnimationBundle();
  // The blank prototype: no record, and nothing owned.
  explicit JtAnimationBundle(JtRegBlank* blank);
  JtAnimationBundle(const JtAnimationBundle& other) = default;
  JtAnimationBundle& operator=(const JtAnimationBundle& other) = default;
  ~JtAnimationBundle() override = default;
};

class JKWORLD_API JtFxClassParticle : public JtFxClass {
  JT_WORLD_IMAGE_MEMBERS(JtFxClassParticle, 43165)

 public:
  // A new stored object.
  JtFxClassParticle();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxClassParticle(JtRegBlank* blank);
  JtFxClassParticle(const JtFxClassParticle& other) = default;
  JtFxClassParticle& operator=(const JtFxClassParticle& other) = default;
  ~JtFxClassParticle() override = default;
};

class JKWORLD_API JtTexture : public JtTextureEffect {
  JT_WORLD_IMAGE_MEMBERS(JtTexture, 71755)

 public:
  // A new stored object.
  JtTexture();
  // The blank prototype: no record, and nothing owned.
  explicit JtTexture(JtRegBlank* blank);
  JtTexture(const JtTexture& other) = default;
  JtTexture& operator=(const JtTexture& other) = default;
  ~JtTexture() override = default;
};

class JKWORLD_API JtFrameTexture : public JtTextureEffect {
  JT_WORLD_IMAGE_MEMBERS(JtFrameTexture, 74015)

 public:
  // A new stored object.
  JtFrameTexture();
  // The blank prototype: no record, and nothing owned.
  explicit JtFrameTexture(JtRegBlank* blank);
  JtFrameTexture(const JtFrameTexture& other) = default;
  JtFrameTexture& operator=(const JtFrameTexture& other) = default;
  ~JtFrameTexture() override = default;
};

class JKWORLD_API JtCameraTexture : public JtTextureEffect {
  JT_WORLD_IMAGE_MEMBERS(JtCameraTexture, 77405)

 public:
  // A new stored object.
  JtCameraTexture();
  // The blank prototype: no record, and nothing owned.
  explicit JtCameraTexture(JtRegBlank* blank);
  JtCameraTexture(const JtCameraTexture& other) = default;
  JtCameraTexture& operator=(const JtCameraTexture& other) = default;
  ~JtCameraTexture() override = default;
};
