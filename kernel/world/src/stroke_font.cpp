/*
 * Turns the table's glyph texts into vertices, line index pairs and metrics, all while the font is
 * being constructed.
 */
#include "jkworld/stroke_font.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "stroke_font_table.h"

JtStrokeFont::JtStrokeFont() {
  for (unsigned int byte = 32; byte < 128; ++byte) glyphs_[byte] = decode(kJtStrokeFontGlyphTexts[byte - 32]);
}

JtStrokeFont::Glyph JtStrokeFont::decode(const char* text) {
  Glyph glyph;
  const size_t length = strlen(text);
  if (length < 10) return glyph;
  glyph.number = static_cast<uint32_t>(strtoul(std::string(text, 5).c_str(), nullptr, 10));
  const unsigned long count = strtoul(std::string(text + 5, 3).c_str(), nullptr, 10);
  const int left = text[8];
  const int right = text[9];
  const float width = static_cast<float>(right - left);
  glyph.metrics.y0 = kDescender;
  glyph.metrics.x1 = width;
  glyph.metrics.y1 = kAscender;
  glyph.metrics.advance = width;
  glyph.metrics.height = kHeight;
  bool penDown = false;
  // The count includes the bounds pair already read, so `pair` starts at 1: a count of 3 reads at
  // most two pairs, at offsets 10 and 12.
  for (size_t at = 10, pair = 1; at + 1 < length && pair < count; at += 2, ++pair) {
    if (text[at] == ' ' && text[at + 1] == 'R') {
      penDown = false;
      continue;
    }
    // Text y grows downwards and glyph y upwards, hence the flip about 90: 'Z' (90) gives 0 and
    // 'R' (82) gives 8.
    glyph.vertices.emplace_back(static_cast<float>(text[at] - left), static_cast<float>(90 - text[at + 1]));
    const uint16_t index = static_cast<uint16_t>(glyph.vertices.size() - 1);
    if (penDown) {
      glyph.lines.push_back(static_cast<uint16_t>(index - 1));
      glyph.lines.push_back(index);
    }
    penDown = true;
  }
  return glyph;
}
