// The iterator of the 24-bit formats (types 4 and 9), both modes in one class: mode 0 single pixels, mode 1
// two-by-two blocks; in any other mode it walks as in mode 1, reads the zero colour and writes nothing.
#pragma once

#include <cstdint>

#include "jimage/pixel_iterator.h"

namespace Image {

class Format888;

class PixelIterator888 final : public PixelIteratorImpl {
 public:
  PixelIterator888(Format888* format, Pixmap* pixmap, unsigned int mode);

  Maths::Color4b get() override;
  void set(const Maths::Color4b& color) override;
  unsigned int getRun(Maths::Color4b* buffer, unsigned int n) override { return readRun(*this, buffer, n); }
  unsigned int setRun(const Maths::Color4b* buffer, unsigned int n) override { return writeRun(*this, buffer, n); }
  bool next() override;
  bool valid() override { return cursor_ != nullptr; }
  void seek(unsigned int x, unsigned int y) override;

 private:
  unsigned int step() const { return mode_ == 0 ? 1 : 2; }
  uint8_t* above() const { return cursor_ + stride_; }

  uint8_t* cursor_;
  unsigned int mode_;
  bool swapped_;
  unsigned int x_;
  unsigned int y_;
  unsigned int width_;
  unsigned int height_;
  unsigned int stride_;
};

}  // namespace Image
