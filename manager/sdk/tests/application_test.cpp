// The application object's side of the pointer work: the modifier word per key and side from the key events
// seen, what the window system says is up, an application state change, and the pointer captured, measured
// in radians of the screen's view and put back, and found over the screen's window.
#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtTest/QSpontaneKeyEvent>
#include <QtWidgets/QWidget>

#include <memory>

#include "je_qt_app.h"
#include "manager_test_support.h"

namespace {

using JEditor::JeQtApp;

// Gives each test a fresh application object and one widget to receive its events. The helpers
// build input events and hand them straight to the application's notify, so the tests see what the
// application itself makes of them.
class ApplicationObject : public ::testing::Test {
 protected:
  void SetUp() override { application_ = std::make_unique<JeQtApp>(argumentCount_, arguments_); }
  void TearDown() override {
    // A widget must not outlive the application object, so it goes first.
    widget_.reset();
    application_.reset();
  }

  // A key event as the window system delivers it, with the key's X keysym.
  void key(QEvent::Type type, unsigned int keysym, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, Qt::Key_unknown, modifiers, 0, keysym, 0);
    // An event built by hand does not count as coming from the window system until it is marked
    // so. sendEvent would clear the mark again, hence the direct call of notify.
    QSpontaneKeyEvent::setSpontaneous(&event);
    application_->notify(&widget(), &event);
  }
  void mousePress(Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QSpontaneKeyEvent::setSpontaneous(&event);
    application_->notify(&widget(), &event);
  }
  QWidget& widget() {
    // Made on first use, since no widget can exist before SetUp has made the application.
    if (!widget_) widget_ = std::make_unique<QWidget>();
    return *widget_;
  }

  // Qt needs the argument count and array for as long as the application lives, so they are fields
  // declared ahead of it and not locals of SetUp.
  int argumentCount_ = 1;
  char programName_[16] = "jemanager_tests";
  char* arguments_[2] = {programName_, nullptr};
  std::unique_ptr<JeQtApp> application_;
  std::unique_ptr<QWidget> widget_;
};

TEST_F(ApplicationObject, EachModifierKeySetsTheBitOfItsSideWhileItIsDown) {
  struct Case {
    unsigned int keysym;
    Qt::KeyboardModifier modifier;
    unsigned int bit;
  };
  // Each case ends with the key released and the word back at 0, so the next starts clean and the
  // comparison can be with a single bit.
  for (const Case& c : {
           Case{JEditor::kShiftLKeysym, Qt::ShiftModifier, JEditor::kLeftShift},
           Case{JEditor::kShiftRKeysym, Qt::ShiftModifier, JEditor::kRightShift},
           Case{JEditor::kControlLKeysym, Qt::ControlModifier, JEditor::kLeftControl},
           Case{JEditor::kControlRKeysym, Qt::ControlModifier, JEditor::kRightControl},
           Case{JEditor::kAltLKeysym, Qt::AltModifier, JEditor::kLeftAlt},
           Case{JEditor::kAltRKeysym, Qt::AltModifier, JEditor::kRightAlt},
       }) {
    key(QEvent::KeyPress, c.keysym, c.modifier);
    application_->refreshModifiers();
    EXPECT_EQ(application_->modifiers(), c.bit) << std::hex << c.keysym;
    key(QEvent::KeyRelease, c.keysym, Qt::NoModifier);
    application_->refreshModifiers();
    EXPECT_EQ(application_->modifiers(), 0u) << std::hex << c.keysym;
  }
}

TEST_F(ApplicationObject, BothSidesAreTrackedAndAKeyTheWindowSystemSaysIsUpIsCleared) {
  key(QEvent::KeyPress, JEditor::kShiftLKeysym, Qt::ShiftModifier);
  key(QEvent::KeyPress, JEditor::kShiftRKeysym, Qt::ShiftModifier);
  key(QEvent::KeyPress, JEditor::kControlLKeysym, Qt::ShiftModifier | Qt::ControlModifier);
  // An ordinary key must add nothing to the word.
  key(QEvent::KeyPress, 'a', Qt::ShiftModifier | Qt::ControlModifier);
  application_->refreshModifiers();
  EXPECT_EQ(application_->modifiers(), JEditor::kLeftShift | JEditor::kRightShift | JEditor::kLeftControl);
  // Shift is still reported because the left key is down, so the side has to come from the
  // released key itself: only the right bit may go.
  key(QEvent::KeyRelease, JEditor::kShiftRKeysym, Qt::ShiftModifier | Qt::ControlModifier);
  application_->refreshModifiers();
  EXPECT_EQ(application_->modifiers(), JEditor::kLeftShift | JEditor::kLeftControl);
  // The releases went to another application; a button pressed here with no modifier clears the keys.
  mousePress(Qt::NoModifier);
  // There is no refreshModifiers call before this check: the button press alone must have brought
  // the word up to date.
  EXPECT_EQ(application_->modifiers(), 0u);
}

