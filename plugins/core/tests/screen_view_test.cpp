// The screen window and its view offscreen over the demo's sample scene: the camera's picture painted from the
// headless screen, the bands of a locked aspect, the tick and its skips, the keys and the mouse, the layer
// sets and the captions, the statistics, and the deferred resize.
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSizeGrip>

#include <cmath>
#include <limits>

#include "screen/camera_layer_set.h"
#include "prefs/j_app_pref.h"
#include "jkit_testing/log_capture.h"
#include "jserver/application.h"
#include "screen_test_support.h"

namespace {

using CoreTest::SampleScreen;
using CoreTest::wooden;
using JEditor::screenKeyValue;

// Counts lines, not occurrences: a line that holds the text twice still adds one, so a count of 1
// means a single log entry.
int mentionsOf(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

// The clear colour of the screen.
constexpr QRgb kClear = 0xFF000000u;

TEST_F(SampleScreen, TheCameraShowsTheCrateInTheMiddleAndTheClearColourInTheCorners) {
  // A fatal failure inside a helper returns from that helper alone. The macro makes the test stop
  // as well, so nothing below touches a window or view that was not set up.
  ASSERT_NO_FATAL_FAILURE(showSample(320, 240));
  EXPECT_TRUE(view()->timersRunning());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("3D Screen - Camera - 'camera'"));
  const QImage picture = painted();
  keep(picture, "screen_view_sample");
  ASSERT_EQ(picture.size(), QSize(320, 240));
  EXPECT_TRUE(wooden(picture.pixel(160, 120))) << std::hex << picture.pixel(160, 120);
  // The last pixel of a 320 by 240 picture is (319, 239), so these four points are its extreme
  // corners.
  for (const QPoint& corner : {QPoint(0, 0), QPoint(319, 0), QPoint(0, 239), QPoint(319, 239)}) {
    EXPECT_EQ(picture.pixel(corner), kClear) << corner.x() << "," << corner.y();
  }
}

TEST_F(SampleScreen, LockedAfterAResizeTheBandsOutsideTheCameraLayerAreClearColour) {
  ASSERT_NO_FATAL_FAILURE(showSample(320, 240));
  view()->resize(400, 240);
  // The lock comes after the resize, so the layout has to be worked out from the new 400 by 240
  // size and not from the 320 by 240 the sample was shown with.
  view()->lockAspectRatio(1.0f);
  turn(4);
  const QImage picture = painted();
  keep(picture, "screen_view_locked");
  ASSERT_EQ(picture.size(), QSize(400, 240));
  // A square of 240 in the middle: bands of 80 to the left and the right.
  for (int y : {0, 120, 239}) {
    EXPECT_EQ(picture.pixel(10, y), kClear) << y;
    EXPECT_EQ(picture.pixel(390, y), kClear) << y;
  }
  EXPECT_TRUE(wooden(picture.pixel(200, 120)));
  const J::CameraLayer layer = J::CameraLayer::cast(*view()->cameraLayer());
  // Layer numbers are in screen units, 1280 across the whole view whatever its pixel width. One
  // pixel is 1280 / 400 = 3.2 units here, so the 240 pixel square is 768 units wide.
  EXPECT_FLOAT_EQ(layer.extent().x, 240.0f * 1280.0f / 400.0f);
  // The expected value is the width of the left band, 80 pixels or 256 units, and not the middle
  // of the view, which would be 640.
  EXPECT_FLOAT_EQ(layer.centre().x, 80.0f * 1280.0f / 400.0f);
}

TEST_F(SampleScreen, LayoutNumbersOfTheLockedAndTheUnlockedView) {
  ASSERT_NO_FATAL_FAILURE(showSample(800, 600));
  // The width is kept and the height follows: 800 / 2.35 = 340.4, cut to 340 pixels. That leaves
  // (600 - 340) / 2 = 130 pixels below and above, the offset expected in centre().y.
  view()->lockAspectRatio(2.35f);
  const J::CameraLayer layer = J::CameraLayer::cast(*view()->cameraLayer());
  // The height is 1024 units however many pixels it has, so the vertical factor changes with the
  // view's height: 1024 / 600 here, 1024 / 800 after the next resize.
  const float fy = 1024.0f / 600.0f;
  EXPECT_FLOAT_EQ(layer.extent().x, 1280.0f);
  EXPECT_FLOAT_EQ(layer.extent().y, 340.0f * fy);
  EXPECT_FLOAT_EQ(layer.centre().y, 130.0f * fy);
  view()->resize(600, 800);
  view()->lockAspectRatio(1.33f);
  // 600 / 1.33 = 451.1 gives 451 pixels. The layer was fetched before the resize and is read again
  // without a new cast, so the handle must follow the live layer.
  EXPECT_FLOAT_EQ(layer.extent().y, 451.0f * 1024.0f / 800.0f);

  view()->resize(640, 480);
  // The spy is made after the locks and the resize, so the one signal it counts can come from the
  // unlock alone. Unlocking reports the view's own ratio, 640 / 480.
  QSignalSpy ratios(view(), &JEditor::ScreenView::aspectRatioChanged);
  view()->unlockAspectRatio();
  ASSERT_EQ(ratios.size(), 1);
  EXPECT_EQ(ratios.at(0).at(0).toFloat(), 640.0f / 480.0f);
  EXPECT_FLOAT_EQ(layer.extent().x, 1280.0f);
  EXPECT_FLOAT_EQ(layer.centre().x, 0.0f);
}

TEST_F(SampleScreen, RatiosThatAreNotAboveZeroOrNotFiniteAreRefusedWithALogLine) {
  ASSERT_NO_FATAL_FAILURE(showSample(320, 240));
  JkitTesting::LogCapture log;
  // NaN needs its own case because every ordered comparison with it is false: a plain test for
  // "zero or less" would let it through.
  for (float ratio : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    view()->lockAspectRatio(ratio);
    EXPECT_FALSE(view()->aspectLocked()) << ratio;
    // A refused ratio leaves the view unlocked, and the ratio it reports is still that of its
    // size, 320 / 240.
    EXPECT_FLOAT_EQ(view()->aspectRatio(), 320.0f / 240.0f);
  }
  EXPECT_EQ(mentionsOf(log.warnings->lines, "aspect ratio"), 3);
}

TEST_F(SampleScreen, TheTickIsSkippedWhileBusyAndNestedAndATickThatThrowsIsLoggedOnce) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  J::Application& app = J::Application::app();
  const unsigned int before = app.ticks();
  // Busy has to be ended again before the next check, as the tick count is expected to stand still
  // for as long as it lasts.
  front_.beginBusy();
  turn(5);
  EXPECT_EQ(app.ticks(), before) << "busy";
  front_.endBusy();
  turn(3);
  EXPECT_GT(app.ticks(), before);

