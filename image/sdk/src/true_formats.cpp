/*
 * Connects the virtual pixel access of the true-colour and grey formats to the static conversions
 * of their classes. Single pixels go through an address helper and a conversion picked by
 * swapped(); for bulk work createIterator returns an iterator object. The coordinates are passed
 * on without a range check here, so callers must stay inside the pixmap.
 */
#include "true_formats.h"

#include "pixel_address.h"
#include "pixel_iterator_888.h"
#include "word_iterators.h"

namespace Image {

namespace {

// F::Word gives both the width of the memory access and the input of the conversion, so one
// template serves the 16-bit and 32-bit layouts.
template <class F>
Maths::Color4b getWordPixel(const F& format, unsigned int x, unsigned int y, const Pixmap* pixmap) {
  const typename F::Word word = *wordAddress<typename F::Word>(x, y, pixmap);
  return format.swapped() ? F::decodeSwapped(word) : F::decode(word);
}

// Replaces the whole word, so the former pixel leaves no bits behind.
template <class F>
void setWordPixel(const F& format, unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  *wordAddress<typename F::Word>(x, y, pixmap) = format.swapped() ? F::encodeSwapped(color) : F::encode(color);
}

// The channel order is decided once, when the iterator is made, rather than at each pixel as in
// getWordPixel. The caller owns the result.
template <class F>
PixelIterator* createTrueIterator(F* format, Pixmap* pixmap, unsigned int mode) {
  using Word = typename F::Word;
  if (format->swapped()) return createSwapIterator<Word>(format, pixmap, mode);
  return createNoSwapIterator<Word>(format, pixmap, mode);
}

}  // namespace

void* TrueFormatImpl::row(unsigned int y, const Pixmap* pixmap) const { return rowAddress(y, pixmap); }

Maths::Color4b Format565::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return getWordPixel(*this, x, y, pixmap);
}
void Format565::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  setWordPixel(*this, x, y, color, pixmap);
}
PixelIterator* Format565::createIterator(Pixmap* pixmap, unsigned int mode) {
  return createTrueIterator(this, pixmap, mode);
}

Maths::Color4b Format5551::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return getWordPixel(*this, x, y, pixmap);
}
void Format5551::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  setWordPixel(*this, x, y, color, pixmap);
}
PixelIterator* Format5551::createIterator(Pixmap* pixmap, unsigned int mode) {
  return createTrueIterator(this, pixmap, mode);
}

Maths::Color4b Format4444::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return getWordPixel(*this, x, y, pixmap);
}
void Format4444::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  setWordPixel(*this, x, y, color, pixmap);
}
PixelIterator* Format4444::createIterator(Pixmap* pixmap, unsigned int mode) {
  return createTrueIterator(this, pixmap, mode);
}

Maths::Color4b Format8888::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return getWordPixel(*this, x, y, pixmap);
}
void Format8888::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  setWordPixel(*this, x, y, color, pixmap);
}
PixelIterator* Format8888::createIterator(Pixmap* pixmap, unsigned int mode) {
  return createTrueIterator(this, pixmap, mode);
}

// Three bytes form no machine word, so this format bypasses the word templates and hands the
// channel order to read and write as an argument.
Maths::Color4b Format888::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return read(tripleAddress(x, y, pixmap), swapped());
}
void Format888::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  write(tripleAddress(x, y, pixmap), color, swapped());
}
// One iterator class covers both orders here, unlike the pair behind createTrueIterator.
PixelIterator* Format888::createIterator(Pixmap* pixmap, unsigned int mode) {
  return new PixelIterator888(this, pixmap, mode);
}

// With red, green and blue alike there is no order to exchange, so swapped() is not consulted for
// grey, neither here nor in createIterator.
Maths::Color4b FormatGrey::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return decode(*wordAddress<Word>(x, y, pixmap));
}
void FormatGrey::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  *wordAddress<Word>(x, y, pixmap) = encode(color);
}
PixelIterator* FormatGrey::createIterator(Pixmap* pixmap, unsigned int mode) {
  return createNoSwapIterator<Word>(this, pixmap, mode);
}

}  // namespace Image
