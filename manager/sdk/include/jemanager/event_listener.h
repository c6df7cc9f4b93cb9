// Listeners of the 3-D screen's input events. Pointer listeners get combined events; unpacked listeners get
// one call per change in a fixed order, and split listeners one handler per kind of change or key event.
#pragma once

#include "jemanager/export.h"
#include "jemanager/je_event.h"

namespace JEditor {

class JEMANAGER_API EventListenerBase {
 public:
  virtual ~EventListenerBase();
  // Told when the listener enters a list and when it leaves one.
  virtual void attached() = 0;
  virtual void detached() = 0;
};

template <class Listener, class Event>
class EventListenerT : public EventListenerBase {
 public:
  void attached() override {}
  void detached() override {}
  // A non-zero result stops the posting and is its result.
  virtual int onEvent(Event& event) = 0;
};

class JEMANAGER_API PointerListener : public EventListenerT<PointerListener, PointerEvent> {};
class JEMANAGER_API KeyListener : public EventListenerT<KeyListener, KeyEvent> {};

class JEMANAGER_API UnpackedPointerListener : public PointerListener {
 public:
  int onEvent(PointerEvent& event) override;
  virtual void onUnpackedEvent(const PointerEvent& event) = 0;

 protected:
  // Calls onUnpackedEvent once for each change of the combined event, then restores its code and changes.
  int unpackPointerEvent(PointerEvent& event);
};

class JEMANAGER_API SplitPointerListener : public UnpackedPointerListener {
 public:
  void onUnpackedEvent(const PointerEvent& event) override;
  virtual void onPosition(const PointerEvent& event) = 0;
  virtual void onMove(const PointerEvent& event) = 0;
  virtual void onButtonPress(const PointerEvent& event) = 0;
  virtual void onButtonRelease(const PointerEvent& event) = 0;
  virtual void onWheel(const PointerEvent& event) = 0;
  virtual void onLeave(const PointerEvent& event) = 0;
  virtual void onFocusChange(const PointerEvent& event) = 0;
};

class JEMANAGER_API SplitKeyListener : public KeyListener {
 public:
  int onEvent(KeyEvent& event) override;
  virtual int onKeyPress(const KeyEvent& event) = 0;
  virtual int onKeyRelease(const KeyEvent& event) = 0;
  virtual int onKeyFocus(const KeyEvent& event) = 0;
  virtual int onKeyValue(const KeyEvent& event) = 0;

 protected:
  int splitKeyEvent(KeyEvent& event);
};

}  // namespace JEditor
