// The reader of Windows bitmaps of 1, 4, 8 and 24 bits per pixel, uncompressed, bottom-up or top-down. The
// whole image is decoded in the first read.
#pragma once

#include <cstdint>

#include "byte_input.h"
#include "jimage/source.h"
#include "jmaths/color.h"

namespace Image {

// The constructor reads the headers and the palette, read() the rows. read() returns true even on
// failure, so callers have to ask valid() afterwards.
class BMPSource final : public Source {
 public:
  explicit BMPSource(Net::ReadStream* stream);
  ~BMPSource() override;

  unsigned int width() const override { return valid_ ? width_ : 0; }
  unsigned int height() const override { return valid_ ? height_ : 0; }
  // Stays set when a later read() fails, unlike the width and height, which then turn 0.
  Format* format() const override { return format_.get(); }
  bool read(Pixmap* destination, unsigned int rows) override;
  bool valid() const override { return valid_; }

 private:
  static constexpr unsigned int kFileHeaderSize = 14;
  static constexpr unsigned int kPaletteStart = 54;
  static constexpr unsigned int kPaletteSize = 256;

  bool readHeaders();
  unsigned int paletteEntriesToRead() const;
  void readPalette();
  void choose();
  void copyPalette(Format* format) const;
  void decodeRow(PixelIterator* iterator);
  Maths::Color4b decodePixel(unsigned int x, uint8_t& byte);

  Net::ReadStream* stream_;
  ByteInput input_;
  // Set at the end of the constructor, once its checks have passed; read() can only clear it.
  bool valid_ = false;
  uint32_t pixelDataOffset_ = 0;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  bool topDown_ = false;
  unsigned int bitsPerPixel_ = 0;
  uint32_t coloursUsed_ = 0;
  // Entries taken from the file; the rest of the table keeps the default colour, and with 256
  // entries every byte is an index within it.
  unsigned int paletteCount_ = 0;
  Maths::Color4b palette_[kPaletteSize];
  Utils::Ref<Format> format_;
};

}  // namespace Image
