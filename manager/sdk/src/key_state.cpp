/*
 * Keeps the set of modifier keys that are down, by keysym. Key presses add to it and releases take
 * away; each observed event and each refresh() then sweeps out keys whose modifier is no longer
 * held.
 */
#include "key_state.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>

namespace JEditor {

namespace {

// Left and right keys share one modifier, so the sweep cannot tell them apart: while Shift is
// held, both Shift entries stay.
Qt::KeyboardModifier modifierOf(unsigned int keysym) {
  switch (keysym) {
    case kShiftLKeysym:
    case kShiftRKeysym: return Qt::ShiftModifier;
    case kControlLKeysym:
    case kControlRKeysym: return Qt::ControlModifier;
    case kAltLKeysym:
    case kAltRKeysym: return Qt::AltModifier;
    default: return Qt::NoModifier;
  }
}

}  // namespace

KeyState::~KeyState() = default;

void SeenKeys::observe(const QInputEvent& event) {
  unsigned int pressed = 0;
  if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) {
    const unsigned int keysym = static_cast<const QKeyEvent&>(event).nativeVirtualKey();
    if (modifierOf(keysym) != Qt::NoModifier && event.type() == QEvent::KeyPress) {
      down_.insert(keysym);
      pressed = keysym;
    } else {
      down_.erase(keysym);
    }
  }
  // A press may carry the modifiers from before it, so the key just pressed is exempt from the
  // sweep; otherwise it could be dropped at once.
  keepHeld(event.modifiers(), pressed);
}

void SeenKeys::refresh() { keepHeld(QGuiApplication::queryKeyboardModifiers()); }

// A key whose modifier the window system says is up was released where the application did not see it.
void SeenKeys::keepHeld(Qt::KeyboardModifiers held, unsigned int pressed) {
  for (auto key = down_.begin(); key != down_.end();) {
    key = *key == pressed || held.testFlag(modifierOf(*key)) ? std::next(key) : down_.erase(key);
  }
}

bool SeenKeys::isDown(unsigned int keysym) { return down_.count(keysym) != 0; }

}  // namespace JEditor