  // A listener that opens a nested loop: no tick runs inside it.
  struct Nesting : J::ApplicationListener {
    void onTick(double) override {
      // The loop opened below could bring another tick back here. The flag stops that recursion
      // and also limits the experiment to the first tick.
      if (nested) return;
      nested = true;
      const unsigned int at = J::Application::app().ticks();
      SampleScreen::turn(4);
      ticksInside = J::Application::app().ticks() - at;
    }
    bool nested = false;
    // Starts at a value the test does not expect, so a listener that was never called cannot pass
    // for one that counted 0 ticks.
    unsigned int ticksInside = 99;
  } nesting;
  app.addListener(&nesting);
  turn(2);
  // The listener is a local object, so it must be taken off the application before the test
  // returns. The same goes for the throwing one below.
  app.removeListener(&nesting);
  EXPECT_TRUE(nesting.nested);
  EXPECT_EQ(nesting.ticksInside, 0u);

  struct Throwing : J::ApplicationListener {
    void onTick(double) override { throw std::runtime_error("broken listener"); }
  } throwing;
  JkitTesting::LogCapture log;
  app.addListener(&throwing);
  turn(4);
  app.removeListener(&throwing);
  // The listener throws whenever it is called, yet four turns may leave just one error line, so a
  // listener that stays broken does not flood the log.
  EXPECT_EQ(mentionsOf(log.errors->lines, "broken listener"), 1);
  // Read after the listener is gone. A higher count later shows that the exception did not stop
  // the ticking for good.
  const unsigned int after = app.ticks();
  turn(2);
  EXPECT_GT(app.ticks(), after) << "the next shot ticks again";
}

TEST_F(SampleScreen, TheIntervalGrowsWhileTheScreenIsHidden) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  QMainWindow* main = mainWindow();
  EXPECT_EQ(view()->renderInterval(), 0);
  main->showMinimized();
  // Called by hand after each change of state, so the expected interval does not depend on when
  // window events arrive.
  view()->onVisibilityChanged();
  EXPECT_EQ(view()->renderInterval(), 1000) << "main window minimised";
  // The main window is still minimised at this point, so the interval of 0 comes from the full
  // screen flag alone.
  tool_.fullScreen = true;
  view()->onVisibilityChanged();
  EXPECT_EQ(view()->renderInterval(), 0) << "full screen keeps the pace";
  // The flag is cleared before the window is restored. Otherwise the next 0 could still be owed to
  // full screen and would prove nothing about the restored window.
  tool_.fullScreen = false;
  main->showNormal();
  view()->onVisibilityChanged();
  EXPECT_EQ(view()->renderInterval(), 0);
  window_->showMinimized();
  view()->onVisibilityChanged();
  EXPECT_EQ(view()->renderInterval(), 1000) << "screen window minimised";
}

