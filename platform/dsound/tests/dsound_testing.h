// For the tests of the sound layer: a loopback device over a test profile, buffers of 16-bit tones, and
// levels of rendered frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsound/dsound.h"
#include "dsound/test_face.h"

namespace DSoundTesting {

// The rate of the test device and the default of the test formats. At this rate 100 ms are 4410
// frames, the figure behind many offsets in the tests.
constexpr DWORD kRate = 44100;

// Derives block size and byte rate without checking anything, so tests can also build formats the
// layer refuses. Stereo at 16 bits gives blocks of 4 bytes and 176400 bytes a second.
inline WAVEFORMATEX pcm(WORD channels, DWORD rate = kRate, WORD bits = 16) {
  const WORD block = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// A sine of `hertz` at `amplitude` in every channel, `frames` long.
inline std::vector<int16_t> tone(DWORD frames, WORD channels, double hertz, double amplitude,
                                 DWORD rate = kRate) {
  std::vector<int16_t> samples(size_t{frames} * channels);
  for (DWORD frame = 0; frame < frames; ++frame) {
    const double value = amplitude * std::sin(2 * M_PI * hertz * frame / rate);
    for (WORD channel = 0; channel < channels; ++channel) {
      // `amplitude` must not exceed 1, or the peaks leave the 16-bit range. At 0.5 a peak is 0.5 *
      // 32767, rounded to 16384.
      samples[size_t{frame} * channels + channel] = static_cast<int16_t>(std::lround(value * 32767));
    }
  }
  return samples;
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The profile must be in place before the device is created, because a null GUID picks the
    // device from it.
    DSound::setProfile({{{"Primary Sound Driver", "", true}}, true, kRate});
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound_, nullptr), DS_OK);
    ASSERT_EQ(sound_->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_NORMAL), DS_OK);
  }
  void TearDown() override {
    // Buffers go before the device they were made on. The recorder, the injections and the profile
    // are shared by the whole process, so they are reset here to keep one test from affecting the
    // next.
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    if (sound_) sound_->Release();
    DSound::stopRecording();
    DSound::clearRecord();
    DSound::clearInjections();
    DSound::resetProfile();
  }

  // The returned buffer belongs to `buffers_` and is released in TearDown, so a test must not
  // release it. The result is null if creation fails.
  IDirectSoundBuffer8* makeBuffer(const WAVEFORMATEX& format, DWORD bytes, DWORD flags = DSBCAPS_CTRLVOLUME) {
    WAVEFORMATEX copy = format;
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), flags, bytes, 0, &copy, DS3DALG_DEFAULT};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    IDirectSoundBuffer8* buffer8 = nullptr;
    buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer8));
    buffer->Release();
    buffers_.push_back(buffer8);
    return buffer8;
  }

  IDirectSoundBuffer8* bufferOf(const std::vector<int16_t>& samples, WORD channels,
                                DWORD flags = DSBCAPS_CTRLVOLUME) {
    // `samples` counts the values of all channels together, at 2 bytes each.
    const DWORD bytes = static_cast<DWORD>(samples.size() * 2);
    IDirectSoundBuffer8* buffer = makeBuffer(pcm(channels), bytes, flags);
    if (buffer) write(buffer, 0, samples.data(), bytes);
    return buffer;
  }

  static void write(IDirectSoundBuffer* buffer, DWORD offset, const void* data, DWORD bytes) {
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    ASSERT_EQ(buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    std::memcpy(part1, data, bytes1);
    // The second part is null unless the range wraps past the buffer's end; its data continues
    // where the first part stopped.
    if (part2) std::memcpy(part2, static_cast<const char*>(data) + bytes1, bytes2);
    ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
  }

  // Interleaved stereo frames.
  std::vector<float> render(DWORD frames) {
    // Successive calls continue the sound where the last one ended, so a test can change something
    // between two renders.
    std::vector<float> out(size_t{frames} * 2);
    EXPECT_EQ(DSound::renderLoopback(sound_, out.data(), frames), DS_OK);
    return out;
  }

  IDirectSound8* sound_ = nullptr;
  std::vector<IDirectSoundBuffer8*> buffers_;
};

inline double rms(const std::vector<float>& frames, int channel, size_t first = 0, size_t count = SIZE_MAX) {
  const size_t total = frames.size() / 2;
  // `first` and `count` are in frames. The default count is tested separately because adding
  // `first` to SIZE_MAX would overflow. A range starting past the end gives 0.
  const size_t end = count == SIZE_MAX ? total : std::min(total, first + count);
  double sum = 0;
  for (size_t frame = first; frame < end; ++frame) {
    sum += double(frames[2 * frame + channel]) * frames[2 * frame + channel];
  }
  return end > first ? std::sqrt(sum / double(end - first)) : 0.0;
}

// The number of frames from the first to the last that is not silent, in either channel.
inline size_t soundingFrames(const std::vector<float>& frames, size_t& first) {
  const size_t total = frames.size() / 2;
  size_t last = 0;
  // `total` stands for "none found yet" and is also what the caller gets in `first` when the
  // frames are silent.
  first = total;
  for (size_t frame = 0; frame < total; ++frame) {
    if (std::fabs(frames[2 * frame]) > 1e-6f || std::fabs(frames[2 * frame + 1]) > 1e-6f) {
      if (first == total) first = frame;
      last = frame;
    }
  }
  // Silent frames between the first and last sounding ones are counted too.
  return first == total ? 0 : last - first + 1;
}

}  // namespace DSoundTesting
