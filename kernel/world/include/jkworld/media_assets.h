// The stored assets of the world media that are not placed themselves: bitmaps and textures, sounds
// and their cursors, audio effects, fonts, particle classes and environments; with the animations and their
// playbacks, which have headers of their own.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkworld/animation.h"
#include "jkworld/export.h"
#include "jkworld/playback.h"
#include "jkworld/surface.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class CacheObject;
class JtCameraInstance;
class JtFxClass;
class JtSound;
class JtTexture;

// A use of a particle class in a sequence: the class and three values of the world media's particle code.
struct JKWORLD_API JtFxClassUse {
  bool operator==(const JtFxClassUse& other) const {
    return fxClass == other.fxClass && values[0] == other.values[0] && values[1] == other.values[1] &&
           values[2] == other.values[2];
  }
  JtOIDRef<JtFxClass> fxClass;
  uint32_t values[3] = {0, 0, 0};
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

  const String& clipName() const { return clipName_; }

 private:
  String clipName_;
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

  // A new stored cursor on the sound's clips at index 0 with an empty stack.
  explicit JtSampleIterator(const JtOIDRef<JtSound>& sound);

  // Stacks the current index.
  void push() { stack_.add(index_); }
  // Makes the last stacked index current and unstacks it; an empty stack changes nothing.
  void pop();
  // The sound's clip count; the sound is made resident for the call.
  unsigned int size() const;
  bool valid() const { return index_ < size(); }
  // Sets the index; whether it is below size().
  bool setIndex(unsigned int i);
  unsigned int index() const { return index_; }

 private:
  JtOIDRef<JtSound> sound_;
  uint32_t index_;
  Utils::Vector<uint32_t> stack_;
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

  Maths::Vec2<float> origin() const { return origin_; }
  Maths::Vec2<float> extent() const { return extent_; }
  const JtOIDRef<JtTexture>& texture() const { return texture_; }

 private:
  JtOIDRef<JtTexture> texture_;
  Maths::Vec2<float> origin_;
  Maths::Vec2<float> extent_;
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

  // A sequence of copies of the uses, or of one use.
  explicit JtFxClassSequence(const Utils::Vector<JtFxClassUse>& uses);
  explicit JtFxClassSequence(const JtFxClassUse& use);

  // The i-th use; a blank use for an index out of range.
  const JtFxClassUse& at(unsigned int i) const;
  unsigned int size() const { return uses_.count(); }

 private:
  Utils::Vector<JtFxClassUse> uses_;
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

  CacheObject* cacheObject() const { return cacheObject_; }

 private:
  CacheObject* cacheObject_;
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

  JtOIDRef<JtFxClassParticle> self() const { return JtOIDRef<JtFxClassParticle>(JtStorableBase::self()); }
  using JtStorableBase::self;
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

  // A new reference to the i-th mip level's bitmap; the null reference for an index out of range.
  virtual JtOIDRef<JtBitmap> mip(unsigned int i);
  unsigned int mipCount() const { return mips_.count(); }

  JtOIDRef<JtTexture> self() const { return JtOIDRef<JtTexture>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  Utils::Vector<JtOIDRef<JtBitmap>> mips_;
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

  JtOIDRef<JtFrameTexture> self() const { return JtOIDRef<JtFrameTexture>(JtStorableBase::self()); }
  using JtStorableBase::self;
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

  JtOIDRef<JtCameraInstance> camera() const { return camera_; }
  // Replaces the camera without marking the texture modified; 0.
  unsigned int camera(const JtOIDRef<JtCameraInstance>& camera);

  JtOIDRef<JtCameraTexture> self() const { return JtOIDRef<JtCameraTexture>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  JtOIDRef<JtCameraInstance> camera_;
};
