// The two drivers named "Recorder" that the library registers when it loads: the display driver, which
// opens recording devices, and the input driver, whose devices post the script's input events.
#pragma once

#include "jdraw/display_driver.h"
#include "jdraw/input_driver.h"

namespace DisplayRecorder {

class RecordingDisplayDriver : public Draw::DisplayDriver {
 public:
  RecordingDisplayDriver();
  Draw::DisplayDevice* open(Draw::WindowInfo* window, Draw::EventQueue* events) override;
};

class RecordingInputDriver : public Draw::InputDriver {
 public:
  RecordingInputDriver();
  bool ready() override;
  Utils::Ref<Draw::InputDevice> open(Draw::OSWindow* window, void* value, Draw::EventQueue* events) override;
  void attach(Draw::OSWindow* window, void* value, Draw::EventQueue* events, void* secondValue) override;
};

}  // namespace DisplayRecorder
