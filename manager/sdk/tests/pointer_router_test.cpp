// The screen's pointer router over a fake window system: each report becomes a combined event for the layer
// under the pointer, merged into the event already queued where it can, and the events of a tick are posted at
// the next. Layers are editor camera layers over a headless engine screen. With the engine's own loop, the
// pointer posted to the screen's window reaches a camera layer's pointer listeners; the screen is made for a
// window record and made again once released; camera layers measure their angle of view; image layers are no
// camera layers.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "je_screen_impl.h"
#include "jdraw/window_info.h"
#include "jemanager/event_listener.h"
#include "jemanager/scripted_prompter.h"
#include "jserver/application.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "oswin32/os_window.h"

namespace {

using namespace JEditor;
using Vec2 = Maths::Vec2<float>;
using Router = JeScreenImpl::TempPointerRouter;

// The tests feed pointer reports to the router and look at the events that come out. Reports enter
// through setState, wait in a queue, and dispatch posts them to the layers, whose Recorder
// listeners keep copies. This class plays the platform: a test sets its answers and reads how many
// captures began and ended. PointerRouterTest calls the router directly over one engine screen
// shared by the process, while EngineScreenTest turns the engine itself and lets Dispatcher do the
// posting. In both, the listeners have to outlive the layers that refer to them.
class FakeWindowSystem : public OsEventMunger {
 public:
  bool pointerInWindow() override { return inWindow; }
  unsigned int modifiers() override { return keys; }
  int beginCapture(unsigned int) override {
    ++captures;
    return 0;
  }
  bool captureDelta(Vec2& out) override {
    out = delta;
    return true;
  }
  void endCapture() override { ++releases; }
  bool inWindow = true;
  unsigned int keys = 0;
  Vec2 delta{0.0f, 0.0f};
  int captures = 0;
  int releases = 0;
};

class Recorder : public PointerListener {
 public:
  // The copy is taken before any capture starts, so `events` shows the event as it was delivered.
  int onEvent(PointerEvent& event) override {
    events.push_back(event);
    // Starts the capture from inside the delivery, with the context that came with the event, and
    // ties it to the left button.
    if (captureOnPress && event.wentOn(kLeftButton)) event.router().capture(event.context(), kLeftButton);
    return 0;
  }
  std::vector<PointerEvent> events;
  bool captureOnPress = false;
};

class KeyRecorder : public SplitKeyListener {
 public:
  int onKeyPress(const KeyEvent& e) override { return note("press", e); }
  int onKeyRelease(const KeyEvent& e) override { return note("release", e); }
  int onKeyFocus(const KeyEvent& e) override { return note("focus", e); }
  int onKeyValue(const KeyEvent& e) override { return note("value", e); }
  std::vector<std::string> seen;

