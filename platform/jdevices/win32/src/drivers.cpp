// The "OS" driver "Win32" and the "Input" driver "Win32", registered with jdevices when the library loads.
#include <vector>

#include "headless_window.h"
#include "jdevices/driver_manager.h"
#include "jdraw/input_driver.h"
#include "jdraw/window_info.h"
#include "jsys/config.h"
#include "sdl_window.h"

namespace OSWin32 {

namespace {

bool headlessAsked() {
  int32_t headless = 0;
  return JIF_GetConfigNumber("JDevices.Win32.Headless", &headless) == 0 && headless != 0;
}

class Win32OSDriver final : public J::OSDriver {
 public:
  Win32OSDriver() : J::OSDriver("Win32") { J::DriverManager::add("OS", this); }

  // A window record that names a native window has the screen drawn into it while a display server is
  // reachable; the record, when given, gets the native window and the device.
  Utils::Ref<Draw::OSWindow> open(Draw::WindowInfo* window, const char* name, int32_t x, int32_t y,
                                  unsigned int width, unsigned int height, bool fullScreen) override {
    if (window && window->window != 0 && !headlessAsked() && SdlWindow::videoAvailable()) {
      auto* drawnInto = new SdlWindow(window->window);
      describe(window, drawnInto, drawnInto->nativeWindow());
      return Utils::Ref<Draw::OSWindow>(drawnInto);
    }
    if (!headlessAsked() && SdlWindow::videoAvailable()) {
      auto* shown = new SdlWindow(name, x, y, width, height, fullScreen);
      describe(window, shown, shown->nativeWindow());
      return Utils::Ref<Draw::OSWindow>(shown);
    }
    auto* headless = new HeadlessWindow(width, height, fullScreen);
    describe(window, headless, 0);
    return Utils::Ref<Draw::OSWindow>(headless);
  }

 private:
  static void describe(Draw::WindowInfo* window, Draw::OSWindow* device, unsigned long native) {
    if (!window) return;
    window->window = native;
    window->device = device;
  }
};

// Posts the keyboard and mouse events of a window into a queue while it lives.
class Win32InputDevice final : public Draw::InputDevice {
 public:
  Win32InputDevice(Draw::OSWindow* window, Draw::EventQueue* events) : window_(window), events_(events) {
    for (uint32_t kind : {Draw::kKeyboardKind, Draw::kMouseKind}) {
      window_->addEventHandler(&forward, this, kind, "Win32 input event handler");
    }
  }
  ~Win32InputDevice() override {
    for (uint32_t kind : {Draw::kKeyboardKind, Draw::kMouseKind}) window_->removeEventHandler(&forward, this, kind);
  }
  Win32InputDevice(const Win32InputDevice&) = delete;
  Win32InputDevice& operator=(const Win32InputDevice&) = delete;

  bool isOpen() override { return true; }

 private:
  static void forward(void* context, const Draw::WindowEvent& event) {
    static_cast<Win32InputDevice*>(context)->events_->post(event.toEvent());
  }

  Utils::Ref<Draw::OSWindow> window_;
  Utils::Ref<Draw::EventQueue> events_;
};

class Win32InputDriver final : public Draw::InputDriver {
 public:
  Win32InputDriver() : Draw::InputDriver("Win32") { J::DriverManager::add("Input", this); }

  bool ready() override { return true; }

  Utils::Ref<Draw::InputDevice> open(Draw::OSWindow* window, void* /*value*/, Draw::EventQueue* events) override {
    if (!window || !events) return Utils::Ref<Draw::InputDevice>();
    return Utils::Ref<Draw::InputDevice>(new Win32InputDevice(window, events));
  }

  // The driver keeps the device: the window's input reaches the queue for as long as the process runs.
  void attach(Draw::OSWindow* window, void* value, Draw::EventQueue* events, void* /*secondValue*/) override {
    Utils::Ref<Draw::InputDevice> device = open(window, value, events);
    if (device) attached_.push_back(device);
  }

 private:
  std::vector<Utils::Ref<Draw::InputDevice>> attached_;
};

Win32OSDriver theOSDriver;
Win32InputDriver theInputDriver;

}  // namespace

}  // namespace OSWin32
