/*
 * Ties the listener's place in the screen's pointer list to the screen's signals.
 */
#include "vis/screen_listener.h"

namespace JEditor {

void ScreenListener::listenTo(Screen* screen, QObject& context) {
  screen_ = screen;
  if (!screen) return;
  // Both lambdas hold a bare `this`, so the listener must be alive whenever they run.
  QObject::connect(screen, &Screen::screenCreated, &context, [screen, this] { screen->addPointerListener(*this); });
  QObject::connect(screen, &Screen::destroyingScreen, &context, [screen, this] {
    screen->removePointerListener(*this);
  });
}

void ScreenListener::stopListening() {
  if (listed_ && screen_) screen_->removePointerListener(*this);
}

}  // namespace JEditor
