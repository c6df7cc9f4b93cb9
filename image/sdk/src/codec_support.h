// What the codecs share: the largest side a pixmap holds, the size test of a reader's destination, where a
// palette format keeps an index past its palette, and little-endian numbers of the headers they write.
#pragma once

#include <cstdint>

#include "jimage/indexed_color_format.h"
#include "jimage/pixmap.h"
#include "palette_formats.h"

namespace Image {

// Pixmaps keep their sides in 16 bits.
constexpr uint64_t kLargestSide = 65535;

inline bool fitsImage(const Pixmap* destination, unsigned int width, unsigned int height) {
  return destination && destination->width() == width && destination->height() == height;
}

// An index past a file's palette reads as the zero colour, as the palette's unused entries do; a palette
// format that cannot hold the index keeps the entry nearest to that colour in its place.
inline unsigned int zeroColourIndex(const IndexedColorFormat& format) {
  Maths::Color4b entries[FormatPal8::kSize];
  const unsigned int size = format.paletteSize() < FormatPal8::kSize ? format.paletteSize() : FormatPal8::kSize;
  for (unsigned int i = 0; i < size; ++i) entries[i] = format.paletteEntry(i);
  return nearestEntry(entries, size, Maths::Color4b());
}

inline uint8_t* putWord(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  return at + 2;
}

inline uint8_t* putDword(uint8_t* at, uint32_t value) {
  return putWord(putWord(at, value & 0xFFFF), value >> 16);
}

}  // namespace Image
