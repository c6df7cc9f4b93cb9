// An image in memory: a rectangle of pixels of one format, held row by row with a row stride, in memory the
// pixmap owns or borrows from its creator. Row 0 is the bottom row of the picture. Pixmaps are counted objects
// held through Utils::Ref (the iterators that copyTo makes take a reference); copies share the pixels, and
// owned pixels live until the last pixmap that shares them goes.
#pragma once

#include "jimage/export.h"
#include "jimage/format.h"
#include "jmaths/vec.h"
#include "jutils/object.h"

namespace Image {

class PixelBlock;

class JIMAGE_API Pixmap : public Utils::Object {
 public:
  // Owned pixels: width and height are kept as 16-bit values, rows are (depth · width + 7) / 8 bytes with no
  // padding, and the contents are undefined until written. When the block cannot be allocated the pixmap has
  // no pixels: width and height 0.
  Pixmap(unsigned int width, unsigned int height, Format* format);
  // Borrowed pixels: the memory must stay valid as long as the pixmap is used, and is never freed by it.
  Pixmap(unsigned int width, unsigned int height, unsigned int stride, void* data, Format* format);
  Pixmap(const Pixmap& other);
  Pixmap& operator=(const Pixmap& other);
  ~Pixmap() override;

  unsigned int width() const { return width_; }
  unsigned int height() const { return height_; }
  unsigned int stride() const { return stride_; }
  void* data() const { return data_; }
  Format* format() const { return format_.get(); }
  unsigned int depth() const { return format_->depth(); }

  // Converts this pixmap into the destination, palette first, then the pixels, converting the format and
  // rescaling to the destination's size. Nothing happens when either pixmap is empty.
  void copyTo(Pixmap* destination) const;
  // Copies the source pixel (x, y) to (at.x + x, at.y + y) for the part of the source that lands inside this
  // pixmap, after the palette copy of copyTo. No resampling.
  void copyFrom(Pixmap* source, const Maths::Vec2<unsigned int>& at);

 private:
  void init();

  unsigned short width_;
  unsigned short height_;
  unsigned int stride_;
  Utils::Ref<Format> format_;
  void* data_;
  // The counted block of owned pixels, shared by copies; null for borrowed memory.
  Utils::Ref<PixelBlock> ownedPixels_;
};

}  // namespace Image
