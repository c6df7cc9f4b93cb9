/*
 * Turns the parameter structures of the standard DirectSound effects into OpenAL EFX effect
 * objects, and gives each effect its COM object. A Kind struct per effect class holds what differs
 * (defaults, ranges, loading, wet/dry mix, text form), and the EffectOf template wraps it with
 * reference counting, parameter access and a key made of its values. Effect::make picks the class
 * by GUID. A setter checks the values, stores them, then reports through valuesChanged and
 * Effect::changed to the owning buffer; load, mix and key read the stored values. After detach the
 * object may live on in its other holders' hands, with no owner to tell.
 */
#include "effect.h"

#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "secondary_buffer.h"

namespace DSound {

namespace {

// The limits are floats where the field is: written as float literals, they compare exactly.
template <class T>
bool within(T value, double low, double high) {
  // A NaN fails both comparisons, so it is refused like a value out of range.
  return value >= low && value <= high;
}

// Used where DirectSound's range is wider than EFX's: alEffectf refuses a value outside its range
// and leaves the parameter as it was, so values are brought to the nearest limit first.
float clamped(float value, float low, float high) { return std::min(std::max(value, low), high); }
// Amplitude gain, 20 dB to a factor of ten: 0 gives 1, -20 gives 0.1, -60 gives 0.001.
float fromDecibels(float decibels) { return std::pow(10.0f, decibels / 20.0f); }
// Hundredths of a decibel, and back.
float fromMillibels(LONG millibels) { return std::pow(10.0f, float(millibels) / 2000.0f); }
// A gain of 0 has no logarithm and becomes -10000, the lowest level the reverb's fields accept.
// Otherwise 1.0 gives 0 and 0.1 gives -2000.
LONG toMillibels(float gain) { return gain > 0 ? static_cast<LONG>(std::lround(2000.0 * std::log10(gain))) : -10000; }

// The modulating effects' waveforms (0 triangle, 1 sine) and phases (0 to 4 for -180 to 180 degrees).
ALint modulationWaveform(LONG waveform) {
  return waveform == 0 ? AL_CHORUS_WAVEFORM_TRIANGLE : AL_CHORUS_WAVEFORM_SINUSOID;
}
// Phase 0 gives -180, 2 gives 0 and 3 gives 90; it relies on valid() having held the phase to 0 to
// 4.
ALint degrees(LONG phase) { return (phase - 2) * 90; }

// What the mix of a wet/dry percentage sends each way.
EffectMix wetDry(float percentWet) { return {1.0f - percentWet / 100.0f, percentWet / 100.0f}; }
// An effect that processes all of the sound.
constexpr EffectMix kAllWet{0.0f, 1.0f};

// Like the other Kind structs, it has no state and is only a set of static members that EffectOf
// calls by name, so a new effect must supply all of them. load and mix may assume values that have
// passed valid().
struct ChorusKind {
  using Face = IDirectSoundFXChorus;
  using Values = DSFXChorus;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_CHORUS;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXChorus;
  static constexpr const char* name = "chorus";
  // Positional, in the order of the structure's fields: a field moved in DSFXChorus would silently
  // change the defaults.
  static Values defaults() { return {50, 10, 25, 1.1f, 1, 16, 3}; }
  static bool valid(const Values& v) {
    return within(v.fWetDryMix, 0, 100) && within(v.fDepth, 0, 100) && within(v.fFeedback, -99, 99) &&
           within(v.fFrequency, 0, 10) && within(v.lWaveform, 0, 1) && within(v.fDelay, 0, 20) &&
           within(v.lPhase, 0, 4);
  }
  static void load(ALuint effect, const Values& v) {
    // The type comes first: setting it resets the effect's parameters to their defaults, and the
    // parameters that follow are accepted only by an effect of this type.
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_CHORUS);
    alEffecti(effect, AL_CHORUS_WAVEFORM, modulationWaveform(v.lWaveform));
    alEffecti(effect, AL_CHORUS_PHASE, degrees(v.lPhase));
    alEffectf(effect, AL_CHORUS_RATE, v.fFrequency);
    // Percentages become fractions: a depth of 10 is loaded as 0.1, a feedback of -99 as -0.99.
    alEffectf(effect, AL_CHORUS_DEPTH, v.fDepth / 100);
    alEffectf(effect, AL_CHORUS_FEEDBACK, v.fFeedback / 100);
    // Milliseconds become seconds, and EFX stops at 0.016: the default of 16 just fits, while 16
    // to 20 all sound as 16. Only the loaded value is cut; GetAllParameters still answers what was
    // set.
    alEffectf(effect, AL_CHORUS_DELAY, std::min(v.fDelay / 1000, AL_CHORUS_MAX_DELAY));
  }
  // 50 sends half the level each way; 25 keeps 0.75 direct and sends 0.25 through the effect.
  static EffectMix mix(const Values& v) { return wetDry(v.fWetDryMix); }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "mix=%g depth=%g feedback=%g frequency=%g waveform=%d delay=%g phase=%d",
                    v.fWetDryMix, v.fDepth, v.fFeedback, v.fFrequency, v.lWaveform, v.fDelay, v.lPhase);
  }
};

