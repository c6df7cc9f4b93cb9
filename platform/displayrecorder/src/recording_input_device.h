// An input device of the recording input driver: posts the script's input events into its queue, in order,
// from a thread of its own that the device waits for when it goes.
#pragma once

#include <vector>

#include "jdraw/event_queue.h"
#include "jdraw/input_driver.h"
#include "jsys/task.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingInputDevice : public Draw::InputDevice {
 public:
  RecordingInputDevice(Draw::EventQueue* events, const std::vector<Draw::Event>& toPost);
  ~RecordingInputDevice() override;

  bool isOpen() override;

 private:
  static int post(void* device);

  Utils::Ref<Draw::EventQueue> events_;
  std::vector<Draw::Event> toPost_;
  JIF_TaskId poster_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
