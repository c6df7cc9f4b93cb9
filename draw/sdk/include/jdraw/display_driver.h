// A display driver: the "Display" driver of jdevices that makes a display device for a window. The renderer
// looks it up by name and owns the device it opens.
#pragma once

#include "jdevices/driver.h"
#include "jdraw/driver_types.h"

namespace Draw {

class DisplayDevice;
class EventQueue;

class DisplayDriver : public J::Driver {
 public:
  explicit DisplayDriver(const char* name) : J::Driver(name) {}

  // A new device for the window description, or null when none can be made. The device keeps a counted
  // reference to the queue and posts its window's events into it; the caller owns the device.
  virtual DisplayDevice* open(WindowInfo* window, EventQueue* events) = 0;
};

}  // namespace Draw