// Takes the same fields as the chorus but loads the flanger's own parameters, with a shorter
// delay.
struct FlangerKind {
  using Face = IDirectSoundFXFlanger;
  using Values = DSFXFlanger;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_FLANGER;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXFlanger;
  static constexpr const char* name = "flanger";
  static Values defaults() { return {50, 100, -50, 0.25f, 1, 2, 2}; }
  static bool valid(const Values& v) {
    return within(v.fWetDryMix, 0, 100) && within(v.fDepth, 0, 100) && within(v.fFeedback, -99, 99) &&
           within(v.fFrequency, 0, 10) && within(v.lWaveform, 0, 1) && within(v.fDelay, 0, 4) &&
           within(v.lPhase, 0, 4);
  }
  static void load(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_FLANGER);
    alEffecti(effect, AL_FLANGER_WAVEFORM, modulationWaveform(v.lWaveform));
    alEffecti(effect, AL_FLANGER_PHASE, degrees(v.lPhase));
    alEffectf(effect, AL_FLANGER_RATE, v.fFrequency);
    alEffectf(effect, AL_FLANGER_DEPTH, v.fDepth / 100);
    alEffectf(effect, AL_FLANGER_FEEDBACK, v.fFeedback / 100);
    // EFX's limit of 0.004 seconds equals the field's 4 milliseconds, so no accepted delay is
    // shortened here.
    alEffectf(effect, AL_FLANGER_DELAY, std::min(v.fDelay / 1000, AL_FLANGER_MAX_DELAY));
  }
  static EffectMix mix(const Values& v) { return wetDry(v.fWetDryMix); }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "mix=%g depth=%g feedback=%g frequency=%g waveform=%d delay=%g phase=%d",
                    v.fWetDryMix, v.fDepth, v.fFeedback, v.fFrequency, v.lWaveform, v.fDelay, v.lPhase);
  }
};

