// What the creation of an engine screen tells about the window it draws into.
#pragma once

namespace Draw {

struct WindowInfo {
  // The native window: an X11 window id, 0 for a headless screen.
  unsigned long window = 0;
};

}  // namespace Draw
