// A render target of the recording device: a pixmap of 32-bit colour that clear fills with the clear colour.
// The window's back buffer stands for its window too: its address is the OS window it gives. An off-screen
// target's texture face shares its pixels.
#pragma once

#include "jdraw/display_buffer.h"
#include "jimage/pixmap.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingBuffer : public Draw::DisplayBuffer {
 public:
  enum Kind { kWindow, kTextureTarget, kShadowMap };

  RecordingBuffer(Kind kind, unsigned int width, unsigned int height);
  ~RecordingBuffer() override;

  bool isOpen() override;
  Draw::OSWindow* osDevice() override;
  void scale(float out[2]) override;
  void size(unsigned int out[2]) override;
  void texture(Utils::Ref<Draw::DisplayTexture>& out) override;
  void setFullScreen(bool fullScreen) override;
  void resize(unsigned int width, unsigned int height) override;
  void setClearColor(unsigned int color) override;
  bool clear(unsigned int flags) override;

 private:
  void allocate(unsigned int width, unsigned int height);

  Kind kind_;
  Utils::Ref<Image::Pixmap> pixels_;
  Utils::Ref<Draw::DisplayTexture> texture_;
  unsigned int clearColor_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