// The first echo comes after the shorter of the two delays, on its side; the second after the longer. Both
// repeat what the effect hears, one mix of the buffer's channels. OpenAL Soft plays the first echo on the
// right for a negative spread.
struct EchoKind {
  using Face = IDirectSoundFXEcho;
  using Values = DSFXEcho;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_ECHO;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXEcho;
  static constexpr const char* name = "echo";
  static Values defaults() { return {50, 50, 500, 500, 0}; }
  static bool valid(const Values& v) {
    return within(v.fWetDryMix, 0, 100) && within(v.fFeedback, 0, 100) && within(v.fLeftDelay, 1, 2000) &&
           within(v.fRightDelay, 1, 2000) && within(v.lPanDelay, 0, 1);
  }
  static void load(ALuint effect, const Values& v) {
    // EFX wants the first delay and the gap to the second, not one delay per side. Left 100 and
    // right 250 give first 0.1 and second 0.25, loaded as a delay of 0.1 and a gap of 0.15.
    const float first = std::min(v.fLeftDelay, v.fRightDelay) / 1000;
    const float second = std::max(v.fLeftDelay, v.fRightDelay) / 1000;
    // The inequality works as an exclusive or: lPanDelay of 1 flips the side that the delays
    // choose. Left 100 and right 250 start on the left with pan 0 and on the right with pan 1.
    // Equal delays count as left first.
    const bool leftFirst = (v.fLeftDelay <= v.fRightDelay) != (v.lPanDelay == 1);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
    // EFX allows 0.207 seconds here and 0.404 for the gap, far less than the 2000 milliseconds a
    // field may hold. The default of 500 on both sides therefore plays as a delay of 0.207 and a
    // gap of 0.
    alEffectf(effect, AL_ECHO_DELAY, std::min(first, AL_ECHO_MAX_DELAY));
    alEffectf(effect, AL_ECHO_LRDELAY, std::min(second - first, AL_ECHO_MAX_LRDELAY));
    // DSFXEcho has no damping, and EFX's default is not zero: left alone, each repeat would lose
    // high frequencies.
    alEffectf(effect, AL_ECHO_DAMPING, 0.0f);
    alEffectf(effect, AL_ECHO_FEEDBACK, std::min(v.fFeedback / 100, AL_ECHO_MAX_FEEDBACK));
    alEffectf(effect, AL_ECHO_SPREAD, leftFirst ? 1.0f : -1.0f);
  }
  static EffectMix mix(const Values& v) { return wetDry(v.fWetDryMix); }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "mix=%g feedback=%g left=%g right=%g pan=%d", v.fWetDryMix, v.fFeedback,
                    v.fLeftDelay, v.fRightDelay, v.lPanDelay);
  }
};

struct DistortionKind {
  using Face = IDirectSoundFXDistortion;
  using Values = DSFXDistortion;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_DISTORTION;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXDistortion;
  static constexpr const char* name = "distortion";
  static Values defaults() { return {-18, 15, 2400, 2400, 8000}; }
  static bool valid(const Values& v) {
    return within(v.fGain, -60, 0) && within(v.fEdge, 0, 100) && within(v.fPostEQCenterFrequency, 100, 8000) &&
           within(v.fPostEQBandwidth, 100, 8000) && within(v.fPreLowpassCutoff, 100, 8000);
  }
  static void load(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_DISTORTION);
    alEffectf(effect, AL_DISTORTION_EDGE, v.fEdge / 100);
    // EFX goes no lower than 0.01, which is -40 dB, so gains from -60 to -40 all play alike.
    alEffectf(effect, AL_DISTORTION_GAIN, clamped(fromDecibels(v.fGain), AL_DISTORTION_MIN_GAIN, 1.0f));
    // EFX's lower limits for this and the next two are 80 hertz, below the 100 that valid()
    // requires, so accepted values pass unchanged.
    alEffectf(effect, AL_DISTORTION_LOWPASS_CUTOFF, std::max(v.fPreLowpassCutoff, AL_DISTORTION_MIN_LOWPASS_CUTOFF));
    alEffectf(effect, AL_DISTORTION_EQCENTER, std::max(v.fPostEQCenterFrequency, AL_DISTORTION_MIN_EQCENTER));
    alEffectf(effect, AL_DISTORTION_EQBANDWIDTH, std::max(v.fPostEQBandwidth, AL_DISTORTION_MIN_EQBANDWIDTH));
  }
  static EffectMix mix(const Values&) { return kAllWet; }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "gain=%g edge=%g center=%g bandwidth=%g cutoff=%g", v.fGain, v.fEdge,
                    v.fPostEQCenterFrequency, v.fPostEQBandwidth, v.fPreLowpassCutoff);
  }
};

// OpenAL's compressor is on or off: the values are kept and answered, and the compressor is on.
struct CompressorKind {
  using Face = IDirectSoundFXCompressor;
  using Values = DSFXCompressor;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_COMPRESSOR;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXCompressor;
  static constexpr const char* name = "compressor";
  static Values defaults() { return {0, 10, 200, -20, 3, 4}; }
  static bool valid(const Values& v) {
    return within(v.fGain, -60, 60) && within(v.fAttack, 0.01f, 500) && within(v.fRelease, 50, 3000) &&
           within(v.fThreshold, -60, 0) && within(v.fRatio, 1, 100) && within(v.fPredelay, 0, 4);
  }
  // The values are left out on purpose of the signature, as EFX has only the switch; describe
  // still reports them, so a change remains visible to the owner.
  static void load(ALuint effect, const Values&) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_COMPRESSOR);
    alEffecti(effect, AL_COMPRESSOR_ONOFF, AL_TRUE);
  }
  static EffectMix mix(const Values&) { return kAllWet; }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "gain=%g attack=%g release=%g threshold=%g ratio=%g predelay=%g", v.fGain,
                    v.fAttack, v.fRelease, v.fThreshold, v.fRatio, v.fPredelay);
  }
};

