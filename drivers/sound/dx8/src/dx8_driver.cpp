// The "Sound" driver "DX8", registered with jdevices as the library loads.
#include "audio/driver.h"
#include "dx8_device.h"
#include "jdevices/driver_manager.h"

namespace Audio {

namespace {

class DX8Driver : public Driver {
 public:
  DX8Driver() : Driver("DX8") { J::DriverManager::add("Sound", this); }

  Utils::Ref<Device> createDevice() override { return Utils::Ref<Device>(new DX8Device); }
};

DX8Driver theDriver;

}  // namespace

}  // namespace Audio
