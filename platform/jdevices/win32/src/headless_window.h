// A window without a display: a size, a full-screen flag and an OpenGL compatibility context on Mesa's
// software rasteriser through EGL without a surface. Its events are the ones tests post.
#pragma once

#include <cstdint>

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

  // Asks EGL only when another context may have been made current on this thread since this one was.
  bool makeCurrent() override;
  // Tells the headless windows that another kind of context may have been made current on this thread.
  static void otherContextMayBeCurrent();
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
  uint64_t serial_;
};

}  // namespace OSWin32