// Played as the ring modulator: a triangle wave as its sine, a square as its square.
struct GargleKind {
  using Face = IDirectSoundFXGargle;
  using Values = DSFXGargle;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_GARGLE;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXGargle;
  static constexpr const char* name = "gargle";
  static Values defaults() { return {20, 0}; }
  // Both fields are unsigned, so the shape needs only an upper limit.
  static bool valid(const Values& v) { return v.dwRateHz >= 1 && v.dwRateHz <= 1000 && v.dwWaveShape <= 1; }
  static void load(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_RING_MODULATOR);
    alEffectf(effect, AL_RING_MODULATOR_FREQUENCY, float(v.dwRateHz));
    // Lets the whole sound through: the default cutoff of 800 hertz would thin out the low
    // frequencies.
    alEffectf(effect, AL_RING_MODULATOR_HIGHPASS_CUTOFF, 0.0f);
    alEffecti(effect, AL_RING_MODULATOR_WAVEFORM, v.dwWaveShape == 1 ? AL_RING_MODULATOR_SQUARE : AL_RING_MODULATOR_SINUSOID);
  }
  static EffectMix mix(const Values&) { return kAllWet; }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "rate=%u shape=%u", v.dwRateHz, v.dwWaveShape);
  }
};

// Played as the equaliser's mid band whose range holds the centre (the upper one above the lower's range),
// the other bands flat.
struct ParamEqKind {
  using Face = IDirectSoundFXParamEq;
  using Values = DSFXParamEq;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_PARAMEQ;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXParamEq;
  static constexpr const char* name = "paramEq";
  static Values defaults() { return {8000, 12, 0}; }
  static bool valid(const Values& v) {
    return within(v.fCenter, 80, 16000) && within(v.fBandwidth, 1, 36) && within(v.fGain, -15, 15);
  }
  static void load(ALuint effect, const Values& v) {
    // The lower band's range ends at 3000 hertz: a centre of 3000 still uses it, while the default
    // of 8000 goes to the upper band.
    const bool upper = v.fCenter > AL_EQUALIZER_MAX_MID1_CENTER;
    // The two mid bands share the same gain and width limits, so those of the first serve for
    // either. Gains of -15 to 15 dB give about 0.18 to 5.6, inside them.
    const float gain = clamped(fromDecibels(v.fGain), AL_EQUALIZER_MIN_MID1_GAIN, AL_EQUALIZER_MAX_MID1_GAIN);
    // Twelve semitones make an octave, and EFX's widest band is one octave: 6 gives 0.5, while 12
    // to 36 all give 1.
    const float octaves = clamped(v.fBandwidth / 12, AL_EQUALIZER_MIN_MID1_WIDTH, AL_EQUALIZER_MAX_MID1_WIDTH);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EQUALIZER);
    alEffectf(effect, AL_EQUALIZER_LOW_GAIN, 1.0f);
    alEffectf(effect, AL_EQUALIZER_HIGH_GAIN, 1.0f);
    alEffectf(effect, upper ? AL_EQUALIZER_MID1_GAIN : AL_EQUALIZER_MID2_GAIN, 1.0f);
    alEffectf(effect, upper ? AL_EQUALIZER_MID2_GAIN : AL_EQUALIZER_MID1_GAIN, gain);
    alEffectf(effect, upper ? AL_EQUALIZER_MID2_WIDTH : AL_EQUALIZER_MID1_WIDTH, octaves);
    if (upper) {
      // The upper band ends at 8000 hertz, so centres from 8000 to 16000 are all played at 8000.
      alEffectf(effect, AL_EQUALIZER_MID2_CENTER, std::min(v.fCenter, AL_EQUALIZER_MAX_MID2_CENTER));
    } else {
      // The lower band starts at 200 hertz, so centres from 80 to 200 are all played at 200.
      alEffectf(effect, AL_EQUALIZER_MID1_CENTER, std::max(v.fCenter, AL_EQUALIZER_MIN_MID1_CENTER));
    }
  }
  static EffectMix mix(const Values&) { return kAllWet; }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "center=%g bandwidth=%g gain=%g", v.fCenter, v.fBandwidth, v.fGain);
  }
};

