// The palette formats: 8-bit (type 12, 256 entries, with a memory of recent nearest-colour searches) and 4-bit
// (type 13, 16 entries, two pixels a byte, the even pixel in the low nibble).
#pragma once

#include <cstdint>

#include "jimage/indexed_color_format.h"

namespace Image {

class IdxFormatImpl : public IndexedColorFormat {
 public:
  explicit IdxFormatImpl(Type type) : type_(type) {}

  Type type() const override { return type_; }
  void* row(unsigned int y, const Pixmap* pixmap) const override;

 private:
  Type type_;
};

// The index of the entry nearest to the colour: the least sum of the absolute differences of the four
// channels; among equally near entries the lowest index.
unsigned int nearestEntry(const Maths::Color4b* palette, unsigned int size, const Maths::Color4b& color);

class FormatPal8 : public IdxFormatImpl {
 public:
  using Word = uint8_t;
  static constexpr unsigned int kSize = 256;

  FormatPal8();

  Maths::Color4b decode(Word index) const { return palette_[index]; }
  Word encode(const Maths::Color4b& color) { return static_cast<Word>(nearestIndex(color)); }
  // The nearest entry, answered from colorCache when the colour was looked up since the palette last changed.
  unsigned int nearestIndex(const Maths::Color4b& color);

  unsigned int depth() const override { return 8; }
  bool hasAlpha() const override { return hasAlpha_; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;
  unsigned int paletteSize() const override { return kSize; }
  // Every change of an entry empties colorCache.
  void setPaletteEntry(unsigned int index, const Maths::Color4b& color) override;
  Maths::Color4b paletteEntry(unsigned int index) const override { return palette_[index]; }
  unsigned int getIndex(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setIndex(unsigned int x, unsigned int y, unsigned int index, Pixmap* pixmap) override;

 private:
  static constexpr unsigned int kCacheSlots = 37;
  struct CacheSlot {
    unsigned int color;
    int index;  // -1: empty
  };
  void emptyCache();

  Maths::Color4b palette_[kSize];
  CacheSlot colorCache_[kCacheSlots];
  bool hasAlpha_;
};

class FormatPal4 : public IdxFormatImpl {
 public:
  static constexpr unsigned int kSize = 16;

  FormatPal4();

  unsigned int nearestIndex(const Maths::Color4b& color) const { return nearestEntry(palette_, kSize, color); }

  unsigned int depth() const override { return 4; }
  bool hasAlpha() const override { return hasAlpha_; }
  Maths::Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) override;
  PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;
  unsigned int paletteSize() const override { return kSize; }
  void setPaletteEntry(unsigned int index, const Maths::Color4b& color) override;
  Maths::Color4b paletteEntry(unsigned int index) const override { return palette_[index]; }
  unsigned int getIndex(unsigned int x, unsigned int y, const Pixmap* pixmap) const override;
  void setIndex(unsigned int x, unsigned int y, unsigned int index, Pixmap* pixmap) override;

 private:
  Maths::Color4b palette_[kSize];
  bool hasAlpha_;
};

}  // namespace Image
