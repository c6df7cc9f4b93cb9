// What the screen window asks of the screen tool that owns it: the full-screen state, which the tool keeps.
#pragma once

namespace JEditor {

class Screen {
 public:
  virtual ~Screen() = default;
  virtual bool fullscreenToggle() = 0;
  virtual void setFullscreenToggle(bool on) = 0;
};

}  // namespace JEditor
