// The editor's application object: the toolkit's application that also watches the window system's events
// for the modifier keys, keeps the modifier word, captures the pointer for the 3-D screen and owns the tick
// handler. It never consumes an event it watches.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QApplication>

#include <memory>

#include "jemanager/os_event_munger.h"
#include "key_state.h"

namespace JEditor {

class TickHandler;

class JEMANAGER_API JeQtApp : public QApplication, public OsEventMunger {
 public:
  JeQtApp(int& argc, char** argv);
  // Shows the pointer again when a capture hid it.
  ~JeQtApp() override;
  JeQtApp(const JeQtApp&) = delete;
  JeQtApp& operator=(const JeQtApp&) = delete;

  // The application object made by Manager::initQt, or null.
  static JeQtApp* instance();

  void setScreenEventMunger(ScreenEventMunger* munger) { munger_ = munger; }
  ScreenEventMunger* screenEventMunger() const { return munger_; }
  TickHandler* tickHandler() const { return tickHandler_; }

  // Sets the bit of each of the six modifier keys that is down and clears it for each that is up.
  void refreshModifiers();
  // The watch on the window system's events: an application state change clears the modifier word and
  // refreshes it, a mouse button refreshes it. Always false: the event goes on.
  bool winEventFilter(QEvent* event);
  // Puts the key state in place of the one before, which it gives back.
  std::unique_ptr<KeyState> setKeyState(std::unique_ptr<KeyState> keyState);

  bool notify(QObject* receiver, QEvent* event) override;

  bool pointerInWindow() override;
  unsigned int modifiers() override { return modifiers_; }
  int beginCapture(unsigned int buttons) override;
  bool captureDelta(Maths::Vec2<float>& delta) override;
  void endCapture() override;

 private:
  ScreenEventMunger* munger_ = nullptr;
  uint32_t modifiers_ = 0;
  TickHandler* tickHandler_;
  QPoint capturePosition_;
  bool cursorHidden_ = false;
  std::unique_ptr<KeyState> keyState_;
};

}  // namespace JEditor
