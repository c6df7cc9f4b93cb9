// The display drivers "DX8" (the hardware device) and "DX8 ref" (the reference rasteriser), registered with
// jdevices from global objects when the library loads and never removed.
#include "jdevices/driver_manager.h"
#include "jdisplaydx8/display_device.h"
#include "jdraw/display_driver.h"
#include "render_category.h"

namespace Draw {

namespace {

// Looked up once at load, for the error check.
const int theRenderCategory = Utils::Log::theLog()->getCategory("render");

class DX8DisplayDriver final : public DisplayDriver {
 public:
  DX8DisplayDriver() : DisplayDriver("DX8") { J::DriverManager::add("Display", this); }
  DisplayDevice* open(WindowInfo* /*window*/, EventQueue* events) override {
    return new DX8DisplayDevice(events, D3DDEVTYPE_HAL);
  }
};

class DX8RefDisplayDriver final : public DisplayDriver {
 public:
  DX8RefDisplayDriver() : DisplayDriver("DX8 ref") { J::DriverManager::add("Display", this); }
  DisplayDevice* open(WindowInfo* /*window*/, EventQueue* events) override {
    return new DX8DisplayDevice(events, D3DDEVTYPE_REF);
  }
};

DX8DisplayDriver theHardwareDriver;
DX8RefDisplayDriver theReferenceDriver;

}  // namespace

int renderCategory() { return theRenderCategory; }

}  // namespace Draw
