/*
 * Makes the recording drivers available merely by being loaded: two static objects add themselves
 * to the driver manager as they are constructed. Each open creates its device first and then
 * records a line that names it. The script decides whether a display opens at all and which events
 * an input device will post.
 */
#include "recording_drivers.h"

#include <cstdint>

#include "jdevices/driver_manager.h"
#include "recorder_impl.h"
#include "recording_device.h"
#include "recording_input_device.h"

namespace DisplayRecorder {

namespace {

// Caller values are recorded as numbers.
unsigned long valueOf(const void* value) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value)); }

// The attribute lets the compiler check the arguments against the format, which is parameter 1,
// with the values starting at 2. It sits on a separate declaration because GCC rejects it in this
// position on a definition.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  recorder().record(Recorder::kDriverName, format, arguments);
  va_end(arguments);
}

}  // namespace

RecordingDisplayDriver::RecordingDisplayDriver() : Draw::DisplayDriver(Recorder::kDriverName) {
  J::DriverManager::add("Display", this);
}

Draw::DisplayDevice* RecordingDisplayDriver::open(Draw::WindowInfo* /*window*/, Draw::EventQueue* events) {
  // A refused open still gets its line in the record, with nameOf given null.
  Draw::DisplayDevice* device = script().refuseOpen ? nullptr : new RecordingDevice(events);
  record("open() %s", nameOf(device).c_str());
  return device;
}

RecordingInputDriver::RecordingInputDriver() : Draw::InputDriver(Recorder::kDriverName) {
  J::DriverManager::add("Input", this);
}

bool RecordingInputDriver::ready() { return true; }

Utils::Ref<Draw::InputDevice> RecordingInputDriver::open(Draw::OSWindow* window, void* value,
                                                         Draw::EventQueue* events) {
  // The device may start its posting thread inside this constructor, so events can reach the queue
  // before the openInput line is recorded.
  Utils::Ref<Draw::InputDevice> device(new RecordingInputDevice(events, script().inputEvents));
  record("openInput(%s, 0x%lx) %s", nameOf(window).c_str(), valueOf(value), nameOf(device.get()).c_str());
  return device;
}

void RecordingInputDriver::attach(Draw::OSWindow* window, void* value, Draw::EventQueue* /*events*/,
                                  void* secondValue) {
  record("attachInput(%s, 0x%lx, 0x%lx)", nameOf(window).c_str(), valueOf(value), valueOf(secondValue));
}

namespace {

RecordingDisplayDriver displayDriver;
RecordingInputDriver inputDriver;

}  // namespace

}  // namespace DisplayRecorder
