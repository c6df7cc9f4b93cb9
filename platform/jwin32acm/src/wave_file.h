// RIFF/WAVE files of PCM data: the layout read from the data at a location, and the 44-byte header block
// that precedes the data of a file this codec writes.
#pragma once

#include <cstdint>

#include "location_bytes.h"
#include "pcm_shape.h"

namespace Acm {

constexpr uint32_t kWavHeaderBytes = 44;

struct WaveLayout {
  PcmShape shape;
  uint32_t dataOffset = 0;
  // The bytes of the data chunk that the location holds.
  uint32_t dataSize = 0;
};

// False unless the bytes are a RIFF/WAVE file whose format chunk, ahead of its data chunk, describes PCM of a
// supported shape with the block align that shape has.
bool readWaveLayout(LocationBytes& bytes, WaveLayout& layout);

// The header block of a WAV file of the shape with `dataSize` bytes of data.
void writeWaveHeader(const PcmShape& shape, uint32_t dataSize, unsigned char header[kWavHeaderBytes]);

}  // namespace Acm
