/*
 * Conversion is driven by the caller: each convert() call carries on from done_ until hasMore() is
 * false. For every output frame it finds the source position, has load() bring in the frames
 * around it, widens them with frameValues(), interpolates and packs the result with storeFrame().
 * The output length is fixed at construction, so finish() can write the header without looking at
 * the converted data.
 */
#include "pcm_stream.h"

#include <algorithm>

#include "jaudiodata/results.h"
#include "wave_file.h"

namespace Acm {

namespace {

constexpr uint32_t kWindowFrames = 4096;

int32_t loadSample(const unsigned char* at, uint32_t bitsPerSample) {
  // Unsigned 8-bit samples are centred on 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
  // 32512.
  if (bitsPerSample == 8) return (int32_t{at[0]} - 128) * 256;
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

void storeSample(int32_t value, uint32_t bitsPerSample, unsigned char* at) {
  if (bitsPerSample == 8) {
    // Adding 128 rounds to the nearest step. 0 gives 32896 >> 8 = 128, while 32767 gives 256 and
    // needs the cap.
    at[0] = static_cast<unsigned char>(std::min((value + 32768 + 128) >> 8, 255));
    return;
  }
  const auto word = static_cast<uint16_t>(static_cast<int16_t>(value));
  at[0] = static_cast<unsigned char>(word);
  at[1] = static_cast<unsigned char>(word >> 8);
}

}  // namespace

// The shape `from` must be a supported one, as its block align and sample rate are divisors. Bytes
// after the last whole frame are dropped, and the frame count scales with the rate: 100 frames at
// 22050 become 200 at 44100.
PcmStream::PcmStream(AudioData::Sample* source, const PcmShape& from, uint32_t dataOffset, uint32_t dataSize,
                     const PcmShape& to)
    : source_(source),
      from_(from),
      to_(to),
      dataOffset_(dataOffset),
      inputFrames_(dataSize / from.blockAlign()),
      outputFrames_(static_cast<uint32_t>(
          std::min<uint64_t>(uint64_t{inputFrames_} * to.sampleRate / from.sampleRate, 0xFFFFFFFFu))) {}

unsigned PcmStream::headerSize() { return to_.wavFile ? kWavHeaderBytes : 0; }

Com::Result PcmStream::finish(void* buffer) {
  if (to_.wavFile) writeWaveHeader(to_, outputSize(), static_cast<unsigned char*>(buffer));
  return Com::kOk;
}

unsigned PcmStream::outputSize() { return static_cast<unsigned>(totalOutput()); }

bool PcmStream::hasMore() { return done_ < outputFrames_; }

Com::Result PcmStream::load(uint32_t first) {
  // `first` must be below inputFrames_ or the subtraction wraps; convert() keeps to this because
  // done_ stays below outputFrames_.
  const uint32_t needed = std::min(2u, inputFrames_ - first);
  // Frame 4095 of a window starting at 0 also needs frame 4096, so the window is then reloaded
  // from 4095.
  if (first >= windowFirst_ && first + needed <= windowFirst_ + windowFrames_) return Com::kOk;
  const uint32_t frames = std::min(kWindowFrames, inputFrames_ - first);
  const uint64_t offset = dataOffset_ + uint64_t{first} * from_.blockAlign();
  if (offset > 0xFFFFFFFFu) return AudioData::kOutOfBounds;
  window_.resize(size_t{frames} * from_.blockAlign());
  const Com::Result result =
      source_->read(static_cast<unsigned>(offset), window_.data(), static_cast<unsigned>(window_.size()));
  if (Com::failed(result)) {
    // The buffer no longer matches the old window, and a count of 0 makes the next call read
    // again.
    windowFrames_ = 0;
    return result;
  }
  windowFirst_ = first;
  windowFrames_ = frames;
  return Com::kOk;
}

void PcmStream::frameValues(uint32_t frame, int32_t values[2]) const {
  const unsigned char* at = window_.data() + size_t{frame - windowFirst_} * from_.blockAlign();
  const uint32_t width = from_.bitsPerSample / 8;
  const int32_t first = loadSample(at, from_.bitsPerSample);
  const int32_t second = from_.channels == 2 ? loadSample(at + width, from_.bitsPerSample) : first;
  if (to_.channels == 1) {
    // For a mono source both values are equal and the average changes nothing.
    values[0] = (first + second) / 2;
  } else {
    values[0] = first;
    values[1] = second;
  }
}

void PcmStream::storeFrame(const int32_t values[2], unsigned char* out) const {
  const uint32_t width = to_.bitsPerSample / 8;
  for (uint32_t channel = 0; channel < to_.channels; ++channel) {
    storeSample(values[channel], to_.bitsPerSample, out + channel * width);
  }
}

Com::Result PcmStream::convert(void* buffer, unsigned size, unsigned* produced) {
  *produced = 0;
  // Only whole frames are produced; a buffer smaller than one frame yields success with 0 bytes.
  const uint32_t frames = std::min(size / to_.blockAlign(), outputFrames_ - done_);
  auto* out = static_cast<unsigned char*>(buffer);
  for (uint32_t frame = 0; frame < frames; ++frame, ++done_) {
    // Computing the position afresh from done_ keeps rounding errors from adding up. From 22050 to
    // 44100, output frame 3 is 66150 / 44100 = 1 with 22050 left over, halfway between source
    // frames 1 and 2.
    const uint64_t at = uint64_t{done_} * from_.sampleRate;
    const auto before = static_cast<uint32_t>(at / to_.sampleRate);
    const auto fraction = static_cast<int64_t>(at % to_.sampleRate);
    const Com::Result result = load(before);
    // Frames finished earlier in this call stay counted in `*produced` and done_, so another call
    // resumes at the failed one.
    if (Com::failed(result)) return result;
    int32_t low[2] = {0, 0};
    int32_t high[2] = {0, 0};
    frameValues(before, low);
    // The last source frame has no successor and is paired with itself, which holds its value.
    frameValues(before + 1 < inputFrames_ ? before + 1 : before, high);
    int32_t values[2] = {0, 0};
    for (uint32_t channel = 0; channel < to_.channels; ++channel) {
      values[channel] = static_cast<int32_t>(low[channel] + (high[channel] - low[channel]) * fraction / to_.sampleRate);
    }
    storeFrame(values, out + size_t{frame} * to_.blockAlign());
    *produced += to_.blockAlign();
  }
  return Com::kOk;
}

}  // namespace Acm
