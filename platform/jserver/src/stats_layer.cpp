/*
 * Draws a text layer that shows the frame rate and the number of things still waiting to load.
 * Each draw counts a frame, rewrites the text and then lets the base class measure and render it.
 * The rate is therefore that of the layer's own draws, timed by the application's clock.
 */
#include "jserver/stats_layer.h"

#include <cstdio>

#include "jkworld/path_seed.h"
#include "jkworld/world.h"
#include "jserver/application.h"
#include "text_layer_impl.h"

namespace J {

namespace {

// The frame rate is counted over half a second of the application's time.
constexpr double kCountingPeriod = 0.5;

struct StatsLayerImpl : TextLayerImpl {
  using TextLayerImpl::TextLayerImpl;

  void draw(Screen::Impl& target) override {
    // The text must be set before the base class draws, because the box is measured from the
    // current text.
    count(Application::app().time());
    char text[96];
    const unsigned int waiting = JtActivePathSeed::activeCount() + JtWorld::theWorld()->loadTask().queued();
    std::snprintf(text, sizeof text, "%.1f fps\n%u to load", framesPerSecond, waiting);
    layer->setText(text);
    TextLayerImpl::draw(target);
  }

  // The first call only starts the period. Later calls add a frame, and once half a second has
  // passed the rate is renewed; until then the old one stays on show.
  void count(double now) {
    if (since < 0.0) {
      since = now;
      return;
    }
    ++frames;
    if (now - since < kCountingPeriod) return;
    // Divides by the time that really passed, not by the nominal period: 26 frames in 0.52 seconds
    // give 50. The test above keeps the divisor at half a second or more.
    framesPerSecond = static_cast<float>(frames / (now - since));
    frames = 0;
    since = now;
  }

  // Negative until the first frame has been seen.
  double since = -1.0;
  unsigned int frames = 0;
  float framesPerSecond = 0.0f;
};

}  // namespace

StatsLayer StatsLayer::create(const Screen& screen, const Font& font, unsigned int pointSize, float margin,
                              const Maths::Vec2<float>& position, const Maths::Vec2<float>& anchor,
                              unsigned int colour, unsigned int /*background*/, bool /*unused*/) {
  if (!screen.valid()) return StatsLayer();
  auto impl = std::make_shared<StatsLayerImpl>(
      worldTextLayer(screen, "", font, pointSize, margin, TextLayer::kLeft, colour));
  placeOnScreen(impl, screen, position, anchor);
  return StatsLayer(impl);
}

StatsLayer StatsLayer::cast(const Layer& layer) {
  return dynamic_cast<StatsLayerImpl*>(layer.impl()) ? StatsLayer(layer.handle()) : StatsLayer();
}

}  // namespace J
