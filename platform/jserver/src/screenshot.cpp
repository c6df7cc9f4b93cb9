#include "screenshot.h"

#include <epoxy/gl.h>

#include <vector>

#include "jimage/destination.h"
#include "jimage/pixmap.h"

namespace J {

bool writeScreenshot(const char* fileName, unsigned int width, unsigned int height) {
  if (width == 0 || height == 0) return false;
  // The drawing framebuffer keeps its rows from the top, as the window shows them.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
               pixels.data());
  if (glGetError() != GL_NO_ERROR) return false;
  for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) pixels[alpha] = 0xFF;
  const Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(width, height, width * 4, pixels.data(),
                                                           Image::Format::create(Image::Format::Bgra8888)));
  const Utils::Ref<Image::Destination> writer(Image::Destination::create(fileName, pixmap.get()));
  if (!writer) return false;
  writer->write();
  return writer->stored();
}

}  // namespace J
