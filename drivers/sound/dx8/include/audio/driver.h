// A sound driver: the "Sound" driver of jdevices that makes sound devices. Whoever wants sound looks it up
// by name and holds the device it makes.
#pragma once

#include "audio/device.h"
#include "jdevices/driver.h"
#include "jutils/object.h"

namespace Audio {

class Driver : public J::Driver, public Utils::Object {
 public:
  explicit Driver(const char* name) : J::Driver(name) {}

  // A new, closed device.
  virtual Utils::Ref<Device> createDevice() = 0;
};

}  // namespace Audio
