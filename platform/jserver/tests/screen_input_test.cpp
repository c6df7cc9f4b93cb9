// A screen made for a window record, headless: the record names the window, one screen lives at a time and
// the next can be made once the last handle is gone; the pointer posted to the window reaches the layer with
// the mouse focus in its own and the virtual screen's coordinates, the focuses tell the layers that gain and
// lose them, pressed keys type their characters; camera layers map their points onto the view window, pick the
// instance under a point and drag in a plane; image layers paint their rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_support.h"
#include "jdraw/window_info.h"
#include "jkit_testing/config_environment.h"
#include "jserver/camera_layer.h"
#include "jserver/image_layer.h"
#include "jserver/screen.h"
#include "oswin32/os_window.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using J::Application;
using JServerTest::initWith;
using Vec2 = Maths::Vec2<float>;
using Vec3 = Maths::Vec3<float>;

std::string point(const Vec2& p) { return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)); }

// What a layer's listeners hear, one line each.
class Heard : public J::MouseListener, public J::KeyboardListener {
 public:
  unsigned int onButtonPress(const J::Layer&, const Vec2& layerPos, const Vec2& screenPos, unsigned int buttons) override {
    return note("press " + std::to_string(buttons) + " " + point(layerPos) + " " + point(screenPos));
  }
  unsigned int onButtonRelease(const J::Layer&, const Vec2& layerPos, const Vec2& screenPos, unsigned int buttons) override {
    return note("release " + std::to_string(buttons) + " " + point(layerPos) + " " + point(screenPos));
  }
  unsigned int onPosition(const J::Layer&, const Vec2& layerPos, const Vec2& screenPos) override {
    return note("position " + point(layerPos) + " " + point(screenPos));
  }
  unsigned int onMove(const J::Layer&, const Vec2& motion) override { return note("move " + point(motion)); }
  unsigned int onWheel(const J::Layer&, float amount) override { return note("wheel " + point(Vec2(amount, 0))); }
  unsigned int onMouseFocus(const J::Layer&, bool gained) override { return note(gained ? "mouse in" : "mouse out"); }
  unsigned int onKeyPress(const J::Layer&, unsigned int key) override { return note("key " + std::to_string(key)); }
  unsigned int onKeyFocus(const J::Layer&, bool gained) override { return note(gained ? "keys in" : "keys out"); }
  unsigned int onKeyValue(const J::Layer&, char character) override { return note(std::string("typed ") + character); }

  std::vector<std::string> lines;

 private:
  unsigned int note(const std::string& line) {
    lines.push_back(line);
    return 0;
  }
};

// A screen of 160 x 120 pixels over the virtual extent 1280 x 1024, made for a window record.
class WindowScreen : public JServerTest::DatabaseFixture {
 protected:
  static constexpr unsigned int kWidth = 160;
  static constexpr unsigned int kHeight = 120;

  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    initWith({"-jheadless", "-jstep", "0.015625"});
    screen_ = makeScreen(record_);
    ASSERT_TRUE(screen_.valid());
  }
  static J::Screen makeScreen(Draw::WindowInfo& record) {
    return J::Screen::create(&record, "Win32", nullptr, Vec2(kWidth, kHeight), Vec2(1280, 1024), 32);
  }
  // An event of the window at a pixel (rows from the top), as the window system gives it.
  void post(uint32_t kind, uint32_t subKind, uint32_t a, uint32_t b, uint32_t c = 0, uint32_t d = 0) {
    record_.device->postEvent({kind, subKind, nullptr, {a, b, c, d}});
  }
  // A camera layer over the half of the screen from x on.
  J::CameraLayer half(float x) const {
    return J::CameraLayer::create(screen_, J::Camera(), Vec2(x, 0), Vec2(640, 1024), Vec2(0, 0));
  }
  // What the window received goes to the screen's queue as a frame is shown: the tick after it takes it.
  static void ticks(unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) ASSERT_TRUE(Application::app().tick());
  }

  J::Database database_;
  Draw::WindowInfo record_{12345, nullptr};
  J::Screen screen_;
};