// OpenAL Soft stops the program when the high frequencies of its late reverberation would die away much
// faster than the middle ones (their decay rates, 1 / seconds, apart by about 8): they are kept within 6 of it.
constexpr float kMostDecayRateSpread = 6.0f;

// The middle decay rate is 1 / T and the high one 1 / (T × ratio); keeping their difference within
// 6 gives ratio >= 1 / (6T + 1). For T = 1, a ratio of 0.1 is raised to 1/7, about 0.143, while
// 0.83 stays. The bound is below 1 for any positive T, so a ratio of 1 or more is never touched. A
// decay time of zero or less must not reach it.
float limitedHfRatio(float decaySeconds, float ratio) {
  return std::max(ratio, 1 / (kMostDecayRateSpread * decaySeconds + 1));
}

// The order is the presets' numbering: SetPreset reads entry preset - 1, and entry 0 also supplies
// the default values. Moving an entry changes which environment a number gives.
const EFXEAXREVERBPROPERTIES kEnvironments[23] = {
    EFX_REVERB_PRESET_GENERIC,       EFX_REVERB_PRESET_PADDEDCELL,  EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,      EFX_REVERB_PRESET_LIVINGROOM,  EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,    EFX_REVERB_PRESET_CONCERTHALL, EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,         EFX_REVERB_PRESET_HANGAR,      EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,       EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,        EFX_REVERB_PRESET_CITY,        EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,        EFX_REVERB_PRESET_PLAIN,       EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,     EFX_REVERB_PRESET_UNDERWATER,
};

// The inverse of environmentOf for the fields that I3DL2 names, filled by position in the order of
// DSFXI3DL2Reverb. The generic environment's gain of about 0.316 becomes -1000 and its late
// reverberation of about 1.26 becomes 200. Echo, modulation, panning and low-frequency settings
// have no field here and are lost, which is why I3DL2Reverb keeps the environment beside the
// values.
DSFXI3DL2Reverb reverbValuesOf(const EFXEAXREVERBPROPERTIES& p) {
  return {toMillibels(p.flGain),         toMillibels(p.flGainHF),         p.flRoomRolloffFactor,
          p.flDecayTime,                 p.flDecayHFRatio,                toMillibels(p.flReflectionsGain),
          p.flReflectionsDelay,          toMillibels(p.flLateReverbGain), p.flLateReverbDelay,
          p.flDiffusion * 100,           p.flDensity * 100,               p.flHFReference};
}

// The environment's values with the I3DL2 fields replaced by the effect's.
EFXEAXREVERBPROPERTIES environmentOf(const DSFXI3DL2Reverb& v, EFXEAXREVERBPROPERTIES p) {
  // p is a copy, so the table or the caller's environment stays as it was.
  p.flGain = fromMillibels(v.lRoom);
  p.flGainHF = fromMillibels(v.lRoomHF);
  p.flRoomRolloffFactor = v.flRoomRolloffFactor;
  p.flDecayTime = v.flDecayTime;
  // Limited only on the way to OpenAL: the stored values, and what GetAllParameters answers, keep
  // the ratio that was set.
  p.flDecayHFRatio = limitedHfRatio(v.flDecayTime, v.flDecayHFRatio);
  // The highest level, 1000, gives 3.162, just over EFX's 3.16, so the cap is needed even for
  // accepted values.
  p.flReflectionsGain = std::min(fromMillibels(v.lReflections), AL_EAXREVERB_MAX_REFLECTIONS_GAIN);
  p.flReflectionsDelay = v.flReflectionsDelay;
  p.flLateReverbGain = std::min(fromMillibels(v.lReverb), AL_EAXREVERB_MAX_LATE_REVERB_GAIN);
  p.flLateReverbDelay = v.flReverbDelay;
  p.flDiffusion = v.flDiffusion / 100;
  p.flDensity = v.flDensity / 100;
  // EFX starts at 1000 hertz where the field may go down to 20, so lower references are raised to
  // 1000.
  p.flHFReference = clamped(v.flHFReference, AL_EAXREVERB_MIN_HFREFERENCE, AL_EAXREVERB_MAX_HFREFERENCE);
  return p;
}

