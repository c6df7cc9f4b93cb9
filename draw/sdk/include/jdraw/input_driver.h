// An input driver: the "Input" driver of jdevices that turns a window's input into events of the window's
// event queue. The renderer uses a driver only when it reports itself ready, then either opens a device on
// the window or attaches the driver to it.
#pragma once

#include "jdevices/driver.h"
#include "jdraw/driver_types.h"
#include "jutils/object.h"

namespace Draw {

class EventQueue;

// An open input device of a window. Counted.
class InputDevice : public Utils::Object {
 public:
  virtual bool isOpen() = 0;
};

class InputDriver : public J::Driver {
 public:
  explicit InputDriver(const char* name) : J::Driver(name) {}

  virtual bool ready() = 0;
  // A device that posts the window's input into the queue (keeping a counted reference to it), or null.
  virtual Utils::Ref<InputDevice> open(OSWindow* window, void* value, EventQueue* events) = 0;
  // Lets the driver post the window's input into the queue without a device of the caller's.
  virtual void attach(OSWindow* window, void* value, EventQueue* events, void* secondValue) = 0;
};

}  // namespace Draw