TEST_F(SampleScreen, CreatingTheViewAgainKeepsTheCameraWithANewScreen) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  // The second round replaces a view that was itself a replacement, so the camera has to survive
  // being handed on more than once.
  for (int round = 0; round < 2; ++round) {
    QSignalSpy destroying(window_.get(), &JEditor::ScreenWidget::destroyingView);
    window_->createView();
    EXPECT_EQ(destroying.size(), 1);
    // The view is asked for anew after createView(), since a pointer taken before the call would
    // belong to the view that was replaced.
    EXPECT_TRUE(view()->screen().valid());
    EXPECT_TRUE(view()->timersRunning());
    ASSERT_TRUE(view()->camera().valid());
    EXPECT_EQ(QString::fromUtf8(static_cast<const char*>(view()->camera().name())), QStringLiteral("camera"));
  }
}

TEST(ScreenKeys, EveryRowOfTheKeyTableAndNothingForTheOthers) {
  const std::pair<int, unsigned int> rows[] = {
      {Qt::Key_Escape, 0xFF1B}, {Qt::Key_Tab, 0xFF09},      {Qt::Key_Backspace, 0xFF08}, {Qt::Key_Return, 0xFF0D},
      {Qt::Key_Enter, 0xFF0D},  {Qt::Key_Insert, 0xFF63},   {Qt::Key_Delete, 0xFFFF},    {Qt::Key_Pause, 0xFF13},
      {Qt::Key_Home, 0xFF50},   {Qt::Key_End, 0xFF57},      {Qt::Key_Left, 0xFF51},      {Qt::Key_Up, 0xFF52},
      {Qt::Key_Right, 0xFF53},  {Qt::Key_Down, 0xFF54},     {Qt::Key_PageUp, 0xFF55},    {Qt::Key_PageDown, 0xFF56},
      {Qt::Key_Shift, 0xFFE1},  {Qt::Key_Control, 0xFFE3},  {Qt::Key_Meta, 0xFFE7},      {Qt::Key_Alt, 0xFFE9},
      {Qt::Key_CapsLock, 0xFFE5}, {Qt::Key_NumLock, 0xFF7F}, {Qt::Key_ScrollLock, 0xFF14}, {Qt::Key_F1, 0xFFBE},
      {Qt::Key_F5, 0xFFC2},     {Qt::Key_F10, 0xFFC7},      {Qt::Key_Space, 0x20},       {Qt::Key_A, 0x41},
      {Qt::Key_Z, 0x5A},        {Qt::Key_AsciiTilde, 0x7E}, {Qt::Key_F11, 0},            {Qt::Key_Print, 0},
      {Qt::Key_Backtab, 0},     {Qt::Key_Clear, 0},         {Qt::Key_Menu, 0},           {0x7F, 0}};
  // A value of 0 means the key has none. Space, A, Z and the tilde map to their own character
  // codes, and 0x7F, one past the tilde, is the first code outside that range. The function keys
  // count up from F1: F5 is 0xFFBE + 4 = 0xFFC2, F10 is 0xFFBE + 9 = 0xFFC7, and F11 gives 0.
  for (const auto& [qtKey, code] : rows) EXPECT_EQ(screenKeyValue(qtKey), code) << std::hex << qtKey;
}

// Records the key events the view posts.
class KeyRecorder : public JEditor::KeyListener {
 public:
  int onEvent(JEditor::KeyEvent& event) override {
    posted.push_back({event.code(), event.value()});
    return 0;
  }
  std::vector<std::pair<unsigned int, unsigned int>> posted;
};

