// A window without a display: a size, a full-screen flag and an OpenGL compatibility context on Mesa's
// software rasteriser through EGL without a surface. Its events are the ones tests post.
#pragma once

#include "window_device.h"

namespace OSWin32 {

class HeadlessWindow final : public WindowDevice {
 public:
  HeadlessWindow(unsigned int width, unsigned int height, bool fullScreen);
  ~HeadlessWindow() override;

  bool isOpen() override { return context_ != nullptr; }
  void setFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  bool isActive() override { return fullScreen_; }
  void resize(unsigned int width, unsigned int height) override;
  bool isHeadless() override { return true; }

  bool makeCurrent() override;
  void swapBuffers() override {}
  bool headless() const override { return true; }
  void clientSize(int32_t& width, int32_t& height) const override;
  void showCursor(bool /*show*/) override {}
  void confineCursor(const RECT* /*rect*/) override {}

 private:
  void* context_;
  int32_t width_;
  int32_t height_;
  bool fullScreen_;
};

}  // namespace OSWin32
