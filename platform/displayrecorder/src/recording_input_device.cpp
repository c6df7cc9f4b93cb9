/*
 * Starts a task at construction that posts a private copy of the events, and joins it on
 * destruction so that the task never outlives the members it reads.
 */
#include "recording_input_device.h"

namespace DisplayRecorder {

RecordingInputDevice::RecordingInputDevice(Draw::EventQueue* events, const std::vector<Draw::Event>& toPost)
    : events_(events), toPost_(toPost), poster_(0), recorded_("input", static_cast<Draw::InputDevice*>(this)) {
  // Zero in poster_ means there is no task to wait for, so a failed start must restore it.
  if (events_ && !toPost_.empty() && JIF_CreateTask(&RecordingInputDevice::post, this, &poster_, -1, 0) != 0) {
    poster_ = 0;
  }
}

RecordingInputDevice::~RecordingInputDevice() {
  if (poster_ != 0) JIF_WaitTask(poster_);
}

bool RecordingInputDevice::isOpen() { return true; }

int RecordingInputDevice::post(void* device) {
  RecordingInputDevice* self = static_cast<RecordingInputDevice*>(device);
  for (const Draw::Event& event : self->toPost_) self->events_->post(event);
  return 0;
}

}  // namespace DisplayRecorder
