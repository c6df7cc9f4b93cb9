// The statistics layer: a text layer that shows, each tick, the frames per second and what the loader has
// still to load.
#pragma once

#include "jserver/text_layer.h"

namespace J {

class JSERVER_API StatsLayer : public TextLayer {
 public:
  StatsLayer() = default;
  // As a left-justified text layer of the font, size, margin, position, anchor and colour; the second colour
  // and the flag are not read.
  static StatsLayer create(const Screen& screen, const Font& font, unsigned int pointSize, float margin,
                           const Maths::Vec2<float>& position, const Maths::Vec2<float>& anchor, unsigned int colour,
                           unsigned int background, bool unused);
  static StatsLayer cast(const Layer& layer);

 private:
  explicit StatsLayer(std::shared_ptr<Impl> impl) : TextLayer(std::move(impl)) {}
};

}  // namespace J
