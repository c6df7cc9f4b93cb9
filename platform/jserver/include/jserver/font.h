// A bitmap font of the engine: its family and style names, vertical measures, the glyphs by character code
// (their metrics and their boxes in the texture of the font's shader) and the kerning pairs. A glyph added
// for a code the font holds leaves the one there unchanged.
#pragma once

#include "jmaths/box.h"
#include "jmaths/vec.h"
#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/object.h"
#include "jserver/shader.h"
#include "jserver/text.h"

namespace J {

// A glyph's inked box relative to the pen (y upwards), how far the pen moves and the line height.
struct TextMetrics {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float advance = 0.0f;
  float height = 0.0f;
};

class JSERVER_API Font : public Object {
  J_KIND_MEMBERS(Font, Object)
  // A new font with empty names and no glyphs; invalid when it cannot be made.
  static Font create(const char* name, const Database& database = Database());

  Text familyName() const;
  Text styleName() const;
  float ascender() const;
  float descender() const;
  float height() const;
  Shader shader() const;

  // Each false on an invalid font.
  bool setFamilyName(const char* name);
  bool setStyleName(const char* name);
  bool setAscender(float value);
  bool setDescender(float value);
  bool setHeight(float value);
  bool setShader(const Shader& shader);
  // The glyph of a character code and its box (umin, vmin, umax, vmax) in the shader's texture.
  bool addGlyph(unsigned int code, const TextMetrics& metrics, const Maths::Box2<float>& imageBox);
  // The pen's shift between the two codes.
  bool addKernPair(unsigned int first, unsigned int second, const Maths::Vec2<float>& offset);
};

}  // namespace J