TEST_F(SampleScreen, KeysPostTheirValuesF11TogglesFullScreenAndF1AsksForHelp) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  KeyRecorder keys;
  view()->addKeyListener(keys);
  QTest::keyPress(view(), Qt::Key_A);
  QTest::keyRelease(view(), Qt::Key_A);
  QTest::keyPress(view(), Qt::Key_F1);
  QTest::keyRelease(view(), Qt::Key_F1);
  QTest::keyPress(view(), Qt::Key_Print);
  QTest::keyRelease(view(), Qt::Key_Print);
  EXPECT_EQ(front_.help->contextHelps, 1);
  // The first number is 1 for a press and 2 for a release. A posts both; the press of F1 is spent
  // on the help and just its release is posted; Print has no value and posts nothing.
  EXPECT_EQ(keys.posted, (std::vector<std::pair<unsigned int, unsigned int>>{{1, 0x41}, {2, 0x41}, {2, 0xFFBE}}));

  keys.posted.clear();
  QTest::keyPress(view(), Qt::Key_F11);
  EXPECT_TRUE(tool_.fullScreen);
  EXPECT_TRUE(window_->fullScreen());
  // In full screen the window has no parent, so it is a top-level window outside the workspace.
  // Leaving full screen must put it into an MDI subwindow again.
  EXPECT_EQ(window_->parentWidget(), nullptr);
  QTest::keyRelease(view(), Qt::Key_F11);
  EXPECT_TRUE(keys.posted.empty()) << "F11's release posts nothing";
  QTest::keyPress(view(), Qt::Key_F11);
  EXPECT_FALSE(window_->fullScreen());
  EXPECT_NE(qobject_cast<QMdiSubWindow*>(window_->parentWidget()), nullptr) << "back in the workspace";
  EXPECT_TRUE(view()->screen().valid());
  view()->removeKeyListener(keys);
}

TEST_F(SampleScreen, LayerSetsStackAndNameTheCaption) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  // A set with neither cursor nor layer, which the view has to accept. It remembers the last
  // visibility it was given, so the test can tell when it is shown and hidden.
  struct PlainSet : JEditor::LayerSet {
    const QCursor* cursor() override { return nullptr; }
    JEditor::JeLayer* layer() override { return nullptr; }
    void setVisible(bool on) override { visible = on; }
    QString name() override { return QStringLiteral("Preview"); }
    bool visible = false;
  } preview;
  JEditor::LayerSet* camera = view()->activeLayerSet();
  ASSERT_NE(camera, nullptr);
  view()->addLayerSet(&preview);
  EXPECT_EQ(view()->activeLayerSet(), &preview);
  EXPECT_TRUE(preview.visible);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("3D Screen - Preview"));
  // The result depends on the case: 2 for null while two sets are stacked, 1 for the camera's set,
  // 0 when the stack is empty, and -1 for a set that is not in a stack holding others.
  EXPECT_EQ(view()->activateLayerSet(nullptr), 2);
  EXPECT_EQ(view()->activateLayerSet(camera), 1);
  EXPECT_FALSE(preview.visible);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("3D Screen - Camera - 'camera'"));
  // The camera's set is the active one here, so removing it must bring the remaining set forward.
  EXPECT_TRUE(view()->removeLayerSet(camera));
  EXPECT_EQ(view()->activeLayerSet(), &preview);
  EXPECT_TRUE(view()->removeLayerSet(&preview));
  EXPECT_FALSE(view()->removeLayerSet(&preview));
  EXPECT_EQ(view()->activateLayerSet(&preview), 0);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("3D Screen - No content"));
  // Puts one set back, so that the unknown set now meets a stack that is not empty and gives -1
  // instead of the 0 above.
  view()->addLayerSet(camera);
  EXPECT_EQ(view()->activateLayerSet(&preview), -1);

  view()->setCamera(J::Camera());
  EXPECT_FALSE(view()->cameraLayer());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("3D Screen - No content"));
}

TEST_F(SampleScreen, TheStatisticsTextAndAnEmptyCacheAtNoPercent) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  J::Application& app = J::Application::app();
  // The application object is shared with the other tests, so the size is kept here and put back
  // at the end.
  const unsigned int size = app.objectCacheSize();
  const QString text = view()->statisticsText();
  // Groups 1 and 2 are the shader count and its peak, 3 and 4 the same for triangles. The
  // remaining numbers are matched for their shape but not captured.
  const QRegularExpression shape(QStringLiteral("^Shdr:(\\d+)\\((\\d+)\\), Tri:(\\d+)\\((\\d+)\\), Mat:\\d+\\(\\d+\\), "
                                                "FPS:\\d+\\(\\d+\\), Obj: \\d+%\\(\\d+%\\)$"));
  const QRegularExpressionMatch match = shape.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  EXPECT_GT(match.captured(3).toUInt(), 0u) << "the crate's triangles in the last tick";
  EXPECT_GE(match.captured(4).toUInt(), match.captured(3).toUInt()) << "the peak";
  app.setObjectCacheSize(0);
  JEditor::JAppPref::instance().changedObjectCacheSize(0);
  turn(2);
  // With a cache size of 0 there is nothing to take a percentage of, and the text must still read
  // 0%. The check is not fatal, so a failure still reaches the line that restores the size.
  EXPECT_TRUE(view()->statisticsText().endsWith(QStringLiteral("Obj: 0%(0%)"))) << view()->statisticsText().toStdString();
  app.setObjectCacheSize(size);
}

