// The screen view under the xcb platform (run under a virtual X server): the engine draws the sample scene by
// GL into the view's own X window, seen on a screenshot of the X screen, also after full screen on and off.
// Under any other platform the tests are skipped.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "screen_test_support.h"

namespace {

using CoreTest::SampleScreen;
using CoreTest::wooden;

class ScreenOnX11 : public SampleScreen {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb") && qgetenv("QT_QPA_PLATFORM") != "xcb") {
      GTEST_SKIP() << "needs the xcb platform";
    }
    SampleScreen::SetUp();
  }
  // The view's rectangle on a screenshot of the whole X screen.
  QImage shotOfView(const char* name) {
    turn(8);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    keep(screen, name);
    return screen.copy(QRect(view()->mapToGlobal(QPoint(0, 0)), view()->size()));
  }
  void expectSample(const QImage& shown) {
    ASSERT_EQ(shown.size(), view()->size());
    const int w = shown.width(), h = shown.height();
    EXPECT_TRUE(wooden(shown.pixel(w / 2, h / 2))) << std::hex << shown.pixel(w / 2, h / 2);
    for (const QPoint& corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
      EXPECT_EQ(shown.pixel(corner), 0xFF000000u) << corner.x() << "," << corner.y();
    }
  }
};

TEST_F(ScreenOnX11, GLDrawsTheSampleIntoTheViewsWindowAlsoAfterFullScreen) {
  ASSERT_NO_FATAL_FAILURE(showSample(320, 240));
  EXPECT_NE(view()->winId(), 0u);
  EXPECT_TRUE(view()->screen().valid());
  expectSample(shotOfView("screen_x11"));

  tool_.setFullscreenToggle(true);
  turn(8);
  tool_.setFullscreenToggle(false);
  view()->resize(320, 240);
  expectSample(shotOfView("screen_x11_after_full_screen"));
}

}  // namespace
