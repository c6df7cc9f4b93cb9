// What the sound device asks of the "OS" driver of jdevices: a window device for a window of its own when
// the caller gives none, and the native handle of a window for the cooperative level.
#pragma once

#include <cstdint>

#include "jdevices/driver.h"
#include "jutils/object.h"
#include "win32/types.h"

namespace Audio {

class OSWindow : public Utils::Object {
 public:
  virtual bool isOpen() = 0;
  // Where the window's native handle is kept.
  virtual HWND* windowHandle() = 0;
};

class OSDriver : public J::Driver {
 public:
  explicit OSDriver(const char* name) : J::Driver(name) {}

  // A window device for the description (null: none), the name, two words of the driver's, the size and
  // the full-screen flag; null when none can be made.
  virtual Utils::Ref<OSWindow> open(void* description, const char* name, uint32_t word1, uint32_t word2,
                                    uint32_t width, uint32_t height, bool fullScreen) = 0;
};

}  // namespace Audio
