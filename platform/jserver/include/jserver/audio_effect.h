// Audio effects: a stored choice of one effect of the audio components by number (0 none, 1 the pitch, 3 the
// reverb, 100 to 108 the sound device's standard effects) with the effect's parameters, each named by a
// parameter code and an index. Sounds, instances, microphones and environments are given one to play through.
#pragma once

#include "jserver/export.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API AudioEffect : public Object {
  J_KIND_MEMBERS(AudioEffect, Object)

  // A new effect of number 0 (see Database for an empty handle).
  static AudioEffect create(const char* name, const Database& database = Database());

  unsigned int effect() const;
  // 0, or the audio components' failure for a number they do not know, the effect unchanged.
  unsigned int setEffect(unsigned int number);
  // A parameter's value; 0 for one never set or that the effect does not have.
  float floatEffectParameter(unsigned int parameter, unsigned int index) const;
  int intEffectParameter(unsigned int parameter, unsigned int index) const;
  // 0; a failure, and nothing changed, for a parameter the effect does not have.
  unsigned int setFloatEffectParameter(unsigned int parameter, unsigned int index, float value);
  unsigned int setIntEffectParameter(unsigned int parameter, unsigned int index, int value);
};

}  // namespace J
