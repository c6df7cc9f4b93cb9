// The "OS" driver "Win32" of jdevices and the window devices it opens: a window over SDL2 with its GL context,
// or a headless surface of a size with an EGL context on Mesa's software rasteriser (when no display server
// is reachable, or the setting "JDevices.Win32.Headless" is 1). Window devices deliver their window's events
// to the handlers registered for the events' kind each time their messages are processed.
#pragma once

#include <cstdint>

#include "jdevices/driver.h"
#include "jdraw/driver_types.h"
#include "jdraw/event_queue.h"
#include "jutils/object.h"
#include "win32/types.h"

namespace Draw {

// Sub-kinds of the window events (kind 4, EventQueue::kWindowKind); data words follow each name.
enum WindowEventSubKind : uint32_t {
  kWindowFocus = 13,      // data[0]: 1 gained, 0 lost
  kWindowResized = 14,    // width, height
  kWindowMoved = 15,      // x, y
  kWindowRestored = 16,   // width, height (maximised or restored)
  kWindowClose = 17,      // the user asks to close the window
  kWindowExposed = 18,    // the window must be drawn again
  kWindowMinimised = 19,
};

// Keyboard events (kind 1) and mouse events (kind 2) that the "Input" driver "Win32" posts.
constexpr uint32_t kKeyboardKind = 1;
enum KeyboardSubKind : uint32_t {
  kKeyDown = 1,  // data: key code (SDL's keycode), scan code, modifier bits, repeat flag
  kKeyUp = 2,
};
constexpr uint32_t kMouseKind = 2;
enum MouseSubKind : uint32_t {
  kMouseMove = 1,        // data: x, y, button bits
  kMouseButtonDown = 2,  // x, y, button (1 left, 2 middle, 3 right), clicks
  kMouseButtonUp = 3,
  kMouseWheel = 4,  // horizontal steps, vertical steps (signed)
};

// The record a handler receives: the platform's 28-byte event with the window it came from where the
// platform had a 32-bit reference (word 2).
struct WindowEvent {
  uint32_t kind;
  uint32_t subKind;
  OSWindow* window;
  uint32_t data[4];

  // The queue's copy, with word 2 cleared.
  Event toEvent() const { return {kind, subKind, {0, data[0], data[1], data[2], data[3]}}; }
};

using WindowEventHandler = void (*)(void* context, const WindowEvent& event);

// A window device. Counted.
struct OSWindow : public Utils::Object {
  virtual bool isOpen() = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  // True while the window shows full screen, where losing the focus loses the display.
  virtual bool isActive() = 0;
  // Left, top, right, bottom of the client area.
  virtual void windowRect(int32_t out[4]) = 0;
  virtual HWND* windowHandle() = 0;
  virtual void resize(unsigned int width, unsigned int height) = 0;
  // Delivers the pending events of the window to the handlers of their kind.
  virtual void processMessages() = 0;
  virtual void addEventHandler(WindowEventHandler handler, void* context, uint32_t kind, const char* name) = 0;
  virtual void removeEventHandler(WindowEventHandler handler, void* context, uint32_t kind) = 0;
  // Queues an event as if the window had received it (headless windows get their events this way).
  virtual void postEvent(const WindowEvent& event) = 0;
  virtual bool isHeadless() = 0;
};

}  // namespace Draw

namespace J {

class OSDriver : public Driver {
 public:
  explicit OSDriver(const char* name) : Driver(name) {}
  // A window device, or null. The window description is the caller's and not read here.
  virtual Utils::Ref<Draw::OSWindow> open(Draw::WindowInfo* window, const char* name, int32_t x, int32_t y,
                                          unsigned int width, unsigned int height, bool fullScreen) = 0;
};

}  // namespace J
