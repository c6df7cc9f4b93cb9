/*
 * Breaks a combined pointer event into single changes and hands pointer and key events to one
 * handler per code. For pointers, onEvent calls unpackPointerEvent, which sends each change
 * through deliver to onUnpackedEvent, where SplitPointerListener picks the handler. Key events
 * need no unpacking and go straight to theirs.
 */
#include "jemanager/event_listener.h"

namespace JEditor {

EventListenerBase::~EventListenerBase() = default;

int UnpackedPointerListener::onEvent(PointerEvent& event) { return unpackPointerEvent(event); }

namespace {

// The same event object is rewritten for each delivery, so a listener that keeps an event must
// copy it.
void deliver(UnpackedPointerListener& listener, PointerEvent& event, std::uint32_t change, PointerCode code) {
  event.setChanges(change);
  event.setCode(code);
  listener.onUnpackedEvent(event);
}

// The changes of buttons, inside and focus, after the position, motion and wheel.
void deliverStateChanges(UnpackedPointerListener& listener, PointerEvent& event, std::uint32_t c,
                         std::uint32_t s) {
  if (c & kWheelChange) deliver(listener, event, kWheelChange, kWheel);
  // The low eight bits are the buttons. With a value of 5 the loop delivers bits 1 and 4 and skips
  // 2; the state bit tells down from up.
  const std::uint32_t buttons = c & 0xFF;
  for (std::uint32_t b = 1; b <= buttons; b <<= 1) {
    if (c & b) deliver(listener, event, b, (s & b) ? kButtonDown : kButtonUp);
  }
  // These two look at the state and not at the change.
  if (!(s & kInside)) deliver(listener, event, kInside, kNotInside);
  if (!(s & kFocus)) deliver(listener, event, kFocus, kFocusChange);
}

}  // namespace

int UnpackedPointerListener::unpackPointerEvent(PointerEvent& event) {
  const std::uint32_t c = event.changes();
  const std::uint32_t s = event.bstate();
  // A focus gained is told before everything else, a focus lost after everything else.
  if (c & s & kFocus) deliver(*this, event, kFocus, kFocusChange);
  // An event with motion as its only change stops after that one delivery.
  bool onlyMotion = false;
  if (c & kPositionedChange) {
    deliver(*this, event, kPositionedChange, kPositioned);
    onlyMotion = c == kPositionedChange;
  } else if (c & kMovedChange) {
    deliver(*this, event, kMovedChange, kMoved);
    onlyMotion = c == kMovedChange;
  }
  if (!onlyMotion) deliverStateChanges(*this, event, c, s);
  // The deliveries have overwritten the changes and the code, so the caller gets the full set
  // back.
  event.setChanges(c);
  event.setCode(kCombined);
  return 0;
}

void SplitPointerListener::onUnpackedEvent(const PointerEvent& event) {
  switch (event.code()) {
    case kPositioned: onPosition(event); break;
    case kMoved: onMove(event); break;
    case kButtonDown: onButtonPress(event); break;
    case kButtonUp: onButtonRelease(event); break;
    case kWheel: onWheel(event); break;
    case kNotInside: onLeave(event); break;
    case kFocusChange: onFocusChange(event); break;
    default: break;
  }
}

int SplitKeyListener::onEvent(KeyEvent& event) { return splitKeyEvent(event); }

// The handler's result is passed on to the caller; an unknown code gives 0.
int SplitKeyListener::splitKeyEvent(KeyEvent& event) {
  switch (event.code()) {
    case kKeyPressed: return onKeyPress(event);
    case kKeyReleased: return onKeyRelease(event);
    case kKeyFocus: return onKeyFocus(event);
    case kKeyCharacter: return onKeyValue(event);
    default: return 0;
  }
}

}  // namespace JEditor
