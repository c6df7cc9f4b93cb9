#include "screenshot.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "jimage/destination.h"
#include "jimage/pixmap.h"

namespace J {

namespace {

// Rows from the top become rows from the bottom, and the other way round.
void turnRowsOver(std::vector<unsigned char>& pixels, size_t rowBytes, unsigned int rows) {
  for (unsigned int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
  }
}

}  // namespace

// The drawing framebuffer keeps its rows from the top, as the window shows them.
bool readFrame(unsigned int width, unsigned int height, std::vector<unsigned char>& pixels) {
  if (width == 0 || height == 0) return false;
  pixels.resize(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
               pixels.data());
  if (glGetError() != GL_NO_ERROR) return false;
  for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) pixels[alpha] = 0xFF;
  return true;
}

bool writeScreenshot(const char* fileName, unsigned int width, unsigned int height) {
  // A pixmap keeps the bottom row of the picture first.
  std::vector<unsigned char> pixels;
  if (!readFrame(width, height, pixels)) return false;
  turnRowsOver(pixels, static_cast<size_t>(width) * 4, height);
  const Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(width, height, width * 4, pixels.data(),
                                                           Image::Format::create(Image::Format::Bgra8888)));
  const Utils::Ref<Image::Destination> writer(Image::Destination::create(fileName, pixmap.get()));
  if (!writer) return false;
  writer->write();
  return writer->stored();
}

}  // namespace J
