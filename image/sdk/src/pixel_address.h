// Where a pixel lies in a pixmap's memory. Row y starts at data + y · stride for every format; offsets are
// computed in 64 bits, so that no size of pixmap wraps them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jimage/pixmap.h"

namespace Image {

inline uint8_t* rowAddress(unsigned int y, const Pixmap* pixmap) {
  return static_cast<uint8_t*>(pixmap->data()) + static_cast<std::size_t>(y) * pixmap->stride();
}

// 8-bit, 16-bit and 32-bit pixels: element x + (y · stride) / sizeof(Word) of the data seen as words.
template <class Word>
Word* wordAddress(unsigned int x, unsigned int y, const Pixmap* pixmap) {
  const std::size_t rowWords = static_cast<std::size_t>(y) * pixmap->stride() / sizeof(Word);
  return static_cast<Word*>(pixmap->data()) + rowWords + x;
}

// 24-bit pixels: three bytes from data + y · stride + 3 · x.
inline uint8_t* tripleAddress(unsigned int x, unsigned int y, const Pixmap* pixmap) {
  return rowAddress(y, pixmap) + 3 * static_cast<std::size_t>(x);
}

// 4-bit pixels: byte (x + 2 · y · stride) / 2, the low nibble for even x.
inline uint8_t* nibbleByteAddress(unsigned int x, unsigned int y, const Pixmap* pixmap) {
  const std::size_t nibble = x + 2 * static_cast<std::size_t>(y) * pixmap->stride();
  return static_cast<uint8_t*>(pixmap->data()) + nibble / 2;
}

}  // namespace Image
