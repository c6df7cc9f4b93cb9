// The screen: the window the application draws into, a renderer over the display driver with the render
// cache of its world client, and the layers drawn on it each tick. Layers are placed in the virtual extent
// (x to the right, y upwards, (0, 0) at the bottom left corner), which is stretched over the window's
// physical extent in pixels. One layer has the keyboard focus: its keyboard listeners hear the keys; one has
// the mouse focus: its mouse listeners follow the pointer over the window.
//
// There is one screen at a time: it lives while a handle names it, so a program that lets go of every handle
// of its screen (layers do not hold it) can make the next one.
#pragma once

#include <memory>

#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/text.h"

namespace Draw {
struct WindowInfo;
}

namespace J {

class Layer;

class JSERVER_API Screen {
 public:
  struct Impl;

  Screen() = default;
  // The application's screen: a window titled `name` of `physicalExtent` pixels (full screen when asked)
  // with `depth` bits of colour, drawn through the display driver named `displayDriver` (empty: the one the
  // setting JDRAW_DISPLAY_DRIVER names, else "DX8") with the keys of the input driver `inputDriver` (empty:
  // "Win32"). Headless runs draw into a surface of that size. Invalid when the application has a screen
  // already, or when the window or the renderer cannot be made.
  static Screen create(const char* name, const Text& displayDriver, const Text& inputDriver,
                       const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                       unsigned int depth, bool fullScreen);
  // The same in a window of the OS driver `osDriver` (null or empty: "Win32"), never full screen. A record
  // that names a native window on entry (an X11 window id) has the screen draw into that window, whose
  // input stays its owner's; otherwise the OS driver opens a window of its own, which also gives the input.
  // The record is then filled by the OS driver: the native handle (the window drawn into, 0 for a headless
  // surface) and its device. A headless screen keeps its last frame (`lastFrame`).
  static Screen create(Draw::WindowInfo* window, const char* osDriver, const char* displayDriver,
                       const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                       unsigned int depth);

  bool valid() const { return impl_ != nullptr; }
  bool operator==(const Screen& other) const { return impl_ == other.impl_; }
  // The layer must be on this screen; an invalid layer takes the focus away.
  unsigned int setKeyboardFocus(const Layer& layer);
  Layer keyboardFocus() const;
  // As the keyboard focus, for the pointer.
  unsigned int setMouseFocus(const Layer& layer);
  Layer mouseFocus() const;
  // (width / height, 1) of the window in pixels; (0, 0) for an invalid screen.
  Maths::Vec2<float> physicalAspect() const;
  Maths::Vec2<float> physicalExtent() const;
  Maths::Vec2<float> virtualExtent() const;
  // Resizes the window; the layers keep their places in the virtual extent.
  unsigned int setPhysicalExtent(const Maths::Vec2<float>& extent);

  // The renderer's statistics since their last reset: 0 triangles drawn, 1 frames per second, 2 shaders and
  // 3 materials drawn through (one of each per model drawn), each reset on its own. 0 for another number.
  unsigned int readCounter(unsigned int counter) const;
  void resetCounter(unsigned int counter);
  // A screen in a headless surface keeps its last frame: `width` x `height` pixels of 4 bytes (blue, green,
  // red, alpha), rows from the top. Null, with (0, 0), before the first frame or for a screen in a window.
  const unsigned char* lastFrame(unsigned int& width, unsigned int& height) const;

  Impl* impl() const { return impl_.get(); }

 private:
  friend class Application;
  explicit Screen(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  static Screen open(Draw::WindowInfo* window, const char* name, const char* displayDriver, const char* inputDriver,
                     const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                     unsigned int depth, bool fullScreen);

  std::shared_ptr<Impl> impl_;
};

}  // namespace J
