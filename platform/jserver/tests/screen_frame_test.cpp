// What a program with its own loop and its own window reads of the run time: the last frame of a headless
// screen as pixels, the renderer's statistics and their resets, a placed layer moved and resized through any
// layer handle, the object cache's figures, and the end of a run by stop.
#include <gtest/gtest.h>

#include "app_support.h"
#include "jdraw/window_info.h"
#include "jkit_testing/config_environment.h"
#include "jserver/camera_layer.h"
#include "jserver/image_layer.h"
#include "jserver/screen.h"
#include "jserver/text_layer.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using J::Application;
using Vec2 = Maths::Vec2<float>;

// Frames are read in these physical pixels while layers are placed in the virtual extent of 1280
// by 1024, so the middle of the screen is pixel (32, 24) but layer point (640, 512).
constexpr unsigned int kWidth = 64;
constexpr unsigned int kHeight = 48;

// The lit box ahead of the camera through a camera layer over the whole headless screen.
class HeadlessFrame : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("scene.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    JServerTest::initWith({"-jstep", "0.015625"});
    // Headless is switched on before the screen is made; the first test relies on this when it
    // expects the record's window number, 4321 at first, to read 0 afterwards.
    Application::app().setHeadless(true);
    screen_ = J::Screen::create(&record_, "Win32", nullptr, Vec2(kWidth, kHeight), Vec2(1280, 1024), 32);
    ASSERT_TRUE(screen_.valid());
    scene_ = std::make_unique<JServerTest::LitBox>(database_, Maths::Color4b(0xFFFF0000u));
    layer_ = J::CameraLayer::create(screen_, scene_->camera, Vec2(0, 0), Vec2(1280, 1024), Vec2(0, 0));
  }
  // The flag sits on the application object that every test reaches through app(), so it is put
  // back here instead of leaking into the next test.
  void TearDown() override { Application::app().setHeadless(false); }
  static void ticks(unsigned int count) {
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on with its next line.
    for (unsigned int i = 0; i < count; ++i) ASSERT_TRUE(Application::app().tick());
  }
  // A pixel of the last frame, 0xAARRGGBB, rows from the top.
  unsigned int pixel(unsigned int x, unsigned int y) const {
    unsigned int width = 0, height = 0;
    const unsigned char* frame = screen_.lastFrame(width, height);
    // Rows are packed with no padding, four bytes a pixel. In a 64 by 48 frame pixel (63, 47)
    // starts at (47 * 64 + 63) * 4 = 12284, the last four of 12288 bytes. Nothing is checked here,
    // so a frame must exist and x and y must lie inside it.
    const unsigned char* at = frame + (static_cast<size_t>(y) * width + x) * 4;
    // The bytes lie blue, green, red, alpha. Each is widened to unsigned before its shift, since
    // an alpha of 0xFF moved up by 24 would not fit a signed int.
    return static_cast<unsigned int>(at[3]) << 24 | static_cast<unsigned int>(at[2]) << 16 |
           static_cast<unsigned int>(at[1]) << 8 | at[0];
  }

  // Members are destroyed in reverse order, so the layer and the scene handles go before the
  // screen, and the record and database outlast all three.
  J::Database database_;
  Draw::WindowInfo record_{4321, nullptr};
  J::Screen screen_;
  std::unique_ptr<JServerTest::LitBox> scene_;
  J::CameraLayer layer_;
};

TEST_F(HeadlessFrame, TheLastFrameComesBackAsPixelsWithTheBoxInTheMiddleAndTheClearColourInTheCorners) {
  EXPECT_EQ(record_.window, 0u) << "headless whatever window the record named";
  // Starting from 1 shows that the call itself writes the zero width when it returns null.
  unsigned int width = 1, height = 1;
  EXPECT_EQ(screen_.lastFrame(width, height), nullptr) << "no frame before the first tick";
  EXPECT_EQ(width, 0u);
  ticks(3);
  ASSERT_NE(screen_.lastFrame(width, height), nullptr);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_EQ(pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), 0xFF000000u);
  EXPECT_NE(pixel(kWidth / 2, kHeight / 2), 0xFF000000u) << "the box";

  ASSERT_EQ(screen_.setPhysicalExtent(Vec2(32, 16)), 0u);
  // The new size is read from a frame drawn after the change, hence the tick before the next
  // lastFrame.
  ticks(1);
  ASSERT_NE(screen_.lastFrame(width, height), nullptr);
  EXPECT_EQ(width, 32u);
  EXPECT_EQ(height, 16u);
}

TEST_F(HeadlessFrame, AnOverrideDrawsItsShaderInPlaceOfTheInstancesUntilCleared) {
  ticks(2);
  const unsigned int plain = pixel(kWidth / 2, kHeight / 2);
  J::Shader green = J::Shader::create("green", J::TextureEffect(), database_);
  ASSERT_EQ(green.setDiffuseColor(Maths::Vec4<float>(0.0f, 1.0f, 0.0f, 1.0f)), 0u);
  J::Shader unused = J::Shader::create("unused", J::TextureEffect(), database_);

  ASSERT_EQ(scene_->box.setOverride(unused, green), 0u);
  ticks(1);
  EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), plain) << "the box's own shader is not the one replaced";
  ASSERT_EQ(scene_->box.setOverride(scene_->shader, green), 0u);
  ticks(1);
  const unsigned int overridden = pixel(kWidth / 2, kHeight / 2);
  EXPECT_NE(overridden, plain);
  ASSERT_EQ(scene_->box.clearOverrides(), 0u);
  ticks(1);
  EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), plain);
  ASSERT_EQ(scene_->box.setOverride(J::Shader(), green), 0u) << "every surface";
  ticks(1);
  EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), overridden);

  // Success is 0 and a failure has the top bit set, so the mask accepts any failure code. An
  // invalid shader is allowed as the one to replace, but not as the replacement.
  EXPECT_NE(scene_->box.setOverride(J::Shader(), J::Shader()) & 0x80000000u, 0u);
  EXPECT_NE(J::Instance().setOverride(J::Shader(), green) & 0x80000000u, 0u);
  EXPECT_NE(J::Instance().clearOverrides() & 0x80000000u, 0u);
}

