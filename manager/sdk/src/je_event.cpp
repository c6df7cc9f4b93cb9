/*
 * Constructors fix an event's type when it is made; listener lists read that type to choose which
 * listener interface gets the event.
 */
#include "jemanager/je_event.h"

namespace JEditor {

JeEvent::JeEvent(int type) : type_(static_cast<std::uint16_t>(type)) {}
JeEvent::~JeEvent() = default;

PointerEvent::PointerEvent(bool keepFields) : JeEvent(kPointerEvent) {
  // clear() leaves the type alone, so a cleared event is still a pointer event.
  if (!keepFields) clear();
}

PointerEvent::~PointerEvent() = default;

// The downcast is unchecked: a pointer event's router must be a PointerRouter.
PointerRouter& PointerEvent::router() const {
  return *static_cast<PointerRouter*>(const_cast<PointerEvent*>(this)->JeEvent::router());
}

void PointerEvent::clear() {
  bstate_ = 0;
  changes_ = 0;
  layer_ = nullptr;
  screenPos_ = Maths::Vec2<float>(0.0f, 0.0f);
  layerPos_ = Maths::Vec2<float>(0.0f, 0.0f);
  dwheel_ = 0.0f;
  angleDelta_ = Maths::Vec2<float>(0.0f, 0.0f);
}

KeyEvent::KeyEvent(std::uint16_t code, std::uint32_t value) : JeEvent(kKeyEvent), value_(value) { setCode(code); }
KeyEvent::~KeyEvent() = default;

EventRouter::~EventRouter() = default;

}  // namespace JEditor
