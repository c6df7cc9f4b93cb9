// What lies behind the device's handles: sound buffers over DirectSound buffers, streams, voice groups and
// voices.
#pragma once

#include <cstdint>

#include "dsound/dsound.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/converter.h"
#include "jaudiodata/format.h"
#include "jaudiodata/sample.h"
#include "jutils/avl_tree.h"
#include "jutils/vector.h"

namespace Audio {

// The effect type of pitch control: frequency control and no effects.
constexpr uint32_t kPitchEffect = 1;

struct SoundBuffer {
  uint32_t size = 0;
  uint32_t kind = 0;        // 1 3-D control; 2 3-D control for mono data, else pan control; other pan control
  uint32_t effectType = 0;  // 1 pitch control; other types play with effects control
  uint32_t rate = 0;        // samples per second, set when the driver buffer is made
  IDirectSoundBuffer8* buffer = nullptr;
  AudioData::ComponentRef<AudioData::Format> format;  // the PCM format of the data
};

struct Voice;

// A buffer of two halves refilled from a source while a voice plays it: a PCM sample read as it is, or a
// converter that decodes the sample to PCM. Offsets and positions are bytes: into the sample from its first
// byte, or into the converted data.
struct Stream {
  AudioData::ComponentRef<AudioData::Converter> converter;
  AudioData::ComponentRef<AudioData::Sample> sample;  // when the source is PCM
  SoundBuffer buffer;                                 // of kind 2, the stream's own
  int32_t lastFilledHalf = -1;
  uint32_t silenceBytes = 0;  // the silence that ended the last half filled from data
  bool ended = false;         // a whole half of silence was written after the data
  bool loop = false;
  Voice* voice = nullptr;
  uint32_t startOffset = 0;
  uint32_t readPosition = 0;
  uint32_t endOffset = 0;
};

struct VoiceGroup {
  float volume = 0.0f;
  Utils::Vector<Voice*> voices;
  uint32_t effectType = 0;
  Utils::AVLTree<uint32_t, uint32_t> parameters;
};

struct Voice {
  VoiceGroup* group = nullptr;  // none once the group is destroyed
  SoundBuffer* buffer = nullptr;
  Stream* stream = nullptr;
  float volume = 0.0f;
  bool loop = false;
  float startTime = 0.0f;
  float position[3] = {0.0f, 0.0f, 0.0f};
  float velocity[3] = {0.0f, 0.0f, 0.0f};
  float minimumDistance = 1.0f;
  float maximumDistance = 1000000000.0f;
  bool active = true;
  bool playing = false;
  bool is3D = false;
  bool changed3D = false;
};

}  // namespace Audio
