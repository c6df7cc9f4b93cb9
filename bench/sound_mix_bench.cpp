// Mixing cost per voice: ten seconds of audio rendered through the loopback device with 1, 16 and 64 voices
// of the sound driver (2-D, 3-D, and 3-D in one group with the hangar reverb), against the same sources set
// up directly on OpenAL Soft (the reverb group's as sources sending to one effect slot). The counter is
// microseconds of rendering per second of one voice; the driver's rows also count the effect slots it holds.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/device.h"
#include "audio/driver.h"
#include "dsound/test_face.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/location.h"
#include "jaudiodata/results.h"
#include "jaudiodata/sample.h"
#include "jdevices/driver_manager.h"

namespace {

// Each timed iteration renders ten seconds of sound in blocks of 735 frames, through the driver in
// one benchmark and through hand-made OpenAL sources in the other. Both take the same tone, the
// same circle of positions and the same cases from voiceCases, so their rows can be compared pair
// by pair. Devices, buffers and voices are set up before the loop, which leaves updates and mixing
// in the measured time. perVoiceSecond then turns that time into a cost per voice.
constexpr uint32_t kRate = 44100;
// 44100 / 60 is exactly 735, so 600 updates render 441000 frames, which is kSeconds at kRate. A
// change to one of these constants must keep the others in step.
constexpr uint32_t kUpdateFrames = 735;
constexpr int kUpdates = 600;  // ten seconds at 60 updates a second
constexpr int kSeconds = 10;
constexpr uint32_t kHangarValue = 10;

enum Kind { k2D = 0, k3D = 1, k3DReverb = 2 };

std::vector<int16_t> tone() {
  // One second holds 440 whole periods of the tone, so the looped buffer joins without a jump.
  std::vector<int16_t> samples(kRate);
  for (uint32_t frame = 0; frame < kRate; ++frame) {
    samples[frame] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440.0 * frame / kRate)));
  }
  return samples;
}

void put(std::vector<unsigned char>& bytes, uint32_t value, int size) {
  // Low byte first, as RIFF wants: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putText(std::vector<unsigned char>& bytes, const char* text) {
  for (; *text; ++text) bytes.push_back(static_cast<unsigned char>(*text));
}

// A RIFF/WAVE file of 16-bit mono PCM.
std::vector<unsigned char> wav(const std::vector<int16_t>& samples) {
  std::vector<unsigned char> bytes;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  putText(bytes, "RIFF");
  // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk, 8 of
  // the data header, then the samples. For 44100 samples that is 36 + 88200 = 88236.
  put(bytes, 36 + data, 4);
  putText(bytes, "WAVEfmt ");
  // The format chunk has 16 bytes in a fixed order: PCM, one channel, frames per second, bytes per
  // second, bytes per frame, bits per sample.
  put(bytes, 16, 4);
  put(bytes, 1, 2);
  put(bytes, 1, 2);
  put(bytes, kRate, 4);
  put(bytes, kRate * 2, 4);
  put(bytes, 2, 2);
  put(bytes, 16, 2);
  putText(bytes, "data");
  put(bytes, data, 4);
  for (int16_t sample : samples) put(bytes, static_cast<uint16_t>(sample), 2);
  return bytes;
}

// Where voice i of n stands: on a circle of 4 units around the listener.
void placeOf(int index, int count, float& x, float& z) {
  // With four voices, voice 0 stands at x 0, z 4 and voice 1 at x 4, z 0.
  const double angle = 2 * M_PI * index / count;
  x = static_cast<float>(4 * std::sin(angle));
  z = static_cast<float>(4 * std::cos(angle));
}