// Uses the EAX reverb since the plain one has no echo, modulation, panning or low-frequency
// parameters. Every parameter is written from the environment, so nothing is left at the type's
// defaults.
void loadEnvironment(ALuint effect, const EFXEAXREVERBPROPERTIES& p) {
  alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  alEffectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
  alEffectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
  alEffectf(effect, AL_EAXREVERB_GAIN, p.flGain);
  alEffectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
  alEffectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
  alEffectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
  alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
  alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
  alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
  alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
  alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
  alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
  alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
  alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
  alEffectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
  alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
  alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
  alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
  alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
  alEffectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
  alEffectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
  alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
  alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
}

// Heard over the direct sound, at the levels of its room and reverberation.
struct I3DL2ReverbKind {
  using Face = IDirectSoundFXI3DL2Reverb;
  using Values = DSFXI3DL2Reverb;
  static constexpr const GUID& classId = GUID_DSFX_STANDARD_I3DL2REVERB;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXI3DL2Reverb;
  static constexpr const char* name = "reverb";
  // Derived from the generic environment, so a new effect holds the same values as after SetPreset
  // with 0 or 1.
  static Values defaults() { return reverbValuesOf(kEnvironments[0]); }
  static bool valid(const Values& v) {
    return within(v.lRoom, -10000, 0) && within(v.lRoomHF, -10000, 0) && within(v.flRoomRolloffFactor, 0, 10) &&
           within(v.flDecayTime, 0.1f, 20) && within(v.flDecayHFRatio, 0.1f, 2) &&
           within(v.lReflections, -10000, 1000) && within(v.flReflectionsDelay, 0, 0.3f) &&
           within(v.lReverb, -10000, 2000) && within(v.flReverbDelay, 0, 0.1f) && within(v.flDiffusion, 0, 100) &&
           within(v.flDensity, 0, 100) && within(v.flHFReference, 20, 20000);
  }
  static void load(ALuint effect, const Values& v) { loadEnvironment(effect, environmentOf(v, kEnvironments[0])); }
  // Both ways at full level: how loud the reverberation is comes from the gains loaded into the
  // effect itself.
  static EffectMix mix(const Values&) { return {1.0f, 1.0f}; }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size,
                    "room=%d roomHF=%d rolloff=%g decay=%g decayHF=%g reflections=%d reflectionsDelay=%g "
                    "reverb=%d reverbDelay=%g diffusion=%g density=%g reference=%g",
                    v.lRoom, v.lRoomHF, v.flRoomRolloffFactor, v.flDecayTime, v.flDecayHFRatio, v.lReflections,
                    v.flReflectionsDelay, v.lReverb, v.flReverbDelay, v.flDiffusion, v.flDensity, v.flHFReference);
  }
};

