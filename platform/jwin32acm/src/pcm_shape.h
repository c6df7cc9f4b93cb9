// The shape of PCM data this codec converts: 8-bit unsigned or 16-bit signed little-endian samples, one or
// two channels, a whole sample rate. Shapes come from formats, and a destination's open fields from the source.
#pragma once

#include <cstdint>

#include "jaudiodata/format.h"

namespace Acm {

struct PcmShape {
  uint32_t channels = 0;
  uint32_t bitsPerSample = 0;
  uint32_t sampleRate = 0;
  // A WAV file: the header block precedes the data.
  bool wavFile = false;

  uint32_t blockAlign() const { return channels * bitsPerSample / 8; }
  uint32_t bitRate() const { return sampleRate * channels * bitsPerSample; }
  uint32_t dataOffset() const;
  // True for the shapes this codec converts, with a bit rate that fits 32 bits.
  bool supported() const;
};

// The shape of a source format; false unless it is complete, PCM and supported.
bool sourceShape(AudioData::Format* source, PcmShape& shape);
// The shape of the destination with its open fields taken from the source; false when a field it holds is
// not one this codec can produce.
bool destinationShape(AudioData::Format* source, AudioData::Format* destination, PcmShape& shape);
// Writes every field of the shape into the format.
void describe(const PcmShape& shape, AudioData::Format* format);

}  // namespace Acm
