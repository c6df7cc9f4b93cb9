/*
 * Draws flat overlays, either one four-cornered image or a block of text, through shaders that
 * ignore depth. Both layers create their shader and model at the first draw, keep them until
 * shutdown, and create them again if drawn later. Setters mostly record values and raise changed_,
 * and the next render does the work. The image layer refills its small model at each draw, while
 * the text layer rebuilds its model only after a change, using glyph quads from a font or line
 * strokes when it has none. In both, blended_ remembers the shader's blending state so that it is
 * altered only when the opacity changes.
 */
#include "jkworld/ui_layer.h"

#include <algorithm>
#include <cstring>

#include "jdraw/dynamic_model.h"
#include "jdraw/renderer.h"
#include "jdraw/shader.h"
#include "jkworld/stroke_font.h"
#include "jutils/log.h"

namespace {

const char kSourceFile[] = "kernel/world/uilayer";
constexpr unsigned int kDepthTest = 0;
constexpr unsigned int kDepthWrite = 1;
constexpr unsigned int kAlphaGreater = 4;
constexpr unsigned int kSourceAlpha = 6;
constexpr unsigned int kInverseSourceAlpha = 7;
const Draw::ShaderStage::State kAlphaModulated = Draw::ShaderStage::State(3);

// The shader of an overlay: the cache's for the surface, drawn without depth and passing the pixels whose
// alpha is above 0. `surfaceBlend` tells whether the surface blends by itself.
CacheShader* makeOverlayShader(JtGeomCache* cache, const JtOIDRef<JtSurface>& surface, bool& surfaceBlend) {
  // Pins the surface while the shader is made from it; a layer without a surface passes null
  // instead.
  const JtProtector<JtSurface> pinned(surface.valid() ? surface.demand() : JtProtectorBase());
  CacheShader* shader = cache->createShader(pinned.valid() ? &*pinned : nullptr, true);
  Draw::Shader* drawn = shader->shader();
  drawn->disable(kDepthWrite);
  drawn->disable(kDepthTest);
  drawn->setAlphaCompare(kAlphaGreater);
  drawn->setAlphaReference(0);
  Draw::ShaderStage stage;
  // The source factor has to be read before followOpacity runs, since that function may write
  // kSourceAlpha itself and the surface would then seem to blend on its own.
  drawn->getStage(0, stage);
  surfaceBlend = stage.first == kSourceAlpha;
  return shader;
}

void setBlendFactors(Draw::Shader* shader, unsigned int source, unsigned int destination) {
  Draw::ShaderStage stage;
  // Reads the whole stage first so that its other settings survive when it is written back.
  shader->getStage(0, stage);
  stage.first = source;
  stage.second = destination;
  shader->setStage(0, stage);
}

// Blending follows the opacity: switched off for an opaque layer that blends, on for a translucent one that
// does not. A surface that blends by itself keeps its factors.
void followOpacity(Draw::Shader* shader, bool opaque, bool& blended, bool surfaceBlend) {
  // Acts only when the state changes. A new shader starts with blended false, so an opaque layer
  // takes neither branch and keeps the factors its shader came with, while a translucent one takes
  // the second branch once.
  if (opaque && blended) {
    if (!surfaceBlend) setBlendFactors(shader, 1, 0);
    shader->clearStageState(0, kAlphaModulated);
  } else if (!opaque && !blended) {
    if (!surfaceBlend) setBlendFactors(shader, kSourceAlpha, kInverseSourceAlpha);
    shader->setStageState(0, kAlphaModulated);
  }
  blended = !opaque;
}

}  // namespace

// Image layers -------------------------------------------------------------------------------------------

