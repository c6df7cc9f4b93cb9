// The input events of the editor's 3-D screen: pointer events, combined so that one event may tell several
// changes, and key events. Routers deliver pointer events and let a listener take the pointer capture through
// the event's delivery record.
#pragma once

#include <cstdint>

#include "jemanager/export.h"
#include "jmaths/vec.h"

namespace JEditor {

class JeLayer;
class EventRouter;
class PointerRouter;
class JeEvent;

// Bits of a pointer event's state and changes.
enum PointerBits : std::uint32_t {
  kLeftButton = 0x00000001,
  kRightButton = 0x00000002,
  kMiddleButton = 0x00000004,
  kInside = 0x01000000,
  kCaptureOther = 0x02000000,
  kCaptured = 0x04000000,
  kFocus = 0x08000000,
  kMovedChange = 0x20000000,
  kWheelChange = 0x40000000,
  kPositionedChange = 0x80000000,
  kCaptureBits = kCaptureOther | kCaptured,
};

// Kinds of event and kinds of pointer and key event.
enum EventType : std::uint16_t { kEmptyEvent = 0, kPointerEvent = 2, kKeyEvent = 3 };
enum PointerCode : std::uint16_t {
  kCombined = 1,
  kPositioned = 2,
  kMoved = 3,
  kButtonDown = 4,
  kButtonUp = 5,
  kWheel = 6,
  kNotInside = 7,
  kFocusChange = 8,
};
enum KeyCode : std::uint16_t { kKeyPressed = 1, kKeyReleased = 2, kKeyFocus = 3, kKeyCharacter = 4 };

// The record a router keeps while it delivers one event; a listener hands it back to take the capture.
struct ContextLink {
  EventRouter* router;
  void* reserved1;
  void* reserved2;
  JeEvent* event;
};

class JEMANAGER_API JeEvent {
 public:
  explicit JeEvent(int type);
  JeEvent(const JeEvent& other) = default;
  JeEvent& operator=(const JeEvent& other) = default;
  virtual ~JeEvent();

  std::uint16_t type() const { return type_; }
  std::uint16_t code() const { return code_; }
  EventRouter*& router() { return router_; }
  ContextLink* context() const { return context_; }

  void setCode(std::uint16_t code) { code_ = code; }
  void setContext(ContextLink* context) { context_ = context; }

 private:
  double unused_ = 0.0;
  std::uint16_t type_;
  std::uint16_t code_ = 0;
  EventRouter* router_ = nullptr;
  ContextLink* context_ = nullptr;
};

class JEMANAGER_API PointerEvent : public JeEvent {
 public:
  // Unless `keepFields`, the state, changes, layer, positions and movements start at zero.
  explicit PointerEvent(bool keepFields = false);
  PointerEvent(const PointerEvent& other) = default;
  PointerEvent& operator=(const PointerEvent& other) = default;
  ~PointerEvent() override;

  PointerRouter& router() const;

  std::uint32_t bstate() const { return bstate_; }
  std::uint32_t changes() const { return changes_; }
  std::uint32_t isOn(std::uint32_t m) const { return bstate_ & m; }
  std::uint32_t isOff(std::uint32_t m) const { return ~bstate_ & m; }
  bool allOn(std::uint32_t m) const { return isOff(m) == 0; }
  bool allOff(std::uint32_t m) const { return isOn(m) == 0; }
  std::uint32_t changed(std::uint32_t m) const { return changes_ & m; }
  std::uint32_t wentOn(std::uint32_t m) const { return changes_ & bstate_ & m; }
  std::uint32_t wentOff(std::uint32_t m) const { return changes_ & ~bstate_ & m; }
  std::uint32_t positioned() const { return changes_ & kPositionedChange; }
  std::uint32_t moved() const { return changes_ & kMovedChange; }
  std::uint32_t hasCapture() const { return bstate_ & kCaptureBits; }
  std::uint32_t inside() const { return bstate_ & kInside; }
  std::uint32_t focusGained() const { return changes_ & bstate_ & kFocus; }
  std::uint32_t focusLost() const { return ~bstate_ & kFocus; }

  JeLayer* layer() const { return layer_; }
  Maths::Vec2<float> screenPos() const { return screenPos_; }
  Maths::Vec2<float> layerPos() const { return layerPos_; }
  float dwheel() const { return dwheel_; }
  Maths::Vec2<float> angleDelta() const { return angleDelta_; }
  void angleDelta(Maths::Vec2<float>& delta) const { delta = angleDelta_; }

  // Written by the producers of pointer events.
  void setBstate(std::uint32_t state) { bstate_ = state; }
  void setChanges(std::uint32_t changes) { changes_ = changes; }
  void setLayer(JeLayer* layer) { layer_ = layer; }
  void setScreenPos(Maths::Vec2<float> position) { screenPos_ = position; }
  void setLayerPos(Maths::Vec2<float> position) { layerPos_ = position; }
  void setDwheel(float amount) { dwheel_ = amount; }
  void setAngleDelta(Maths::Vec2<float> delta) { angleDelta_ = delta; }

 private:
  void clear();

  std::uint32_t bstate_;
  std::uint32_t changes_;
  JeLayer* layer_;
  Maths::Vec2<float> screenPos_;
  Maths::Vec2<float> layerPos_;
  float dwheel_;
  Maths::Vec2<float> angleDelta_;
};

class JEMANAGER_API KeyEvent : public JeEvent {
 public:
  KeyEvent(std::uint16_t code, std::uint32_t value);
  ~KeyEvent() override;
  std::uint32_t value() const { return value_; }

 private:
  std::uint32_t value_;
};

class JEMANAGER_API EventRouter {
 public:
  virtual ~EventRouter();
};

class JEMANAGER_API PointerRouter : public EventRouter {
 public:
  // Takes the pointer for the buttons of `buttons`; not negative on success.
  virtual int capture(ContextLink* context, unsigned int buttons) = 0;
  virtual void release(ContextLink* context) = 0;
};

}  // namespace JEditor
