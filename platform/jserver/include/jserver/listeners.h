// What the application tells the program while its loop runs: every tick and the request to close
// (application listeners), the keys pressed and released on a layer with the keyboard focus (keyboard
// listeners), and other instances entering and leaving the box of a watched instance (bounds listeners).
// Every operation does nothing unless overridden; the results of the keyboard operations are not read.
#pragma once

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

// Key codes are X keysym values: printable keys their character codes, others 0xFFxx (0xFF52 up, ...).
class JSERVER_API KeyboardListener {
 public:
  virtual ~KeyboardListener();
  virtual unsigned int onKeyPress(const Layer& layer, unsigned int key);
  virtual unsigned int onKeyRelease(const Layer& layer, unsigned int key);
};

class JSERVER_API BoundsListener {
 public:
  virtual ~BoundsListener();
  virtual void onEnter(const BoundsReactor& reactor, const Instance& other);
  virtual void onLeave(const BoundsReactor& reactor, const Instance& other);
};

}  // namespace J
