// A pixel format: how one pixel of a pixmap lies in memory, and the conversion between that layout and the
// library's colour, Maths::Color4b. The true-colour and grey formats are shared objects; every palette format
// is an object of its own. Other libraries may derive formats of their own: jimage uses a format only through
// these virtual operations.
#pragma once

#include "jimage/export.h"
#include "jmaths/color.h"
#include "jutils/object.h"

namespace Image {

class Pixmap;
class PixelIterator;

class JIMAGE_API Format : public Utils::Object {
 public:
  // The format codes. Each name lists the channels from the lowest bits (16-bit words) or the first byte on;
  // 16-bit pixels are little-endian words. Type 0 and codes above 13 denote no format.
  enum Type : unsigned int {
    None = 0,
    Rgb565 = 1,
    Rgba5551 = 2,
    Rgba4444 = 3,
    Rgb888 = 4,
    Rgba8888 = 5,
    Bgr565 = 6,
    Bgra5551 = 7,
    Bgra4444 = 8,
    Bgr888 = 9,
    Bgra8888 = 10,  // the memory image of a Maths::Color4b
    Grey = 11,
    Pal8 = 12,
    Pal4 = 13,
  };

  // Types 1 to 11: the shared object of that type, returned without a reference of the caller's (the library
  // keeps one until it unloads). Types 12 and 13: a new palette format. Any other code: null.
  static Format* create(Type type);

  ~Format() override;

  // Bits per pixel.
  virtual unsigned int depth() const = 0;
  virtual bool hasAlpha() const = 0;
  virtual Type type() const = 0;
  // Coordinates are not checked against the pixmap's size: that is the caller's duty.
  virtual Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const = 0;
  // The address of row y.
  virtual void* row(unsigned int y, const Pixmap* pixmap) const = 0;
  virtual void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) = 0;
  // A new iterator over the pixmap, owned by the caller: mode 0 visits single pixels, mode 1 two-by-two blocks;
  // null for another mode, except that the 24-bit and 4-bit palette formats hand any mode to their iterator.
  virtual PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) = 0;
};

}  // namespace Image
