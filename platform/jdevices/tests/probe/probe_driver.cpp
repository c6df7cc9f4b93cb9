// A driver library of the tests: registers one "Display" and one "Sound" driver named "Probe" when it loads.
#include "jdevices/driver_manager.h"

namespace {

class ProbeDriver : public J::Driver {
 public:
  explicit ProbeDriver(const char* kind) : J::Driver("Probe") { J::DriverManager::add(kind, this); }
};

ProbeDriver displayProbe("Display");
ProbeDriver soundProbe("Sound");

}  // namespace
