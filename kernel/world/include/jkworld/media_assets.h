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
#include "jkworld/font.h"
#include "jkworld/frame_texture.h"
#include "jkworld/fxclass.h"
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

class JtMover;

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
