// Helpers of the jimage tests: counted pixmaps and formats by type code, and colour printing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "jimage/format.h"
#include "jimage/indexed_color_format.h"
#include "jimage/pixel_iterator.h"
#include "jimage/pixmap.h"

namespace Maths {
// GoogleTest finds this function through the namespace of its argument, so it must stay in Maths
// beside Color4b.
inline void PrintTo(const Color4b& color, std::ostream* out) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", color.value());
  *out << text;
}
}  // namespace Maths

namespace ImageTesting {

using Image::Format;
using Image::IndexedColorFormat;
using Image::Pixmap;
using Maths::Color4b;
using PixmapRef = Utils::Ref<Pixmap>;

// The cast is unchecked on purpose of the callers: tests pass codes such as 14 to see null
// returned.
inline Format* format(unsigned int type) { return Format::create(static_cast<Format::Type>(type)); }

inline PixmapRef owned(unsigned int width, unsigned int height, unsigned int type) {
  return new Pixmap(width, height, format(type));
}

// Goes by the object's class and not by type(), so a foreign format that claims type 12 gives
// null. The result is writable even from a const pixmap.
inline IndexedColorFormat* palette(const Pixmap* pixmap) {
  return dynamic_cast<IndexedColorFormat*>(pixmap->format());
}

inline uint8_t* bytes(const Pixmap* pixmap) { return static_cast<uint8_t*>(pixmap->data()); }

inline Color4b pixel(const Pixmap* pixmap, unsigned int x, unsigned int y) {
  return pixmap->format()->getPixel(x, y, pixmap);
}

inline void setPixel(Pixmap* pixmap, unsigned int x, unsigned int y, const Color4b& color) {
  pixmap->format()->setPixel(x, y, color, pixmap);
}

}  // namespace ImageTesting
