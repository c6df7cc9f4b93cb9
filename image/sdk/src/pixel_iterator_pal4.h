// The iterator of the 4-bit palette format (type 13), both modes in one class. Mode 0 visits the low nibble
// of a byte, then its high nibble; mode 1 visits the blocks of one byte and the byte a stride on. In any other
// mode it walks as in mode 1, reads the zero colour and writes nothing.
#pragma once

#include <cstdint>

#include "jimage/pixel_iterator.h"

namespace Image {

class FormatPal4;

class PixelIteratorPal4 final : public PixelIteratorImpl {
 public:
  PixelIteratorPal4(FormatPal4* format, Pixmap* pixmap, unsigned int mode);

  Maths::Color4b get() override;
  // Mode 0: on an even pixel the index becomes the whole byte (the odd neighbour's nibble is cleared), on an odd
  // pixel the high nibble; writing a row from left to right fills both. Mode 1: both nibbles of both bytes.
  void set(const Maths::Color4b& color) override;
  unsigned int getRun(Maths::Color4b* buffer, unsigned int n) override { return readRun(*this, buffer, n); }
  unsigned int setRun(const Maths::Color4b* buffer, unsigned int n) override { return writeRun(*this, buffer, n); }
  bool next() override;
  bool valid() override { return cursor_ != nullptr; }
  void seek(unsigned int x, unsigned int y) override;

 private:
  unsigned int step() const { return mode_ == 0 ? 1 : 2; }
  Maths::Color4b entry(unsigned int index) const;
  bool nextRow();

  FormatPal4* palette_;
  uint8_t* cursor_;
  bool even_;
  unsigned int mode_;
  unsigned int x_;
  unsigned int y_;
  unsigned int width_;
  unsigned int height_;
  unsigned int stride_;
};

}  // namespace Image