JtUILayer::JtUILayer(JtGeomCache* cache, const JtOIDRef<JtSurface>& surface, const Maths::Color4b& colour)
    : surface_(surface), cache_(cache) {
  // These follow the corner order used in update: corner 0 at (x0, y0) shows image point (0, 0),
  // and corner 2 at (x1, y1) shows (1, 1).
  const Maths::Vec2<float> images[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  for (unsigned int i = 0; i < 4; ++i) {
    corners_[i].colour = colour.value();
    corners_[i].image = images[i];
  }
}

JtUILayer::~JtUILayer() { shutdown(); }

// The corners run round the rectangle, as a quad needs; swapping two would make it cross itself.
// No changed_ is needed, because render copies the corners into the model at each draw.
void JtUILayer::update(const Maths::Box2<float>& box) {
  corners_[0].position = Maths::Vec3<float>(box.x0, box.y0, 0.0f);
  corners_[1].position = Maths::Vec3<float>(box.x0, box.y1, 0.0f);
  corners_[2].position = Maths::Vec3<float>(box.x1, box.y1, 0.0f);
  corners_[3].position = Maths::Vec3<float>(box.x1, box.y0, 0.0f);
}

unsigned int JtUILayer::imageCoordinate(unsigned int corner, const Maths::Vec2<float>& coordinate) {
  if (corner >= 4) return kInvalidArgument;
  corners_[corner].image = coordinate;
  return 0;
}

unsigned int JtUILayer::color(unsigned int corner, const Maths::Color4b& colour) {
  if (corner >= 4) return kInvalidArgument;
  corners_[corner].colour = colour.value();
  // The colour itself reaches the model at the next draw anyway; the flag is there because a new
  // alpha may switch blending on or off.
  changed_ = true;
  return 0;
}

void JtUILayer::setupShader() {
  bool opaque = true;
  // One translucent corner is enough to blend the whole quad: alphas of 255, 255, 255 and 254
  // count as not opaque.
  for (const JtOverlayVertex& corner : corners_) opaque = opaque && Maths::Color4b(corner.colour).alpha() == 255;
  followOpacity(shader_->shader(), opaque, blended_, surfaceBlend_);
}

void JtUILayer::render() {
  Draw::Renderer* renderer = cache_->renderer();
  if (!shader_) {
    shader_ = makeOverlayShader(cache_, surface_, surfaceBlend_);
    // A fresh shader is not yet blended, whatever the previous one was, and raising changed_ below
    // makes setupShader apply the current opacity to it.
    blended_ = false;
    model_ = renderer->createDynamicModel(Draw::kQuads, kVertexFormat);
    changed_ = true;
  }
  if (!model_) return;
  if (changed_) {
    setupShader();
    changed_ = false;
  }
  Draw::Shader* drawn = shader_->startRendering(nullptr, nullptr);
  renderer->setLightingOptions(0);
  model_->clear();
  model_->add(corners_, 4);
  renderer->drawDynamicModel(model_.get(), drawn, nullptr, nullptr, nullptr);
  shader_->endRendering(nullptr);
}

void JtUILayer::shutdown() {
  model_ = nullptr;
  shader_ = nullptr;
}

// Text layers --------------------------------------------------------------------------------------------

JtUITextLayer::JtUITextLayer(JtGeomCache* cache, const char* text, const JtOIDRef<JtFont>& font,
                             unsigned int pointSize, float margin, textJustification justification,
                             const Maths::Color4b& colour)
    : font_(font.valid() ? font.demand() : JtProtectorBase()),
      pointSize_(pointSize),
      scale_(1.0f),
      margin_(margin),
      text_(text ? text : ""),
      justification_(justification),
      colour_(colour),
      cache_(cache) {
  // Decides once which kind of glyph the layer draws. With a font, its surface supplies the
  // shader's image; without one, the layer owns a stroke font, which the destructor deletes. Later
  // methods test font_.valid() to pick the same path.
  if (font_.valid()) {
    surface_ = font_->surface();
  } else {
    strokeFont_ = new JtStrokeFont;
  }
  // Has to follow the choice of font, because the scale depends on that font's height.
  setPointSize(pointSize);
}

JtUITextLayer::~JtUITextLayer() {
  shutdown();
  delete strokeFont_;
}

JtOIDRef<JtFont> JtUITextLayer::font() const {
  return font_.valid() ? JtOIDRef<JtFont>(font_->JtStorableBase::self()) : JtOIDRef<JtFont>();
}

unsigned int JtUITextLayer::setText(const char* text) {
  text_ = String(text ? text : "");
  changed_ = true;
  return 0;
}

unsigned int JtUITextLayer::setColor(const Maths::Color4b& colour) {
  colour_ = colour;
  changed_ = true;
  return 0;
}

unsigned int JtUITextLayer::setMargin(float margin) {
  margin_ = margin;
  changed_ = true;
  return 0;
}

unsigned int JtUITextLayer::setJustification(textJustification justification) {
  justification_ = justification;
  changed_ = true;
  return 0;
}

unsigned int JtUITextLayer::setPointSize(unsigned int pointSize) {
  pointSize_ = pointSize;
  const float height = font_.valid() ? font_->height() : JtStrokeFont::kHeight;
  // Glyph measures are multiplied by this to reach layer units: 24 points with a font height of 32
  // give a scale of 0.75.
  scale_ = static_cast<float>(pointSize) / height;
  changed_ = true;
  return 0;
}

const JtFont::Metrics& JtUITextLayer::strokeMetrics(unsigned char byte) const {
  return strokeFont_->glyph(byte).metrics;
}

// Measures up to length bytes, stopping early at a zero byte; null text gives default metrics. The
// advance is that of the widest line: with advances of 10, 12 and 8, "ab\nc" gives 22.
void JtUITextLayer::textMetrics(const char* text, unsigned int length, JtFont::Metrics& out) const {
  out = JtFont::Metrics();
  float x = 0.0f, y = 0.0f;
  int previous = -1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  for (unsigned int i = 0; bytes && i < length && bytes[i] != 0; ++i) {
    const unsigned char byte = bytes[i];
    if (byte == '\n') {
      x = 0.0f;
      y -= static_cast<float>(pointSize_);
      // Stops the last glyph of one line from being kerned with the first of the next.
      previous = -1;
      continue;
    }
    JtFont::Metrics glyph;
    if (font_.valid()) {
      if (previous >= 0) {
        if (const JtFont::KernPair* pair = font_->findKernPair(static_cast<unsigned int>(previous), byte)) {
          x += pair->offset.x * scale_;
          y += pair->offset.y * scale_;
        }
      }
      font_->measureGlyph(byte, glyph);
    } else {
      glyph = strokeMetrics(byte);
    }
    // Scaling comes before the merge because x and y are already in layer units.
    for (float* value : {&glyph.x0, &glyph.y0, &glyph.x1, &glyph.y1, &glyph.advance, &glyph.height}) *value *= scale_;
    jtMergeGlyph(out, glyph, x, y);
    x += glyph.advance;
    out.advance = std::max(out.advance, x);
    previous = byte;
  }
}

// These totals size the buffers before layout. A font glyph is one quad of two triangles; a stroke
// glyph stores two indices per line, so 10 indices make 5 lines.
void JtUITextLayer::countGlyph(unsigned char byte, Counts& counts) const {
  if (font_.valid()) {
    counts.vertices += 4;
    counts.primitives += 2;
    return;
  }
  const JtStrokeFont::Glyph& glyph = strokeFont_->glyph(byte);
  counts.vertices += static_cast<unsigned int>(glyph.vertices.size());
  counts.primitives += static_cast<unsigned int>(glyph.lines.size() / 2);
}

void JtUITextLayer::setVertex(unsigned int index, float x, float y, const Maths::Vec2<float>& image) {
  JtOverlayVertex vertex;
  vertex.position = Maths::Vec3<float>(x, y, 0.0f);
  // The colour is written into each vertex, which is why setColor must trigger a rebuild of the
  // model.
  vertex.colour = colour_.value();
  vertex.image = image;
  vertices_->setVertex(index, &vertex);
}

void JtUITextLayer::addFontGlyph(unsigned char byte, Pen& pen, Counts& at) {
  const JtFont::Glyph* glyph = font_->findGlyph(byte);
  // A byte without a glyph, or one that no longer fits, is skipped and the pen stays where it is.
  if (!glyph || at.vertices + 4 > vertices_->size()) return;
  const float s = scale_;
  const JtFont::Metrics& g = glyph->metrics;
  const Maths::Box2<float>& image = glyph->imageBox;
  const unsigned int v = at.vertices;
  // The corners go from top left clockwise. The glyph's upper edge y1 is paired with the image's
  // y0, so the image runs downwards while the layer's y runs upwards.
  setVertex(v, g.x0 * s + pen.x, g.y1 * s + pen.y, Maths::Vec2<float>(image.x0, image.y0));
  setVertex(v + 1, g.x1 * s + pen.x, g.y1 * s + pen.y, Maths::Vec2<float>(image.x1, image.y0));
  setVertex(v + 2, g.x1 * s + pen.x, g.y0 * s + pen.y, Maths::Vec2<float>(image.x1, image.y1));
  setVertex(v + 3, g.x0 * s + pen.x, g.y0 * s + pen.y, Maths::Vec2<float>(image.x0, image.y1));
  // Both triangles share the diagonal from v to v + 2: for the second glyph, v is 4 and they are
  // 4, 5, 6 and 4, 6, 7.
  const unsigned short first[3] = {static_cast<unsigned short>(v), static_cast<unsigned short>(v + 1),
                                   static_cast<unsigned short>(v + 2)};
  const unsigned short second[3] = {static_cast<unsigned short>(v), static_cast<unsigned short>(v + 2),
                                    static_cast<unsigned short>(v + 3)};
  model_->setPrimitive(at.primitives, first);
  model_->setPrimitive(at.primitives + 1, second);
  at.vertices += 4;
  at.primitives += 2;
  pen.x += g.advance * s;
}

void JtUITextLayer::addLineGlyph(unsigned char byte, Pen& pen, Counts& at) {
  const JtStrokeFont::Glyph& glyph = strokeFont_->glyph(byte);
  const unsigned int needed = static_cast<unsigned int>(glyph.vertices.size());
  // Past the maximum array size the glyph is left out. This check also lets the doubling below
  // end, since the need cannot exceed the cap.
  if (at.vertices + needed > Draw::VertexArray::kMaximumSize) return;
  // Starts from at least 1, because doubling 0 would loop for ever. A size of 64 with 200 vertices
  // needed grows to 128 and then 256.
  unsigned int capacity = std::max(vertices_->size(), 1u);
  while (capacity < at.vertices + needed) capacity = std::min(capacity * 2, Draw::VertexArray::kMaximumSize);
  if (capacity > vertices_->size()) vertices_->resize(capacity);
  const unsigned int v = at.vertices;
  for (unsigned int i = 0; i < needed; ++i) {
    setVertex(v + i, glyph.vertices[i].x * scale_ + pen.x, glyph.vertices[i].y * scale_ + pen.y,
              Maths::Vec2<float>(0.0f, 0.0f));
  }
  for (size_t i = 0; i + 1 < glyph.lines.size(); i += 2) {
    // Glyph indices count from the glyph's own first vertex, so they are shifted by v: with v at
    // 8, the pair 0, 1 becomes 8, 9.
    const unsigned short line[2] = {static_cast<unsigned short>(v + glyph.lines[i]),
                                    static_cast<unsigned short>(v + glyph.lines[i + 1])};
    model_->setPrimitive(at.primitives++, line);
  }
  at.vertices += needed;
  pen.x += glyph.metrics.advance * scale_;
}

void JtUITextLayer::addGlyph(unsigned char byte, unsigned char previous, Pen& pen, Counts& at) {
  if (!font_.valid()) {
    addLineGlyph(byte, pen, at);
    return;
  }
  // A previous byte of 0 marks the start of a line. The kerning must match that in textMetrics, or
  // right-aligned and centred lines would be placed by a wrong width.
  if (previous != 0) {
    if (const JtFont::KernPair* pair = font_->findKernPair(previous, byte)) {
      pen.x += pair->offset.x * scale_;
      pen.y += pair->offset.y * scale_;
    }
  }
  addFontGlyph(byte, pen, at);
}

// Works in two passes: the first counts vertices and primitives so the buffers can be sized, the
// second places the glyphs line by line from vertex 0.
void JtUITextLayer::updateModel() {
  const char* text = text_;
  const size_t length = strlen(text);
  Counts total;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != '\n') countGlyph(static_cast<unsigned char>(text[i]), total);
  }
  total.vertices = std::min(total.vertices, Draw::VertexArray::kMaximumSize);
  // The vertex array only grows and is reused for shorter text, while the model is resized to this
  // text's primitive count.
  if (vertices_->size() < total.vertices) vertices_->resize(total.vertices);
  model_->resize(total.primitives);
  const float ascender = font_.valid() ? font_->ascender() : JtStrokeFont::kAscender;
  // The first baseline lies one scaled ascender and the margin below the top: y1 of 100, ascender
  // 20, scale 0.5 and margin 4 give 86.
  Pen pen{area_.x0, area_.y1 - ascender * scale_ - margin_};
  Counts at;
  vertices_->lock(Draw::VertexArray::kRewrite);
  // For "ab\ncd" the lines start at 0 and 3, and the next start, 6, is beyond the length of 5 and
  // ends the loop. Allowing start to equal length gives text ending in a newline an empty last
  // line.
  for (size_t start = 0; start <= length;) {
    size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    JtFont::Metrics line;
    // The width must be known before the first glyph is placed, since right and centred lines
    // start from it. With x0 0, x1 200, margin 4 and an advance of 60, they start at 136 and 70;
    // centring ignores the margin.
    textMetrics(text + start, static_cast<unsigned int>(end - start), line);
    if (justification_ == kLeft) {
      pen.x = area_.x0 + margin_;
    } else if (justification_ == kRight) {
      pen.x = area_.x1 - line.advance - margin_;
    } else if (justification_ == kCentred) {
      pen.x = (area_.x0 + area_.x1 - line.advance) * 0.5f;
    }
    for (size_t i = start; i < end; ++i) {
      const unsigned char previous = i > start ? static_cast<unsigned char>(text[i - 1]) : 0;
      addGlyph(static_cast<unsigned char>(text[i]), previous, pen, at);
    }
    // Lines are one point size apart, the same step that textMetrics uses.
    pen.y -= static_cast<float>(pointSize_);
    start = end + 1;
  }
  vertices_->unlock();
}

