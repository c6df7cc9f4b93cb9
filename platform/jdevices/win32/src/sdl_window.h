// A window on the display through SDL2, with its OpenGL compatibility context: one of its own, or a foreign
// one that it draws into. SDL's events are read for every window at once and handed to the window they name.
#pragma once

#include "window_device.h"

struct SDL_Window;
union SDL_Event;

namespace OSWin32 {

class SdlWindow final : public WindowDevice {
 public:
  SdlWindow(const char* name, int32_t x, int32_t y, unsigned int width, unsigned int height, bool fullScreen);
  // Draws into a window of another program or toolkit, named by its X11 id, which keeps the window's input
  // to itself: no event of it is read here.
  explicit SdlWindow(unsigned long foreignWindow);
  ~SdlWindow() override;

  // True when SDL's video can be started (a display server is reachable).
  static bool videoAvailable();
  // The X11 window id; 0 without a window or on another window system.
  unsigned long nativeWindow() const;

  bool isOpen() override { return context_ != nullptr; }
  void setFullScreen(bool fullScreen) override;
  bool isActive() override { return fullScreen_; }
  bool foreign() const { return foreign_; }
  void resize(unsigned int width, unsigned int height) override;
  bool isHeadless() override { return false; }

  bool makeCurrent() override;
  void swapBuffers() override;
  bool headless() const override { return false; }
  void clientSize(int32_t& width, int32_t& height) const override;
  void showCursor(bool show) override;
  void confineCursor(const RECT* rect) override;

 protected:
  void collectEvents() override;

 private:
  void translate(const SDL_Event& event);

  SDL_Window* window_;
  void* context_;
  bool fullScreen_;
  bool foreign_ = false;
  int32_t foreignWidth_ = 0;
  int32_t foreignHeight_ = 0;
};

}  // namespace OSWin32
