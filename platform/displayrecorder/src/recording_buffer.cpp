/*
 * Implements a render target in ordinary memory: size and clear work on a pixmap, and state
 * changes are logged under the buffer's name. Construction and resize both go through allocate, so
 * pixels and texture face are always replaced together.
 */
#include "recording_buffer.h"

#include "jdraw/driver_types.h"

#include "recording_texture.h"

namespace DisplayRecorder {

// The name is filed under the DisplayBuffer pointer, the address by which callers pass the buffer
// back.
RecordingBuffer::RecordingBuffer(Kind kind, unsigned int width, unsigned int height)
    : kind_(kind), clearColor_(0), recorded_("buffer", static_cast<Draw::DisplayBuffer*>(this)) {
  allocate(width, height);
}

RecordingBuffer::~RecordingBuffer() = default;

bool RecordingBuffer::isOpen() { return true; }

Draw::OSWindow* RecordingBuffer::osDevice() {
  if (kind_ != kWindow) return nullptr;
  return reinterpret_cast<Draw::OSWindow*>(static_cast<Draw::DisplayBuffer*>(this));
}

void RecordingBuffer::scale(float out[2]) {
  out[0] = 1.0f;
  out[1] = 1.0f;
}

void RecordingBuffer::size(unsigned int out[2]) {
  out[0] = pixels_->width();
  out[1] = pixels_->height();
}

void RecordingBuffer::texture(Utils::Ref<Draw::DisplayTexture>& out) { out = texture_; }

void RecordingBuffer::setFullScreen(bool fullScreen) {
  recorded_.record("setFullScreen(%s)", fullScreen ? "true" : "false");
}

void RecordingBuffer::resize(unsigned int width, unsigned int height) {
  recorded_.record("resize(%u, %u)", width, height);
  allocate(width, height);
}

void RecordingBuffer::setClearColor(unsigned int color) {
  recorded_.record("setClearColor(0x%08X)", color);
  clearColor_ = color;
}

bool RecordingBuffer::clear(unsigned int flags) {
  recorded_.record("clear(%u)", flags);
  // Only the colour flag touches memory; other flags are just recorded.
  if (flags & Draw::kClearTarget) {
    for (unsigned int y = 0; y < pixels_->height(); ++y) {
      for (unsigned int x = 0; x < pixels_->width(); ++x) {
        pixels_->format()->setPixel(x, y, Maths::Color4b(clearColor_), pixels_.get());
      }
    }
  }
  return false;
}

void RecordingBuffer::allocate(unsigned int width, unsigned int height) {
  // The new pixmap replaces the old one, so earlier contents are not carried over. Only an
  // off-screen target gets a texture; for other kinds texture() gives an empty reference.
  pixels_ = new Image::Pixmap(width, height, Image::Format::create(Image::Format::Bgra8888));
  if (kind_ == kTextureTarget) texture_ = new RecordingTexture(pixels_.get());
}

}  // namespace DisplayRecorder
