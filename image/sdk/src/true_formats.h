// The true-colour and grey formats, types 1 to 11. One class serves a layout and its red-blue exchanged twin;
// each class has its conversions as static functions of the pixel word, so that the iterators compile them
// into their loops.
#pragma once

#include <cstdint>

#include "jimage/format.h"

namespace Image {

// Holds what the layouts share: the type, the channel order and the row address. Subclasses add
// the bit layout as static functions, and their virtual methods select between the plain and
// swapped versions.
class TrueFormatImpl : public Format {
 public:
  // Nothing here ties the two arguments together: whoever creates the format must pass the flag
  // that belongs to the type.
  TrueFormatImpl(Type type, bool swapped) : type_(type), swapped_(swapped) {}

  Type type() const override { return type_; }
  void* row(unsigned int y, const Pixmap* pixmap) const override;
  bool swapped() const { return swapped_; }

 private:
  Type type_;
  bool swapped_;
};

// Types 1 to 3 and 5 (and grey) convert through decode and encode, types 6 to 8 and 10 through decodeSwapped
// and encodeSwapped: widening by bit replication, narrowing by truncation.
class Format565 : public TrueFormatImpl {
 public:
  using Word = uint16_t;
  using TrueFormatImpl::TrueFormatImpl;

  // Red sits in the low five bits and blue in the high five, so 0xF800 decodes to pure blue. The
  // top field needs no mask, as a Word ends at bit 15.
  static Maths::Color4b decode(Word w) { return widen(w & 31, (w >> 5) & 63, w >> 11); }
  // The same fields with red and blue exchanged: 0xF800 is pure red here.
  static Maths::Color4b decodeSwapped(Word w) { return widen(w >> 11, (w >> 5) & 63, w & 31); }
  static Word encode(const Maths::Color4b& c) { return narrow(c.red(), c.green(), c.blue()); }
  // The exchange happens in the order of the arguments, which lets narrow serve both layouts.
  static Word encodeSwapped(const Maths::Color4b& c) { return narrow(c.blue(), c.green(), c.red()); }

