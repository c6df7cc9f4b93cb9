/*
 * Base behaviour for the concrete iterators: it remembers the format and the pixmap, and serves
 * run transfers by passing itself to readRun and writeRun.
 */
#include "jimage/pixel_iterator.h"

#include "jimage/pixmap.h"

namespace Image {

PixelIterator::~PixelIterator() = default;

PixelIteratorImpl::PixelIteratorImpl(Format* format, Pixmap* pixmap) : format_(format), pixmap_(pixmap) {}

PixelIteratorImpl::~PixelIteratorImpl() = default;

unsigned int PixelIteratorImpl::getRun(Maths::Color4b* buffer, unsigned int n) { return readRun(*this, buffer, n); }

unsigned int PixelIteratorImpl::setRun(const Maths::Color4b* buffer, unsigned int n) {
  return writeRun(*this, buffer, n);
}

}  // namespace Image
