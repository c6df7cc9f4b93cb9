// The buffered input of the BMP and TGA readers: 4096-byte fills from the stream, little-endian numbers, and
// the stream offset of the next byte. The input ends at a read of 0 bytes or a failed read; past the end
// bytes and numbers read as 0.
#pragma once

#include <cstdint>

#include "jnet/stream.h"

namespace Image {

class ByteInput {
 public:
  static constexpr unsigned int kBufferSize = 4096;

  // A null stream is at its end.
  explicit ByteInput(Net::ReadStream* stream) : stream_(stream), ended_(stream == nullptr) {}

  // Reads the next buffer's worth (up to 4096 bytes, fewer only at the end); the bytes now buffered.
  unsigned int fill();
  const uint8_t* buffered() const { return buffer_; }

  uint8_t byte() {
    if (position_ == count_ && fill() == 0) return 0;
    return buffer_[position_++];
  }
  uint16_t word() {
    const unsigned int low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
  }
  uint32_t dword() {
    const uint32_t low = word();
    return low | static_cast<uint32_t>(word()) << 16;
  }
  void skip(uint64_t count);
  // Skips to the stream offset; nothing when already there or past it.
  void skipTo(uint64_t offset) {
    if (offset > this->offset()) skip(offset - this->offset());
  }

  uint64_t offset() const { return start_ + position_; }
  bool atEnd() const { return ended_; }

 private:
  Net::ReadStream* stream_;
  uint8_t buffer_[kBufferSize];
  unsigned int count_ = 0;
  unsigned int position_ = 0;
  uint64_t start_ = 0;
  bool ended_;
};

}  // namespace Image
