// Text layers: lines of text (split at line feeds) in a font of the engine, or in the built-in stroke font
// when the font handle is invalid, placed in the virtual extent.
#pragma once

#include "jmaths/vec.h"
#include "jserver/font.h"
#include "jserver/layer.h"
#include "jserver/text.h"

namespace J {

class JSERVER_API TextLayer : public Layer {
 public:
  enum Justification : unsigned int { kLeft = 0, kRight = 1, kCentred = 2 };

  TextLayer() = default;
  // `pointSize`: the height of a line in virtual units; `margin`: the space kept inside the text's box;
  // `justification`: 0 left, 1 right, 2 centred (others: left). The box the text takes is placed so that
  // the point `anchor` of it ((0, 0) its bottom left corner, (1, 1) its top right one) lies at `position`.
  // `colour` is a Maths::Color4b word (alpha in the top byte); the last flag is not read. Invalid without a
  // valid screen.
  static TextLayer create(const Screen& screen, const Text& text, const Font& font, unsigned int pointSize,
                          float margin, unsigned int justification, const Maths::Vec2<float>& position,
                          const Maths::Vec2<float>& anchor, unsigned int colour, bool unused);
  static TextLayer cast(const Layer& layer);

  Text text() const;
  unsigned int setText(const Text& text);

 protected:
  explicit TextLayer(std::shared_ptr<Impl> impl) : Layer(std::move(impl)) {}
};

}  // namespace J