void perVoiceSecond(benchmark::State& state, int voices) {
  // The flags make this time / (iterations * value). With 16 voices an iteration covers 160
  // voice-seconds, so 8 ms per iteration shows as 50.
  state.counters["us/voice-second"] = benchmark::Counter(
      voices * kSeconds * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DriverVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const Kind kind = static_cast<Kind>(state.range(1));
  DSound::setProfile({{{"Primary Sound Driver", "", true}}, true, kRate});
  auto* driver = static_cast<Audio::Driver*>(J::DriverManager::lookup("Sound", "DX8"));
  Utils::Ref<Audio::Device> device = driver->createDevice();
  Audio::OpenParameters block{};
  block.nativeWindow = reinterpret_cast<HWND>(0x1000);
  if (!device->open(Audio::OpenRequest{sizeof block, &block}, nullptr)) {
    state.SkipWithError("the device does not open");
    return;
  }
  // Fetched only after the open succeeded; rendering and the slot count below go through this
  // object, not through the Audio::Device.
  IDirectSound8* sound = DSound::liveDevices().back();
  // Declared before location and sample, so the bytes outlive both references.
  std::vector<unsigned char> bytes = wav(tone());
  AudioData::ComponentRef<AudioData::AudioDataLocation> location;
  AudioData::createComponent(AudioData::kLocationClassId, AudioData::kLibraryName, location);
  location->setMemory(bytes.data(), static_cast<unsigned>(bytes.size()));
  AudioData::ComponentRef<AudioData::Sample> sample;
  AudioData::createComponent(AudioData::kSampleClassId, AudioData::kLibraryName, sample);
  sample->setLocation(location.get());
  uint32_t group = 0;
  device->createGroup(0, 0, 0, 0, 0, &group);
  if (kind == k3DReverb) {
    device->setGroupEffect(group, 106);
    device->setGroupParameter(group, 1, 0, kHangarValue);
  }
  for (int index = 0; index < voices; ++index) {
    uint32_t buffer = 0, voice = 0;
    // Each voice gets a buffer of its own loaded from the one sample, while the OpenAL benchmark
    // shares a single buffer among its sources.
    device->createBuffer(kind == k2D ? 0 : 2, &buffer);
    device->loadBuffer(sample.get(), buffer);
    if (kind == k2D) {
      device->createVoice(group, 0, &voice);
    } else {
      device->create3DVoice(group, 0, &voice);
      float x = 0, z = 0;
      placeOf(index, voices, x, z);
      device->setVoicePosition(voice, x, 0, z);
    }
    device->playBuffer(voice, buffer, true);
  }
  std::vector<float> frames(2 * kUpdateFrames);
  device->update();
  // The cost is divided by the requested number of voices, so a voice that did not start would
  // make the result look too cheap.
  if (device->statistic(Audio::kVoicesPlaying) != voices) {
    state.SkipWithError("the voices do not play");
    return;
  }
  for (auto _ : state) {
    for (int update = 0; update < kUpdates; ++update) {
      device->update();
      DSound::renderLoopback(sound, frames.data(), kUpdateFrames);
    }
    benchmark::DoNotOptimize(frames.data());
  }
  perVoiceSecond(state, voices);
  // Read while the device is still held, since the next line drops the reference.
  state.counters["slots"] = static_cast<double>(DSound::effectSlotCount(sound));
  device = nullptr;
  DSound::resetProfile();
}

// Every value of the preset, as an I3DL2 reverb of the driver plays it.
void loadReverb(ALuint effect, const EFXEAXREVERBPROPERTIES& p) {
  // The type goes first: a new effect has the null type, which accepts none of the reverb
  // parameters.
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

// The same sources on OpenAL itself: one static looping buffer each, mono and placed for 3-D, the two
// channels as they are for 2-D, all sending to one reverb slot for the reverb group.
void BM_OpenALSources(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const Kind kind = static_cast<Kind>(state.range(1));
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  // Stereo floats match the two floats per frame of the render buffer. HRTF and the output limiter
  // are off, which keeps their cost out of the mix. The list ends with 0.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  // The al calls below act on the current context, so this must come before them.
  alcMakeContextCurrent(context);
  const std::vector<int16_t> mono = tone();
  std::vector<int16_t> stereo(2 * mono.size());
  for (size_t frame = 0; frame < mono.size(); ++frame) stereo[2 * frame] = stereo[2 * frame + 1] = mono[frame];
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // OpenAL places only mono buffers in space, and direct channels apply only to buffers with more
  // than one channel, so the kind decides the format.
  if (kind == k2D) {
    alBufferData(buffer, AL_FORMAT_STEREO16, stereo.data(), static_cast<ALsizei>(stereo.size() * 2), kRate);
  } else {
    alBufferData(buffer, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2), kRate);
  }
  ALuint effect = 0;
  alGenEffects(1, &effect);
  loadReverb(effect, EFX_REVERB_PRESET_HANGAR);
  ALuint slot = 0;
  if (kind == k3DReverb) {
    alGenAuxiliaryEffectSlots(1, &slot);
    // The slot takes the effect's values at this call, so the effect must be filled in before it.
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
  }
  std::vector<ALuint> sources(voices);
  alGenSources(voices, sources.data());
  for (int index = 0; index < voices; ++index) {
    const ALuint source = sources[index];
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    if (kind == k2D) {
      alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    } else {
      float x = 0, z = 0;
      placeOf(index, voices, x, z);
      // OpenAL's default listener faces negative z, while DirectSound's faces positive z. Voice 0,
      // at z 4 from placeOf, thus goes to -4 and stays in front.
      alSource3f(source, AL_POSITION, x, 0, -z);
    }
    // The slot stays 0 except for the reverb kind, so other sources send nowhere. AL_FILTER_NULL
    // leaves the send unfiltered.
    if (slot) alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
    alSourcePlay(source);
  }
  std::vector<float> frames(2 * kUpdateFrames);
  for (auto _ : state) {
    // A loopback device renders only when asked, so the loop runs as fast as the mixer can, not in
    // real time.
    for (int update = 0; update < kUpdates; ++update) alcRenderSamplesSOFT(device, frames.data(), kUpdateFrames);
    benchmark::DoNotOptimize(frames.data());
  }
  perVoiceSecond(state, voices);
  // Sources go first, because OpenAL refuses to delete a buffer or an effect slot that a source
  // still uses. The context is released before it is destroyed, and the device closes last.
  alDeleteSources(voices, sources.data());
  if (slot) alDeleteAuxiliaryEffectSlots(1, &slot);
  alDeleteEffects(1, &effect);
  alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

void voiceCases(benchmark::internal::Benchmark* bench) {
  for (int kind : {k2D, k3D, k3DReverb}) {
    // The order of the arguments must match range(0) and range(1) in both benchmarks.
    for (int voices : {1, 16, 64}) bench->Args({voices, kind});
  }
  bench->ArgNames({"voices", "kind"})->Iterations(2)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DriverVoices)->Apply(voiceCases);
BENCHMARK(BM_OpenALSources)->Apply(voiceCases);

}  // namespace