TEST_F(ApplicationObject, AStateChangeClearsAndRereadsTheModifiersSoAShiftReleasedElsewhereIsUp) {
  // The application takes ownership; the plain pointer stays usable for changing the keys while
  // the application keeps the object.
  auto* keys = new ManagerTest::SetKeys;
  application_->setKeyState(std::unique_ptr<JEditor::KeyState>(keys));
  keys->down = {JEditor::kShiftLKeysym};
  // No key press was sent, so the event tells only that some shift is down; that it is the left
  // one can come only from the key state.
  mousePress(Qt::ShiftModifier);
  EXPECT_EQ(application_->modifiers(), JEditor::kLeftShift);
  QApplicationStateChangeEvent deactivated(Qt::ApplicationInactive);
  QCoreApplication::sendEvent(application_.get(), &deactivated);
  // The key state still lists the left shift, so the bit is there again after the reread.
  EXPECT_EQ(application_->modifiers(), JEditor::kLeftShift);
  keys->down.clear();
  QApplicationStateChangeEvent activated(Qt::ApplicationActive);
  QCoreApplication::sendEvent(application_.get(), &activated);
  EXPECT_EQ(application_->modifiers(), 0u);
  // Three rereads: one for the button press and one for each of the two state changes.
  EXPECT_EQ(keys->refreshes, 3);
}

TEST_F(ApplicationObject, ACaptureMeasuresTheMoveInTheScreensAnglesAndPutsThePointerBack) {
  ManagerTest::CountingScreen screen;
  // The two factors differ so that swapped axes would show, and both are exact in binary, which
  // allows the exact comparisons below.
  screen.angle = Maths::Vec2<float>(0.5f, 2.0f);
  application_->setScreenEventMunger(&screen);
  QCursor::setPos(100, 100);
  EXPECT_EQ(application_->beginCapture(1), 0);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  QCursor::setPos(110, 104);
  Maths::Vec2<float> delta(0.0f, 0.0f);
  EXPECT_TRUE(application_->captureDelta(delta));
  // The pointer moved by (10, 4): 10 times 0.5 is 5, and 4 times 2 is 8, negated because a move
  // down the screen counts as negative.
  EXPECT_EQ(delta.x, 5.0f);
  EXPECT_EQ(delta.y, -8.0f);
  // Measuring puts the pointer back at its start, so that the next move is measured from the same
  // place.
  EXPECT_EQ(QCursor::pos(), QPoint(100, 100));
  application_->endCapture();
  // A second end without a capture must do no harm.
  application_->endCapture();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ApplicationObject, WithoutAScreenACaptureMeasuresNothing) {
  application_->beginCapture(1);
  // Values other than zero show that a failed measurement leaves the caller's delta alone.
  Maths::Vec2<float> delta(3.0f, 4.0f);
  EXPECT_FALSE(application_->captureDelta(delta));
  EXPECT_EQ(delta.x, 3.0f);
  EXPECT_EQ(delta.y, 4.0f);
  // The capture is still open here, so the blank cursor has to be removed by the application's
  // destructor. The reset in TearDown then finds nothing to destroy.
  application_.reset();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the application shows the pointer as it goes";
}

TEST_F(ApplicationObject, ThePointerIsInTheWindowWhenItIsOverTheScreensWindowOrTheWindowHoldsTheGrab) {
  QWidget& window = widget();
  window.setGeometry(0, 0, 200, 200);
  window.show();
  ManagerTest::CountingScreen screen;
  application_->setScreenEventMunger(&screen);
  QCursor::setPos(50, 50);
  EXPECT_FALSE(application_->pointerInWindow()) << "a screen without a window";
  screen.nativeWindow = window.winId();
  EXPECT_TRUE(application_->pointerInWindow());
  // Well outside the 200 by 200 window, so after the grab below only the grab can make the answer
  // true.
  QCursor::setPos(500, 500);
  EXPECT_FALSE(application_->pointerInWindow());
  window.grabMouse();
  EXPECT_TRUE(application_->pointerInWindow());
  window.releaseMouse();
  application_->setScreenEventMunger(nullptr);
  // The same position counted as inside while the screen was set; without a screen there is no
  // window to be over.
  QCursor::setPos(50, 50);
  EXPECT_FALSE(application_->pointerInWindow());
}

}  // namespace
