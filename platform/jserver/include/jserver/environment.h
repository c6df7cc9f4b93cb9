// Environments: the surroundings of the zones that use them: the sky box, fog, the scene's ambient light, a
// list of directional lights, and the ambient sound and audio effect the zone is heard with.
#pragma once

#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class AudioEffect;
class Group;
class SimpleSound;

class JSERVER_API Environment : public Object {
  J_KIND_MEMBERS(Environment, Object)

  // A new environment without fog, sky box or lights, with the scene ambient (0.6, 0.6, 0.6).
  static Environment create(const char* name, const Database& database = Database());

  // The group whose instances are drawn as sky.
  Group skyBox() const;
  unsigned int setSkyBox(const Group& group);
  bool skyBoxLighting() const;
  unsigned int setSkyBoxLighting(bool on);
  float fogStart() const;
  unsigned int setFogStart(float distance);
  float fogEnd() const;
  unsigned int setFogEnd(float distance);
  Maths::Color4b fogColor() const;
  unsigned int setFogColor(Maths::Color4b colour);
  bool fogging() const;
  unsigned int setFogging(bool on);
  Maths::Vec3<float> sceneAmbient() const;
  unsigned int setSceneAmbient(const Maths::Vec3<float>& colour);

  // Kept as facts of the environment's concept, so only a named environment keeps them.
  SimpleSound ambientSound() const;
  unsigned int setAmbientSound(const SimpleSound& sound);
  AudioEffect audioEffect() const;
  unsigned int setAudioEffect(const AudioEffect& effect);

  // The directional lights: new ones are black and point nowhere; the readers give zero past the count.
  unsigned int lightCount() const;
  unsigned int setLightCount(unsigned int count);
  Maths::Vec3<float> lightDirection(unsigned int light) const;
  Maths::Vec3<float> lightColor(unsigned int light) const;
  // A light at or past the count is refused with a failure.
  unsigned int setLight(unsigned int light, const Maths::Vec3<float>& direction, const Maths::Vec3<float>& colour);
};

}  // namespace J
