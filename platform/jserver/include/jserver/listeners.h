// What the application tells the program while its loop runs: every tick and the request to close
// (application listeners), the keys pressed and released and the characters typed on the layer with the
// keyboard focus (keyboard listeners), the pointer on the layer with the mouse focus (mouse listeners), and
// other instances entering and leaving the box of a watched instance (bounds listeners). Every operation does
// nothing unless overridden; the results of the keyboard and mouse operations are not read.
#pragma once

#include "jmaths/vec.h"
#include "jserver/export.h"

namespace J {

class BoundsReactor;
class Instance;
class Layer;

class JSERVER_API ApplicationListener {
 public:
  virtual ~ApplicationListener();
  // Once a tick, after the world moved and before the screen is drawn, with the application time.
  virtual void onTick(double time);
  // The user asked to close the screen's window.
  virtual void onClose();
};

// Key codes are X keysym values: printable keys their character codes, others 0xFFxx (0xFF52 up, ...). A
// press of a printable key is followed by the character it types (letters in capitals under Shift or Caps
// Lock). The layer that gains or loses the keyboard focus is told so.
class JSERVER_API KeyboardListener {
 public:
  virtual ~KeyboardListener();
  virtual unsigned int onKeyPress(const Layer& layer, unsigned int key);
  virtual unsigned int onKeyRelease(const Layer& layer, unsigned int key);
  virtual unsigned int onKeyFocus(const Layer& layer, bool gained);
  virtual unsigned int onKeyValue(const Layer& layer, char character);
};

// The pointer on the layer with the mouse focus, wherever it is on the window: positions in the layer's and
// in the virtual screen's coordinates, buttons as the bits 1 (left), 2 (right) and 4 (middle). Each motion
// gives onPosition, then onMove with the motion in virtual units; the wheel gives its vertical steps. The
// layer that gains or loses the mouse focus is told so.
class JSERVER_API MouseListener {
 public:
  virtual ~MouseListener();
  virtual unsigned int onButtonPress(const Layer& layer, const Maths::Vec2<float>& layerPos,
                                     const Maths::Vec2<float>& screenPos, unsigned int buttons);
  virtual unsigned int onButtonRelease(const Layer& layer, const Maths::Vec2<float>& layerPos,
                                       const Maths::Vec2<float>& screenPos, unsigned int buttons);
  virtual unsigned int onPosition(const Layer& layer, const Maths::Vec2<float>& layerPos,
                                  const Maths::Vec2<float>& screenPos);
  virtual unsigned int onMove(const Layer& layer, const Maths::Vec2<float>& position);
  virtual unsigned int onWheel(const Layer& layer, float amount);
  virtual unsigned int onMouseFocus(const Layer& layer, bool gained);
};

class JSERVER_API BoundsListener {
 public:
  virtual ~BoundsListener();
  virtual void onEnter(const BoundsReactor& reactor, const Instance& other);
  virtual void onLeave(const BoundsReactor& reactor, const Instance& other);
};

}  // namespace J