 private:
  // Builds one line such as "press 97", so a whole key sequence can be compared as a list of
  // strings.
  int note(const char* kind, const KeyEvent& e) {
    seen.push_back(std::string(kind) + " " + std::to_string(e.value()));
    return 0;
  }
};

// The engine runs headless with a fixed step, playing the key script when there is one.
void initHeadless(const char* script) {
  std::string program = "editor", headless = "-jheadless", step = "-jstep", seconds = "0.5", keys = "-jkeys",
              played = script;
  // init takes writable char pointers, which string literals cannot give; the local strings supply
  // them and live until this function returns. The array ends in a null pointer, as an argv must.
  char* argv[] = {program.data(), headless.data(), step.data(), seconds.data(), keys.data(), played.data(), nullptr};
  int argc = played.empty() ? 4 : 6;
  // Without a script the count drops from 6 to 4 and the null pointer moves up to match, so the
  // "-jkeys" option is not seen at all.
  if (played.empty()) argv[4] = nullptr;
  ASSERT_EQ(J::Application::app().init(argc, argv), 0u);
}

// The engine's one screen, made once a process.
J::Screen& engineScreen() {
  static J::Screen screen = [] {
    // The key script presses "a" at the first tick and lets it go at the second.
    initHeadless("1+0x61,2-0x61");
    return J::Screen::create("view", J::Text(), J::Text(), Vec2(320, 240), Vec2(1280, 1024), 32, false);
  }();
  return screen;
}

class PointerRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engineScreen().valid());
    // No window record is needed, because the reports are handed to the router directly; the fake
    // window system answers the router's questions.
    screen.assign(new JeScreenImpl(nullptr, engineScreen(), &windows));
    // The layers share the 1280 by 1024 extent side by side: `a` covers x from 0 up to 640 and `b`
    // from 640 up to 1280.
    JeCameraLayer::create(a, engineScreen(), J::Camera(), Vec2(0, 0), Vec2(640, 1024), Vec2(0, 0));
    JeCameraLayer::create(b, engineScreen(), J::Camera(), Vec2(640, 0), Vec2(640, 1024), Vec2(0, 0));
    a->addPointerListener(seenByA);
    b->addPointerListener(seenByB);
  }
  // The layers go before their screen, and both before the next test's SetUp makes a new wrapper.
  // The J screen below stays, as the whole process shares it.
  void TearDown() override {
    a.setnull();
    b.setnull();
    screen.setnull();
  }
  // The cast holds because the fixture puts nothing but a JeScreenImpl into `screen`.
  Router& router() { return static_cast<JeScreenImpl&>(*screen).router(); }
  // `down` and `up` name the buttons that change with this report, so leaving both at 0 is plain
  // motion. The same point serves as both positions; the test over the engine's own loop is the
  // one where they differ.
  void report(JeLayer* layer, Vec2 at, unsigned int down = 0, unsigned int up = 0) {
    router().setState(layer, &at, &at, down, up, nullptr);
  }
  // Turns the router alone. The engine does not tick, so its key script does not move on.
  void tick() { router().dispatch(); }
  // A on the screen, its entering posted: from here each tick posts one positioned event.
  void enterA(Vec2 at = Vec2(10, 10)) {
    report(a.get(), at);
    tick();
    seenByA.events.clear();
  }

  FakeWindowSystem windows;
  Recorder seenByA, seenByB;  // outlive the layers' lists
  KeyRecorder keys;
  HJeScreen screen;
  HJeCameraLayer a, b;
};

TEST_F(PointerRouterTest, APressAndAReleaseBetweenTicksGiveTwoEventsAndMotionMergesIntoTheTicksEvent) {
  report(a.get(), Vec2(10, 10));
  EXPECT_TRUE(seenByA.events.empty()) << "posted at the tick";
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  EXPECT_EQ(seenByA.events[0].changes(), kInside | kFocus);
  EXPECT_EQ(seenByA.events[0].layer(), a.get());
  seenByA.events.clear();

  // The move and the press share one event, which ends at x = 13. The release concerns the same
  // button, and merging it would lose the press, so it opens a second event; the last move then
  // merges into that one and leaves y at 18.
  report(a.get(), Vec2(11, 12));
  report(a.get(), Vec2(13, 14), kLeftButton);
  report(a.get(), Vec2(15, 16), 0, kLeftButton);
  report(a.get(), Vec2(17, 18));
  tick();
  ASSERT_EQ(seenByA.events.size(), 2u);
  EXPECT_EQ(seenByA.events[0].changes(), kPositionedChange | kLeftButton);
  EXPECT_EQ(seenByA.events[0].isOn(kLeftButton), kLeftButton);
  EXPECT_EQ(seenByA.events[0].layerPos().x, 13.0f);
  EXPECT_EQ(seenByA.events[1].changes(), kPositionedChange | kLeftButton);
  EXPECT_EQ(seenByA.events[1].isOn(kLeftButton), 0u);
  EXPECT_EQ(seenByA.events[1].layerPos().y, 18.0f);
  EXPECT_EQ(&seenByA.events[1].router(), &router());
  EXPECT_NE(seenByA.events[1].context(), nullptr) << "delivered with its context";

  seenByA.events.clear();
  // Three moves without a button change become one event that carries the last position.
  for (float y : {20.0f, 21.0f, 22.0f}) report(a.get(), Vec2(5, y));
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  EXPECT_EQ(seenByA.events[0].changes(), kPositionedChange);
  EXPECT_EQ(seenByA.events[0].layerPos().y, 22.0f);
}

TEST_F(PointerRouterTest, WheelTurnsAddUpAndModifiersShowInTheState) {
  enterA();
  windows.keys = kLeftShift;
  const float turn = 1.5f;
  // Null positions mark a report about the wheel alone. Two turns of 1.5 before the tick add up to
  // 3.0 in one event.
  router().setState(a.get(), nullptr, nullptr, 0, 0, &turn);
  router().setState(a.get(), nullptr, nullptr, 0, 0, &turn);
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  EXPECT_EQ(seenByA.events[0].changed(kWheelChange), kWheelChange);
  EXPECT_FLOAT_EQ(seenByA.events[0].dwheel(), 3.0f);
  EXPECT_EQ(seenByA.events[0].isOn(kLeftShift), kLeftShift);
}

