// Particles and screen text drawn headless through the "DX8" driver, the frames read back: a cloud of red
// particles in front of the camera covers the middle of the frame and leaves its corners clear, and a line of
// stroke-font text lays green pixels within the columns of its layout area.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "d3d8/testing.h"
#include "jdraw/buffer.h"
#include "jkit_testing/front_buffer.h"
#include "jkit_testing/png_writer.h"
#include "jkservices/game_clock.h"
#include "jkworld/fx_source.h"
#include "jkworld/fxclass.h"
#include "jkworld/mover.h"
#include "jkworld/ui_layer.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

class HeadlessDraw : public RenderTest::RenderCacheFixture {
 protected:
  static constexpr unsigned int kBackground = 0xFF102030;

  // The camera looks along +z.
  HeadlessDraw() : RenderCacheFixture(1, "DX8") {
    EXPECT_TRUE(cache->pushContext());
    renderer->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1.0f, 1000.0f);
    renderer->disable(Draw::kClipping);
  }
  ~HeadlessDraw() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  std::vector<unsigned char> drawFrame(const std::function<void()>& draw) {
    renderer->windowBuffer()->setClearColor(kBackground);
    renderer->clear(Draw::kClearTarget | Draw::kClearDepth);
    draw();
    renderer->flush();
    renderer->swap();
    return JkitTesting::readFrontBuffer(D3D8Test::newestDevice(), kWidth, kHeight);
  }
  static unsigned int pixel(const std::vector<unsigned char>& frame, unsigned int x, unsigned int y) {
    const unsigned char* p = &frame[(y * kWidth + x) * 4];
    return 0xFF000000u | unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
  }
  static unsigned int red(unsigned int colour) { return (colour >> 16) & 0xFF; }
  static unsigned int green(unsigned int colour) { return (colour >> 8) & 0xFF; }
  static unsigned int blue(unsigned int colour) { return colour & 0xFF; }
};

TEST_F(HeadlessDraw, ACloudOfRedParticlesCoversTheMiddleOfTheFrame) {
  ASSERT_NE(D3D8Test::newestDevice(), nullptr) << "the renderer opened the DX8 driver";
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  particle->startColor(Vec4(1, 0, 0, 1));
  particle->endColor(Vec4(1, 0, 0, 1));
  JtProtector<JtFxClassSequence> sequence(new JtFxClassSequence);
  sequence->add(JtFxClassUse(particle->JtStorableBase::self(), 2.0f));
  JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid(sequence->JtStorableBase::self()));
  source->locationRange(Vec3(1, 1, 0));
  source->generationRate(200.0f);
  JtProtector<JtMover> mover = chain.moverIn(0);
  mover->position(JtOIDRef<JtMover>(), Vec3(0, 0, 10));
  mover->upToDate();
  JtProtector<JtFxInstance> instance(new JtFxInstance(mover->self(), source->JtStorableBase::self()));
  JtGameClock& clock = JtGameClock::theGameClock();
  if (clock.time() < Utils::Time(100)) clock.set(Utils::Time(100));
  instance->render(cache, false);
  runLoader();
  ASSERT_TRUE(clock.step(Utils::Time(1.0)));

  const std::vector<unsigned char> frame = drawFrame([&] { instance->render(cache, false); });
  ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);
  JkitTesting::writePng("world_particles.png", frame, kWidth, kHeight);
  const unsigned int middle = pixel(frame, kWidth / 2, kHeight / 2);
  EXPECT_GT(red(middle), 0x80u) << std::hex << middle;
  EXPECT_LT(green(middle), 0x40u) << std::hex << middle;
  EXPECT_EQ(pixel(frame, 5, 5), kBackground);
  EXPECT_EQ(pixel(frame, kWidth - 5, kHeight - 5), kBackground);
}

// The layer lays its lines out in pixels; the screen pass that draws it sets a projection of the window, and
// how high the line sits follows that projection, so only the columns of the area are checked.
TEST_F(HeadlessDraw, StrokeTextLaysGreenPixelsWithinTheColumnsOfItsArea) {
  ASSERT_NE(D3D8Test::newestDevice(), nullptr);
  const Maths::Box2<float> area(20.0f, 20.0f, 220.0f, 80.0f);
  JtUITextLayer layer(cache, "HELLO", JtOIDRef<JtFont>(), 38, 0.0f, JtUITextLayer::kLeft,
                      Maths::Color4b(0, 255, 0, 255));
  layer.update(area);
  layer.setText("HELLO");
  renderer->setOrthographic(Maths::Box2<float>(0.0f, 0.0f, float(kWidth), float(kHeight)), -1.0f, 1.0f);
  const std::vector<unsigned char> frame = drawFrame([&] { layer.render(); });
  ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);
  JkitTesting::writePng("world_stroke_text.png", frame, kWidth, kHeight);
  unsigned int drawn = 0;
  unsigned int firstColumn = kWidth;
  unsigned int lastColumn = 0;
  for (unsigned int y = 0; y < kHeight; ++y) {
    for (unsigned int x = 0; x < kWidth; ++x) {
      const unsigned int colour = pixel(frame, x, y);
      if (colour == kBackground) continue;
      ++drawn;
      firstColumn = std::min(firstColumn, x);
      lastColumn = std::max(lastColumn, x);
      EXPECT_GT(green(colour), red(colour)) << x << ", " << y;
    }
  }
  EXPECT_GT(drawn, 50u) << "the strokes of five letters";
  EXPECT_GE(firstColumn + 1, 20u) << "from the area's left edge";
  EXPECT_LE(lastColumn, 220u);
  EXPECT_LT(lastColumn, 20u + 5 * 30u) << "five letters of the stroke font at 38 points";
}

}  // namespace
