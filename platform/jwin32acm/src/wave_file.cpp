/*
 * Reading walks the chunks from the RIFF header until the data chunk, taking the shape from the
 * format chunk on the way; writing lays out one fixed header. Numbers are assembled byte by byte,
 * low byte first, so the host's byte order does not matter. When reading fails, the layout may
 * already hold a shape.
 */
#include "wave_file.h"

#include <cstring>

namespace Acm {

namespace {

constexpr uint16_t kPcmFormatTag = 1;
constexpr uint32_t kFormatChunkBytes = 16;
// A file of more chunks than this ahead of its data is not taken for a sound.
constexpr int kMostChunks = 4096;

uint16_t load16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t load32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Higher bits are dropped, which lets store32() pass its whole value for the lower half.
void store16(unsigned char* bytes, uint32_t value) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

void store32(unsigned char* bytes, uint32_t value) {
  store16(bytes, value);
  store16(bytes + 2, value >> 16);
}

// The shape of a format chunk; false unless it is PCM of a supported shape.
bool readFormatChunk(const unsigned char chunk[kFormatChunkBytes], PcmShape& shape) {
  if (load16(chunk) != kPcmFormatTag) return false;
  shape.channels = load16(chunk + 2);
  shape.sampleRate = load32(chunk + 4);
  shape.bitsPerSample = load16(chunk + 14);
  shape.wavFile = true;
  // The block align must match the packed size, 4 for 16-bit stereo; the byte rate at offset 8 is
  // not looked at.
  return shape.supported() && load16(chunk + 12) == shape.blockAlign();
}

}  // namespace

bool readWaveLayout(LocationBytes& bytes, WaveLayout& layout) {
  unsigned char riff[12];
  if (!bytes.read(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  uint64_t at = sizeof riff;
  // `at` has 64 bits so that a huge chunk size cannot wrap it back into the file. The condition
  // also keeps `body` within the data, so the subtraction for `held` cannot go negative.
  for (int chunks = 0; chunks < kMostChunks && at + 8 <= bytes.size(); ++chunks) {
    unsigned char head[8];
    if (!bytes.read(static_cast<uint32_t>(at), head, sizeof head)) return false;
    const uint32_t size = load32(head + 4);
    const uint64_t body = at + sizeof head;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char chunk[kFormatChunkBytes];
      // A longer format chunk is accepted, but only its first 16 bytes are read.
      if (size < kFormatChunkBytes || !bytes.read(static_cast<uint32_t>(body), chunk, sizeof chunk)) return false;
      if (!readFormatChunk(chunk, layout.shape)) return false;
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) return false;
      layout.dataOffset = static_cast<uint32_t>(body);
      const uint64_t held = bytes.size() - body;
      // A data chunk that claims 1000 bytes where 600 remain is taken as 600.
      layout.dataSize = static_cast<uint32_t>(size < held ? size : held);
      return true;
    }
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  return false;
}

void writeWaveHeader(const PcmShape& shape, uint32_t dataSize, unsigned char header[kWavHeaderBytes]) {
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header adds 36.
  store32(header + 4, 36 + dataSize);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  store32(header + 16, kFormatChunkBytes);
  store16(header + 20, kPcmFormatTag);
  store16(header + 22, shape.channels);
  store32(header + 24, shape.sampleRate);
  store32(header + 28, shape.sampleRate * shape.blockAlign());
  store16(header + 32, shape.blockAlign());
  store16(header + 34, shape.bitsPerSample);
  std::memcpy(header + 36, "data", 4);
  store32(header + 40, dataSize);
}

}  // namespace Acm
