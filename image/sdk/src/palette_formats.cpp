/*
 * Stores pixels as indices into a colour table that the format object holds, one byte each for
 * Pal8 and two to a byte for Pal4. Reading a pixel looks its index up; nearestEntry() finds the
 * index for a colour, and Pal8 remembers such results in a cache. Changing an entry recolours the
 * pixels that already use it but does not match stored pixels anew, so the palette belongs in
 * place before colours are written.
 */
#include "palette_formats.h"

#include <cstdlib>

#include "pixel_address.h"
#include "pixel_iterator_pal4.h"
#include "word_iterators.h"

namespace Image {

namespace {

// Sum of the four channel differences, alpha weighing as much as a colour: (10, 20, 30, 255) and
// (12, 15, 30, 255) are 2 + 5 = 7 apart.
unsigned int distance(const Maths::Color4b& a, const Maths::Color4b& b) {
  auto difference = [](unsigned int p, unsigned int q) {
    return static_cast<unsigned int>(std::abs(static_cast<int>(p) - static_cast<int>(q)));
  };
  return difference(a.red(), b.red()) + difference(a.green(), b.green()) + difference(a.blue(), b.blue()) +
         difference(a.alpha(), b.alpha());
}

bool isTranslucent(const Maths::Color4b& color) { return color.alpha() != 255; }

}  // namespace

IndexedColorFormat* IndexedColorFormat::create(Type type) {
  if (type == Pal8) return new FormatPal8();
  if (type == Pal4) return new FormatPal4();
  return nullptr;
}

IndexedColorFormat::~IndexedColorFormat() = default;

void* IdxFormatImpl::row(unsigned int y, const Pixmap* pixmap) const { return rowAddress(y, pixmap); }

unsigned int nearestEntry(const Maths::Color4b* palette, unsigned int size, const Maths::Color4b& color) {
  unsigned int best = 0;
  unsigned int bestDistance = ~0u;
  for (unsigned int i = 0; i < size; ++i) {
    const unsigned int d = distance(palette[i], color);
    // Strictly less, so of equally near entries the lowest index wins; an empty palette gives 0.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

FormatPal8::FormatPal8() : IdxFormatImpl(Pal8), hasAlpha_(false) { emptyCache(); }

unsigned int FormatPal8::nearestIndex(const Maths::Color4b& color) {
  // Colours with the same remainder share a slot, so the full colour value is compared before the
  // index is used, and a miss overwrites the slot.
  CacheSlot& slot = colorCache_[color.value() % kCacheSlots];
  // An empty slot's index (-1) is not below 256 when read unsigned.
  if (static_cast<unsigned int>(slot.index) < kSize && slot.color == color.value()) {
    return static_cast<unsigned int>(slot.index);
  }
  const unsigned int found = nearestEntry(palette_, kSize, color);
  slot = {color.value(), static_cast<int>(found)};
  return found;
}

void FormatPal8::emptyCache() {
  // 0 is also a possible colour value, so only the index -1 marks a slot as empty.
  for (CacheSlot& slot : colorCache_) slot = {0, -1};
}

Maths::Color4b FormatPal8::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return palette_[*wordAddress<Word>(x, y, pixmap)];
}

void FormatPal8::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  *wordAddress<Word>(x, y, pixmap) = encode(color);
}

PixelIterator* FormatPal8::createIterator(Pixmap* pixmap, unsigned int mode) {
  return createNoSwapIterator<Word>(this, pixmap, mode);
}

void FormatPal8::setPaletteEntry(unsigned int index, const Maths::Color4b& color) {
  palette_[index] = color;
  if (isTranslucent(color)) hasAlpha_ = true;
  // Any cached match may now be wrong, since the new entry can be nearer or the old colour gone.
  emptyCache();
}

unsigned int FormatPal8::getIndex(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return *wordAddress<Word>(x, y, pixmap);
}

void FormatPal8::setIndex(unsigned int x, unsigned int y, unsigned int index, Pixmap* pixmap) {
  *wordAddress<Word>(x, y, pixmap) = static_cast<Word>(index);
}

FormatPal4::FormatPal4() : IdxFormatImpl(Pal4), hasAlpha_(false) {}

Maths::Color4b FormatPal4::getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  return palette_[getIndex(x, y, pixmap)];
}

void FormatPal4::setPixel(unsigned int x, unsigned int y, const Maths::Color4b& color, Pixmap* pixmap) {
  setIndex(x, y, nearestIndex(color), pixmap);
}

PixelIterator* FormatPal4::createIterator(Pixmap* pixmap, unsigned int mode) {
  return new PixelIteratorPal4(this, pixmap, mode);
}

void FormatPal4::setPaletteEntry(unsigned int index, const Maths::Color4b& color) {
  palette_[index] = color;
  if (isTranslucent(color)) hasAlpha_ = true;
}

unsigned int FormatPal4::getIndex(unsigned int x, unsigned int y, const Pixmap* pixmap) const {
  const uint8_t byte = *nibbleByteAddress(x, y, pixmap);
  return x % 2 == 0 ? byte & 0x0Fu : byte >> 4;
}

void FormatPal4::setIndex(unsigned int x, unsigned int y, unsigned int index, Pixmap* pixmap) {
  uint8_t& byte = *nibbleByteAddress(x, y, pixmap);
  const unsigned int nibble = index & 0x0Fu;
  // Replaces one half and keeps the neighbour's: byte 0x52 with index 10 becomes 0xA2 at x = 3 and
  // 0x5A at x = 2.
  byte = static_cast<uint8_t>(x % 2 == 0 ? (byte & 0xF0u) | nibble : (byte & 0x0Fu) | (nibble << 4));
}

}  // namespace Image