TEST_F(SampleScreen, TheEngineResizesOncePerDragAndAPressReleasedElsewhereEndsTheDrag) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  QSignalSpy resized(view(), &JEditor::ScreenView::screenResized);
  auto* grip = new QSizeGrip(window_.get());
  QTest::mousePress(grip, Qt::LeftButton);
  // Both resizes fall within the drag and must stay silent. The release then reports once, with
  // the last size, 180, and the 170 in between is never announced.
  view()->resize(170, 120);
  view()->resize(180, 130);
  EXPECT_EQ(resized.size(), 0);
  QTest::mouseRelease(grip, Qt::LeftButton);
  ASSERT_EQ(resized.size(), 1);
  EXPECT_EQ(resized.at(0).at(0).toUInt(), 180u);
  EXPECT_EQ(J::Screen(view()->screen()).physicalExtent().x, 180.0f);

  QTest::mousePress(grip, Qt::LeftButton);
  EXPECT_TRUE(view()->deferringResize());
  // The release goes to another widget, so the grip does not see it. The view must still notice
  // that the drag is over, or it would go on deferring resizes.
  QTest::mouseRelease(mainWindow(), Qt::LeftButton);
  EXPECT_FALSE(view()->deferringResize()) << "no button is held";
}

TEST_F(SampleScreen, TheMouseReachesThePointerStateInScreenUnits) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  struct Recorder : JEditor::PointerListener {
    int onEvent(JEditor::PointerEvent& event) override {
      // Keeps the lowest three bits, so other bits in the state cannot upset the comparison. The
      // right button is expected as 2, and no button as 0.
      states.push_back(event.bstate() & 7u);
      points.push_back(event.screenPos());
      return 0;
    }
    std::vector<unsigned int> states;
    std::vector<Maths::Vec2<float>> points;
  } pointer;
  view()->addPointerListener(pointer);
  QTest::mousePress(view(), Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
  // The turns let the pressed state reach the listener before the release changes it.
  turn(3);
  QTest::mouseRelease(view(), Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
  turn(3);
  view()->removePointerListener(pointer);
  // Fatal, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(pointer.points.empty());
  EXPECT_FLOAT_EQ(pointer.points.front().x, 40.0f * 1280.0f / 160.0f);
  // Screen units count upwards from the bottom while Qt counts down from the top: y = 30 in a view
  // 120 high becomes 90, or 768 units. The x value is not flipped: 40 pixels are 320 units.
  EXPECT_FLOAT_EQ(pointer.points.front().y, 90.0f * 1024.0f / 120.0f);
  EXPECT_EQ(pointer.states.front(), 2u);
  EXPECT_EQ(pointer.states.back(), 0u);
  EXPECT_TRUE(view()->hasFocus()) << "a press on the camera layer focuses the view";
}

}  // namespace

namespace {

TEST_F(SampleScreen, AViewWhoseScreenCannotBeMadeRunsNoTimers) {
  ASSERT_NO_FATAL_FAILURE(showSample(160, 120));
  // The run time has one screen at a time: a second window's view gets none.
  CoreTest::FakeScreenTool otherTool;
  // Declared after its tool, so it is destroyed first and the pointer it was given stays valid
  // throughout its life.
  JEditor::ScreenWidget other(&otherTool);
  ASSERT_NE(other.view(), nullptr);
  EXPECT_FALSE(other.view()->screen().valid());
  EXPECT_FALSE(other.view()->timersRunning());
  // -1 sets a view without timers apart from one at full pace, 0, and one that is hidden, 1000.
  EXPECT_EQ(other.view()->renderInterval(), -1);
  ASSERT_FALSE(prompter_.questions().empty());
  EXPECT_EQ(prompter_.questions().back().caption, QStringLiteral("Couldn't create J screen"));
  // The same name gives a camera layer in a view with a screen. Without one, the call must leave
  // the view with no layer.
  other.view()->setCamera(QStringLiteral("camera"));
  EXPECT_FALSE(other.view()->cameraLayer());
  EXPECT_EQ(other.view()->statisticsText(), QStringLiteral("Shdr:0(0), Tri:0(0), Mat:0(0), FPS:0(0), Obj: 0%(0%)"));
  EXPECT_TRUE(view()->timersRunning()) << "the first view runs on";
}

}  // namespace
