/*
 * Walks 4-bit pixels with a byte cursor and, in mode 0, a flag for the nibble in use. Reading
 * looks indices up in the format's palette, and writing searches that palette for the nearest
 * entry. The cursor becomes null when no whole step is left, and must not be null for get or set
 * in modes 0 and 1.
 */
#include "pixel_iterator_pal4.h"

#include "block_average.h"
#include "palette_formats.h"
#include "pixel_address.h"

namespace Image {

PixelIteratorPal4::PixelIteratorPal4(FormatPal4* format, Pixmap* pixmap, unsigned int mode)
    : PixelIteratorImpl(format, pixmap),
      palette_(format),
      cursor_(nullptr),
      even_(true),
      mode_(mode),
      x_(0),
      y_(0),
      width_(pixmap->width()),
      height_(pixmap->height()),
      stride_(pixmap->stride()) {
  if (width_ >= step() && height_ >= step()) cursor_ = static_cast<uint8_t*>(pixmap->data());
}

Maths::Color4b PixelIteratorPal4::entry(unsigned int index) const { return palette_->paletteEntry(index); }

Maths::Color4b PixelIteratorPal4::get() {
  if (mode_ == 0) return entry(even_ ? *cursor_ & 0x0Fu : *cursor_ >> 4);
  if (mode_ == 1) {
    const uint8_t low = cursor_[0];
    const uint8_t high = cursor_[stride_];
    return averageOfFour(entry(low & 0x0Fu), entry(low >> 4), entry(high & 0x0Fu), entry(high >> 4));
  }
  return Maths::Color4b();
}

void PixelIteratorPal4::set(const Maths::Color4b& color) {
  if (mode_ > 1) return;
  const unsigned int index = palette_->nearestIndex(color);
  if (mode_ == 1) {
    // Index 5 gives the byte 0x55, so the four pixels of the block get the same entry.
    cursor_[0] = cursor_[stride_] = static_cast<uint8_t>(index | (index << 4));
  } else if (even_) {
    *cursor_ = static_cast<uint8_t>(index);
  } else {
    *cursor_ = static_cast<uint8_t>((*cursor_ & 0x0Fu) | (index << 4));
  }
}

bool PixelIteratorPal4::next() {
  const unsigned int s = step();
  x_ += s;
  if (x_ + s > width_) return nextRow();
  if (mode_ != 0) {
    ++cursor_;
  } else {
    // Two pixels share a byte, so the cursor moves on only after the odd one: x = 0, 1, 2 use byte
    // 0 low, byte 0 high, byte 1 low.
    if (!even_) ++cursor_;
    even_ = !even_;
  }
  return true;
}

bool PixelIteratorPal4::nextRow() {
  const unsigned int s = step();
  x_ = 0;
  y_ += s;
  if (y_ + s > height_) {
    cursor_ = nullptr;
    y_ = 0;
    return false;
  }
  seek(0, y_);
  return true;
}

void PixelIteratorPal4::seek(unsigned int x, unsigned int y) {
  cursor_ = nibbleByteAddress(x, y, pixmap());
  even_ = x % 2 == 0;
}

}  // namespace Image
