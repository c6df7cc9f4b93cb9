// The pixel formats of the driver's gloss (specular) maps: one specular value a pixel, written from a colour's red
// channel and read back as an opaque grey. FormatSpecular keeps it in the alpha byte of 32-bit pixels (for
// devices without 8-bit alpha textures), FormatSpecular2 in one byte a pixel. Their iterators visit single
// pixels or two-by-two blocks, which read as the average of their four values.
#pragma once

#include <cstdint>

#include "jdisplaydx8/export.h"
#include "jimage/format.h"
#include "jimage/pixel_iterator.h"

namespace Draw {

// The layout of one specular format: bytes a pixel and the byte of the pixel that holds the value.
struct SpecularLayout {
  unsigned int pixelBytes;
  unsigned int valueByte;
};

class JDISPLAYDX8_API SpecularFormatBase : public Image::Format {
 public:
  explicit SpecularFormatBase(SpecularLayout layout) : layout_(layout) {}

  unsigned int depth() const override { return 8 * layout_.pixelBytes; }
  bool hasAlpha() const override { return true; }
  Type type() const override { return None; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Image::Pixmap* pixmap) const override;
  void* row(unsigned int y, const Image::Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Image::Pixmap* pixmap) override;
  Image::PixelIterator* createIterator(Image::Pixmap* pixmap, unsigned int mode) override;

  // The opaque grey a specular value reads as.
  static Maths::Color4b grey(unsigned int value) { return 0xFF000000u | value * 0x010101u; }
  uint8_t* valueAt(unsigned int x, unsigned int y, const Image::Pixmap* pixmap) const;

 private:
  SpecularLayout layout_;
};

class JDISPLAYDX8_API FormatSpecular final : public SpecularFormatBase {
 public:
  FormatSpecular() : SpecularFormatBase({4, 3}) {}
};

class JDISPLAYDX8_API FormatSpecular2 final : public SpecularFormatBase {
 public:
  FormatSpecular2() : SpecularFormatBase({1, 0}) {}
};

// Visits single pixels in row order.
class JDISPLAYDX8_API SpecularPixelIterator : public Image::PixelIteratorImpl {
 public:
  SpecularPixelIterator(SpecularFormatBase* format, Image::Pixmap* pixmap);

  Maths::Color4b get() override;
  void set(const Maths::Color4b& color) override;
  bool next() override;
  bool valid() override;
  void seek(unsigned int x, unsigned int y) override;

 private:
  SpecularFormatBase* specular_;
  unsigned int x_;
  unsigned int y_;
};

// Visits whole two-by-two blocks in row order; past the last whole block row it is no longer valid.
class JDISPLAYDX8_API SpecularBlockIterator : public Image::PixelIteratorImpl {
 public:
  SpecularBlockIterator(SpecularFormatBase* format, Image::Pixmap* pixmap);

  Maths::Color4b get() override;
  void set(const Maths::Color4b& color) override;
  bool next() override;
  bool valid() override;
  void seek(unsigned int x, unsigned int y) override;

 private:
  SpecularFormatBase* specular_;
  unsigned int x_;
  unsigned int y_;
};

// The iterators of each format.
class JDISPLAYDX8_API PixelIteratorSpecular final : public SpecularPixelIterator {
  using SpecularPixelIterator::SpecularPixelIterator;
};
class JDISPLAYDX8_API PixelIteratorSpecular2 final : public SpecularPixelIterator {
  using SpecularPixelIterator::SpecularPixelIterator;
};
class JDISPLAYDX8_API DoublePixelIteratorSpecular final : public SpecularBlockIterator {
  using SpecularBlockIterator::SpecularBlockIterator;
};
class JDISPLAYDX8_API DoublePixelIteratorSpecular2 final : public SpecularBlockIterator {
  using SpecularBlockIterator::SpecularBlockIterator;
};

}  // namespace Draw
