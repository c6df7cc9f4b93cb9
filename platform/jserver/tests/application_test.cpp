// The application loop run headless: its own options taken out of the arguments, fixed-step ticks with
// their times, a listener ending the run, a scope preloading, keys of a key script reaching the focused
// layer's listeners only, bounds reactors hearing an instance pass through, and the screen's layers drawn
// (a camera layer over a lit, textured box, text layers in the stroke font, their depth and visibility) with the
// screenshot of the last frame read back, the view window fitted to the camera layer's shape, and the render
// cache's frame ended after each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app_support.h"
#include "jkit_testing/config_environment.h"
#include "jkservices/game_clock.h"
#include "jkworld/geom_cache.h"
#include "jserver/bounds_reactor.h"
#include "jserver/camera_layer.h"
#include "jserver/region.h"
#include "jserver/screen.h"
#include "jserver/stats_layer.h"
#include "jserver/text_layer.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using J::Application;
using JServerTest::initWith;
using JServerTest::Picture;
using JServerTest::TickRecorder;
using Vec2 = Maths::Vec2<float>;

constexpr unsigned int kBlack = 0xFF000000u;
constexpr unsigned int kGreen = 0xFF00FF00u;

TEST(ApplicationOptions, TheRunTimesOptionsLeaveTheArgumentListAndOthersStay) {
  unsigned int result = 1;
  const std::vector<std::string> left =
      initWith({"-f", "-jheadless", "-jstep", "0.5", "world.j", "-jticks", "3", "-jkeys", "2+0x71,3-113",
                "-jscreenshot", "shot.png", "-tp", "textures"},
               &result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(left, (std::vector<std::string>{"-f", "world.j", "-tp", "textures"}));
}

TEST(ApplicationOptions, AMissingOrBadValueIsRefusedAndTheListStays) {
  const std::vector<std::vector<std::string>> refused = {
      {"-jstep"},         {"-jstep", "fast"},  {"-jstep", "0"},       {"-jstep", "-1"},
      {"-jticks", "x"},   {"-jticks", "-2"},   {"-jkeys", "0+65"},    {"-jkeys", "3*65"},
      {"-jkeys", "2+"},   {"-jkeys", "2+0x1"}, {"-jkeys", ""},        {"-jscreenshot", ""},
  };
  for (const std::vector<std::string>& arguments : refused) {
    std::vector<std::string> given = arguments;
    given.push_back("world.j");
    unsigned int result = 0;
    EXPECT_EQ(initWith(given, &result), given) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    EXPECT_NE(result & 0x80000000u, 0u);
  }
}

TEST(ApplicationLoop, FixedStepTicksSeeTheTimesKTimesTheStepAndTheTickLimitEndsTheRun) {
  initWith({"-jheadless", "-jstep", "0.25", "-jticks", "4"});
  TickRecorder recorder;
  const Utils::Time clockBefore = JtGameClock::theGameClock().time();
  EXPECT_EQ(Application::app().start(true), 0u);
  EXPECT_EQ(recorder.times, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  EXPECT_EQ(Application::app().time(), 1.0);
  EXPECT_EQ(Application::app().ticks(), 4u);
  EXPECT_FALSE(Application::app().running());
  EXPECT_TRUE(JtGameClock::theGameClock().time() - clockBefore == Utils::Time(1.0)) << "the game clock moved as much";
}

TEST(ApplicationLoop, AListenersShutdownEndsTheRunAndEveryListenerSeesThatTick) {
  initWith({"-jheadless", "-jstep", "0.5"});
  TickRecorder stopper;
  stopper.stopAt = 3;
  TickRecorder other;
  Application::app().start(true);
  EXPECT_EQ(stopper.times, (std::vector<double>{0.5, 1.0, 1.5}));
  EXPECT_EQ(other.times, stopper.times);
}

// A toolkit's timer drives the loop one turn at a time.
TEST(ApplicationTick, WithAFixedStepEveryTickIsAFrameAndAShutdownBetweenTicksEndsTheRun) {
  initWith({"-jheadless", "-jstep", "0.5"});
  TickRecorder recorder;
  EXPECT_TRUE(Application::app().tick());
  EXPECT_TRUE(Application::app().running()) << "the first tick starts the run";
  EXPECT_TRUE(Application::app().tick());
  EXPECT_TRUE(Application::app().tick());
  EXPECT_EQ(recorder.times, (std::vector<double>{0.5, 1.0, 1.5}));
  Application::app().shutdown();
  EXPECT_FALSE(Application::app().running());
  EXPECT_TRUE(Application::app().tick());
  EXPECT_EQ(recorder.times.back(), 0.5) << "a tick after the end starts a new run";
  EXPECT_TRUE(Application::app().running());
  Application::app().shutdown();
}

TEST(ApplicationTick, AListenersShutdownEndsTheRunAfterItsTick) {
  initWith({"-jheadless", "-jstep", "0.25"});
  TickRecorder stopper;
  stopper.stopAt = 2;
  EXPECT_TRUE(Application::app().tick());
  EXPECT_TRUE(Application::app().tick());
  EXPECT_FALSE(Application::app().running());
  EXPECT_EQ(stopper.times, (std::vector<double>{0.25, 0.5}));
}

// A listener that, on its tick, withdraws and destroys the listener registered after it, as a tool stops
// another's work.
class Remover : public J::ApplicationListener {
 public:
  Remover() { J::Application::app().addListener(this); }
  ~Remover() override { J::Application::app().removeListener(this); }
  void onTick(double) override { victim.reset(); }

  std::unique_ptr<TickRecorder> victim;
};

TEST(ApplicationTick, AListenerRemovedDuringATickIsNotToldInThatTickAndOthersStillAre) {
  initWith({"-jheadless", "-jstep", "0.5"});
  TickRecorder first;
  Remover remover;
  remover.victim = std::make_unique<TickRecorder>();
  TickRecorder last;
  EXPECT_TRUE(Application::app().tick());
  EXPECT_TRUE(Application::app().tick());
  EXPECT_EQ(first.times, (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(last.times, first.times) << "a listener after the removed one is still told";
  Application::app().shutdown();
}

TEST(ApplicationTick, WithoutAFixedStepATickBeforeTheNextFrameIsDueReturnsAtOnce) {
  initWith({"-jheadless"});
  // A pace of one frame in a thousand seconds: the first tick is due, the one right after it is not.
  Application::app().setTargetFPS(0.001f);
  TickRecorder recorder;
  EXPECT_TRUE(Application::app().tick());
  EXPECT_FALSE(Application::app().tick());
  EXPECT_EQ(recorder.times.size(), 1u);
  EXPECT_EQ(Application::app().ticks(), 1u);
  Application::app().shutdown();
  Application::app().setTargetFPS(60.0f);
}

// The animation speed scales what the game clock advances by; the loop's own seconds and its listeners go on.
TEST(ApplicationSpeed, ZeroHoldsTheGameClockOverTicksThatReachTheListenersAndTwoDoublesItsAdvance) {
  initWith({"-jheadless", "-jstep", "0.25"});
  TickRecorder recorder;
  JtGameClock& clock = JtGameClock::theGameClock();
  ASSERT_EQ(Application::app().speed(), 1.0f);
  EXPECT_EQ(Application::app().setSpeed(0.0f), 0u);
  const Utils::Time held = clock.time();
  Application::app().tick();
  Application::app().tick();
  EXPECT_TRUE(clock.time() == held) << "paused";
  EXPECT_EQ(recorder.times, (std::vector<double>{0.25, 0.5})) << "the loop's seconds and the listeners go on";
  EXPECT_EQ(Application::app().setSpeed(2.0f), 0u);
  Application::app().tick();
  EXPECT_TRUE(clock.time() - held == Utils::Time(0.5)) << "twice the step";
  EXPECT_EQ(Application::app().time(), 0.75);
  Application::app().shutdown();
  Application::app().setSpeed(1.0f);
}

TEST(ApplicationSpeed, ANegativeOrNonNumberSpeedIsRefusedAndTheSpeedStays) {
  ASSERT_EQ(Application::app().setSpeed(0.5f), 0u);
  for (const float refused : {-0.5f, -1e-6f, std::nanf(""), INFINITY}) {
    EXPECT_NE(Application::app().setSpeed(refused) & 0x80000000u, 0u) << refused;
    EXPECT_EQ(Application::app().speed(), 0.5f);
  }
  EXPECT_EQ(Application::app().setSpeed(3.0f), 0u);
  EXPECT_EQ(Application::app().speed(), 3.0f);
  Application::app().setSpeed(1.0f);
}

class ApplicationScene : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }
  J::Database database_;
};

// Asks for the preload every tick, as a loading screen does.
class Preloader : public J::ApplicationListener {
 public:
  void onTick(double) override {
    unsigned int remaining = 0;
    codes.push_back(Application::app().preloadScope(remaining, 0));
    counts.push_back(remaining);
    if (remaining == 0) Application::app().shutdown();
  }
  std::vector<unsigned int> codes;
  std::vector<unsigned int> counts;
};

TEST_F(ApplicationScene, ThePreloadCountOfASmallScopeFallsToZero) {
  JServerTest::LitBox scene(database_);
  ASSERT_TRUE(scene.scope.valid());
  initWith({"-jheadless", "-jstep", "0.1", "-jticks", "50"});
  Preloader preloader;
  Application::app().addListener(&preloader);
  Application::app().start(true);
  Application::app().removeListener(&preloader);
  ASSERT_FALSE(preloader.counts.empty());
  EXPECT_EQ(preloader.counts.back(), 0u) << "the scope was loaded before the tick limit";
  EXPECT_LT(preloader.counts.size(), 50u);
  for (unsigned int code : preloader.codes) EXPECT_EQ(code, 0u);
}

// Keeps what an instance's group carries through a watched box: each tick the carrier moves on by a step.
class Passer : public J::ApplicationListener, public J::BoundsListener {
 public:
  explicit Passer(J::Group group) : carrier(std::move(group)) {}
  void onTick(double) override {
    position += 0.5f;
    carrier.setPosition(Maths::Vec3<float>(position, 0.0f, 0.0f));
  }
  void onEnter(const J::BoundsReactor& reactor, const J::Instance& other) override {
    heard.push_back({true, position, reactor == watched, other});
  }
  void onLeave(const J::BoundsReactor& reactor, const J::Instance& other) override {
    heard.push_back({false, position, reactor == watched, other});
  }

  struct Heard {
    bool enter;
    float position;
    bool fromTheReactor;
    J::Instance other;
  };
  J::Group carrier;
  J::BoundsReactor watched;
  float position = -5.0f;
  std::vector<Heard> heard;
};

TEST_F(ApplicationScene, ABoundsReactorHearsAnInstanceThatAMovingGroupCarriesThroughItsBox) {
  J::Zone zone = J::Zone::create("yard", database_);
  J::Group post = J::Group::create("post", zone.root(), database_);
  J::Region gate = J::Region::create("gate", Maths::Box3f(-1, -1, -1, 1, 1, 1), database_);
  J::Instance gateInstance = J::Instance::create("gate", gate, post, database_);
  J::Group cart = J::Group::create("cart", zone.root(), database_);
  cart.setPosition(Maths::Vec3<float>(-5.0f, 0.0f, 0.0f));
  J::Region load = J::Region::create("load", Maths::Box3f(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f), database_);
  J::Instance loadInstance = J::Instance::create("load", load, cart, database_);
  loadInstance.setBoundsEvent(true);
  J::Scope scope = J::Scope::create(post, 1);
  J::BoundsReactor reactor = J::BoundsReactor::create(gateInstance);
  ASSERT_TRUE(reactor.valid());
  EXPECT_TRUE(reactor.instance() == gateInstance);
  EXPECT_TRUE(gateInstance.boundsEvent()) << "the reactor switched its instance's bounds events on";
  EXPECT_FALSE(J::BoundsReactor::create(J::Instance()).valid());

  Passer passer(cart);
  passer.watched = reactor;
  reactor.addListener(&passer);
  Application::app().add(reactor);
  Application::app().addListener(&passer);
  initWith({"-jheadless", "-jstep", "0.05", "-jticks", "24"});
  Application::app().start(true);
  Application::app().removeListener(&passer);
  Application::app().remove(reactor);

  ASSERT_EQ(passer.heard.size(), 2u) << "one enter and one leave";
  EXPECT_TRUE(passer.heard[0].enter);
  EXPECT_FALSE(passer.heard[1].enter);
  for (const Passer::Heard& heard : passer.heard) {
    EXPECT_TRUE(heard.fromTheReactor);
    EXPECT_TRUE(heard.other == loadInstance);
  }
  // The carrier's box overlaps the gate's while it stands within 1.25 of it; it is heard a tick or two on.
  EXPECT_GE(passer.heard[0].position, -1.25f);
  EXPECT_LE(passer.heard[0].position, 0.0f);
  EXPECT_GE(passer.heard[1].position, 1.25f);
  EXPECT_LE(passer.heard[1].position, 2.5f);
}

// Keeps the keys a layer's listener hears, with the tick they came at.
class KeyRecorder : public J::KeyboardListener {
 public:
  unsigned int onKeyPress(const J::Layer& layer, unsigned int key) override {
    heard.push_back({Application::app().ticks(), true, key, layer});
    return 0;
  }
  unsigned int onKeyRelease(const J::Layer& layer, unsigned int key) override {
    heard.push_back({Application::app().ticks(), false, key, layer});
    return 0;
  }

  struct Heard {
    unsigned int tick;
    bool press;
    unsigned int key;
    J::Layer layer;
    bool operator==(const Heard& other) const {
      return tick == other.tick && press == other.press && key == other.key && layer == other.layer;
    }
  };
  std::vector<Heard> heard;
};

// A screen of 160 x 120 pixels over the virtual extent 1280 x 1024, drawn headless.
class ScreenRun : public ApplicationScene {
 protected:
  static constexpr unsigned int kWidth = 160;
  static constexpr unsigned int kHeight = 120;

  void makeScreen(std::vector<std::string> options = {}) {
    options.insert(options.end(), {"-jheadless", "-jstep", "0.015625"});
    initWith(options);
    screen = J::Screen::create("Test", J::Text(), J::Text(), Vec2(kWidth, kHeight), Vec2(1280, 1024), 32, false);
    ASSERT_TRUE(screen.valid());
  }
  // Runs the ticks and reads back the screenshot of the last one.
  Picture run(unsigned int ticks, const std::string& name) {
    const std::string path = file(name);
    initWith({"-jheadless", "-jstep", "0.015625", "-jticks", std::to_string(ticks), "-jscreenshot", path});
    Application::app().start(true);
    // A copy in the working folder, to be looked at.
    std::ofstream(name, std::ios::binary) << std::ifstream(path, std::ios::binary).rdbuf();
    return JServerTest::readPng(path);
  }
  static unsigned int count(const Picture& picture, unsigned int colour) {
    return static_cast<unsigned int>(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
  }
  // The bounding box of the pixels of a colour: x0, y0, x1, y1 (inclusive); empty when there are none.
  static std::vector<unsigned int> extentOf(const Picture& picture, unsigned int colour) {
    std::vector<unsigned int> box;
    for (unsigned int y = 0; y < picture.height; ++y) {
      for (unsigned int x = 0; x < picture.width; ++x) {
        if (picture.at(x, y) != colour) continue;
        if (box.empty()) box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }

  J::Screen screen;
};

TEST_F(ScreenRun, AKeyScriptReachesTheFocusedLayersListenersAtItsTicksAndNoOtherLayers) {
  makeScreen({"-jkeys", "2+0x71,3-0x71,3+0xFF52,4+0xFF52,5-0xFF52,6+0x61"});
  J::TextLayer focused = J::TextLayer::create(screen, "focused", J::Font(), 30, 0.0f, 0, Vec2(0, 0), Vec2(0, 0),
                                              kGreen, false);
  J::TextLayer other = J::TextLayer::create(screen, "other", J::Font(), 30, 0.0f, 0, Vec2(0, 500), Vec2(0, 0),
                                            kGreen, false);
  KeyRecorder heardByFocused;
  KeyRecorder heardByOther;
  focused.addListener(&heardByFocused);
  other.addListener(&heardByOther);
  EXPECT_EQ(screen.setKeyboardFocus(focused), 0u);
  EXPECT_TRUE(screen.keyboardFocus() == focused);
  initWith({"-jheadless", "-jstep", "0.015625", "-jticks", "6"});
  Application::app().start(true);
  using Heard = KeyRecorder::Heard;
  EXPECT_EQ(heardByFocused.heard, (std::vector<Heard>{{2, true, 0x71, focused},
                                                      {3, false, 0x71, focused},
                                                      {3, true, 0xFF52, focused},
                                                      {5, false, 0xFF52, focused},
                                                      {6, true, 0x61, focused}}))
      << "the second press of the held up key is a repeat and dropped";
  EXPECT_TRUE(heardByOther.heard.empty());
}

// The colour that the centre of the box's front face shows for a texel of its diffuse map. The face's four
// corners are lit alike (the centre lies between them): the scene's ambient through the shader's ambient
// colour, and the lamp at the eye, 3.5 ahead and half a unit to each side, through its attenuation and the
// shader's diffuse colour; the lit colour, at most 1, modulates the texel, and the highlight is added (the eye
// and the lamp coincide, so the half vector is the way to the lamp).
unsigned int litTexel(const JServerTest::LitBox& scene, const Maths::Color4b& texel) {
  constexpr float kSceneAmbient = 0.6f;  // the render cache's, for a zone without an environment
  const float distance = std::sqrt(0.5f * 0.5f * 2 + 3.5f * 3.5f);
  const float facing = 3.5f / distance;
  const float atOrigin = scene.lamp.intensityO();
  const float atRadius = scene.lamp.intensityR();
  const float radius = scene.lamp.radius();
  const float quadratic = (atOrigin - atRadius) / (atOrigin * atRadius * radius * radius);
  const float reach = 1.0f / (1.0f / atOrigin + quadratic * distance * distance);
  const Maths::Vec3<float> light = scene.lamp.color();
  const Maths::Vec4<float> ambient = scene.shader.ambientColor();
  const Maths::Vec4<float> diffuse = scene.shader.diffuseColor();
  const Maths::Vec4<float> specular = scene.shader.specularColor();
  const float highlight = std::pow(facing, scene.shader.shininess()) * reach;
  const float lightParts[] = {light.x, light.y, light.z};
  const float ambientParts[] = {ambient.x, ambient.y, ambient.z};
  const float diffuseParts[] = {diffuse.x, diffuse.y, diffuse.z};
  const float specularParts[] = {specular.x, specular.y, specular.z};
  const unsigned int texelParts[] = {texel.red(), texel.green(), texel.blue()};
  unsigned int colour = 0xFF000000u;
  for (int part = 0; part < 3; ++part) {
    const float lit = std::min(1.0f, ambientParts[part] * kSceneAmbient +
                                         diffuseParts[part] * lightParts[part] * facing * reach);
    const float shown = texelParts[part] * lit + 255.0f * specularParts[part] * lightParts[part] * highlight;
    colour |= static_cast<unsigned int>(std::min(255.0f, std::round(shown))) << (16 - 8 * part);
  }
  return colour;
}

// Each part of the two colours within `tolerance` of the other's.
bool near(unsigned int one, unsigned int other, unsigned int tolerance) {
  for (unsigned int shift : {0u, 8u, 16u}) {
    const int difference = static_cast<int>((one >> shift) & 0xFF) - static_cast<int>((other >> shift) & 0xFF);
    if (static_cast<unsigned int>(std::abs(difference)) > tolerance) return false;
  }
  return true;
}

TEST_F(ScreenRun, ACameraLayerShowsTheLitTexturedBoxAndTheScreenshotFollowsThePhysicalExtent) {
  makeScreen();
  const Maths::Color4b texel(0x30, 0x90, 0x60);
  JServerTest::LitBox scene(database_, Maths::Color4b(0xFFFF8040u), JServerTest::plainTexture(database_, texel));
  J::CameraLayer layer = J::CameraLayer::create(screen, scene.camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  ASSERT_TRUE(layer.valid());
  EXPECT_TRUE(layer.camera() == scene.camera);
  EXPECT_TRUE(Application::app().screen() == screen);
  EXPECT_EQ(screen.physicalAspect().x, 160.0f / 120.0f);

  const Picture first = run(12, "camera.png");
  ASSERT_EQ(first.width, kWidth);
  ASSERT_EQ(first.height, kHeight);
  const unsigned int box = first.at(kWidth / 2, kHeight / 2);
  const unsigned int expected = litTexel(scene, texel);
  EXPECT_TRUE(near(box, expected, 3)) << std::hex << "the lit texel at the centre: " << box << ", not " << expected;
  for (unsigned int corner : {first.at(0, 0), first.at(kWidth - 1, 0), first.at(0, kHeight - 1),
                              first.at(kWidth - 1, kHeight - 1)}) {
    EXPECT_EQ(corner, kBlack) << "the clear colour in the corners";
  }

  EXPECT_EQ(screen.setPhysicalExtent(Vec2(200, 100)), 0u);
  EXPECT_EQ(screen.physicalAspect().x, 2.0f);
  EXPECT_EQ(screen.physicalExtent().x, 200.0f);
  const Picture second = run(2, "resized.png");
  EXPECT_EQ(second.width, 200u);
  EXPECT_EQ(second.height, 100u);
  EXPECT_EQ(second.at(100, 50), box);
  EXPECT_EQ(second.at(0, 0), kBlack);
}

TEST_F(ScreenRun, DepthAndVisibilityOrderTheLayers) {
  makeScreen();
  JServerTest::LitBox scene(database_);
  J::CameraLayer world = J::CameraLayer::create(screen, scene.camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  world.setDepth(10);
  J::TextLayer text = J::TextLayer::create(screen, "HI", J::Font(), 80, 0.0f, J::TextLayer::kCentred,
                                           Vec2(640, 512), Vec2(0.5f, 0.5f), kGreen, false);
  ASSERT_TRUE(text.valid());
  EXPECT_GT(count(run(12, "text_in_front.png"), kGreen), 0u) << "the text in front of the deeper camera layer";
  text.setDepth(20);
  EXPECT_EQ(count(run(2, "text_behind.png"), kGreen), 0u) << "the box covers the text behind it";
  world.setVisible(false);
  EXPECT_FALSE(world.visible());
  const Picture hidden = run(2, "camera_hidden.png");
  EXPECT_GT(count(hidden, kGreen), 0u);
  EXPECT_EQ(hidden.at(kWidth / 2 + 30, kHeight / 2), kBlack) << "no box where the text is not";
  EXPECT_EQ(world.destroy(), 0u);
  EXPECT_NE(world.setDepth(1) & 0x80000000u, 0u) << "a destroyed layer takes no changes";
}

TEST_F(ScreenRun, ATextLayerWithoutAFontDrawsStrokeTextInItsAreaAndSetTextChangesIt) {
  makeScreen();
  J::TextLayer text = J::TextLayer::create(screen, "I", J::Font(), 100, 0.0f, J::TextLayer::kLeft, Vec2(160, 128),
                                           Vec2(0, 0), kGreen, false);
  EXPECT_TRUE(J::TextLayer::cast(text).valid());
  EXPECT_FALSE(J::CameraLayer::cast(text).valid());
  const Picture one = run(1, "text_one.png");
  const std::vector<unsigned int> area = extentOf(one, kGreen);
  ASSERT_FALSE(area.empty()) << "the stroke font drew the letter";
  // Its box starts at (160, 128) of the virtual extent: x 20 and y 105 in pixels, about 12 pixels high.
  EXPECT_GE(area[0], 19u);
  EXPECT_LE(area[2], 30u);
  EXPECT_GE(area[1], 90u);
  EXPECT_LE(area[3], 106u);

  EXPECT_EQ(text.setText("IIII\nII"), 0u);
  EXPECT_EQ(std::string(text.text()), "IIII\nII");
  const Picture more = run(1, "text_more.png");
  const std::vector<unsigned int> wider = extentOf(more, kGreen);
  ASSERT_FALSE(wider.empty());
  EXPECT_GT(count(more, kGreen), count(one, kGreen));
  EXPECT_GT(wider[2], area[2]) << "four letters reach further right";
  EXPECT_LT(wider[1], area[1]) << "two lines reach higher";
  EXPECT_EQ(wider[0], area[0]);
}

TEST_F(ScreenRun, TextLayerHandlesKeptPastTheirScreenOrDestroyedLetGoOfTheirWorldText) {
  makeScreen();
  J::TextLayer kept = J::TextLayer::create(screen, "kept", J::Font(), 30, 0.0f, 0, Vec2(0, 0), Vec2(0, 0), kGreen,
                                           false);
  J::StatsLayer stats = J::StatsLayer::create(screen, J::Font(), 30, 0.0f, Vec2(0, 500), Vec2(0, 0), 0xFFFFFFFFu,
                                              kBlack, false);
  J::TextLayer destroyed = J::TextLayer::create(screen, "gone", J::Font(), 30, 0.0f, 0, Vec2(0, 900), Vec2(0, 0),
                                                kGreen, false);
  ASSERT_EQ(destroyed.destroy(), 0u);
  EXPECT_EQ(destroyed.text().size(), 0u);
  EXPECT_NE(destroyed.setText("back"), 0u);

  screen = J::Screen();
  EXPECT_FALSE(kept.visible());
  EXPECT_EQ(kept.text().size(), 0u);
  EXPECT_NE(kept.setText("again"), 0u);
  EXPECT_EQ(stats.text().size(), 0u);
}

TEST_F(ScreenRun, TheStatsLayerShowsTheFrameRate) {
  makeScreen();
  J::StatsLayer stats = J::StatsLayer::create(screen, J::Font::find("ARIAL"), 32, 0.0f, Vec2(100, 924), Vec2(0, 1),
                                              0xFFFFFFFFu, kBlack, false);
  ASSERT_TRUE(stats.valid());
  EXPECT_TRUE(J::StatsLayer::cast(stats).valid());
  run(40, "stats.png");
  EXPECT_EQ(std::string(stats.text()).substr(0, 9), "64.0 fps\n") << "64 ticks of the fixed step a second";
}

// The screenshot must look like the window: virtual y grows upwards from the bottom left corner, so text placed
// high stands at the top of the picture, its first line above its second and its letters upright. These are the
// viewer's places for its statistics and messages.
TEST_F(ScreenRun, TheScreenshotShowsTextLayersInTheirQuarterOfTheScreenAndTheRightWayUp) {
  constexpr unsigned int kWhite = 0xFFFFFFFFu;
  constexpr unsigned int kBlue = 0xFF0000FFu;
  makeScreen();
  J::StatsLayer stats = J::StatsLayer::create(screen, J::Font(), 32, 0.0f, Vec2(100, 924), Vec2(0, 1), kWhite,
                                              kBlack, false);
  J::TextLayer messages = J::TextLayer::create(screen, "L\nLLL", J::Font(), 100, 0.0f, J::TextLayer::kLeft,
                                               Vec2(100, 240), Vec2(0, 1), kGreen, false);
  J::TextLayer letter = J::TextLayer::create(screen, "L", J::Font(), 200, 0.0f, J::TextLayer::kLeft,
                                             Vec2(1180, 100), Vec2(1, 0), kBlue, false);
  const Picture picture = run(1, "text_quarters.png");
  struct Quarter {
    const char* what;
    unsigned int colour;
    bool top;
    bool left;
  };
  for (const Quarter& quarter : {Quarter{"statistics", kWhite, true, true}, Quarter{"messages", kGreen, false, true},
                                 Quarter{"letter", kBlue, false, false}}) {
    const std::vector<unsigned int> box = extentOf(picture, quarter.colour);
    ASSERT_FALSE(box.empty()) << quarter.what;
    const unsigned int x0 = quarter.left ? 0 : kWidth / 2, y0 = quarter.top ? 0 : kHeight / 2;
    EXPECT_GE(box[0], x0) << quarter.what;
    EXPECT_LT(box[2], x0 + kWidth / 2) << quarter.what;
    EXPECT_GE(box[1], y0) << quarter.what;
    EXPECT_LT(box[3], y0 + kHeight / 2) << quarter.what;
  }

  // The rightmost pixel of the messages' upper and lower halves: the longer second line is the lower one.
  const std::vector<unsigned int> lines = extentOf(picture, kGreen);
  const unsigned int middle = (lines[1] + lines[3]) / 2;
  unsigned int upperReach = 0, lowerReach = 0;
  for (unsigned int y = lines[1]; y <= lines[3]; ++y) {
    for (unsigned int x = lines[0]; x <= lines[2]; ++x) {
      if (picture.at(x, y) != kGreen) continue;
      unsigned int& reach = y < middle ? upperReach : lowerReach;
      reach = std::max(reach, x);
    }
  }
  EXPECT_GT(lowerReach, upperReach + 5) << "the second line, three letters long, below the first";

  // The letter's foot is its bottom row, its stem alone its top row.
  const std::vector<unsigned int> l = extentOf(picture, kBlue);
  auto pixelsInRow = [&](unsigned int y) {
    unsigned int n = 0;
    for (unsigned int x = l[0]; x <= l[2]; ++x) n += picture.at(x, y) == kBlue;
    return n;
  };
  EXPECT_GT(pixelsInRow(l[3]), pixelsInRow(l[1]) + 3) << "the L stands on its foot";
}

// The camera's view window keeps its width and takes the layer's shape: a box seen face on is square in a layer
// of any shape, also in one that reaches past the window.
TEST_F(ScreenRun, ACameraLayerFitsTheViewWindowToItsShapeSoThatABoxSeenFaceOnIsSquare) {
  makeScreen();
  JServerTest::LitBox scene(database_);
  scene.camera.setFrustumScreen(Maths::Box2<float>(-0.12f, -0.12f, 0.12f, 0.12f));
  J::CameraLayer layer = J::CameraLayer::create(screen, scene.camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  const std::pair<Vec2, Vec2> shapes[] = {{Vec2(0, 0), Vec2(1280, 1024)},
                                          {Vec2(0, 256), Vec2(1280, 512)},
                                          {Vec2(320, 0), Vec2(640, 1024)},
                                          {Vec2(0, -512), Vec2(1280, 2048)}};
  for (const auto& [corner, extent] : shapes) {
    EXPECT_EQ(layer.setCentre(corner), 0u);
    EXPECT_EQ(layer.setExtent(extent), 0u);
    const Picture picture = run(12, "camera_fitted.png");
    std::vector<unsigned int> box;
    for (unsigned int y = 0; y < kHeight; ++y) {
      for (unsigned int x = 0; x < kWidth; ++x) {
        if (picture.at(x, y) == kBlack) continue;
        if (box.empty()) box = {x, y, x, y};
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    ASSERT_EQ(box.size(), 4u) << extent.x << "x" << extent.y;
    EXPECT_GT(box[3] - box[1], 10u) << extent.x << "x" << extent.y;
    EXPECT_NEAR(static_cast<int>(box[2] - box[0]), static_cast<int>(box[3] - box[1]), 1) << extent.x << "x" << extent.y;
  }
}

// Each frame ends the render cache's frame: under a budget of one byte it deletes every object it made, and
// under the default budget makes them again from the stored objects when they are drawn.
TEST_F(ScreenRun, EveryFrameEndsTheCachesFrameWhichEvictsUnderASmallBudgetAndRebuildsWhatItDraws) {
  makeScreen();
  JServerTest::LitBox scene(database_);
  J::CameraLayer layer = J::CameraLayer::create(screen, scene.camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  JtGeomCache* const cache = JtGeomCache::current();
  ASSERT_NE(cache, nullptr);
  const unsigned int frames = cache->frameCount();
  const Picture kept = run(12, "cache_kept.png");
  EXPECT_EQ(cache->frameCount(), frames + 12);
  EXPECT_GT(cache->resourceCount(), 0u) << "the box's renderables stay under the default budget";
  const unsigned int box = kept.at(kWidth / 2, kHeight / 2);
  EXPECT_NE(box, kBlack);

  cache->resourceHighMark(1);
  run(3, "cache_evicted.png");
  EXPECT_EQ(cache->resourceCount(), 0u) << "everything evicted at the end of the frame";
  cache->resourceHighMark(JtGeomCache::kDefaultHighMark);
  const Picture rebuilt = run(12, "cache_rebuilt.png");
  EXPECT_GT(cache->resourceCount(), 0u);
  EXPECT_EQ(rebuilt.at(kWidth / 2, kHeight / 2), box) << "what was evicted is made again when it is drawn";
}

// The camera layer's picture the right way up: a box above the camera's axis is in the upper half, and a layer
// over the upper half of the virtual extent draws there.
TEST_F(ScreenRun, TheScreenshotShowsWhatIsAboveTheCameraAndTheUpperLayerAtTheTop) {
  makeScreen();
  JServerTest::LitBox scene(database_);
  scene.boxGroup.setPosition(Maths::Vec3<float>(0.0f, 1.0f, 4.0f));
  J::CameraLayer layer = J::CameraLayer::create(screen, scene.camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  const Picture raised = run(12, "camera_box_above.png");
  EXPECT_NE(raised.at(kWidth / 2, kHeight / 4), kBlack) << "the raised box in the upper half";
  EXPECT_EQ(raised.at(kWidth / 2, kHeight * 3 / 4), kBlack) << "nothing below the camera's axis";

  scene.boxGroup.setPosition(Maths::Vec3<float>(0.0f, 0.0f, 4.0f));
  EXPECT_EQ(layer.setCentre(Vec2(0, 512)), 0u);
  EXPECT_EQ(layer.setExtent(Vec2(1280, 512)), 0u);
  const Picture upper = run(2, "camera_upper_half.png");
  EXPECT_NE(upper.at(kWidth / 2, kHeight / 4), kBlack) << "the box at the middle of the upper layer";
  EXPECT_EQ(upper.at(kWidth / 2, kHeight * 3 / 4), kBlack) << "the lower half is not the layer's";
}

}  // namespace
