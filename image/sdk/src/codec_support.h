// What the codecs share: the largest side a pixmap holds, the size test of a reader's destination, and
// little-endian numbers of the headers they write.
#pragma once

#include <cstdint>

#include "jimage/pixmap.h"

namespace Image {

// Pixmaps keep their sides in 16 bits.
constexpr uint64_t kLargestSide = 65535;

inline bool fitsImage(const Pixmap* destination, unsigned int width, unsigned int height) {
  return destination && destination->width() == width && destination->height() == height;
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
