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
#include "jkworld/simple_sound.h"
#include "jkworld/sound_manager.h"
#include "jkworld/sound_object.h"
#include "jkworld/surface.h"
#include "jkworld/texture.h"
#include "jkworld/world_class.h"
#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JtFxClass;
class JtMover;

// A use of a particle class in a sequence: the class and three values of the world media's particle code.
struct JKWORLD_API JtFxClassUse {
  bool operator==(const JtFxClassUse& other) const {
    return fxClass == other.fxClass && values[0] == other.values[0] && values[1] == other.values[1] &&
           values[2] == other.values[2];
  }
  JtOIDRef<JtFxClass> fxClass;
  uint32_t values[3] = {0, 0, 0};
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
  JT_WORLD_PACKED_MEMBERS(JtEnvironment, 545)

 public:
  // A new stored object.
  JtEnvironment();
  // The blank prototype: no record, and nothing owned.
  explicit JtEnvironment(JtRegBlank* blank);
  JtEnvironment(const JtEnvironment& other) = default;
  JtEnvironment& operator=(const JtEnvironment& other) = default;
  // Forgets the environment's sound associations.
  ~JtEnvironment() override;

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
  // The directional lights; the readers take an index below the count.
  unsigned int lightCount() const { return lights_.count(); }
  const Maths::Vec3<float>& lightDirection(unsigned int i) const { return lights_[i].direction; }
  const Maths::Vec3<float>& lightColor(unsigned int i) const { return lights_[i].colour; }

  // The associations kept by the sound managers: the ambient simple sound and the audio effect (null when
  // there is none).
  JtOIDRef<JtSimpleSound> ambientSound() const;
  JtOIDRef<JtAudioEffect> audioEffect() const;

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
  // An index at or above the count changes nothing and marks nothing.
  unsigned int setLight(unsigned int i, const Maths::Vec3<float>& direction, const Maths::Vec3<float>& colour);

 private:
  struct Light {
    // Equal when every component is.
    bool operator==(const Light& other) const {
      return direction.x == other.direction.x && direction.y == other.direction.y &&
             direction.z == other.direction.z && colour.x == other.colour.x && colour.y == other.colour.y &&
             colour.z == other.colour.z;
    }

    Maths::Vec3<float> direction{0.0f, 0.0f, 0.0f};
    Maths::Vec3<float> colour{0.0f, 0.0f, 0.0f};
  };

  unsigned int setFlag(uint32_t bit, bool on);

  uint32_t flags_;
  float fogStart_;
  float fogEnd_;
  Maths::Color4b fogColor_;
  Maths::Vec3<float> sceneAmbient_;
  JtOIDRef<JtMover> skyBox_;
  Utils::Vector<Light> lights_;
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
