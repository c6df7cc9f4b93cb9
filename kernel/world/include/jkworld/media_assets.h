// The stored assets of the world media that are not placed themselves: bitmaps and textures, sounds
// and their cursors, audio effects, fonts, particle classes and environments; with the animations and their
// playbacks, which have headers of their own.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkstore/storable.h"
#include "jkworld/animation.h"
#include "jkworld/bitmap.h"
#include "jkworld/export.h"
#include "jkworld/frame_texture.h"
#include "jkworld/playback.h"
#include "jkworld/surface.h"
#include "jkworld/texture.h"
#include "jkworld/world_class.h"
#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JtFxClass;
class JtMover;
class JtSound;

// A use of a particle class in a sequence: the class and three values of the world media's particle code.
struct JKWORLD_API JtFxClassUse {
  bool operator==(const JtFxClassUse& other) const {
    return fxClass == other.fxClass && values[0] == other.values[0] && values[1] == other.values[1] &&
           values[2] == other.values[2];
  }
  JtOIDRef<JtFxClass> fxClass;
  uint32_t values[3] = {0, 0, 0};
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

// A directional light of an environment.
struct JKWORLD_API JtEnvironmentLight {
  bool operator==(const JtEnvironmentLight& other) const {
    return same(direction, other.direction) && same(colour, other.colour);
  }
  static bool same(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  Maths::Vec3<float> direction{0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> colour{0.0f, 0.0f, 0.0f};
};

// The environment packs itself: its list of directional lights is a member the layout walker cannot describe.
class JKWORLD_API JtEnvironment : public JtKnowable<JtEnvironment> {
  JT_WORLD_PACKED_MEMBERS(JtEnvironment, 545)

 public:
  // A new stored object.
  JtEnvironment();
  // The blank prototype: no record, and nothing owned.
  explicit JtEnvironment(JtRegBlank* blank);
  JtEnvironment(const JtEnvironment& other) = default;
  JtEnvironment& operator=(const JtEnvironment& other) = default;
  ~JtEnvironment() override = default;

  // Bits of the flags word.
  static constexpr uint32_t kFogging = 0x1;
  static constexpr uint32_t kSkyBoxLighting = 0x2;

  bool fogging() const { return (flags_ & kFogging) != 0; }
  float fogStart() const { return fogStart_; }
  float fogEnd() const { return fogEnd_; }
  Maths::Color4b fogColor() const { return fogColor_; }
  const Maths::Vec3<float>& sceneAmbient() const { return sceneAmbient_; }
  // The mover whose bodies are drawn as sky.
  const JtOIDRef<JtMover>& skyBox() const { return skyBox_; }
  bool skyBoxLighting() const { return (flags_ & kSkyBoxLighting) != 0; }
  unsigned int lightCount() const { return lights_.count(); }
  // The readers take an index below the light count.
  const Maths::Vec3<float>& lightDirection(unsigned int i) const { return lights_[i].direction; }
  const Maths::Vec3<float>& lightColor(unsigned int i) const { return lights_[i].colour; }

  // Each writer marks the environment modified and gives 0.
  unsigned int fogging(bool on);
  unsigned int fogStart(float distance);
  unsigned int fogEnd(float distance);
  unsigned int fogColor(Maths::Color4b colour);
  unsigned int sceneAmbient(const Maths::Vec3<float>& colour);
  unsigned int skyBox(const JtOIDRef<JtMover>& mover);
  unsigned int setSkyBoxLighting(bool on);
  // New lights are zero vectors.
  unsigned int setLightCount(unsigned int count);
  // An index at or past the light count changes nothing and marks nothing.
  unsigned int setLight(unsigned int i, const Maths::Vec3<float>& direction, const Maths::Vec3<float>& colour);

 private:
  unsigned int setFlag(uint32_t bit, bool on);

  uint32_t flags_;
  float fogStart_;
  float fogEnd_;
  Maths::Color4b fogColor_;
  Maths::Vec3<float> sceneAmbient_;
  JtOIDRef<JtMover> skyBox_;
  Utils::Vector<JtEnvironmentLight> lights_;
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