TEST_F(PointerRouterTest, AMoveFromAToBGivesALeaveThenBItsEnter) {
  enterA();
  report(b.get(), Vec2(700, 10));
  EXPECT_EQ(router().currentLayer(), b.get());
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  // The leave shows as a change of both bits, with neither of them on afterwards.
  EXPECT_EQ(seenByA.events[0].changed(kInside | kFocus), kInside | kFocus);
  EXPECT_EQ(seenByA.events[0].isOn(kInside | kFocus), 0u);
  ASSERT_EQ(seenByB.events.size(), 1u);
  EXPECT_EQ(seenByB.events[0].wentOn(kInside | kFocus), kInside | kFocus);

  // No button down and the pointer outside the window: the tick takes B's pointer away.
  seenByB.events.clear();
  // Two ticks are run because a positioned event is still waiting for B; it is delivered before
  // the leave.
  windows.inWindow = false;
  tick();
  tick();
  EXPECT_EQ(router().currentLayer(), nullptr);
  ASSERT_EQ(seenByB.events.size(), 2u) << "the last positioned event, then the leave";
  EXPECT_EQ(seenByB.events[1].wentOff(kInside | kFocus), kInside | kFocus);
}

TEST_F(PointerRouterTest, CaptureReportsTheSummedAngleAndEndsWhenItsButtonGoesUp) {
  enterA();
  seenByA.captureOnPress = true;
  report(a.get(), Vec2(10, 10), kLeftButton);
  // The press is delivered here, and the recorder starts the capture from within that delivery.
  tick();
  EXPECT_EQ(windows.captures, 1);
  EXPECT_EQ(router().state() & kCaptured, kCaptured);
  tick();  // posts the positioned event queued before the capture began
  seenByA.events.clear();

  windows.delta = Vec2(0.25f, -0.5f);
  // Each report under capture asks for the delta, and the fake gives the same one both times: 2 ×
  // (0.25, -0.5) = (0.5, -1.0). The points 99 and 98 have no effect.
  report(a.get(), Vec2(99, 99));
  report(a.get(), Vec2(98, 98));
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  // Refers into seenByA.events, so it is not to be used once the list is cleared below.
  const PointerEvent& moved = seenByA.events[0];
  EXPECT_EQ(moved.moved(), kMovedChange);
  EXPECT_EQ(moved.positioned(), 0u);
  EXPECT_EQ(moved.hasCapture(), kCaptured);
  EXPECT_FLOAT_EQ(moved.angleDelta().x, 0.5f);
  EXPECT_FLOAT_EQ(moved.angleDelta().y, -1.0f);
  EXPECT_EQ(moved.layerPos().x, 10.0f) << "positions stay put under capture";

  seenByA.events.clear();
  // With no further movement, the events after this are about the end of the capture.
  windows.delta = Vec2(0.0f, 0.0f);
  report(a.get(), Vec2(10, 10), 0, kLeftButton);
  tick();
  EXPECT_EQ(windows.releases, 1);
  // The number of events is left open; the last one has to show that the capture is over and that
  // positions are reported again.
  ASSERT_FALSE(seenByA.events.empty());
  const PointerEvent& ended = seenByA.events.back();
  EXPECT_EQ(ended.changed(kPositionedChange | kCaptured), kPositionedChange | kCaptured);
  EXPECT_EQ(ended.hasCapture(), 0u);
}

TEST_F(PointerRouterTest, ABurstBetweenTwoTicksQueuesAtMostAPoolAndTheStateEndsRight) {
  enterA();
  const unsigned int left = kLeftButton;
  // Even rounds press and odd rounds release, so neighbouring reports cannot merge and the queue
  // runs full long before the end. Round 999 releases, which leaves the left button up.
  for (int i = 0; i < 1000; ++i) report(a.get(), Vec2(1, float(i)), i % 2 ? 0u : left, i % 2 ? left : 0u);
  report(a.get(), Vec2(3, 3), kRightButton);
  EXPECT_EQ(router().queued(), Router::kPoolSize);
  // The state follows the reports that found no room in the queue too: the right button was
  // pressed when the pool was already full.
  EXPECT_EQ(router().state() & 0xFF, kRightButton);
  tick();
  EXPECT_EQ(seenByA.events.size(), Router::kPoolSize);
  seenByA.events.clear();
  // The full queue has been delivered, so this tick brings the listener up to date with one event
  // that shows the right button down.
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  EXPECT_EQ(seenByA.events[0].isOn(0xFF), kRightButton);
}

