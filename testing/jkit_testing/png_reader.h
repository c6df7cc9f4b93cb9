// For the tests that look at pictures: a PNG file read back as pixels, rows from the top.
#pragma once

#include <string>
#include <vector>

#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jimage/source.h"

namespace JkitTesting {

// A picture read back: rows from the top, one 0xAARRGGBB word a pixel; empty when the file cannot be read.
struct Picture {
  unsigned int width = 0;
  unsigned int height = 0;
  std::vector<unsigned int> pixels;

  unsigned int at(unsigned int x, unsigned int y) const { return pixels[y * width + x]; }
};

inline Picture readPng(const std::string& path) {
  Picture picture;
  const Utils::Ref<Image::Source> source(Image::Source::create(path.c_str()));
  if (!source || !source->valid()) return picture;
  const Utils::Ref<Image::Pixmap> read(new Image::Pixmap(source->width(), source->height(), source->format()));
  if (!source->read(read.get(), source->height())) return picture;
  const Utils::Ref<Image::Pixmap> bgra(
      new Image::Pixmap(source->width(), source->height(), Image::Format::create(Image::Format::Bgra8888)));
  read->copyTo(bgra.get());
  picture.width = source->width();
  picture.height = source->height();
  const auto* bytes = static_cast<const unsigned char*>(bgra->data());
  const unsigned int stride = bgra->stride();
  // The pixmap's row 0 is the bottom row of the picture.
  for (unsigned int y = 0; y < picture.height; ++y) {
    const unsigned char* row = bytes + (picture.height - 1 - y) * stride;
    for (unsigned int x = 0; x < picture.width; ++x) {
      const unsigned char* p = row + x * 4;
      picture.pixels.push_back(0xFF000000u | unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0]);
    }
  }
  return picture;
}

}  // namespace JkitTesting
