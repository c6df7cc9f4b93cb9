/*
 * Walks 24-bit pixels with a byte cursor, which the constructor and next place only where a whole
 * step fits. A null cursor marks the end and is what valid tests; get and set use the cursor
 * unchecked, so in modes 0 and 1 it must not be null.
 */
#include "pixel_iterator_888.h"

#include <initializer_list>

#include "block_average.h"
#include "pixel_address.h"
#include "true_formats.h"

namespace Image {

PixelIterator888::PixelIterator888(Format888* format, Pixmap* pixmap, unsigned int mode)
    : PixelIteratorImpl(format, pixmap),
      cursor_(nullptr),
      mode_(mode),
      swapped_(format->swapped()),
      x_(0),
      y_(0),
      width_(pixmap->width()),
      height_(pixmap->height()),
      stride_(pixmap->stride()) {
  if (width_ >= step() && height_ >= step()) cursor_ = static_cast<uint8_t*>(pixmap->data());
}

Maths::Color4b PixelIterator888::get() {
  if (mode_ == 0) return Format888::read(cursor_, swapped_);
  if (mode_ == 1) {
    return averageOfFour(Format888::read(cursor_, swapped_), Format888::read(cursor_ + 3, swapped_),
                         Format888::read(above(), swapped_), Format888::read(above() + 3, swapped_));
  }
  return Maths::Color4b();
}

void PixelIterator888::set(const Maths::Color4b& color) {
  if (mode_ == 0) {
    Format888::write(cursor_, color, swapped_);
  } else if (mode_ == 1) {
    for (uint8_t* pixel : {cursor_, cursor_ + 3, above(), above() + 3}) Format888::write(pixel, color, swapped_);
  }
}

bool PixelIterator888::next() {
  const unsigned int s = step();
  x_ += s;
  // Only whole steps count: at width 5 in mode 1, x_ takes 0 and 2, then 4 + 2 > 5 ends the row
  // and the last column is left out.
  if (x_ + s <= width_) {
    cursor_ += 3 * s;
    return true;
  }
  x_ = 0;
  y_ += s;
  if (y_ + s > height_) {
    cursor_ = nullptr;
    y_ = 0;
    return false;
  }
  cursor_ = tripleAddress(0, y_, pixmap());
  return true;
}

void PixelIterator888::seek(unsigned int x, unsigned int y) { cursor_ = tripleAddress(x, y, pixmap()); }

}  // namespace Image