TEST_F(PointerRouterTest, ADestroyedLayersQueuedEventsAreDroppedAndOthersPosted) {
  report(a.get(), Vec2(1, 1));
  report(b.get(), Vec2(700, 1));
  report(a.get(), Vec2(2, 2));
  ASSERT_EQ(router().queued(), 5u);  // A enters, A leaves, B enters, B leaves, A enters
  // Taken off first, so destroying B cannot add anything to the record that is checked below.
  b->removePointerListener(seenByB);
  seenByB.events.clear();
  // Kept for comparing addresses; the layer behind it is gone after the next line.
  JeLayer* destroyed = b.get();
  b.setnull();
  EXPECT_EQ(JeLayer::cast(*a), a.get());
  tick();
  for (const PointerEvent& event : seenByA.events) EXPECT_NE(event.layer(), destroyed);
  // Of the five queued events the two of B are dropped, which leaves A entering, leaving and
  // entering again.
  EXPECT_EQ(seenByA.events.size(), 3u);
  EXPECT_TRUE(seenByB.events.empty());
}

TEST_F(PointerRouterTest, HandlesCountTheirLayersAndTheMouseRegistrationFollowsTheList) {
  HJeCameraLayer other(a);
  // Assigning a handle to itself must not release the layer on the way.
  other = other;
  EXPECT_EQ(other.get(), a.get());
  a.setnull();
  ASSERT_NE(other.get(), nullptr) << "the second handle keeps it";
  // A second handle to the engine's layer, which can still be asked about after the wrapper has
  // been destroyed.
  J::Layer engineLayer = *other;
  EXPECT_EQ(JeLayer::cast(engineLayer), other.get());
  other.setnull();
  EXPECT_EQ(JeLayer::cast(engineLayer), nullptr) << "the wrapper is gone";
  EXPECT_FALSE(engineLayer.visible()) << "and took its engine layer with it";

  const J::Layer unwrapped = J::CameraLayer::create(engineScreen(), J::Camera(), Vec2(0, 0), Vec2(1, 1), Vec2(0, 0));
  EXPECT_EQ(JeLayer::cast(unwrapped), nullptr);
  EXPECT_EQ(JeCameraLayer::cast(nullptr), nullptr);
  EXPECT_EQ(JeCameraLayer::cast(b.get()), b.get());

  J::Layer& engineB = *b;
  // The engine knows the layer by its MouseListener base, whose address may differ from the
  // layer's own; the cast gives the pointer under which it was registered.
  auto* asMouseListener = static_cast<J::MouseListener*>(b.get());
  EXPECT_EQ(b->removePointerListener(seenByB), 1);
  // 1 means that the listener was found and removed, 0 that it was not in the list.
  EXPECT_EQ(b->removePointerListener(seenByB), 0);
  // B has no pointer listener left, so it should have withdrawn from the engine's mouse listeners;
  // removing it once more therefore reports an error.
  EXPECT_NE(engineB.removeListener(asMouseListener), 0u) << "no longer registered";
  b->addPointerListener(seenByB);
  // A removal that succeeds proves that the layer had registered again. It also takes the
  // registration away.
  EXPECT_EQ(engineB.removeListener(asMouseListener), 0u) << "registered again";
}

TEST_F(PointerRouterTest, ALayersCallbackAfterItsScreenDiedDoesNothing) {
  screen.setnull();
  EXPECT_EQ(JeScreen::instance(), nullptr);
  // The layer has outlived its screen. The callback finds no screen to report to and has to return
  // without touching the old one.
  a->onButtonPress(*a, Vec2(1, 1), Vec2(1, 1), kLeftButton);
  EXPECT_TRUE(seenByA.events.empty());
  screen.assign(new JeScreenImpl(nullptr, engineScreen(), &windows));
  // The same layer works with the new screen, so it cannot have held on to the one it was created
  // under.
  a->onButtonPress(*a, Vec2(1, 1), Vec2(1, 1), kLeftButton);
  tick();
  ASSERT_EQ(seenByA.events.size(), 1u);
  EXPECT_EQ(seenByA.events[0].wentOn(kInside | kFocus), kInside | kFocus);
  EXPECT_EQ(seenByA.events[0].isOn(kLeftButton), kLeftButton);
}

