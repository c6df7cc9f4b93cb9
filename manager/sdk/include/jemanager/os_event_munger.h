// The two sides of the 3-D screen's pointer work. The application object is the one OsEventMunger: it knows
// the modifier keys held, whether the pointer is over the screen's window, and captures the pointer for
// dragging. The engine screen is the ScreenEventMunger that the application turns over once a tick.
#pragma once

#include <QtGui/qwindowdefs.h>

#include "jemanager/export.h"
#include "jmaths/vec.h"

namespace JEditor {

// Bits of the modifier word, one for each key held down.
enum ModifierKey : unsigned int {
  kLeftShift = 0x100,
  kRightShift = 0x200,
  kLeftControl = 0x400,
  kRightControl = 0x800,
  kLeftAlt = 0x1000,
  kRightAlt = 0x2000,
};

class JEMANAGER_API OsEventMunger {
 public:
  virtual ~OsEventMunger();
  // Whether the pointer is over the installed screen's window, or that window holds the pointer grab.
  virtual bool pointerInWindow() = 0;
  // The modifier word (ModifierKey bits) as of the last tick.
  virtual unsigned int modifiers() = 0;
  // Remembers where the pointer is and hides it; the button mask is not used. Returns 0.
  virtual int beginCapture(unsigned int buttons) = 0;
  // The pointer's move since the capture began, in radians of the screen's view (y grows upwards), and puts
  // the pointer back. False, with `delta` as it was, when no screen is installed.
  virtual bool captureDelta(Maths::Vec2<float>& delta) = 0;
  // Shows the pointer again.
  virtual void endCapture() = 0;
};

class JEMANAGER_API ScreenEventMunger {
 public:
  virtual ~ScreenEventMunger();
  // The screen's work of one tick: it posts the pointer events queued since the last tick.
  virtual void dispatchEvents() = 0;
  // The native window of the screen.
  virtual WId window() = 0;
  // The angle of the screen's view that one pixel spans, across and up, in radians.
  virtual Maths::Vec2<float> pixelViewAngle() = 0;
};

}  // namespace JEditor
