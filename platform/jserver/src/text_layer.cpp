/*
 * Creates text layers, measures them and draws them on a screen. Creation builds the world's layer
 * over the screen's render cache, wraps it in a record and adds that to the screen, which later
 * calls draw() on it. The box is worked out again at each draw, so a changed text or position
 * needs no further call. After release() the record has no world layer, and the handle's text
 * calls then give an empty text or kFailure.
 */
#include "jserver/text_layer.h"

#include <algorithm>
#include <cstring>

#include "kernel_object.h"
#include "text_layer_impl.h"

namespace J {

namespace {

// Null for an empty handle and for a layer of another kind, since a dynamic_cast of null is null.
// A stats layer passes, as its record derives from this one.
TextLayerImpl* textImpl(const Layer& layer) { return dynamic_cast<TextLayerImpl*>(layer.impl()); }

// The world's text layer of a text layer that its screen has not let go of.
JtUITextLayer* worldLayerOf(const Layer& layer) {
  TextLayerImpl* const impl = textImpl(layer);
  return impl ? impl->layer.get() : nullptr;
}

JtUITextLayer::textJustification justificationOf(unsigned int justification) {
  return justification <= JtUITextLayer::kCentred ? static_cast<JtUITextLayer::textJustification>(justification)
                                                   : JtUITextLayer::kLeft;
}

}  // namespace

// Needs the world's layer, so it must not be called after release().
void TextLayerImpl::draw(Screen::Impl& target) {
  target.useVirtualProjection();
  layer->update(area());
  layer->render();
}

// Width is the widest line and height the line count times the point size, both with the margin on
// two sides. Two lines at size 10, the wider 30, with margin 2 make 34 by 24. Anchor (0.5, 1) at
// position (100, 50) then puts the corner at (83, 26).
Maths::Box2<float> TextLayerImpl::area() const {
  const char* text = layer->text();
  float width = 0.0f;
  unsigned int lines = 0;
  // An empty text still counts as one line, and a newline at the end adds an empty line to the
  // height.
  for (const char* line = text; line;) {
    const char* end = std::strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    JtFont::Metrics metrics;
    layer->textMetrics(line, static_cast<unsigned int>(length), metrics);
    width = std::max(width, metrics.advance);
    ++lines;
    line = end ? end + 1 : nullptr;
  }
  const float margin = layer->margin();
  const Maths::Vec2<float> size(width + 2.0f * margin,
                                static_cast<float>(lines * layer->pointSize()) + 2.0f * margin);
  const float x0 = position.x - anchor.x * size.x;
  const float y0 = position.y - anchor.y * size.y;
  return Maths::Box2<float>(x0, y0, x0 + size.x, y0 + size.y);
}

std::unique_ptr<JtUITextLayer> worldTextLayer(const Screen& screen, const char* text, const Font& font,
                                              unsigned int pointSize, float margin, unsigned int justification,
                                              unsigned int colour) {
  const JtProtector<JtFont> kernelFont = kernelObject<JtFont>(font, Font::classType());
  const JtOIDRef<JtFont> reference = kernelFont.valid() ? kernelFont->self() : JtOIDRef<JtFont>();
  return std::make_unique<JtUITextLayer>(screen.impl()->cache, text ? text : "", reference, pointSize, margin,
                                         justificationOf(justification), Maths::Color4b(colour));
}

void placeOnScreen(const std::shared_ptr<TextLayerImpl>& layer, const Screen& screen,
                   const Maths::Vec2<float>& position, const Maths::Vec2<float>& anchor) {
  // The layer refers to its screen weakly, so holding a layer does not keep the screen alive.
  layer->screen = screen.impl()->weak_from_this();
  layer->position = position;
  layer->anchor = anchor;
  screen.impl()->add(layer);
}

TextLayer TextLayer::create(const Screen& screen, const Text& text, const Font& font, unsigned int pointSize,
                            float margin, unsigned int justification, const Maths::Vec2<float>& position,
                            const Maths::Vec2<float>& anchor, unsigned int colour, bool /*unused*/) {
  // Must come first, since the helpers below dereference the screen without testing it.
  if (!screen.valid()) return TextLayer();
  auto impl = std::make_shared<TextLayerImpl>(worldTextLayer(screen, text, font, pointSize, margin, justification, colour));
  placeOnScreen(impl, screen, position, anchor);
  return TextLayer(impl);
}

TextLayer TextLayer::cast(const Layer& layer) { return textImpl(layer) ? TextLayer(layer.handle()) : TextLayer(); }

Text TextLayer::text() const { return worldLayerOf(*this) ? Text(worldLayerOf(*this)->text()) : Text(); }

unsigned int TextLayer::setText(const Text& text) {
  JtUITextLayer* const world = worldLayerOf(*this);
  return world ? world->setText(text) : kFailure;
}

}  // namespace J