TEST_F(PointerRouterTest, TheEnginesKeysReachTheKeyListenersOfTheLayerWithTheFocus) {
  b->addKeyListener(keys);
  ASSERT_EQ(engineScreen().setKeyboardFocus(*b), 0u);
  // These are engine ticks, which the key script counts. The script begins at the first tick, so
  // this depends on nothing in the process having turned the engine earlier. 0x61 in the script is
  // the 97 of the expected lines.
  for (int tick = 0; tick < 3; ++tick) ASSERT_TRUE(J::Application::app().tick());
  EXPECT_EQ(keys.seen, (std::vector<std::string>{"focus 1", "press 97", "value 97", "release 97"}));
  EXPECT_EQ(b->removeKeyListener(keys), 1);
}

// The manager's tick, as far as the screen goes: the events of the tick posted.
class Dispatcher : public J::ApplicationListener {
 public:
  void onTick(double) override {
    // A tick may come while no screen exists, as between the release of one and the making of the
    // next; then there is nothing to post.
    if (JeScreen* current = JeScreen::instance()) static_cast<JeScreenImpl*>(current)->dispatchEvents();
  }
};

// A screen of 160 x 120 pixels over the virtual extent 1280 x 1024, made for a window record, with a scene of
// one camera in a database of a folder of the test's own.
class EngineScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initHeadless("");
    J::Application::app().addListener(&dispatcher_);
    database_ = J::Database::open(folder_.filePath("scene.j").toUtf8().constData(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("room", database_);
    // The camera hangs below this group, so a test moves and turns the camera through `eye_`.
    eye_ = J::Group::create("eye", zone_.root(), database_);
    camera_ = J::Camera::create("camera", eye_, database_);
  }
  // The application outlives the fixture, while dispatcher_ is a member that dies with the test,
  // so it must be off the list by then.
  void TearDown() override { J::Application::app().removeListener(&dispatcher_); }
  J::Screen makeEngineScreen() {
    // Creating the screen fills record_.device, which post() needs; no event can be posted before
    // this has been called.
    return J::Screen::create(&record_, "Win32", nullptr, Vec2(160, 120), Vec2(1280, 1024), 32);
  }
  void post(uint32_t subKind, uint32_t x, uint32_t y, uint32_t button = 0) {
    record_.device->postEvent({Draw::kMouseKind, subKind, nullptr, {x, y, button, 1}});
  }
  static void ticks(unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) ASSERT_TRUE(J::Application::app().tick());
  }

  // Declared before the database handle, so the folder is deleted after that handle has been
  // released.
  QTemporaryDir folder_;
  Dispatcher dispatcher_;
  Draw::WindowInfo record_;
  J::Database database_;
  J::Zone zone_;
  J::Group eye_;
  J::Camera camera_;
  FakeWindowSystem windows_;
  Recorder seen_;  // outlives the layers' lists
};

