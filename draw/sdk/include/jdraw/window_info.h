// What the creation of an engine screen tells about the window it draws into, written by the OS driver that
// opens the window.
#pragma once

namespace Draw {

struct OSWindow;

struct WindowInfo {
  // The native window: an X11 window id, 0 for a headless screen.
  unsigned long window = 0;
  // The window device, while the screen lives; a headless window takes the events posted to it here.
  OSWindow* device = nullptr;
};

}  // namespace Draw
