// The reader of Targa images: uncompressed and run-length colour-mapped (types 1, 9), true-colour (2, 10)
// and grey (3, 11) images. Types 2 and 3 decode in slices of rows; the others decode whole in the first read.
#pragma once

#include <cstdint>

#include "byte_input.h"
#include "jimage/indexed_color_format.h"
#include "jimage/pixel_iterator.h"
#include "jimage/source.h"

namespace Image {

class TGASource final : public Source {
 public:
  explicit TGASource(Net::ReadStream* stream);
  ~TGASource() override;

  unsigned int width() const override { return valid_ ? width_ : 0; }
  unsigned int height() const override { return valid_ ? height_ : 0; }
  Format* format() const override { return format_.get(); }
  bool read(Pixmap* destination, unsigned int rows) override;
  bool valid() const override { return valid_; }

 private:
  static constexpr unsigned int kHeaderSize = 18;

  void choose(unsigned int colourMapLength);
  void readColourMap(unsigned int length, unsigned int entryBits);
  Maths::Color4b decodeColour(unsigned int bits);
  bool readSlice(Pixmap* destination, unsigned int rows);
  void readIndices(Pixmap* destination, bool runLength);
  void readColours(Pixmap* destination);

  Net::ReadStream* stream_;
  ByteInput input_;
  bool hasColourMap_ = false;
  bool valid_ = false;
  unsigned int imageType_ = 0;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  unsigned int pixelDepth_ = 0;
  Utils::Ref<Format> format_;
  // The palette of format_ when it is a palette format.
  IndexedColorFormat* palette_ = nullptr;
  PixelIterator* iterator_ = nullptr;
};

}  // namespace Image