TEST_F(EngineScreenTest, TheWindowsPointerReachesACameraLayersListenersAtTheNextTick) {
  const J::Screen engine = makeEngineScreen();
  ASSERT_TRUE(engine.valid());
  HJeScreen screen(new JeScreenImpl(&record_, engine, &windows_));
  HJeCameraLayer layer;
  JeCameraLayer::create(layer, engine, camera_, Vec2(640, 0), Vec2(640, 1024), Vec2(0, 0));
  layer->addPointerListener(seen_);
  // The call goes through a copy because `engine` is const; both handles stand for the same engine
  // screen.
  ASSERT_EQ(J::Screen(engine).setMouseFocus(*layer), 0u);
  // Pixel (120, 30) is (960, 768) of the virtual extent, (320, 768) of the layer.
  post(Draw::kMouseMove, 120, 30);
  post(Draw::kMouseButtonDown, 120, 30, 1);
  // The first tick delivers just the entering. The move and the press have merged into one event
  // that follows at the next.
  ticks(1);
  ASSERT_EQ(seen_.events.size(), 1u) << "the focus gained: the layer entered";
  EXPECT_EQ(seen_.events[0].wentOn(kInside | kFocus), kInside | kFocus);
  ticks(1);
  ASSERT_EQ(seen_.events.size(), 2u);
  const PointerEvent& pressed = seen_.events[1];
  EXPECT_EQ(pressed.layer(), layer.get());
  EXPECT_EQ(pressed.changes(), kPositionedChange | kLeftButton);
  EXPECT_EQ(pressed.wentOn(kLeftButton), kLeftButton);
  EXPECT_FLOAT_EQ(pressed.layerPos().x, 320.0f);
  // Pixels count downwards and the extent upwards: 30 of 120 pixels is 256 of 1024, and 1024 - 256
  // = 768.
  EXPECT_FLOAT_EQ(pressed.layerPos().y, 768.0f);
  EXPECT_FLOAT_EQ(pressed.screenPos().x, 960.0f);

  // The tick after the press posts the layer's positioned event; the release comes with the one after.
  post(Draw::kMouseButtonUp, 130, 30, 1);
  ticks(2);
  ASSERT_EQ(seen_.events.size(), 4u);
  EXPECT_EQ(seen_.events[2].changes(), kPositionedChange);
  EXPECT_EQ(seen_.events[3].changes(), kPositionedChange | kLeftButton);
  EXPECT_EQ(seen_.events[3].wentOff(kLeftButton), kLeftButton);
  // Pixel 130 is 130 × 8 = 1040 of the extent, less the layer's start at 640.
  EXPECT_FLOAT_EQ(seen_.events[3].layerPos().x, 400.0f);
}

TEST_F(EngineScreenTest, TheScreenIsMadeForAWindowRecordAndAgainOnceReleased) {
  // Collects the questions, so the failure message can be read by the test and does not wait for a
  // user.
  ScriptedPrompter prompter;
  HJeScreen first;
  JeScreen::create(first, &record_, "Win32", nullptr, Vec2(160, 120), Vec2(1280, 1024), 32);
  ASSERT_TRUE(first->valid());
  EXPECT_EQ(JeScreen::instance(), first.get());
  EXPECT_NE(record_.device, nullptr) << "filled by the window's creation";
  EXPECT_EQ(record_.window, 0u) << "headless";
  EXPECT_TRUE(prompter.questions().empty());

  Draw::WindowInfo again;
  HJeScreen second;
  JeScreen::create(second, &again, "Win32", nullptr, Vec2(160, 120), Vec2(1280, 1024), 32);
  // The handle is filled even when the engine screen could not be made; callers have to ask
  // valid() and not merely test for null.
  EXPECT_FALSE(second->valid()) << "one engine screen at a time";
  ASSERT_EQ(prompter.questions().size(), 1u);
  EXPECT_EQ(prompter.questions()[0].kind, Prompter::Kind::Critical);
  EXPECT_EQ(prompter.questions()[0].caption, QStringLiteral("Couldn't create J screen"));
  EXPECT_EQ(prompter.questions()[0].text, QStringLiteral("A J Screen object couldn't be created to display 3D content."));

  // Both wrappers are released before the next attempt, since `first` still holds the engine's one
  // screen.
  second.setnull();
  first.setnull();
  EXPECT_EQ(JeScreen::instance(), nullptr);
  JeScreen::create(second, &again, "Win32", nullptr, Vec2(160, 120), Vec2(1280, 1024), 32);
  EXPECT_TRUE(second->valid()) << "the view made again";
  EXPECT_EQ(prompter.questions().size(), 1u);
}

// The angle between the ways from the eye to two points of the camera's frame.
double angleBetween(double ax, double ay, double bx, double by, double ahead) {
  // Both directions have `ahead` as their third component. For (-0.1, 0) and (0.3, 0) the product
  // is ahead² - 0.03, which the next line divides by the two lengths to get the cosine.
  const double dot = ax * bx + ay * by + ahead * ahead;
  return std::acos(dot / std::sqrt((ax * ax + ay * ay + ahead * ahead) * (bx * bx + by * by + ahead * ahead)));
}