TEST_F(WindowScreen, TheRecordNamesTheHeadlessWindowAndTheNextScreenIsMadeOnceTheLastHandleIsGone) {
  EXPECT_EQ(record_.window, 0u) << "no native window headless";
  ASSERT_NE(record_.device, nullptr);
  EXPECT_TRUE(record_.device->isHeadless());
  EXPECT_EQ(screen_.physicalExtent().x, float(kWidth));
  EXPECT_TRUE(Application::app().screen() == screen_);

  Draw::WindowInfo second{777, record_.device};
  EXPECT_FALSE(makeScreen(second).valid()) << "one screen at a time";
  EXPECT_EQ(second.device, nullptr) << "a refused screen leaves the record empty";

  const J::CameraLayer kept = J::CameraLayer::create(screen_, J::Camera(), Vec2(0, 0), Vec2(10, 10), Vec2(0, 0));
  screen_ = J::Screen();
  EXPECT_FALSE(Application::app().screen().valid()) << "the layer kept does not hold its screen";
  screen_ = makeScreen(second);
  ASSERT_TRUE(screen_.valid());
  EXPECT_NE(second.device, nullptr);
  ticks(2);
}

TEST_F(WindowScreen, ThePointerReachesTheLayerWithTheMouseFocusInItsOwnAndTheScreensCoordinates) {
  J::CameraLayer left = half(0), right = half(640);
  Heard byLeft, byRight;
  left.addListener(static_cast<J::MouseListener*>(&byLeft));
  right.addListener(static_cast<J::MouseListener*>(&byRight));
  post(Draw::kMouseKind, Draw::kMouseMove, 20, 60);
  ticks(2);
  EXPECT_TRUE(byLeft.lines.empty() && byRight.lines.empty()) << "no layer has the focus yet";

  ASSERT_EQ(screen_.setMouseFocus(right), 0u);
  EXPECT_TRUE(screen_.mouseFocus() == right);
  // Pixel (120, 30) is (960, 768) of the virtual extent, (320, 768) of the right layer.
  post(Draw::kMouseKind, Draw::kMouseMove, 120, 30, 0);
  post(Draw::kMouseKind, Draw::kMouseButtonDown, 120, 30, 3, 1);
  post(Draw::kMouseKind, Draw::kMouseButtonUp, 120, 30, 2, 1);
  post(Draw::kMouseKind, Draw::kMouseButtonDown, 120, 30, 5, 1);  // a side button: not told
  post(Draw::kMouseKind, Draw::kMouseWheel, 0, static_cast<uint32_t>(-2));
  post(Draw::kMouseKind, Draw::kMouseMove, 10, 120, 1);  // over the left layer: still the focused one's
  ticks(2);
  EXPECT_EQ(byRight.lines, (std::vector<std::string>{"mouse in", "position 320,768 960,768", "move 800,256",
                                                     "press 2 320,768 960,768", "release 4 320,768 960,768",
                                                     "wheel -2,0", "position -560,0 80,0", "move -880,-768"}));
  EXPECT_TRUE(byLeft.lines.empty());

  byRight.lines.clear();
  ASSERT_EQ(screen_.setMouseFocus(left), 0u);
  EXPECT_EQ(byRight.lines, std::vector<std::string>{"mouse out"});
  EXPECT_EQ(byLeft.lines, std::vector<std::string>{"mouse in"});
  byLeft.lines.clear();
  ASSERT_EQ(screen_.setMouseFocus(J::CameraLayer()), 0u) << "an invalid layer takes the focus away";
  EXPECT_FALSE(screen_.mouseFocus().valid());
  EXPECT_EQ(byLeft.lines, std::vector<std::string>{"mouse out"});
}

TEST_F(WindowScreen, TheKeyboardFocusIsToldAndAPressedKeyTypesItsCharacter) {
  J::CameraLayer first = half(0), second = half(640);
  Heard byFirst, bySecond;
  first.addListener(static_cast<J::KeyboardListener*>(&byFirst));
  second.addListener(static_cast<J::KeyboardListener*>(&bySecond));
  ASSERT_EQ(screen_.setKeyboardFocus(first), 0u);
  ASSERT_EQ(screen_.setKeyboardFocus(first), 0u) << "no news";
  const uint32_t kShift = 0x0001, kCapsLock = 0x2000;
  post(Draw::kKeyboardKind, Draw::kKeyDown, 'b', 5, 0);
  post(Draw::kKeyboardKind, Draw::kKeyUp, 'b', 5, 0);
  post(Draw::kKeyboardKind, Draw::kKeyDown, 'b', 5, kShift);
  post(Draw::kKeyboardKind, Draw::kKeyUp, 'b', 5, kShift);
  post(Draw::kKeyboardKind, Draw::kKeyDown, 'b', 5, kShift | kCapsLock);
  post(Draw::kKeyboardKind, Draw::kKeyDown, '7', 36, kShift);
  ticks(2);
  ASSERT_EQ(screen_.setKeyboardFocus(second), 0u);
  EXPECT_EQ(byFirst.lines, (std::vector<std::string>{"keys in", "key 98", "typed b", "key 98", "typed B", "key 98",
                                                     "typed b", "key 55", "typed 7", "keys out"}));
  EXPECT_EQ(bySecond.lines, std::vector<std::string>{"keys in"});
}

