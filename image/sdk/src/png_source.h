// The PNG reader over libpng: palette, grey, RGB and RGBA images of any bit depth, with or without
// transparency, interlaced or not. Rows decode straight into a destination of the chosen format and through
// a one-row conversion into any other; interlaced images decode whole at the first read.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

#include "jimage/pixel_iterator.h"
#include "jimage/source.h"
#include "jnet/stream.h"

namespace Image {

class PNGSource final : public Source {
 public:
  explicit PNGSource(Net::ReadStream* stream);
  ~PNGSource() override;

  unsigned int width() const override { return valid_ ? width_ : 0; }
  unsigned int height() const override { return valid_ ? height_ : 0; }
  Format* format() const override { return valid_ ? format_.get() : nullptr; }
  bool read(Pixmap* destination, unsigned int rows) override;
  bool valid() const override { return valid_; }

 private:
  static void readData(png_structp png, png_bytep data, png_size_t length);

  // The steps below call libpng, which leaves them by a jump on an error: they hold no object with a
  // destructor.
  void readHeader();
  void setTransformations(int bitDepth);
  void choose();
  void start(Pixmap* destination);
  void decodeRows(unsigned int count);
  void decodeInterlaced();
  void storeRow(const uint8_t* decoded, unsigned int i);
  uint8_t* destinationRow(unsigned int i) const;
  void packIndices(const uint8_t* indices, uint8_t* row) const;
  void finish();
  void fail();
  void destroy();

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop endInfo_ = nullptr;
  Net::ReadStream* stream_;
  bool valid_ = false;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  int bitDepth_ = 0;
  int colourType_ = 0;
  Utils::Ref<Format> format_;
  bool convert_ = false;
  bool interlaced_ = false;
  Utils::Ref<Pixmap> destination_;
  unsigned int nextRow_ = 0;
  // Decoded rows hold one palette index a byte, which go into the 4-bit rows of the chosen format.
  bool packIndices_ = false;
  // Where the 4-bit rows keep an index of 16 or more.
  uint8_t outsideIndex_ = 0;
  size_t rowBytes_ = 0;
  std::vector<uint8_t> row_;
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> image_;
  Utils::Ref<Pixmap> rowPixmap_;
  PixelIterator* rowIterator_ = nullptr;
  PixelIterator* destinationIterator_ = nullptr;
  std::vector<Maths::Color4b> colours_;
};

}  // namespace Image
