// Which pointer buttons went down and up between two events, by the buttons each event says are held: a press
// that comes with the pointer entering the layer shows only in the state, not among the changes.
#pragma once

#include <cstdint>

#include "jemanager/je_event.h"

namespace JEditor {

class ButtonEdges {
 public:
  static constexpr std::uint32_t kButtons = kLeftButton | kRightButton | kMiddleButton;

  // Takes the event's held buttons; afterwards pressed() and released() tell what changed.
  void take(const PointerEvent& event) {
    const std::uint32_t now = event.bstate() & kButtons;
    pressed_ = now & ~held_;
    released_ = held_ & ~now;
    held_ = now;
  }
  std::uint32_t pressed() const { return pressed_; }
  std::uint32_t released() const { return released_; }
  std::uint32_t held() const { return held_; }

 private:
  std::uint32_t held_ = 0;
  std::uint32_t pressed_ = 0;
  std::uint32_t released_ = 0;
};

}  // namespace JEditor