// The lit box 4 ahead of the camera, through a camera layer over the whole screen. The default view window
// spans x from -0.2 to 0.2 on the front plane 0.3 ahead; fitted to the screen's 4:3 pixels it spans y from
// -0.15 to 0.15.
class CameraLayerScene : public WindowScreen {
 protected:
  void SetUp() override {
    WindowScreen::SetUp();
    scene_ = std::make_unique<JServerTest::LitBox>(database_);
    layer_ = J::CameraLayer::create(screen_, scene_->camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
    ticks(2);
  }
  static void expectNear(const Vec3& seen, const Vec3& expected) {
    EXPECT_NEAR(seen.x, expected.x, 1e-4f);
    EXPECT_NEAR(seen.y, expected.y, 1e-4f);
    EXPECT_NEAR(seen.z, expected.z, 1e-4f);
  }

  std::unique_ptr<JServerTest::LitBox> scene_;
  J::CameraLayer layer_;
};

TEST_F(CameraLayerScene, LayerPointsLieOnTheFittedViewWindowWhereverTheCameraGoes) {
  expectNear(layer_.layerToWorld(Vec2(640, 512)), Vec3(0.0f, 0.0f, 0.3f));
  expectNear(layer_.layerToWorld(Vec2(0, 0)), Vec3(-0.2f, -0.15f, 0.3f));
  expectNear(layer_.layerToWorld(Vec2(1280, 1024)), Vec3(0.2f, 0.15f, 0.3f));
  ASSERT_EQ(scene_->eye.setPosition(Vec3(1.0f, 2.0f, -3.0f)), 0u);
  expectNear(layer_.layerToWorld(Vec2(1280, 512)), Vec3(1.2f, 2.0f, -2.7f));
  EXPECT_EQ(J::CameraLayer().layerToWorld(Vec2(1, 1)).x, 0.0f) << "no layer, no point";
}

TEST_F(CameraLayerScene, APickMeetsTheBoxUnderThePointAndNothingBesideIt) {
  J::RayInfo info;
  ASSERT_TRUE(layer_.pick(Vec2(640, 512), &info));
  EXPECT_TRUE(info.hit);
  EXPECT_TRUE(info.instance == scene_->box);
  expectNear(info.point, Vec3(0.0f, 0.0f, 3.5f));
  expectNear(info.normal, Vec3(0.0f, 0.0f, -1.0f));
  EXPECT_TRUE(info.shader == scene_->shader);

  // x = 0.03 on the front plane meets the box's face at 0.35; x = 0.06 would meet it at 0.7, beside the box.
  ASSERT_TRUE(layer_.pick(Vec2(736, 512), &info));
  expectNear(info.point, Vec3(0.35f, 0.0f, 3.5f));
  EXPECT_FALSE(layer_.pick(Vec2(832, 512), &info));
  EXPECT_FALSE(info.hit);
  EXPECT_FALSE(info.instance.valid()) << "a miss empties the record";
  EXPECT_FALSE(info.shader.valid());
  EXPECT_EQ(info.normal.z, 0.0f);
  EXPECT_FALSE(layer_.pick(Vec2(0, 0), &info)) << "nor does the corner's ray meet it";

  ASSERT_EQ(scene_->eye.setPosition(Vec3(0.25f, 0.0f, 0.0f)), 0u);
  ASSERT_TRUE(layer_.pick(Vec2(640, 512), nullptr));
  ASSERT_TRUE(layer_.pick(Vec2(640, 512), &info));
  expectNear(info.point, Vec3(0.25f, 0.0f, 3.5f));
  ASSERT_EQ(scene_->camera.setFarClip(3.0f), 0u);
  EXPECT_FALSE(layer_.pick(Vec2(640, 512), &info)) << "beyond the far clip plane";
}

TEST_F(CameraLayerScene, APicksNormalIsTheWorldsUnitNormalOfTheFaceHitWhateverThePlacementsScale) {
  // Turned a quarter about y, the box shows the camera the face whose normal was +x; scaled, it stays a unit.
  ASSERT_EQ(scene_->boxGroup.setOrientation(Maths::Quat4f(0.0f, 0.70710678f, 0.0f, 0.70710678f)), 0u);
  ASSERT_EQ(scene_->boxGroup.setScale(Vec3(2.0f, 2.0f, 2.0f)), 0u);
  ticks(1);
  J::RayInfo info;
  ASSERT_TRUE(layer_.pick(Vec2(640, 512), &info));
  expectNear(info.point, Vec3(0.0f, 0.0f, 3.0f));
  expectNear(info.normal, Vec3(0.0f, 0.0f, -1.0f));
  EXPECT_TRUE(info.shader == scene_->shader);
}

TEST_F(CameraLayerScene, ADragPointLiesWhereThePointersRayMeetsThePlaneAndThePlanePointWhereItDoesNot) {
  const Vec3 ahead(0.0f, 0.0f, 1.0f);
  expectNear(layer_.dragPointInPlane(Vec2(640, 512), Vec3(5.0f, 5.0f, 10.0f), ahead), Vec3(0.0f, 0.0f, 10.0f));
  expectNear(layer_.dragPointInPlane(Vec2(1280, 1024), Vec3(0.0f, 0.0f, 3.0f), ahead), Vec3(2.0f, 1.5f, 3.0f));
  const Vec3 floorPoint(0.0f, -1.0f, 0.0f);
  const Vec3 up(0.0f, 1.0f, 0.0f);
  expectNear(layer_.dragPointInPlane(Vec2(640, 0), floorPoint, up), Vec3(0.0f, -1.0f, 2.0f));
  // The middle's ray runs along the floor; the top edge's meets it behind the eye.
  expectNear(layer_.dragPointInPlane(Vec2(640, 512), floorPoint, up), floorPoint);
  expectNear(layer_.dragPointInPlane(Vec2(640, 1024), floorPoint, up), floorPoint);
}

TEST_F(CameraLayerScene, AnImageLayerPaintsItsRectangleInFrontOfTheWorld) {
  J::Shader paint = J::Shader::create("overlay", J::TextureEffect(), database_);
  paint.setDiffuseColor(Maths::Vec4<float>(1.0f, 1.0f, 1.0f, 1.0f));
  // The bottom left quarter of the screen, in green.
  J::ImageLayer image = J::ImageLayer::create(screen_, paint, Vec2(0, 0), Vec2(640, 512), Vec2(0, 0),
                                              Maths::Color4b(0xFF00FF00u), false);
  ASSERT_TRUE(image.valid());
  EXPECT_TRUE(J::ImageLayer::cast(image) == image);
  EXPECT_FALSE(J::ImageLayer::cast(layer_).valid());
  EXPECT_FALSE(J::CameraLayer::cast(image).valid());
  EXPECT_EQ(image.setImageCoordinate(3, Vec2(0.5f, 0.5f)), 0u);
  EXPECT_NE(image.setImageCoordinate(4, Vec2(0.5f, 0.5f)) & 0x80000000u, 0u);
  EXPECT_NE(J::ImageLayer().setImageCoordinate(0, Vec2(0, 0)) & 0x80000000u, 0u);
  EXPECT_EQ(image.screenToLayer(Vec2(100, 50)).x, 100.0f);

  const std::string path = file("image.png");
  initWith({"-jheadless", "-jstep", "0.015625", "-jticks", "2", "-jscreenshot", path});
  Application::app().start(true);
  const JServerTest::Picture picture = JServerTest::readPng(path);
  ASSERT_EQ(picture.width, kWidth);
  EXPECT_EQ(picture.at(10, kHeight - 10), 0xFF00FF00u) << "inside the quarter";
  EXPECT_EQ(picture.at(kWidth / 2 - 2, kHeight / 2 + 2), 0xFF00FF00u);
  EXPECT_NE(picture.at(kWidth / 2 + 2, kHeight / 2 + 2), 0xFF00FF00u) << "the box beside it";
  EXPECT_EQ(picture.at(10, 10), 0xFF000000u) << "the clear colour above it";
}

}  // namespace
