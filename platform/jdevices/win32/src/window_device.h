// What both kinds of window device share: the window handle that names their record, the event handlers by
// kind, and the events waiting for the next processMessages.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "oswin32/os_window.h"
#include "oswin32/window_record.h"

namespace OSWin32 {

class WindowDevice : public Draw::OSWindow, public WindowRecord {
 public:
  WindowDevice();
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  HWND* windowHandle() override { return &handle_; }
  void processMessages() override;
  void addEventHandler(Draw::WindowEventHandler handler, void* context, uint32_t kind, const char* name) override;
  void removeEventHandler(Draw::WindowEventHandler handler, void* context, uint32_t kind) override;
  void postEvent(const Draw::WindowEvent& event) override;
  void windowRect(int32_t out[4]) override;

  void retain() override { incRef(); }
  void releaseRecord() override;

 protected:
  // Moves what the platform's window received into the pending events.
  virtual void collectEvents() {}
  void post(uint32_t kind, uint32_t subKind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);

 private:
  struct Handler {
    Draw::WindowEventHandler handler;
    void* context;
    uint32_t kind;
    std::string name;
  };

  HWND handle_;
  std::vector<Handler> handlers_;
  std::deque<Draw::WindowEvent> pending_;
};

}  // namespace OSWin32