  unsigned int depth() const override { return 16; }
  bool hasAlpha() const override { return false; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;

 private:
  // The top bits of a channel are repeated in its free low bits, so that 0 stays 0 and the maximum
  // reaches 255: five bits 31 give 248 | 7 = 255, and 16 gives 128 | 4 = 132. Green has six bits
  // and therefore other shifts. There is no alpha, so pixels read as opaque.
  static Maths::Color4b widen(unsigned int r, unsigned int g, unsigned int b) {
    return Maths::Color4b((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255);
  }
  // Drops the low bits without rounding: 200 becomes 25, which widens to 206. A widened value
  // narrows back to the same bits, so repeated conversion doesn't drift.
  static Word narrow(unsigned int low, unsigned int green, unsigned int high) {
    return static_cast<Word>((low >> 3) | ((green >> 2) << 5) | ((high >> 3) << 11));
  }
};

// Five bits a colour channel and one bit of alpha at the top of the word.
class Format5551 : public TrueFormatImpl {
 public:
  using Word = uint16_t;
  using TrueFormatImpl::TrueFormatImpl;

  // The mask after the shift by 10 keeps the alpha bit out of the third channel.
  static Maths::Color4b decode(Word w) { return widen(w & 31, (w >> 5) & 31, (w >> 10) & 31, w >> 15); }
  static Maths::Color4b decodeSwapped(Word w) { return widen((w >> 10) & 31, (w >> 5) & 31, w & 31, w >> 15); }
  static Word encode(const Maths::Color4b& c) { return narrow(c.red(), c.green(), c.blue(), c.alpha()); }
  static Word encodeSwapped(const Maths::Color4b& c) { return narrow(c.blue(), c.green(), c.red(), c.alpha()); }

  unsigned int depth() const override { return 16; }
  bool hasAlpha() const override { return true; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;

 private:
  static unsigned int five(unsigned int c) { return (c << 3) | (c >> 2); }
  // The single alpha bit becomes fully opaque or fully transparent.
  static Maths::Color4b widen(unsigned int r, unsigned int g, unsigned int b, unsigned int a) {
    return Maths::Color4b(five(r), five(g), five(b), a ? 255 : 0);
  }
  // Alpha keeps only its top bit, so the threshold is 128: 127 is stored as 0 and reads back as 0,
  // while 128 is stored as 1 and reads back as 255.
  static Word narrow(unsigned int low, unsigned int green, unsigned int high, unsigned int alpha) {
    return static_cast<Word>((low >> 3) | ((green >> 3) << 5) | ((high >> 3) << 10) | ((alpha >> 7) << 15));
  }
};

// Four bits for each channel, alpha in the top four in both orders.
class Format4444 : public TrueFormatImpl {
 public:
  using Word = uint16_t;
  using TrueFormatImpl::TrueFormatImpl;

  static Maths::Color4b decode(Word w) { return widen(w & 15, (w >> 4) & 15, (w >> 8) & 15, w >> 12); }
  static Maths::Color4b decodeSwapped(Word w) { return widen((w >> 8) & 15, (w >> 4) & 15, w & 15, w >> 12); }
  static Word encode(const Maths::Color4b& c) { return narrow(c.red(), c.green(), c.blue(), c.alpha()); }
  static Word encodeSwapped(const Maths::Color4b& c) { return narrow(c.blue(), c.green(), c.red(), c.alpha()); }

  unsigned int depth() const override { return 16; }
  bool hasAlpha() const override { return true; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;

 private:
  // Multiplying by 17 repeats the four bits in both halves of the byte: 10 becomes 170 (0xAA), and
  // 15 becomes exactly 255.
  static Maths::Color4b widen(unsigned int r, unsigned int g, unsigned int b, unsigned int a) {
    return Maths::Color4b(r * 17, g * 17, b * 17, a * 17);
  }
  // Shifting right and then left clears the low half of a channel before it is placed, so it can't
  // spill into its neighbour. For example 171 is stored as 10 and reads back as 170.
  static Word narrow(unsigned int low, unsigned int green, unsigned int high, unsigned int alpha) {
    return static_cast<Word>((low >> 4) | ((green >> 4) << 4) | ((high >> 4) << 8) | ((alpha >> 4) << 12));
  }
};

// Type 10 is the memory image of a Maths::Color4b; type 5 has its first and third byte exchanged.
class Format8888 : public TrueFormatImpl {
 public:
  using Word = uint32_t;
  using TrueFormatImpl::TrueFormatImpl;

  // The word is converted as a whole, without loss, so decode and encode are exact inverses.
  static Maths::Color4b decode(Word w) { return Maths::Color4b(exchangeRedBlue(w)); }
  static Maths::Color4b decodeSwapped(Word w) { return Maths::Color4b(w); }
  static Word encode(const Maths::Color4b& c) { return exchangeRedBlue(c.value()); }
  // No conversion at all: the swapped order is the one Color4b itself uses.
  static Word encodeSwapped(const Maths::Color4b& c) { return c.value(); }

  unsigned int depth() const override { return 32; }
  bool hasAlpha() const override { return true; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;

 private:
  // Keeps the second and fourth byte and exchanges the other two: 0x11223344 becomes 0x11443322.
  // Applied twice it restores the word, which is why decode and encode share it.
  static Word exchangeRedBlue(Word w) { return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16); }
};

// Three bytes a pixel: red, green, blue (type 4) or blue, green, red (type 9).
class Format888 : public TrueFormatImpl {
 public:
  using TrueFormatImpl::TrueFormatImpl;

  // Works on single bytes, so a pixel may begin at any address. With no alpha stored, the colour
  // comes back opaque.
  static Maths::Color4b read(const uint8_t* bytes, bool swapped) {
    return swapped ? Maths::Color4b(bytes[2], bytes[1], bytes[0], 255)
                   : Maths::Color4b(bytes[0], bytes[1], bytes[2], 255);
  }
  // The alpha of the colour is dropped. Exactly three bytes are written, so the next pixel is not
  // touched.
  static void write(uint8_t* bytes, const Maths::Color4b& c, bool swapped) {
    bytes[0] = static_cast<uint8_t>(swapped ? c.blue() : c.red());
    bytes[1] = static_cast<uint8_t>(c.green());
    bytes[2] = static_cast<uint8_t>(swapped ? c.red() : c.blue());
  }

  unsigned int depth() const override { return 24; }
  bool hasAlpha() const override { return false; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;
};

// One grey byte: it reads as red, green and blue alike, and takes the red channel as it stands.
class FormatGrey : public TrueFormatImpl {
 public:
  using Word = uint8_t;
  using TrueFormatImpl::TrueFormatImpl;

  static Maths::Color4b decode(Word w) { return Maths::Color4b(w, w, w, 255); }
  // No luminance is computed: red 200 with green and blue 10 is stored as 200 and reads back as
  // 200 in all three channels.
  static Word encode(const Maths::Color4b& c) { return static_cast<Word>(c.red()); }

  unsigned int depth() const override { return 8; }
  bool hasAlpha() const override { return false; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;
};

}  // namespace Image