TEST_F(EngineScreenTest, TheAngleOfViewIsWhatTheViewWindowSubtendsWhereverTheCameraLooksFrom) {
  const J::Screen engine = makeEngineScreen();
  HJeScreen screen(new JeScreenImpl(&record_, engine, &windows_));
  // A view window off the middle across; on a layer of the screen's 4:3 its height is 0.3 about 0.
  ASSERT_EQ(camera_.setFrustumScreen(Maths::Box2<float>(-0.1f, -0.2f, 0.3f, 0.2f)), 0u);
  ASSERT_EQ(eye_.setPosition(Maths::Vec3<float>(3.0f, -2.0f, 7.0f)), 0u);
  // A quaternion holds half the angle, so this turns the eye by 0.8 radians about y. Neither the
  // turn nor the position may alter the angle of view.
  ASSERT_EQ(eye_.setOrientation(Maths::Quat4f(0.0f, std::sin(0.4f), 0.0f, std::cos(0.4f))), 0u);
  HJeCameraLayer layer;
  JeCameraLayer::create(layer, engine, camera_, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  ticks(1);
  Vec2 angle(0.0f, 0.0f);
  layer->getAngleOfView(angle);
  const double front = camera_.frontClip();
  EXPECT_NEAR(angle.x, angleBetween(-0.1, 0.0, 0.3, 0.0, front), 1e-4);
  // Measured along the middle of the window, at x = (-0.1 + 0.3) / 2 = 0.1. The height follows
  // from the width: 0.4 × 3/4 = 0.3, so from -0.15 to 0.15.
  EXPECT_NEAR(angle.y, angleBetween(0.1, -0.15, 0.1, 0.15, front), 1e-4);

  Maths::Vec3<float> start, through;
  layer->getPointerRay(Vec2(640, 512), start, through);
  EXPECT_NEAR(start.x, 3.0f, 1e-5f);
  EXPECT_NEAR(start.z, 7.0f, 1e-5f);
  // The middle of the layer looks through the middle of the view window, 0.1 to the side and
  // `front` ahead, hence the length by Pythagoras.
  EXPECT_NEAR((through - start).modulus(), std::sqrt(0.1 * 0.1 + front * front), 1e-5);

  // Both points of a layer without extent are one, the view window's bottom left corner: for this corner the
  // unit vectors' rounding makes their cosine 1.00000012, which must not make the angle NaN.
  ASSERT_EQ(eye_.setPosition(Maths::Vec3<float>(0.0f, 0.0f, 0.0f)), 0u);
  ASSERT_EQ(eye_.setOrientation(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f)), 0u);
  ASSERT_EQ(camera_.setFrustumScreen(Maths::Box2<float>(-0.001f, -0.001f, 0.3f, 0.2f)), 0u);
  HJeCameraLayer flat;
  JeCameraLayer::create(flat, engine, camera_, Vec2(0, 0), Vec2(0, 0), Vec2(0, 0));
  flat->getAngleOfView(angle);
  EXPECT_FALSE(std::isnan(angle.x) || std::isnan(angle.y));
  EXPECT_NEAR(angle.x, 0.0f, 1e-3f);

  HJeCameraLayer blind;
  JeCameraLayer::create(blind, engine, J::Camera(), Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  blind->getAngleOfView(angle);
  EXPECT_EQ(angle.x, 0.0f) << "no camera, no angle";
  EXPECT_EQ(angle.y, 0.0f);
}

TEST_F(EngineScreenTest, AnImageLayerIsNoCameraLayerAndTakesItsCornersImageCoordinates) {
  const J::Screen engine = makeEngineScreen();
  HJeScreen screen(new JeScreenImpl(&record_, engine, &windows_));
  HJeImageLayer image;
  JeImageLayer::create(image, engine, J::Shader(), Vec2(0, 0), Vec2(100, 100), Vec2(0, 0),
                       Maths::Color4b(0xFFFFFFFFu), false);
  ASSERT_TRUE(image->valid());
  EXPECT_EQ(JeLayer::cast(*image), image.get());
  EXPECT_EQ(JeCameraLayer::cast(image.get()), nullptr);
  EXPECT_EQ(image->setImageCoordinate(2, Vec2(0.5f, 0.5f)), 0u);
  // The corners are numbered from 0, and 4 lies past the last. The test asks for the top bit of
  // the result, which marks an error, and not for one particular code.
  EXPECT_NE(image->setImageCoordinate(4, Vec2(0.5f, 0.5f)) & 0x80000000u, 0u);
  Maths::Vec3<float> start, through;
  // With no camera behind the layer, the ray keeps the given point and runs straight from z = 0 to
  // z = 1.
  image->getPointerRay(Vec2(5, 6), start, through);
  EXPECT_EQ(start.z, 0.0f);
  EXPECT_EQ(through.z, 1.0f);
  EXPECT_EQ(through.y, 6.0f);
}

}  // namespace
