/*
 * Gives access to an engine audio effect and guards its parameters. An effect is chosen by number,
 * and each parameter call first looks up in one table whether the effect now set has that code.
 * The effect therefore has to be set before its parameters.
 */
#include "jserver/audio_effect.h"

#include "jkworld/sound_manager.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// The parameter codes that each effect has, as ranges of codes; an effect may have several rows.
struct ParameterCodes {
  // A row covers the codes from first to last, both included, for this one effect number.
  unsigned int effect;
  unsigned int first;
  unsigned int last;
};

// Codes may belong to several effects, such as 100 to 106 to both 100 and 104, so a code is only
// meaningful together with its effect. A gap in an effect's codes needs a further row.
const ParameterCodes kParameterCodes[] = {
    {JtAudioEffect::kPitch, 0, 0},  // the playback-rate factor
    {JtAudioEffect::kReverb, 1, 1},
    {JtAudioEffect::kReverb, 123, 134},  // the preset, the room values
    {100, 100, 106},                     // chorus
    {101, 107, 111},
    {101, 142, 142},  // compressor
    {102, 112, 116},  // distortion
    {103, 100, 100},
    {103, 102, 102},
    {103, 117, 118},
    {103, 120, 120},  // echo
    {104, 100, 106},  // flanger
    {105, 121, 122},  // gargle
    {106, 1, 1},
    {106, 123, 134},  // the standard reverb
    {107, 135, 137},  // parametric equaliser
    {108, 138, 141},  // the second reverb
};

bool hasParameter(unsigned int effect, unsigned int parameter) {
  // The rows are searched one by one, so their order does not matter. Effect 103 with code 101
  // matches none of its four rows and gives false, as does an effect number that is not in the
  // table.
  for (const ParameterCodes& codes : kParameterCodes) {
    if (codes.effect == effect && parameter >= codes.first && parameter <= codes.last) return true;
  }
  return false;
}

}  // namespace

AudioEffect AudioEffect::create(const char* name, const Database& database) {
  return AudioEffect(recordOfNew(new JtAudioEffect, name, database));
}

unsigned int AudioEffect::effect() const {
  return readFrom<JtAudioEffect>(*this, 0u, [](JtAudioEffect& effect) { return effect.effect(); });
}

unsigned int AudioEffect::setEffect(unsigned int number) {
  return writeTo<JtAudioEffect>(*this, [number](JtAudioEffect& effect) { return effect.setEffect(number); });
}

float AudioEffect::floatEffectParameter(unsigned int parameter, unsigned int index) const {
  return readFrom<JtAudioEffect>(*this, 0.0f, [parameter, index](JtAudioEffect& effect) {
    // A code the effect does not have reads as 0, which the caller cannot tell from a stored 0.
    return hasParameter(effect.effect(), parameter) ? effect.floatEffectParameter(parameter, index) : 0.0f;
  });
}

int AudioEffect::intEffectParameter(unsigned int parameter, unsigned int index) const {
  return readFrom<JtAudioEffect>(*this, 0, [parameter, index](JtAudioEffect& effect) {
    return hasParameter(effect.effect(), parameter) ? effect.intEffectParameter(parameter, index) : 0;
  });
}

unsigned int AudioEffect::setFloatEffectParameter(unsigned int parameter, unsigned int index, float value) {
  return writeTo<JtAudioEffect>(*this, [=](JtAudioEffect& effect) {
    // Unlike the reads, a write with a foreign code is reported as refused, and the effect stays
    // unchanged. The index goes on to the engine as it is.
    return hasParameter(effect.effect(), parameter) ? effect.setFloatEffectParameter(parameter, index, value)
                                                    : kRefused;
  });
}

unsigned int AudioEffect::setIntEffectParameter(unsigned int parameter, unsigned int index, int value) {
  return writeTo<JtAudioEffect>(*this, [=](JtAudioEffect& effect) {
    return hasParameter(effect.effect(), parameter) ? effect.setIntEffectParameter(parameter, index, value) : kRefused;
  });
}

}  // namespace J
