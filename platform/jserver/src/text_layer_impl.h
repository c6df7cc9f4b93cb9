// The record of a text layer: the world's text layer of the screen's render cache, placed by its position
// and anchor in the virtual extent.
#pragma once

#include <memory>

#include "jkworld/ui_layer.h"
#include "screen_impl.h"

namespace J {

struct TextLayerImpl : Layer::Impl {
  explicit TextLayerImpl(std::unique_ptr<JtUITextLayer> text) : layer(std::move(text)) {}

  void draw(Screen::Impl& target) override;
  void release() override { layer.reset(); }
  // The box the text takes, placed by the anchor at the position.
  Maths::Box2<float> area() const;

  std::unique_ptr<JtUITextLayer> layer;
  Maths::Vec2<float> position{0.0f, 0.0f};
  Maths::Vec2<float> anchor{0.0f, 0.0f};
};

// The world's text layer over the screen's render cache (the stroke font for an invalid font handle).
std::unique_ptr<JtUITextLayer> worldTextLayer(const Screen& screen, const char* text, const Font& font,
                                              unsigned int pointSize, float margin, unsigned int justification,
                                              unsigned int colour);
// Places the record and puts it on the screen.
void placeOnScreen(const std::shared_ptr<TextLayerImpl>& layer, const Screen& screen,
                   const Maths::Vec2<float>& position, const Maths::Vec2<float>& anchor);

}  // namespace J
