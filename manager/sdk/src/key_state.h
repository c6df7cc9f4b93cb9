// Which modifier keys are down, asked by X keysym. The application asks its key state on every tick; tests put
// a state of their own in its place. The one in place at first keeps the modifier keys of the key events the
// application saw (their native keysyms), and lets go of those that the window system says are up: in the
// modifiers of a key or mouse button event, or when asked as the keys are refreshed.
#pragma once

#include <QtCore/Qt>

#include <set>

#include "jemanager/export.h"

class QInputEvent;

namespace JEditor {

// The X keysyms of the six modifier keys.
enum ModifierKeysym : unsigned int {
  kShiftLKeysym = 0xFFE1,
  kShiftRKeysym = 0xFFE2,
  kControlLKeysym = 0xFFE3,
  kControlRKeysym = 0xFFE4,
  kAltLKeysym = 0xFFE9,
  kAltRKeysym = 0xFFEA,
};

class JEMANAGER_API KeyState {
 public:
  virtual ~KeyState();
  // A key or mouse button event that the application saw, before it is delivered.
  virtual void observe(const QInputEvent& event) = 0;
  // Before the keys are asked once each.
  virtual void refresh() = 0;
  virtual bool isDown(unsigned int keysym) = 0;
};

class JEMANAGER_API SeenKeys : public KeyState {
 public:
  void observe(const QInputEvent& event) override;
  void refresh() override;
  bool isDown(unsigned int keysym) override;

 private:
  // Lets go of the keys whose modifier is not held, but for `pressed`.
  void keepHeld(Qt::KeyboardModifiers held, unsigned int pressed = 0);

  std::set<unsigned int> down_;
};

}  // namespace JEditor
