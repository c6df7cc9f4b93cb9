// The built-in stroke font of the text layers: the Hershey simplex Roman glyphs of the bytes 32 to 127 as
// vertices and the lines between them, decoded from their glyph texts. Other bytes have empty glyphs.
#pragma once

#include <cstdint>
#include <vector>

#include "jkworld/export.h"
#include "jkworld/font.h"
#include "jmaths/vec.h"

class JKWORLD_API JtStrokeFont {
 public:
  static constexpr float kAscender = 26.0f;
  static constexpr float kDescender = -12.0f;
  static constexpr float kHeight = 38.0f;

  struct Glyph {
    // The Hershey glyph number of the text; 0 for an empty glyph.
    uint32_t number = 0;
    JtFont::Metrics metrics;
    std::vector<Maths::Vec2<float>> vertices;
    // Pairs of vertex indices.
    std::vector<uint16_t> lines;
  };

  // Every glyph decoded from the built-in table.
  JtStrokeFont();

  const Glyph& glyph(unsigned char byte) const { return glyphs_[byte]; }
  // A glyph text: the number, the vertex count, the bounds L and R, then pairs relative to 'R'; the pair of a
  // space and R lifts the pen. Vertices lie at (x - L, 90 - y).
  static Glyph decode(const char* text);

 private:
  Glyph glyphs_[256];
};