// Heard over the direct sound (both at the input gain), the reverberation at its mix.
struct WavesReverbKind {
  using Face = IDirectSoundFXWavesReverb;
  using Values = DSFXWavesReverb;
  static constexpr const GUID& classId = GUID_DSFX_WAVES_REVERB;
  static constexpr const GUID& interfaceId = IID_IDirectSoundFXWavesReverb;
  static constexpr const char* name = "wavesReverb";
  static Values defaults() { return {0, 0, 1000, 0.001f}; }
  static bool valid(const Values& v) {
    return within(v.fInGain, -96, 0) && within(v.fReverbMix, -96, 0) && within(v.fReverbTime, 0.001f, 3000) &&
           within(v.fHighFreqRTRatio, 0.001f, 0.999f);
  }
  static void load(ALuint effect, const Values& v) {
    // Milliseconds become seconds: 1000 gives 1. EFX's shortest decay is 0.1 seconds, so times
    // under 100 milliseconds play as 100.
    const float decay = clamped(v.fReverbTime / 1000, AL_REVERB_MIN_DECAY_TIME, AL_REVERB_MAX_DECAY_TIME);
    // EFX's lowest ratio is 0.1, so the default of 0.001 is first raised to that; with the default
    // decay of 1 second, limitedHfRatio then raises it to about 0.143.
    const float ratio = clamped(v.fHighFreqRTRatio, AL_REVERB_MIN_DECAY_HFRATIO, AL_REVERB_MAX_DECAY_HFRATIO);
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alEffectf(effect, AL_REVERB_DECAY_TIME, decay);
    alEffectf(effect, AL_REVERB_DECAY_HFRATIO, limitedHfRatio(decay, ratio));
  }
  static EffectMix mix(const Values& v) {
    // The input gain scales both ways and the reverb mix only the second: -20 and -20 give 0.1
    // direct and 0.01 into the reverb.
    const float input = fromDecibels(v.fInGain);
    return {input, input * fromDecibels(v.fReverbMix)};
  }
  static int describe(char* text, size_t size, const Values& v) {
    return snprintf(text, size, "input=%g mix=%g time=%g ratio=%g", v.fInGain, v.fReverbMix, v.fReverbTime,
                    v.fHighFreqRTRatio);
  }
};

// The COM object for one Kind: the application sees the Face half, the owning buffer the Effect
// half, and both share one reference count and one set of values.
template <class Kind>
class EffectOf : public Kind::Face, public Effect {
 public:
  using Values = typename Kind::Values;

  explicit EffectOf(SecondaryBuffer* owner) : Effect(owner), values_(Kind::defaults()) {}

  HRESULT QueryInterface(REFIID interfaceId, void** out) override {
    // face adds the reference for the caller and gives null for an interface that is not this
    // effect's, so *out is null on E_NOINTERFACE. The base interface is answered with the effect's
    // own one, which derives from it.
    if (!out) return E_POINTER;
    *out = face(interfaceId == Com::Unknown::iid ? Kind::interfaceId : interfaceId);
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    // The result is kept in a local because the object, count_ included, is gone after the delete.
    // Objects must therefore come from new, as Effect::make creates them.
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetAllParameters(const Values* values) override {
    // All or nothing: one field out of range refuses the whole structure and the old values stay
    // in force.
    if (!values || !Kind::valid(*values)) return DSERR_INVALIDPARAM;
    // Stored before the report, since valuesChanged describes values_ and the owner, when told,
    // must find the new ones in load, mix and key.
    values_ = *values;
    valuesChanged("SetAllParameters");
    return DS_OK;
  }
  HRESULT GetAllParameters(Values* values) override {
    if (!values) return DSERR_INVALIDPARAM;
    *values = values_;
    return DS_OK;
  }

  const GUID& classId() const override { return Kind::classId; }
  const char* name() const override { return Kind::name; }
  void* face(REFIID interfaceId) override {
    if (interfaceId != Kind::interfaceId) return nullptr;
    AddRef();
    // The cast must come before the conversion to void*: the object has two bases, and the caller
    // will use the address as a Face pointer.
    return static_cast<typename Kind::Face*>(this);
  }
  void load(ALuint effect) const override { Kind::load(effect, values_); }
  EffectMix mix() const override { return Kind::mix(values_); }
  // The class id's bytes followed by those of the values: equal keys mean the same effect set the
  // same way. The structures hold only four-byte fields, so there is no padding; a field that
  // brought some in could make equal values give different keys. The comparison is by bytes, so 0
  // and -0 differ.
  std::string key() const override {
    std::string bytes(reinterpret_cast<const char*>(&Kind::classId), sizeof(GUID));
    return bytes.append(reinterpret_cast<const char*>(&values_), sizeof values_);
  }
  // Distortion and compression depend on the level of what they are fed: two buffers mixed into
  // one such effect would change each other's sound, which is not the same as processing each
  // alone. The other effects treat a sum as the sum of its parts.
  bool shared() const override {
    return Kind::classId != GUID_DSFX_STANDARD_DISTORTION && Kind::classId != GUID_DSFX_STANDARD_COMPRESSOR;
  }

 protected:
  // Lets Effect::detach drop its reference without knowing the COM half.
  void releaseReference() override { Release(); }
  void valuesChanged(const char* call) {
    // Room for the longest text, the reverb's twelve fields; snprintf would cut a longer one
    // rather than overrun.
    char text[320];
    Kind::describe(text, sizeof text, values_);
    changed(call, text);
  }

  std::atomic<ULONG> count_{1};
  Values values_;
};

// Keeps the environment it was last set to for what its values do not name (echo, modulation, low
// frequencies).
class I3DL2Reverb final : public EffectOf<I3DL2ReverbKind> {
 public:
  using EffectOf::EffectOf;

