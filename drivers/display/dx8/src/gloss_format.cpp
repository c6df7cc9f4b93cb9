/*
 * Reads and writes pixels that hold a single byte of gloss, at the place within the pixel that
 * layout_ gives. Reading returns the byte as a grey, and writing keeps only the red of the colour.
 * Both start from row(), which finds the line in memory, and step along it by the pixel size. The
 * iterators hold just a position and reach the pixmap's memory through the format.
 */
#include "jdisplaydx8/gloss_format.h"

#include "jimage/pixmap.h"

namespace Draw {

void* SpecularFormatBase::row(unsigned int y, const Image::Pixmap* pixmap) const {
  auto address = reinterpret_cast<uintptr_t>(pixmap->data()) + uintptr_t{y} * pixmap->stride();
  // Rows of 32-bit pixels start on whole pixels.
  if (layout_.pixelBytes == 4) address &= ~uintptr_t{3};
  return reinterpret_cast<void*>(address);
}

uint8_t* SpecularFormatBase::valueAt(unsigned int x, unsigned int y, const Image::Pixmap* pixmap) const {
  return static_cast<uint8_t*>(row(y, pixmap)) + x * layout_.pixelBytes + layout_.valueByte;
}

Maths::Color4b SpecularFormatBase::getPixel(unsigned int x, unsigned int y, const Image::Pixmap* pixmap) const {
  return grey(*valueAt(x, y, pixmap));
}

// The 32-bit format clears the other three bytes of the pixel.
void SpecularFormatBase::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color,
                                  Image::Pixmap* pixmap) {
  uint8_t* pixel = static_cast<uint8_t*>(row(y, pixmap)) + x * layout_.pixelBytes;
  for (unsigned int byte = 0; byte < layout_.pixelBytes; ++byte) pixel[byte] = 0;
  pixel[layout_.valueByte] = static_cast<uint8_t>(color.red());
}

// Mode 0 visits single pixels and mode 1 blocks of two by two. Any other mode gives null, which
// the caller has to check for.
Image::PixelIterator* SpecularFormatBase::createIterator(Image::Pixmap* pixmap, unsigned int mode) {
  const bool wide = layout_.pixelBytes == 4;
  if (mode == 0) {
    return wide ? static_cast<Image::PixelIterator*>(new PixelIteratorSpecular(this, pixmap))
                : new PixelIteratorSpecular2(this, pixmap);
  }
  if (mode == 1) {
    return wide ? static_cast<Image::PixelIterator*>(new DoublePixelIteratorSpecular(this, pixmap))
                : new DoublePixelIteratorSpecular2(this, pixmap);
  }
  return nullptr;
}

SpecularPixelIterator::SpecularPixelIterator(SpecularFormatBase* format, Image::Pixmap* pixmap)
    : PixelIteratorImpl(format, pixmap), specular_(format), x_(0), y_(0) {}

Maths::Color4b SpecularPixelIterator::get() { return specular_->getPixel(x_, y_, pixmap()); }

void SpecularPixelIterator::set(const Maths::Color4b& color) { specular_->setPixel(x_, y_, color, pixmap()); }

bool SpecularPixelIterator::next() {
  if (!valid()) return false;
  // The position wraps at the right edge. After the last row y_ equals the height, which valid()
  // takes as the end.
  if (++x_ == pixmap()->width()) {
    x_ = 0;
    ++y_;
  }
  return valid();
}

bool SpecularPixelIterator::valid() { return x_ < pixmap()->width() && y_ < pixmap()->height(); }

void SpecularPixelIterator::seek(unsigned int x, unsigned int y) {
  x_ = x;
  y_ = y;
}

SpecularBlockIterator::SpecularBlockIterator(SpecularFormatBase* format, Image::Pixmap* pixmap)
    : PixelIteratorImpl(format, pixmap), specular_(format), x_(0), y_(0) {}

Maths::Color4b SpecularBlockIterator::get() {
  const Image::Pixmap* pixels = pixmap();
  // The division drops the remainder: 10, 11, 11 and 11 add up to 43 and give 10.
  const unsigned int sum = *specular_->valueAt(x_, y_, pixels) + *specular_->valueAt(x_ + 1, y_, pixels) +
                           *specular_->valueAt(x_, y_ + 1, pixels) + *specular_->valueAt(x_ + 1, y_ + 1, pixels);
  return SpecularFormatBase::grey(sum / 4);
}

void SpecularBlockIterator::set(const Maths::Color4b& color) {
  for (unsigned int dy = 0; dy < 2; ++dy) {
    for (unsigned int dx = 0; dx < 2; ++dx) specular_->setPixel(x_ + dx, y_ + dy, color, pixmap());
  }
}

bool SpecularBlockIterator::next() {
  if (!valid()) return false;
  x_ += 2;
  // A block needs two whole columns, so an odd last one is passed over: at width 5 the blocks
  // start at 0 and 2, and then 4 + 2 > 5 moves on to the next pair of rows.
  if (x_ + 2 > pixmap()->width()) {
    x_ = 0;
    y_ += 2;
  }
  return valid();
}

bool SpecularBlockIterator::valid() { return x_ + 2 <= pixmap()->width() && y_ + 2 <= pixmap()->height(); }

void SpecularBlockIterator::seek(unsigned int x, unsigned int y) {
  x_ = x;
  y_ = y;
}

}  // namespace Draw
