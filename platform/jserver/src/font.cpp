/*
 * Reads and edits fonts through handles. The getters pin the JtFont with fontOf and fall back to
 * empty text, zero or an empty shader when there is none. The setters, glyphs and kerning pairs go
 * through edited, whose true means that the edit was run on a font, not that the kernel accepted
 * its values.
 */
#include "jserver/font.h"

#include "jkworld/font.h"
#include "kernel_object.h"
#include "kind_lookup.h"

namespace J {

namespace {

JtProtector<JtFont> fontOf(const ObjectBase& font) { return kernelObject<JtFont>(font, Font::classType()); }

// Bottom goes to y0 and top to y1: left 1, bottom -2, right 7, top 10 become x0 1, y0 -2, x1 7, y1
// 10.
JtFont::Metrics kernelMetrics(const TextMetrics& metrics) {
  JtFont::Metrics out;
  out.x0 = metrics.left;
  out.y0 = metrics.bottom;
  out.x1 = metrics.right;
  out.y1 = metrics.top;
  out.advance = metrics.advance;
  out.height = metrics.height;
  return out;
}

// Runs the edit on the font unless the handle is invalid.
template <typename Edit>
bool edited(const ObjectBase& font, Edit edit) {
  const JtProtector<JtFont> pin = fontOf(font);
  if (!pin.valid()) return false;
  edit(*pin);
  return true;
}

}  // namespace

Text Font::familyName() const {
  // The pin lasts until the Text has been built, so the font stays in memory while its name is
  // read.
  const JtProtector<JtFont> pin = fontOf(*this);
  return pin.valid() ? Text(pin->familyName()) : Text();
}

Text Font::styleName() const {
  const JtProtector<JtFont> pin = fontOf(*this);
  return pin.valid() ? Text(pin->styleName()) : Text();
}

float Font::ascender() const {
  const JtProtector<JtFont> pin = fontOf(*this);
  return pin.valid() ? pin->ascender() : 0.0f;
}

float Font::descender() const {
  const JtProtector<JtFont> pin = fontOf(*this);
  return pin.valid() ? pin->descender() : 0.0f;
}

float Font::height() const {
  const JtProtector<JtFont> pin = fontOf(*this);
  return pin.valid() ? pin->height() : 0.0f;
}

Shader Font::shader() const {
  const JtProtector<JtFont> pin = fontOf(*this);
  return pin.valid() ? handleOf<Shader>(pin->surface()) : Shader();
}

bool Font::setFamilyName(const char* name) {
  // A null name is stored as an empty string, so passing null clears the family name.
  return edited(*this, [name](JtFont& font) { font.setFamilyName(name ? name : ""); });
}

bool Font::setStyleName(const char* name) {
  return edited(*this, [name](JtFont& font) { font.setStyleName(name ? name : ""); });
}

bool Font::setAscender(float value) {
  return edited(*this, [value](JtFont& font) { font.setAscender(value); });
}

bool Font::setDescender(float value) {
  return edited(*this, [value](JtFont& font) { font.setDescender(value); });
}

bool Font::setHeight(float value) {
  return edited(*this, [value](JtFont& font) { font.setHeight(value); });
}

bool Font::setShader(const Shader& shader) {
  // The reference is not tested: an empty one is set on the font as well, and the result still
  // says only whether the font handle was valid.
  const JtOIDRef<JtSurface> surface = referenceOf<JtSurface>(shader, Shader::classType());
  return edited(*this, [&surface](JtFont& font) { font.setSurface(surface); });
}

bool Font::addGlyph(unsigned int code, const TextMetrics& metrics, const Maths::Box2<float>& imageBox) {
  return edited(*this, [&](JtFont& font) { font.addGlyph(code, kernelMetrics(metrics), imageBox); });
}

bool Font::addKernPair(unsigned int first, unsigned int second, const Maths::Vec2<float>& offset) {
  return edited(*this, [&](JtFont& font) { font.addKernPair(first, second, offset); });
}

Font Font::create(const char* name, const Database& database) {
  return Font(recordOfNew(new JtFont, name, database));
}

}  // namespace J
