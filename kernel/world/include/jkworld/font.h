// The stored, named bitmap font of the world: a surface whose texture holds the glyph images, the family and
// style names, the vertical measures, the glyphs by character code (metrics and place in the texture) and the
// kerning pairs. Texts are measured with the same metrics and kerning that the text layers lay them out by.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/surface.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/vec.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

class JKWORLD_API JtFont : public JtKnowable<JtFont> {
  JT_WORLD_PACKED_MEMBERS(JtFont, 1355)

 public:
  // The inked box relative to the pen (y upwards), how far the pen moves, and the height.
  struct Metrics {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float advance = 0.0f;
    float height = 0.0f;
    bool operator==(const Metrics& o) const {
      return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && advance == o.advance && height == o.height;
    }
  };

  struct Glyph {
    uint32_t code = 0;
    Metrics metrics;
    // The glyph's place in the surface's texture: umin, vmin, umax, vmax.
    Maths::Box2<float> imageBox;
    bool operator==(const Glyph& o) const {
      return code == o.code && metrics == o.metrics && imageBox.x0 == o.imageBox.x0 && imageBox.y0 == o.imageBox.y0 &&
             imageBox.x1 == o.imageBox.x1 && imageBox.y1 == o.imageBox.y1;
    }
  };

  struct KernPair {
    // The first code shifted left by 16, or-ed with the second.
    uint32_t key = 0;
    // Added to the pen between the two characters.
    Maths::Vec2<float> offset{0.0f, 0.0f};
    bool operator==(const KernPair& o) const { return key == o.key && offset.x == o.offset.x && offset.y == o.offset.y; }
  };

  // A new stored font: no surface, empty names, no glyphs or pairs; its measures are the importer's to set.
  JtFont();
  // The blank prototype: no record, and nothing owned.
  explicit JtFont(JtRegBlank* blank);
  JtFont(const JtFont& other) = default;
  JtFont& operator=(const JtFont& other) = default;
  ~JtFont() override = default;

  JtOIDRef<JtFont> self() const { return JtOIDRef<JtFont>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtSurface>& surface() const { return surface_; }
  const String& familyName() const { return familyName_; }
  const String& styleName() const { return styleName_; }
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }
  // The distance between lines.
  float height() const { return height_; }
  const Utils::Vector<Glyph>& glyphs() const { return glyphs_; }
  const Utils::Vector<KernPair>& kernPairs() const { return kernPairs_; }

  // Each setter marks the font modified and gives 0.
  unsigned int setSurface(const JtOIDRef<JtSurface>& surface);
  unsigned int setFamilyName(const char* name);
  unsigned int setStyleName(const char* name);
  unsigned int setAscender(float value);
  unsigned int setDescender(float value);
  unsigned int setHeight(float value);
  // Inserted in code order; a code present already keeps its glyph. Either way the font is marked modified.
  unsigned int addGlyph(unsigned int code, const Metrics& metrics, const Maths::Box2<float>& imageBox);
  // The same for the pair's key.
  unsigned int addKernPair(unsigned int first, unsigned int second, const Maths::Vec2<float>& offset);

  const Glyph* findGlyph(unsigned int code) const;
  const KernPair* findKernPair(unsigned int first, unsigned int second) const;
  // The glyph's metrics; zeros for an unknown code.
  void measureGlyph(unsigned int code, Metrics& out) const;
  // The union of the glyph boxes along the pen's path (line feeds start a line one height lower), the
  // furthest pen position and the greatest height counted from the first line's pen line.
  void measureText(const char* text, Metrics& out) const;

  static uint32_t kernKey(unsigned int first, unsigned int second) { return (first << 16) | second; }

 private:
  JtOIDRef<JtSurface> surface_;
  String familyName_;
  String styleName_;
  float ascender_ = 0.0f;
  float descender_ = 0.0f;
  float height_ = 0.0f;
  Utils::Vector<Glyph> glyphs_;
  Utils::Vector<KernPair> kernPairs_;
};

// The text measure shared with the text layers: a glyph's metrics moved to the pen and merged into a
// measure that is under way.
JKWORLD_API void jtMergeGlyph(JtFont::Metrics& measure, const JtFont::Metrics& glyph, float penX, float penY);