TEST_F(HeadlessFrame, CountersReadTheRenderersStatisticsUntilTheirReset) {
  ticks(2);
  // The two warm-up frames are dropped from the counts, leaving 12 triangles * 2 frames = 24 for
  // counter 0.
  for (unsigned int counter = 0; counter < 4; ++counter) screen_.resetCounter(counter);
  ticks(2);
  EXPECT_EQ(screen_.readCounter(0), 24u) << "the box's twelve triangles, two frames";
  EXPECT_EQ(screen_.readCounter(2), 2u);
  EXPECT_EQ(screen_.readCounter(3), 2u);
  EXPECT_EQ(screen_.readCounter(7), 0u) << "no such counter";
  screen_.resetCounter(0);
  screen_.resetCounter(2);
  EXPECT_EQ(screen_.readCounter(0), 0u);
  EXPECT_EQ(screen_.readCounter(2), 0u);
  EXPECT_EQ(screen_.readCounter(3), 2u) << "each counter has its own reset";
  ticks(1);
  EXPECT_EQ(screen_.readCounter(0), 12u);
  screen_.resetCounter(1);
  EXPECT_EQ(screen_.readCounter(1), 0u) << "no frame since the reset";
  EXPECT_EQ(J::Screen().readCounter(0), 0u);
}

TEST_F(HeadlessFrame, PlacedLayersMoveThroughAnyHandleAndOtherLayersRefuse) {
  // The copy is a second handle to the same layer, so what is set through it reads back through
  // layer_.
  J::Layer plain = layer_;
  ASSERT_EQ(plain.setExtent(Vec2(640, 512)), 0u);
  ASSERT_EQ(plain.setCenter(Vec2(100, 200)), 0u);
  EXPECT_EQ(layer_.extent().x, 640.0f);
  EXPECT_EQ(layer_.centre().y, 200.0f);
  // Layer points are measured from the centre that was set: 150 - 100 = 50, whatever the extent.
  EXPECT_EQ(plain.screenToLayer(Vec2(150, 250)).x, 50.0f);
  const J::TextLayer text =
      J::TextLayer::create(screen_, "text", J::Font(), 12, 0.0f, 0, Vec2(0, 0), Vec2(0, 0), 0xFFFFFFFFu, false);
  EXPECT_NE(J::Layer(text).setExtent(Vec2(1, 1)) & 0x80000000u, 0u);
  EXPECT_NE(J::Layer().setCenter(Vec2(1, 1)) & 0x80000000u, 0u);
  EXPECT_EQ(J::Layer(text).extent().x, 0.0f) << "a layer in no rectangle has no extent";
  EXPECT_EQ(J::Layer().extent().y, 0.0f);
}

TEST_F(HeadlessFrame, ALayersExtentIsTheSizeItWasMadeWithUntilItIsSetAgain) {
  const J::ImageLayer image =
      J::ImageLayer::create(screen_, J::Shader(), Vec2(10, 20), Vec2(300, 200), Vec2(0, 0), 0xFFFFFFFFu, false);
  const J::Layer plain = image;
  EXPECT_EQ(plain.extent().x, 300.0f);
  EXPECT_EQ(plain.extent().y, 200.0f);
  ASSERT_EQ(J::Layer(image).setExtent(Vec2(64, 32)), 0u);
  EXPECT_EQ(plain.extent().x, 64.0f);
  EXPECT_EQ(plain.extent().y, 32.0f);
  EXPECT_EQ(J::Layer(layer_).extent().x, 1280.0f) << "camera layers alike";
}

TEST_F(HeadlessFrame, TheObjectCacheFiguresAddUpToTheMemoryInUseAndStopEndsTheRun) {
  Application& app = Application::app();
  // The size is kept so that the application's own setting can be restored after the experiment.
  const unsigned int kept = app.objectCacheSize();
  ticks(1);
  ASSERT_EQ(app.setObjectCacheSize(64u << 20), 0u);
  EXPECT_EQ(app.objectCacheSize(), 64u << 20);
  // Free space and overflow are two sides of one budget. With 10 units in use, a budget of 64
  // gives 64 - 54 + 0 = 10 and a budget of 0 gives 0 - 0 + 10 = 10. No tick runs between the two
  // readings, so they can be compared exactly.
  const unsigned int used = app.objectCacheSize() - app.objectCacheFree() + app.objectCacheOverflow();
  EXPECT_GT(used, 0u) << "the scene is in memory";
  EXPECT_EQ(app.objectCacheOverflow(), 0u);
  app.setObjectCacheSize(0);
  EXPECT_EQ(app.objectCacheFree(), 0u);
  EXPECT_EQ(app.objectCacheOverflow(), used);
  app.setObjectCacheSize(kept);

  EXPECT_TRUE(app.running());
  app.stop();
  EXPECT_FALSE(app.running());
  ticks(1);
  EXPECT_TRUE(app.running()) << "the next tick starts a new run";
  app.stop();
}

}  // namespace
