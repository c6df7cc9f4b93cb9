// The application in a real window: under a display server (CTest runs this program through xvfb-run) the
// screen opens an SDL2 window, the loop draws into it, and the window's close event reaches the application
// listeners, whose shutdown ends the run; a screen made for a window record names the X11 window and its
// mouse listeners hear the pointer pressed on it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "../app_support.h"
#include "jdraw/window_info.h"
#include "jkit_testing/config_environment.h"
#include "jserver/camera_layer.h"
#include "jserver/listeners.h"
#include "jserver/screen.h"
#include "jserver/text_layer.h"

// Last, for the X11 window id, with the X macros that clash with the names above undone.
#include <SDL2/SDL_syswm.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False

namespace {

// Windows draw through EGL on the display server, not on the surfaceless platform of the headless tests.
class DisplayEnvironment : public JkitTesting::ConfigEnvironment {
 public:
  void SetUp() override {
    unsetenv("EGL_PLATFORM");
    ConfigEnvironment::SetUp();
  }
};

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

constexpr unsigned int kGreen = 0xFF00FF00u;
constexpr unsigned int kCloseTick = 3;

// Asks the window to close at a tick, as its close button does; shuts the application down when told.
class Closer : public J::ApplicationListener {
 public:
  void onTick(double) override {
    ++ticks;
    if (ticks != kCloseTick) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&event);
  }
  void onClose() override {
    closedAt = ticks + 1;
    J::Application::app().shutdown();
  }

  unsigned int ticks = 0;
  unsigned int closedAt = 0;
};

TEST(WindowedRun, AnSdlWindowOpensDrawsAndItsCloseEventEndsTheRun) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display server (run through xvfb-run)";
  StoreTest::TempFolder folder;
  const std::string shot = folder.file("window.png");
  JServerTest::initWith({"-jstep", "0.015625", "-jticks", "100", "-jscreenshot", shot});
  J::Screen screen = J::Screen::create("JView", J::Text(), J::Text(), Maths::Vec2<float>(320, 240),
                                       Maths::Vec2<float>(1280, 1024), 32, false);
  ASSERT_TRUE(screen.valid());
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr) << "the screen draws into an SDL window";
  EXPECT_STREQ(SDL_GetWindowTitle(window), "JView");
  J::TextLayer text = J::TextLayer::create(screen, "WINDOW", J::Font(), 120, 0.0f, J::TextLayer::kCentred,
                                           Maths::Vec2<float>(640, 512), Maths::Vec2<float>(0.5f, 0.5f), kGreen,
                                           false);
  Closer closer;
  J::Application::app().addListener(&closer);
  J::Application::app().start(true);
  J::Application::app().removeListener(&closer);

  EXPECT_EQ(closer.closedAt, kCloseTick + 1) << "the close event came with the next tick's events";
  EXPECT_EQ(J::Application::app().ticks(), kCloseTick + 1) << "the close, not the tick limit, ended the run";
  const JServerTest::Picture picture = JServerTest::readPng(shot);
  ASSERT_EQ(picture.width, 320u);
  ASSERT_EQ(picture.height, 240u);
  EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), kGreen), 0) << "the text was drawn";
  EXPECT_EQ(picture.at(0, 0), 0xFF000000u);
}

}  // namespace

namespace {

class Presses : public J::MouseListener {
 public:
  unsigned int onButtonPress(const J::Layer&, const Maths::Vec2<float>& layerPos, const Maths::Vec2<float>&,
                             unsigned int buttons) override {
    at = layerPos;
    pressed = buttons;
    return 0;
  }
  Maths::Vec2<float> at{-1.0f, -1.0f};
  unsigned int pressed = 0;
};

TEST(WindowedRun, AScreenMadeForAWindowRecordNamesItsX11WindowAndHearsThePointerOnIt) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display server (run through xvfb-run)";
  JServerTest::initWith({"-jstep", "0.015625"});
  Draw::WindowInfo record;
  J::Screen screen = J::Screen::create(&record, "Win32", nullptr, Maths::Vec2<float>(320, 240),
                                       Maths::Vec2<float>(1280, 1024), 32);
  ASSERT_TRUE(screen.valid()) << "the screen of the run before is gone with its handles";
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  EXPECT_NE(record.window, 0u);
  EXPECT_EQ(record.window, static_cast<unsigned long>(info.info.x11.window));

  J::CameraLayer layer = J::CameraLayer::create(screen, J::Camera(), Maths::Vec2<float>(640, 0),
                                                Maths::Vec2<float>(640, 1024), Maths::Vec2<float>(0, 0));
  Presses presses;
  layer.addListener(&presses);
  ASSERT_EQ(screen.setMouseFocus(layer), 0u);
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = 240;
  event.button.y = 60;
  SDL_PushEvent(&event);
  for (int tick = 0; tick < 2; ++tick) J::Application::app().tick();
  EXPECT_EQ(presses.pressed, 1u);
  EXPECT_FLOAT_EQ(presses.at.x, 320.0f) << "pixel 240 of 320 is 960 of the virtual 1280, 320 into the layer";
  EXPECT_FLOAT_EQ(presses.at.y, 768.0f);
  J::Application::app().shutdown();
}

}  // namespace