void JtUITextLayer::setupShader() { followOpacity(shader_->shader(), colour_.alpha() == 255, blended_, surfaceBlend_); }

void JtUITextLayer::render() {
  // Empty text returns before any shader or buffer is made, and leaves changed_ as it was.
  if (text_.size() == 0) return;
  Draw::Renderer* renderer = cache_->renderer();
  if (!shader_) {
    shader_ = makeOverlayShader(cache_, surface_, surfaceBlend_);
    blended_ = false;
    vertices_ = renderer->createVertexArray(kVertexFormat, kFirstVertices);
    // Font glyphs are built as triangles and stroke glyphs as lines, matching the index counts
    // that addFontGlyph and addLineGlyph pass to setPrimitive.
    model_ = vertices_ ? renderer->createModel(vertices_.get(), font_.valid() ? Draw::kTriangles : Draw::kLines, 0)
                       : nullptr;
    if (!model_) {
      Utils::Log::theLog()->print(Utils::MessageClass::Error, "world", -3, kSourceFile, __LINE__,
                                  "the text layer's model could not be made");
      // Dropping the shader too makes the next render try the whole setup again, as it is the
      // missing shader that triggers it.
      shutdown();
      return;
    }
    setupShader();
  }
  if (changed_) {
    updateModel();
    // Colour changes share the flag with text changes, so the opacity is checked again after each
    // rebuild.
    setupShader();
    changed_ = false;
  }
  Draw::Shader* drawn = shader_->startRendering(nullptr, nullptr);
  renderer->setLightingOptions(0);
  renderer->drawModel(model_.get(), drawn, nullptr, nullptr, nullptr);
  shader_->endRendering(nullptr);
}

// The model made at the next draw is built anew.
void JtUITextLayer::shutdown() {
  // The model was created over vertices_, so it is released first.
  model_ = nullptr;
  vertices_ = nullptr;
  shader_ = nullptr;
  changed_ = true;
}
