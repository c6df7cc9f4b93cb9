/*
 * Holds a font's surface, names, measures, glyph metrics and kerning offsets, and measures text
 * with them. Glyphs and kerning pairs are kept in tables sorted by key; adding, finding and
 * loading all depend on that order. Measuring walks the text with a pen, applies kerning between
 * neighbours and merges each glyph's box into the total. Loading fills a separate font first and
 * copies it over only when it is complete and ordered.
 */
#include "jkworld/font.h"

#include <algorithm>

namespace {

const JtKnowableDescription<JtFont> kFontKnowable("LJtStorable<JtFont>;");

// The first entry whose key is not below the key, by binary search.
template <class T, class KeyOf>
uint32_t lowerBound(const Utils::Vector<T>& entries, uint32_t key, KeyOf keyOf) {
  // For the keys 10, 20, 30, a search for 20 gives 1, for 25 gives 2 and for 40 gives 3. The last
  // equals the count, so callers must test the result before using it as an index.
  uint32_t low = 0, high = entries.count();
  while (low < high) {
    // Written this way, the midpoint cannot overflow as low + high could.
    const uint32_t middle = low + (high - low) / 2;
    if (keyOf(entries[middle]) < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

uint32_t codeOf(const JtFont::Glyph& glyph) { return glyph.code; }
uint32_t keyOf(const JtFont::KernPair& pair) { return pair.key; }

unsigned int putMetrics(DStream& stream, const JtFont::Metrics& m) {
  for (float value : {m.x0, m.y0, m.x1, m.y1, m.advance}) stream.put(value);
  return stream.put(m.height);
}

unsigned int getMetrics(DStream& stream, JtFont::Metrics& m) {
  unsigned int result = 0;
  for (float* value : {&m.x0, &m.y0, &m.x1, &m.y1, &m.advance, &m.height}) {
    // After the first failure the remaining values are skipped, so the first error code is the one
    // returned.
    if (result == 0) result = stream.get(*value);
  }
  return result;
}

// Stored tables must be strictly ascending: the searches rely on it.
template <class T, class KeyOf>
bool ascending(const Utils::Vector<T>& entries, KeyOf keyOf) {
  for (uint32_t i = 1; i < entries.count(); ++i) {
    // Equal neighbours are refused too, so each key occurs at most once. Tables with no entry or
    // one entry pass.
    if (keyOf(entries[i - 1]) >= keyOf(entries[i])) return false;
  }
  return true;
}

}  // namespace

JT_WORLD_REGISTER_PACKED(JtFont)

JtFont::JtFont() {}

JtFont::JtFont(JtRegBlank* blank) : JtKnowable<JtFont>(blank), ascender_(123.0f), descender_(456.0f), height_(789.0f) {}

unsigned int JtFont::setSurface(const JtOIDRef<JtSurface>& surface) {
  surface_ = surface;
  modified(true);
  return 0;
}

unsigned int JtFont::setFamilyName(const char* name) {
  // A null name is stored as an empty string.
  familyName_ = String(name ? name : "");
  modified(true);
  return 0;
}

unsigned int JtFont::setStyleName(const char* name) {
  styleName_ = String(name ? name : "");
  modified(true);
  return 0;
}

unsigned int JtFont::setAscender(float value) {
  ascender_ = value;
  modified(true);
  return 0;
}

unsigned int JtFont::setDescender(float value) {
  descender_ = value;
  modified(true);
  return 0;
}

unsigned int JtFont::setHeight(float value) {
  height_ = value;
  modified(true);
  return 0;
}

unsigned int JtFont::addGlyph(unsigned int code, const Metrics& metrics, const Maths::Box2<float>& imageBox) {
  const uint32_t at = lowerBound(glyphs_, code, codeOf);
  // A code already in the table keeps its first metrics and box. The font is marked as modified
  // either way.
  if (at == glyphs_.count() || glyphs_[at].code != code) {
    Glyph glyph;
    glyph.code = code;
    glyph.metrics = metrics;
    glyph.imageBox = imageBox;
    glyphs_.insert(glyph, at);
  }
  modified(true);
  return 0;
}

unsigned int JtFont::addKernPair(unsigned int first, unsigned int second, const Maths::Vec2<float>& offset) {
  const uint32_t key = kernKey(first, second);
  const uint32_t at = lowerBound(kernPairs_, key, keyOf);
  // As with glyphs, the first offset given for a pair stays.
  if (at == kernPairs_.count() || kernPairs_[at].key != key) {
    KernPair pair;
    pair.key = key;
    pair.offset = offset;
    kernPairs_.insert(pair, at);
  }
  modified(true);
  return 0;
}

// The result points into the glyph table. A later addGlyph can shift the entries, so the pointer
// should not be kept across one.
const JtFont::Glyph* JtFont::findGlyph(unsigned int code) const {
  const uint32_t at = lowerBound(glyphs_, code, codeOf);
  return at < glyphs_.count() && glyphs_[at].code == code ? &glyphs_[at] : nullptr;
}

const JtFont::KernPair* JtFont::findKernPair(unsigned int first, unsigned int second) const {
  const uint32_t key = kernKey(first, second);
  const uint32_t at = lowerBound(kernPairs_, key, keyOf);
  return at < kernPairs_.count() && kernPairs_[at].key == key ? &kernPairs_[at] : nullptr;
}

void JtFont::measureGlyph(unsigned int code, Metrics& out) const {
  const Glyph* glyph = findGlyph(code);
  // A code without a glyph yields default metrics, so measureText needs no special case for it.
  out = glyph ? glyph->metrics : Metrics();
}

void JtFont::measureText(const char* text, Metrics& out) const {
  out = Metrics();
  float x = 0.0f, y = 0.0f;
  bool hasPrevious = false;
  unsigned int previous = 0;
  // The text is taken byte by byte, each byte being a glyph code. Reading it as unsigned char
  // keeps bytes from 128 up from becoming negative. Null text gives the default metrics.
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); at && *at; ++at) {
    const unsigned int byte = *at;
    if (byte == '\n') {
      x = 0.0f;
      // Lines go downwards, so y falls: with a height of 12 the second line starts at -12.
      // Forgetting the previous byte prevents kerning across the line break.
      y -= height_;
      hasPrevious = false;
      continue;
    }
    if (hasPrevious) {
      if (const KernPair* pair = findKernPair(previous, byte)) {
        // Kerning moves the pen itself before the glyph is merged, so it shifts this glyph and
        // those after it on the line.
        x += pair->offset.x;
        y += pair->offset.y;
      }
    }
    Metrics glyph;
    measureGlyph(byte, glyph);
    jtMergeGlyph(out, glyph, x, y);
    x += glyph.advance;
    // The pen returns to 0 on every line, so the maximum is kept: lines that advance by 30 and
    // then 20 measure 30.
    out.advance = std::max(out.advance, x);
    previous = byte;
    hasPrevious = true;
  }
}

void jtMergeGlyph(JtFont::Metrics& measure, const JtFont::Metrics& glyph, float penX, float penY) {
  measure.x0 = std::min(measure.x0, glyph.x0 + penX);
  measure.y0 = std::min(measure.y0, glyph.y0 + penY);
  measure.x1 = std::max(measure.x1, glyph.x1 + penX);
  measure.y1 = std::max(measure.y1, glyph.y1 + penY);
  // penY is negative below the first line, so subtracting it adds the distance descended: a glyph
  // height of 12 at penY -12 gives 24.
  measure.height = std::max(measure.height, glyph.height - penY);
}

// The surface, names and measures, then the glyphs and the kerning pairs, each table after its count.
unsigned int JtFont::pack(DStream& stream) const {
  stream.put(surface_);
  stream.put(familyName_);
  stream.put(styleName_);
  stream.put(ascender_);
  stream.put(descender_);
  stream.put(height_);
  unsigned int result = stream.put(glyphs_.count());
  for (uint32_t i = 0; result == 0 && i < glyphs_.count(); ++i) {
    const Glyph& glyph = glyphs_[i];
    stream.put(glyph.code);
    putMetrics(stream, glyph.metrics);
    for (float value : {glyph.imageBox.x0, glyph.imageBox.y0, glyph.imageBox.x1}) stream.put(value);
    result = stream.put(glyph.imageBox.y1);
  }
  if (result == 0) result = stream.put(kernPairs_.count());
  for (uint32_t i = 0; result == 0 && i < kernPairs_.count(); ++i) {
    stream.put(kernPairs_[i].key);
    stream.put(kernPairs_[i].offset.x);
    result = stream.put(kernPairs_[i].offset.y);
  }
  return result;
}

// Read into a blank font and taken only when both tables are in strictly ascending order.
unsigned int JtFont::unpack(DStream& stream) {
  // The cast selects the blank constructor, not the default one. All reading goes into this local
  // font, so a failure leaves the current one unchanged.
  JtFont read(static_cast<JtRegBlank*>(nullptr));
  unsigned int result = stream.get(read.surface_);
  if (result == 0) result = stream.get(read.familyName_);
  if (result == 0) result = stream.get(read.styleName_);
  if (result == 0) result = stream.get(read.ascender_);
  if (result == 0) result = stream.get(read.descender_);
  if (result == 0) result = stream.get(read.height_);
  uint32_t glyphCount = 0, pairCount = 0;
  if (result == 0) result = stream.get(glyphCount);
  // Eleven values are read for each glyph: its code, six metrics and four box edges.
  if (result == 0) result = stream.checkCount(glyphCount, 11);
  for (uint32_t i = 0; result == 0 && i < glyphCount; ++i) {
    Glyph glyph;
    result = stream.get(glyph.code);
    if (result == 0) result = getMetrics(stream, glyph.metrics);
    for (float* value : {&glyph.imageBox.x0, &glyph.imageBox.y0, &glyph.imageBox.x1, &glyph.imageBox.y1}) {
      if (result == 0) result = stream.get(*value);
    }
    read.glyphs_.add(glyph);
  }
  if (result == 0) result = stream.get(pairCount);
  // Three values are read for each pair: its key and two offsets.
  if (result == 0) result = stream.checkCount(pairCount, 3);
  for (uint32_t i = 0; result == 0 && i < pairCount; ++i) {
    KernPair pair;
    result = stream.get(pair.key);
    if (result == 0) result = stream.get(pair.offset.x);
    if (result == 0) result = stream.get(pair.offset.y);
    read.kernPairs_.add(pair);
  }
  if (result != 0) return result;
  // The binary searches would miss entries in an unordered table, so such data is refused before
  // anything is copied.
  if (!ascending(read.glyphs_, codeOf) || !ascending(read.kernPairs_, keyOf)) return DStream::kCorrupt;
  surface_ = read.surface_;
  familyName_ = read.familyName_;
  styleName_ = read.styleName_;
  ascender_ = read.ascender_;
  descender_ = read.descender_;
  height_ = read.height_;
  glyphs_ = read.glyphs_;
  kernPairs_ = read.kernPairs_;
  return 0;
}
