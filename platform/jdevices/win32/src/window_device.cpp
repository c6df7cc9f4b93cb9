/*
 * Queues window events and hands them to the handlers registered for their kind. Events enter
 * through post and postEvent and wait in pending_ until processMessages, which first calls
 * collectEvents so that a derived window can add its own.
 */
#include "window_device.h"

#include <algorithm>

namespace OSWin32 {

WindowDevice::WindowDevice() : handle_(static_cast<WindowRecord*>(this)) {}

WindowDevice::~WindowDevice() = default;

void WindowDevice::releaseRecord() {
  // Deletes the object itself at the last reference, so a caller must not touch the window after
  // its own release.
  if (decRef() == 0) delete this;
}

void WindowDevice::processMessages() {
  collectEvents();
  while (!pending_.empty()) {
    // Copied and removed before the handlers run: an event that a handler posts joins the end and
    // is still handled in this call.
    const Draw::WindowEvent event = pending_.front();
    pending_.pop_front();
    // A handler may add or remove handlers while it runs.
    const std::vector<Handler> handlers = handlers_;
    // A handler removed while this event is handed out is still called from the copy.
    for (const Handler& entry : handlers) {
      if (entry.kind == event.kind) entry.handler(entry.context, event);
    }
  }
}

void WindowDevice::addEventHandler(Draw::WindowEventHandler handler, void* context, uint32_t kind,
                                   const char* name) {
  if (handler) handlers_.push_back({handler, context, kind, name ? name : ""});
}

void WindowDevice::removeEventHandler(Draw::WindowEventHandler handler, void* context, uint32_t kind) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [&](const Handler& entry) {
                                   return entry.handler == handler && entry.context == context && entry.kind == kind;
                                 }),
                  handlers_.end());
}

void WindowDevice::postEvent(const Draw::WindowEvent& event) {
  Draw::WindowEvent copy = event;
  copy.window = this;
  pending_.push_back(copy);
}

void WindowDevice::post(uint32_t kind, uint32_t subKind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  pending_.push_back({kind, subKind, this, {a, b, c, d}});
}

void WindowDevice::windowRect(int32_t out[4]) {
  int32_t width = 0, height = 0;
  clientSize(width, height);
  out[0] = 0;
  out[1] = 0;
  out[2] = width;
  out[3] = height;
}

}  // namespace OSWin32