  HRESULT SetPreset(DWORD preset) override {
    if (preset > 23) return DSERR_INVALIDPARAM;
    preset_ = preset;
    // 0 and 1 both select the generic environment, and 23 the last entry, index 22. GetPreset
    // still tells 0 from 1, since the number is kept apart.
    environment_ = kEnvironments[preset == 0 ? 0 : preset - 1];
    values_ = reverbValuesOf(environment_);
    char call[32];
    snprintf(call, sizeof call, "SetPreset %u", preset);
    // Comes last so that the owner finds preset, environment and values already agreeing. A later
    // SetAllParameters changes the values only: the preset number and the environment remain.
    valuesChanged(call);
    return DS_OK;
  }
  HRESULT GetPreset(DWORD* preset) override {
    if (!preset) return DSERR_INVALIDPARAM;
    *preset = preset_;
    return DS_OK;
  }
  void load(ALuint effect) const override { loadEnvironment(effect, environmentOf(values_, environment_)); }
  // The environment belongs in the key: two reverbs with equal values can still differ in echo or
  // modulation, and must not pass for the same effect.
  std::string key() const override {
    return EffectOf::key().append(reinterpret_cast<const char*>(&environment_), sizeof environment_);
  }

 private:
  DWORD preset_ = DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT;
  EFXEAXREVERBPROPERTIES environment_ = kEnvironments[0];
};

}  // namespace

// The new effect carries one reference, which the caller gives up through detach. An id that is
// none of the nine classes, GUID_All_Objects among them, gives null.
Effect* Effect::make(const GUID& classId, SecondaryBuffer* owner) {
  if (classId == GUID_DSFX_STANDARD_CHORUS) return new EffectOf<ChorusKind>(owner);
  if (classId == GUID_DSFX_STANDARD_FLANGER) return new EffectOf<FlangerKind>(owner);
  if (classId == GUID_DSFX_STANDARD_ECHO) return new EffectOf<EchoKind>(owner);
  if (classId == GUID_DSFX_STANDARD_DISTORTION) return new EffectOf<DistortionKind>(owner);
  if (classId == GUID_DSFX_STANDARD_COMPRESSOR) return new EffectOf<CompressorKind>(owner);
  if (classId == GUID_DSFX_STANDARD_GARGLE) return new EffectOf<GargleKind>(owner);
  if (classId == GUID_DSFX_STANDARD_PARAMEQ) return new EffectOf<ParamEqKind>(owner);
  // Needs its own class: SetPreset and GetPreset are pure in the interface, so EffectOf alone
  // could not be instantiated for it.
  if (classId == GUID_DSFX_STANDARD_I3DL2REVERB) return new I3DL2Reverb(owner);
  if (classId == GUID_DSFX_WAVES_REVERB) return new EffectOf<WavesReverbKind>(owner);
  return nullptr;
}

void Effect::detach() {
  // Cleared before the reference is dropped, because releasing may delete the object. If the
  // application still holds a reference, the effect lives on and no longer reaches the buffer.
  owner_ = nullptr;
  releaseReference();
}

void Effect::changed(const char* call, const char* values) {
  // Without an owner the values can still be set and read back, but nobody is told.
  if (owner_) owner_->effectChanged(*this, call, values);
}

}  // namespace DSound
