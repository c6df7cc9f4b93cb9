// Pixel iterators walk a pixmap in row order and read and write its pixels as colours, converting to and
// from the pixmap's format inline. Mode 0 visits single pixels; mode 1 visits two-by-two blocks, reading a
// block as the truncated average of its four pixels and writing a colour into all four. Iterators are made by
// a format's createIterator; the caller deletes them.
#pragma once

#include "jimage/export.h"
#include "jmaths/color.h"
#include "jutils/object.h"

namespace Image {

class Format;
class Pixmap;

class JIMAGE_API PixelIterator {
 public:
  PixelIterator() = default;
  PixelIterator(const PixelIterator&) = delete;
  PixelIterator& operator=(const PixelIterator&) = delete;
  virtual ~PixelIterator();

  // The colour of the current pixel (mode 1: the average of the current block).
  virtual Maths::Color4b get() = 0;
  // Stores the colour into the current pixel (mode 1: into all four pixels of the block).
  virtual void set(const Maths::Color4b& color) = 0;
  // Reads (writes) up to n colours from the current pixel on, advancing after each; the count done, fewer than
  // n when the iterator ran off the end.
  virtual unsigned int getRun(Maths::Color4b* buffer, unsigned int n) = 0;
  virtual unsigned int setRun(const Maths::Color4b* buffer, unsigned int n) = 0;
  // Moves to the next pixel (block) in row order; false when there is none.
  virtual bool next() = 0;
  virtual bool valid() = 0;
  // Puts the cursor on pixel (x, y) and keeps the iterator's own count of where it is in the row: meant for
  // the first pixel of a row once whole rows were visited.
  virtual void seek(unsigned int x, unsigned int y) = 0;
};

// The common part: the format (not counted, the pixmap holds it) and the pixmap, counted for the iterator's
// whole life. Its runs repeat get (set) and next one colour at a time.
class JIMAGE_API PixelIteratorImpl : public PixelIterator {
 public:
  PixelIteratorImpl(Format* format, Pixmap* pixmap);
  ~PixelIteratorImpl() override;

  unsigned int getRun(Maths::Color4b* buffer, unsigned int n) override;
  unsigned int setRun(const Maths::Color4b* buffer, unsigned int n) override;

 protected:
  // The generic runs over any iterator type: over a final class, the steps are not virtual calls.
  template <class Iterator>
  static unsigned int readRun(Iterator& iterator, Maths::Color4b* buffer, unsigned int n) {
    unsigned int done = 0;
    if (!iterator.valid()) return 0;
    while (done < n) {
      buffer[done++] = iterator.get();
      if (!iterator.next()) break;
    }
    return done;
  }
  template <class Iterator>
  static unsigned int writeRun(Iterator& iterator, const Maths::Color4b* buffer, unsigned int n) {
    unsigned int done = 0;
    if (!iterator.valid()) return 0;
    while (done < n) {
      iterator.set(buffer[done++]);
      if (!iterator.next()) break;
    }
    return done;
  }

  Format* format() const { return format_; }
  Pixmap* pixmap() const { return pixmap_.get(); }

 private:
  Format* format_;
  Utils::Ref<Pixmap> pixmap_;
};

}  // namespace Image
