// What a window handle names: the record of a window kept by the "OS" driver "Win32", with the drawing
// context of its window (an SDL window's GL context) or of its headless surface (an EGL context on Mesa's
// software rasteriser). Our Direct3D 8 layer draws through it; the window device owns it.
#pragma once

#include <cstdint>

#include "win32/types.h"

struct WindowRecord {
  // Makes the drawing context current on the calling thread; false when the record has none.
  virtual bool makeCurrent() = 0;
  // Shows what was drawn into the window's default framebuffer; nothing for a headless surface.
  virtual void swapBuffers() = 0;
  virtual bool headless() const = 0;
  // The drawable size in pixels.
  virtual void clientSize(int32_t& width, int32_t& height) const = 0;
  virtual void showCursor(bool show) = 0;
  // Keeps the cursor inside the rectangle of the window's pixels; null frees it.
  virtual void confineCursor(const RECT* rect) = 0;
  // A holder keeps the record (and the window device around it) alive.
  virtual void retain() = 0;
  virtual void releaseRecord() = 0;

 protected:
  ~WindowRecord() = default;
};
