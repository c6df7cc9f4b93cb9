// The debug window offscreen: the text cut at 4095 characters until the next repaint, the tick line, and one
// window at a time.
#include <gtest/gtest.h>
#include <string.h>

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <memory>
#include <string>

#include "jemanager/debug_window.h"
#include "project_fakes.h"

namespace {

using JEditor::DebugWindow;

TEST(DebugWindowTest, TheTextIsCutAt4095CharactersUntilTheNextRepaint) {
  std::unique_ptr<QApplication> application = ProjectTest::makeApplication();
  DebugWindow::popUp(nullptr);
  QPointer<DebugWindow> window = DebugWindow::openWindow();
  ASSERT_TRUE(window);
  // The window system maps the window shown, so that repaints reach it.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->objectName(), "DebugWindow");
  EXPECT_EQ(window->windowTitle(), "JEditor Debug Window");
  EXPECT_EQ(window->size(), QSize(300, 400));
  EXPECT_FALSE(window->isModal());

  // Empties whatever was collected while the window came up, so that the count below starts from
  // zero.
  window->repaint();
  const std::string block(1000, 'a');
  // Four blocks fill 4000 characters and leave room for 95. The next text is 206 long: its
  // "12345:" takes 6 and 89 of the 200 letters fit, which shows that a text is cut and not refused
  // whole.
  for (int time = 0; time < 4; ++time) window->dbg("%s", block.c_str());
  window->dbg("%d:%s", 12345, std::string(200, 'b').c_str());
  EXPECT_EQ(strlen(window->collected()), 4095u);
  EXPECT_EQ(std::string(window->collected()).substr(4000), "12345:" + std::string(89, 'b'));
  window->dbg("more");
  EXPECT_EQ(strlen(window->collected()), 4095u) << "nothing is added once the room is full";
  window->repaint();
  EXPECT_STREQ(window->collected(), "") << "a repaint shows and empties what was collected";
  window->close();
  // Closing may destroy the window at once or only hide it until a deferred deletion, so both are
  // accepted.
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  // No event loop runs in the test, so a deferred deletion has to be delivered by hand before the
  // window can be expected gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(DebugWindow::openWindow(), nullptr);
}

TEST(DebugWindowTest, EachTickRepaintsAndAddsTheTickLineAndASecondPopUpKeepsTheWindow) {
  std::unique_ptr<QApplication> application = ProjectTest::makeApplication();
  DebugWindow::onTick(1.0);
  EXPECT_EQ(DebugWindow::openWindow(), nullptr) << "no window, nothing happens";
  DebugWindow::popUp(nullptr);
  DebugWindow* first = DebugWindow::openWindow();
  ASSERT_TRUE(first);
  QCoreApplication::processEvents();
  DebugWindow::popUp(nullptr);
  EXPECT_EQ(DebugWindow::openWindow(), first);
  first->dbg("collected %d", 1);
  DebugWindow::onTick(12.345);
  // The repaint comes before the tick line is added: "collected 1" is gone, and the line waits for
  // the next repaint. The time is rounded to two decimals, 12.345 to 12.35.
  EXPECT_STREQ(first->collected(), "tick: 12.35\n");
  // Destroyed directly this time, without close, and openWindow must still stop returning it.
  delete first;
  EXPECT_EQ(DebugWindow::openWindow(), nullptr);
}

}  // namespace
