/*
 * Watches events on their way to the toolkit to keep track of the modifier keys, and captures the
 * pointer for relative movement. notify() shows key and mouse button events to the key state, lets
 * winEventFilter() bring the modifier word up to date, and then delivers the event as usual. A
 * capture remembers where the pointer was; captureDelta() measures from there and puts it back,
 * until endCapture() shows the cursor again.
 */
#include "je_qt_app.h"

#include <QtGui/QCursor>
#include <QtGui/QInputEvent>
#include <QtWidgets/QWidget>

#include "tick_handler.h"

namespace JEditor {

namespace {

JeQtApp* theApplication = nullptr;

struct ModifierBit {
  unsigned int keysym;
  uint32_t bit;
};

constexpr ModifierBit kModifierBits[] = {
    {kShiftLKeysym, kLeftShift},     {kShiftRKeysym, kRightShift}, {kControlLKeysym, kLeftControl},
    {kControlRKeysym, kRightControl}, {kAltLKeysym, kLeftAlt},      {kAltRKeysym, kRightAlt},
};

}  // namespace

OsEventMunger::~OsEventMunger() = default;
ScreenEventMunger::~ScreenEventMunger() = default;

JeQtApp::JeQtApp(int& argc, char** argv)
    : QApplication(argc, argv), tickHandler_(new TickHandler(*this)), keyState_(new SeenKeys) {
  theApplication = this;
}

JeQtApp::~JeQtApp() {
  delete tickHandler_;
  // The override cursor belongs to the toolkit's application, so it is restored while that base
  // object still exists.
  endCapture();
  theApplication = nullptr;
}

JeQtApp* JeQtApp::instance() { return theApplication; }

void JeQtApp::refreshModifiers() {
  // Must precede the queries below: it lets the key state drop keys that were released unseen.
  keyState_->refresh();
  for (const ModifierBit& key : kModifierBits) {
    if (keyState_->isDown(key.keysym)) {
      modifiers_ |= key.bit;
    } else {
      modifiers_ &= ~key.bit;
    }
  }
}

bool JeQtApp::winEventFilter(QEvent* event) {
  switch (event->type()) {
    case QEvent::ApplicationStateChange:
      // refreshModifiers() touches the bits of the six keys alone; this clears the whole word.
      modifiers_ = 0;
      refreshModifiers();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: refreshModifiers(); break;
    default: break;
  }
  return false;
}

std::unique_ptr<KeyState> JeQtApp::setKeyState(std::unique_ptr<KeyState> keyState) {
  // After the swap the parameter holds the former state, which goes back to the caller, who owns
  // it from then on.
  keyState_.swap(keyState);
  return keyState;
}

bool JeQtApp::notify(QObject* receiver, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    // Observed ahead of winEventFilter(), so that a refresh made there already reflects this
    // event.
    case QEvent::MouseButtonDblClick: keyState_->observe(*static_cast<QInputEvent*>(event)); break;
    default: break;
  }
  winEventFilter(event);
  return QApplication::notify(receiver, event);
}

bool JeQtApp::pointerInWindow() {
  if (!munger_) return false;
  const WId window = munger_->window();
  if (!window) return false;
  const QWidget* under = QApplication::widgetAt(QCursor::pos());
  if (under && under->effectiveWinId() == window) return true;
  // A widget that has grabbed the mouse keeps the pointer counted as inside, even when a drag has
  // left the window.
  const QWidget* grabber = QWidget::mouseGrabber();
  return grabber && grabber->effectiveWinId() == window;
}

int JeQtApp::beginCapture(unsigned int) {
  capturePosition_ = QCursor::pos();
  // Override cursors form a stack. The flag keeps a repeated begin from pushing a second one,
  // since endCapture() pops just one.
  if (!cursorHidden_) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  cursorHidden_ = true;
  return 0;
}

bool JeQtApp::captureDelta(Maths::Vec2<float>& delta) {
  if (!munger_) return false;
  const Maths::Vec2<float> angle = munger_->pixelViewAngle();
  const QPoint now = QCursor::pos();
  delta.x = static_cast<float>(now.x() - capturePosition_.x()) * angle.x;
  // Screen y grows downwards, so the difference is turned round to make upward movement positive.
  // From (100, 100) to (110, 95) gives 10 * angle.x and 5 * angle.y.
  delta.y = static_cast<float>(capturePosition_.y() - now.y()) * angle.y;
  // Putting the pointer back makes the next delta start from zero and keeps a long movement from
  // stopping at the screen's edge.
  QCursor::setPos(capturePosition_);
  return true;
}

void JeQtApp::endCapture() {
  if (cursorHidden_) QGuiApplication::restoreOverrideCursor();
  cursorHidden_ = false;
}

}  // namespace JEditor
