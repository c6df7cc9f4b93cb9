// Image and text layers over the recording driver, read back from the vertex memory they wrote: glyph quads
// and the pen's advance, stroke glyphs as lines, justification with the margin, lines one point size apart,
// blending that follows the colour's alpha, the layout area taken only at the next change, and shutdown. Then
// the built-in stroke font decoded from its glyph texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jdraw/model.h"
#include "jdraw/shader.h"
#include "jdraw/vertex_array.h"
#include "jimage/format.h"
#include "jkworld/texture.h"
#include "jkworld/font.h"
#include "jkworld/stroke_font.h"
#include "jkworld/surface.h"
#include "jkworld/ui_layer.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using DisplayRecorder::Recorder;
using RenderTest::RenderCacheFixture;
using Color = Maths::Color4b;

// The lower edge is fixed at -2 and the upper one follows from the height, so y1 - y0 equals the
// height. For 'A' with (8, 12, 10) the box runs from -2 to 10 and the pen moves on by 10.
JtFont::Metrics glyphMetrics(float width, float height, float advance) {
  JtFont::Metrics m;
  m.y0 = -2.0f;
  m.x1 = width;
  m.y1 = height - 2.0f;
  m.advance = advance;
  m.height = height;
  return m;
}

// A texture of one level with alpha, made at once.
class AlphaTexture : public JtTexture {
 public:
  AlphaTexture() : JtTexture(1u) {}
  bool hasAlpha() override { return true; }
  unsigned int lowestLoadingLevel() override { return 0; }
  bool createRenderable(Draw::Renderer* renderer, Draw::Texture::Purpose purpose, TextureFill& fill) override {
    // One level is requested in a format chosen by number. The result is false when the renderer
    // hands back no texture, so a failed creation is reported to the caller.
    fill.texture = renderer->createTexture(1, Image::Format::create(static_cast<Image::Format::Type>(4)), purpose);
    return fill.texture.get() != nullptr;
  }
};

class Layers : public RenderCacheFixture {
 protected:
  Layers() {
    font = JtProtector<JtFont>(new JtFont);
    // The height of 20 is what a layer divides its point size by: 20 points give a scale of 1 and
    // 40 points a scale of 2. The ascender of 16 sets how far the first baseline lies below the
    // top of the area.
    font->setHeight(20.0f);
    font->setAscender(16.0f);
    font->setDescender(-4.0f);
    // Only 'A' and 'B' get glyphs, so any other byte takes the path without one. Their image boxes
    // lie side by side, A from 0 to 0.25 and B from 0.25 to 0.5, so the two quads can be told
    // apart by image.x.
    font->addGlyph('A', glyphMetrics(8, 12, 10), Maths::Box2<float>(0.0f, 0.0f, 0.25f, 0.5f));
    font->addGlyph('B', glyphMetrics(6, 10, 7), Maths::Box2<float>(0.25f, 0.0f, 0.5f, 0.5f));
    surface = JtProtector<JtSurface>(new JtSurface);
    font->setSurface(surface->self());
  }

  // The vertices the layer wrote, read through a lock of its array.
  static std::vector<JtOverlayVertex> verticesOf(JtUITextLayer& layer, unsigned int count) {
    // The result has the requested size even if the array is shorter; the surplus entries keep
    // their initial values. A missing array or a failed lock gives an empty vector instead, which
    // the tests' size checks catch.
    std::vector<JtOverlayVertex> out(count);
    Draw::VertexArray* array = layer.vertexArray();
    if (!array || !array->lock(Draw::VertexArray::kRead)) return {};
    for (unsigned int i = 0; i < count && i < array->size(); ++i) memcpy(&out[i], array->vertex(i), sizeof out[i]);
    array->unlock();
    return out;
  }
  static std::vector<unsigned short> primitiveOf(JtUITextLayer& layer, unsigned int index, unsigned int indices) {
    // The caller gives the indices per primitive, 3 for a triangle and 2 for a line, and must know
    // that the model exists. The indices are copied out before the unlock, and a primitive without
    // data gives an empty vector, so the comparison fails instead of reading through null.
    Draw::Model* model = layer.model();
    if (!model->lock(1, 0)) return {};
    const unsigned short* at = model->primitive(index);
    std::vector<unsigned short> out = at ? std::vector<unsigned short>(at, at + indices) : std::vector<unsigned short>();
    model->unlock();
    return out;
  }
  static Draw::ShaderStage stageOf(CacheShader* shader) {
    // Only stage 0 is read. The shader must exist, so a layer has to be rendered before its stage
    // is asked for.
    Draw::ShaderStage stage;
    shader->shader()->getStage(0, stage);
    return stage;
  }

  JtProtector<JtFont> font;
  JtProtector<JtSurface> surface;
  const Maths::Box2<float> area{0.0f, 0.0f, 100.0f, 50.0f};
};

TEST_F(Layers, AnEmptyTextDrawsNothingAndMakesNoResources) {
  JtUITextLayer layer(cache, "", font->self(), 20, 5.0f, JtUITextLayer::kLeft, Color(255, 255, 255, 255));
  // The mark is taken after construction, so the empty call list speaks for render alone.
  const size_t before = mark();
  layer.render();
  EXPECT_EQ(layer.shader(), nullptr);
  EXPECT_EQ(layer.vertexArray(), nullptr);
  EXPECT_TRUE(callsSince(before).empty());
}

TEST_F(Layers, GlyphQuadsAndThePensAdvanceWithAByteWithoutAGlyphCountedButNotDrawn) {
  JtUITextLayer layer(cache, "AxB", font->self(), 40, 5.0f, JtUITextLayer::kLeft, Color(10, 20, 30, 255));
  EXPECT_EQ(layer.scale(), 2.0f) << "point size over the font's height";
  layer.update(area);
  // Setting the same text again still counts as a change, and the layer takes in the area given to
  // update only together with a change.
  layer.setText("AxB");
  layer.render();
  ASSERT_NE(layer.model(), nullptr);
  EXPECT_EQ(layer.model()->primitiveCount(), 6u) << "two triangles for every byte, the unknown one too";
  const std::vector<JtOverlayVertex> v = verticesOf(layer, 8);
  ASSERT_EQ(v.size(), 8u);
  // The pen starts below the top edge by the scaled ascender and the margin: 50 - 32 - 5 = 13. The
  // top of A is then 13 + 10 * 2 = 33 and its bottom 13 - 2 * 2 = 9.
  const float penY = 50.0f - 16.0f * 2.0f - 5.0f;
  // A at the pen (5, penY): corners (x0, y1), (x1, y1), (x1, y0), (x0, y0) scaled by 2.
  EXPECT_EQ(v[0].position.x, 5.0f);
  EXPECT_EQ(v[0].position.y, penY + 20.0f);
  EXPECT_EQ(v[1].position.x, 21.0f);
  EXPECT_EQ(v[2].position.y, penY - 4.0f);
  EXPECT_EQ(v[3].position.x, 5.0f);
  EXPECT_EQ(v[1].image.x, 0.25f);
  // The third vertex is a lower corner of the quad and takes the larger image.y, so the image runs
  // downwards while positions run upwards.
  EXPECT_EQ(v[2].image.y, 0.5f);
  EXPECT_EQ(v[0].colour, Color(10, 20, 30, 255).value());
  // x has no glyph and does not move the pen: B starts one advance of A (20) later.
  EXPECT_EQ(v[4].position.x, 25.0f);
  EXPECT_EQ(v[4].image.x, 0.25f);
  EXPECT_EQ(primitiveOf(layer, 0, 3), (std::vector<unsigned short>{0, 1, 2}));
  EXPECT_EQ(primitiveOf(layer, 1, 3), (std::vector<unsigned short>{0, 2, 3}));
  // The unknown byte writes no vertices, so B's quad follows directly at vertex 4 and its second
  // triangle is primitive 3. The two triangles counted for x are therefore left over at the end.
  EXPECT_EQ(primitiveOf(layer, 3, 3), (std::vector<unsigned short>{4, 6, 7}));
}

TEST_F(Layers, LinesAreJustifiedWithTheMarginAndOnePointSizeApart) {
  struct Case {
    JtUITextLayer::textJustification justification;
    float x;
  };
  // At 20 points the scale is 1, so "AB" is 10 + 7 = 17 wide. That puts the line at 5 on the left,
  // 95 - 17 = 78 on the right and (100 - 17) / 2 = 41.5 in the centre, where the margin plays no
  // part.
  const float advance = 10.0f + 7.0f;
  for (const Case& c : {Case{JtUITextLayer::kLeft, 5.0f}, Case{JtUITextLayer::kRight, 95.0f - advance},
                        Case{JtUITextLayer::kCentred, (100.0f - advance) * 0.5f}}) {
    SCOPED_TRACE(c.justification);
    JtUITextLayer layer(cache, "AB\nA", font->self(), 20, 5.0f, c.justification, Color(255, 255, 255, 255));
    layer.update(area);
    // The margin equals the one given to the constructor; the call is made as the change that
    // brings the area in.
    layer.setMargin(5.0f);
    layer.render();
    // Three glyphs make twelve vertices, as the line break writes none. Vertex 11 is the lower
    // left corner of the second line's A.
    const std::vector<JtOverlayVertex> v = verticesOf(layer, 12);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].position.x, c.x);
    // The first baseline is 50 - 16 - 5 = 29, so the lower edges are expected at 27 and, twenty
    // lower, at 7.
    const float firstLine = 50.0f - 16.0f - 5.0f;
    EXPECT_EQ(v[3].position.y, firstLine - 2.0f);
    EXPECT_EQ(v[11].position.y, firstLine - 20.0f - 2.0f) << "the second line one point size lower";
  }
}

TEST_F(Layers, TheStrokeFontDrawsLines) {
  // An invalid font reference selects the built-in stroke font. Its glyphs are 38 high, so 38
  // points give a scale of 1 and the glyph's own coordinates can be compared directly.
  JtUITextLayer layer(cache, "L\x01", JtOIDRef<JtFont>(), 38, 0.0f, JtUITextLayer::kLeft, Color(255, 0, 0, 255));
  EXPECT_FALSE(layer.font().valid());
  EXPECT_EQ(layer.scale(), 1.0f);
  layer.update(area);
  layer.setText("L\x01");
  const size_t before = mark();
  layer.render();
  EXPECT_FALSE(callsWith(before, "createModel").empty());
  ASSERT_NE(layer.model(), nullptr);
  EXPECT_EQ(layer.model()->primitiveType(), static_cast<unsigned int>(Draw::kLines));
  // Hershey's L: a stroke down, a lift and a stroke across, four vertices and two lines; byte 1 takes no room.
  EXPECT_EQ(layer.model()->primitiveCount(), 2u);
  const std::vector<JtOverlayVertex> v = verticesOf(layer, 4);
  ASSERT_EQ(v.size(), 4u);
  const JtStrokeFont strokeFont;
  const JtStrokeFont::Glyph& glyph = strokeFont.glyph('L');
  EXPECT_EQ(v[0].position.x, glyph.vertices[0].x);
  // The baseline lies below the top edge by the stroke font's upper extent of 26, with no margin,
  // and the glyph's y is added to it.
  EXPECT_EQ(v[0].position.y, 50.0f - 26.0f + glyph.vertices[0].y);
  EXPECT_EQ(v[3].position.x, glyph.vertices[3].x);
  // The second line joins vertices 2 and 3. A pair of 1 and 2 would mean that the lift of the pen
  // had been drawn.
  EXPECT_EQ(primitiveOf(layer, 1, 2), (std::vector<unsigned short>{2, 3}));
}

TEST_F(Layers, BlendingFollowsTheColoursAlpha) {
  JtUITextLayer layer(cache, "A", font->self(), 20, 0.0f, JtUITextLayer::kLeft, Color(255, 255, 255, 128));
  layer.update(area);
  layer.render();
  ASSERT_NE(layer.shader(), nullptr);
  // The surface has no blending of its own here, so the layer picks the factors: 6 and 7 while the
  // colour is translucent, 1 and 0 once it is opaque. The state bit is switched along with them.
  Draw::ShaderStage stage = stageOf(layer.shader());
  EXPECT_TRUE(layer.blended());
  EXPECT_EQ(stage.first, 6u);
  EXPECT_EQ(stage.second, 7u);
  EXPECT_NE(stage.states & (1u << 3), 0u);
  layer.setColor(Color(255, 255, 255, 255));
  layer.render();
  stage = stageOf(layer.shader());
  EXPECT_FALSE(layer.blended());
  EXPECT_EQ(stage.first, 1u);
  EXPECT_EQ(stage.second, 0u);
  EXPECT_EQ(stage.states & (1u << 3), 0u);

  JtUILayer image(cache, surface->self(), Color(255, 255, 255, 255));
  image.update(area);
  image.render();
  EXPECT_FALSE(image.blended());
  // The corner is accepted with 0 and only marks the layer as changed; blended() and the shader
  // follow at the next render.
  EXPECT_EQ(image.color(2, Color(0, 0, 0, 10)), 0u);
  EXPECT_TRUE(image.changed());
  image.render();
  EXPECT_TRUE(image.blended()) << "one translucent corner";
  EXPECT_EQ(stageOf(image.shader()).first, 6u);
  // There are four corners, 0 to 3, so 7 is refused with an error code.
  EXPECT_EQ(image.color(7, Color(0, 0, 0, 10)), JtUILayer::kInvalidArgument);
}

TEST_F(Layers, ASurfaceThatBlendsKeepsItsFactorsAndOnlyTheStageStateFollows) {
  JtProtector<AlphaTexture> texture(new AlphaTexture);
  // The alpha texture and the additive flag make the surface blend by itself, with the factors 6
  // and 1. The layer must not replace them with its own pair, unlike in the test above.
  surface->texture(texture->JtStorableBase::self());
  surface->additiveBlend(true);
  JtUILayer image(cache, surface->self(), Color(255, 255, 255, 100));
  image.render();
  ASSERT_NE(image.shader(), nullptr);
  Draw::ShaderStage stage = stageOf(image.shader());
  EXPECT_TRUE(image.blended());
  EXPECT_EQ(stage.first, 6u) << "the surface's own factors";
  EXPECT_EQ(stage.second, 1u);
  EXPECT_NE(stage.states & (1u << 3), 0u);
  // All four corners have to become opaque, since a single translucent one keeps the blending on.
  // Afterwards only the state bit is cleared and the factors stay as they were.
  for (unsigned int corner = 0; corner < 4; ++corner) image.color(corner, Color(255, 255, 255, 255));
  image.render();
  stage = stageOf(image.shader());
  EXPECT_FALSE(image.blended());
  EXPECT_EQ(stage.first, 6u);
  EXPECT_EQ(stage.second, 1u);
  EXPECT_EQ(stage.states & (1u << 3), 0u);
  image.shutdown();
  EXPECT_EQ(image.shader(), nullptr);
}

TEST_F(Layers, TheAreaTakesEffectOnlyWithTheNextChange) {
  JtUITextLayer layer(cache, "A", font->self(), 20, 0.0f, JtUITextLayer::kLeft, Color(255, 255, 255, 255));
  layer.update(area);
  layer.render();
  EXPECT_EQ(verticesOf(layer, 1)[0].position.x, 0.0f);
  // The new area starts 30 further right, but update alone does not mark the layer as changed, so
  // the old vertices stay.
  layer.update(Maths::Box2<float>(30.0f, 0.0f, 130.0f, 50.0f));
  layer.render();
  EXPECT_EQ(verticesOf(layer, 1)[0].position.x, 0.0f) << "not yet rebuilt";
  layer.setText("A");
  layer.render();
  EXPECT_EQ(verticesOf(layer, 1)[0].position.x, 30.0f);
}

TEST_F(Layers, ShutdownReleasesAndTheNextDrawRebuilds) {
  JtUITextLayer layer(cache, "AB", font->self(), 20, 0.0f, JtUITextLayer::kLeft, Color(255, 255, 255, 255));
  layer.update(area);
  layer.render();
  ASSERT_NE(layer.vertexArray(), nullptr);
  layer.shutdown();
  EXPECT_EQ(layer.vertexArray(), nullptr);
  EXPECT_EQ(layer.model(), nullptr);
  EXPECT_EQ(layer.shader(), nullptr);
  // Neither the text nor the area is set again after the shutdown. The layer keeps both and lays
  // the text out anew: two glyphs give four triangles, and B starts at 10, one advance of A.
  layer.render();
  ASSERT_NE(layer.model(), nullptr);
  EXPECT_EQ(layer.model()->primitiveCount(), 4u) << "the text is laid out again";
  EXPECT_EQ(verticesOf(layer, 5)[4].position.x, 10.0f);
}

TEST_F(Layers, TextMetricsScaleTheGlyphsAndLinesDropByThePointSize) {
  JtUITextLayer layer(cache, "", font->self(), 40, 0.0f, JtUITextLayer::kLeft, Color(255, 255, 255, 255));
  JtFont::Metrics m;
  // The text is passed in, so the layer's own may be empty; only its font and point size count.
  // The length limits the reading: "AB" gives (10 + 7) * 2 = 34.
  layer.textMetrics("ABAB", 2, m);
  EXPECT_EQ(m.advance, 34.0f) << "two bytes of the four, scaled by 2";
  // The length of 10 exceeds the three bytes of the text, so reading has to end at the terminator.
  // The second line lies 40 lower and the glyph's bottom is -2 * 2, which gives -44.
  layer.textMetrics("A\nA", 10, m);
  EXPECT_EQ(m.y0, -44.0f) << "one point size down, less the scaled descent";
  JtUITextLayer stroke(cache, "", JtOIDRef<JtFont>(), 38, 0.0f, JtUITextLayer::kLeft, Color(255, 255, 255, 255));
  // Byte 1 has no stroke glyph and adds nothing, so the width is that of L alone. The letter after
  // the escape must not be a hexadecimal digit, or it would become part of the escape.
  stroke.textMetrics("\x01L", 2, m);
  EXPECT_EQ(m.advance, JtStrokeFont().glyph('L').metrics.advance);
}

TEST(StrokeFont, TheTableDecodesTheNinetySixGlyphsWithTheirMetrics) {
  // Entry i is the glyph number expected for byte 32 + i: '0' is byte 48 and finds 700 at index
  // 16, 'A' is byte 65 and finds 501 at index 33.
  const unsigned int numbers[96] = {
      699,  714, 717, 733, 719, 2271, 734, 731, 721, 722, 2219, 725, 711, 724, 710, 720, 700, 701, 702, 703,
      704,  705, 706, 707, 708, 709,  712, 713, 2241, 726, 2242, 715, 2273, 501, 502, 503, 504, 505, 506, 507,
      508,  509, 510, 511, 512, 513,  514, 515, 516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 2223,
      804,  2224, 2262, 999, 730, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615,
      616,  617, 618, 619, 620, 621, 622, 623, 624, 625, 626, 2225, 723, 2226, 2246, 718};
  const JtStrokeFont font;
  for (unsigned int byte = 0; byte < 256; ++byte) {
    const JtStrokeFont::Glyph& glyph = font.glyph(static_cast<unsigned char>(byte));
    // Bytes outside 32 to 127 still have an entry, but an empty one without advance, so any byte
    // value can be looked up.
    if (byte < 32 || byte >= 128) {
      EXPECT_EQ(glyph.number, 0u) << byte;
      EXPECT_EQ(glyph.metrics.advance, 0.0f) << byte;
      EXPECT_TRUE(glyph.vertices.empty() && glyph.lines.empty()) << byte;
      continue;
    }
    EXPECT_EQ(glyph.number, numbers[byte - 32]) << byte;
    // The vertical extent is the same for each printable glyph, from -12 to 26, which makes the
    // height of 38; only the width varies.
    EXPECT_EQ(glyph.metrics.y0, -12.0f);
    EXPECT_EQ(glyph.metrics.y1, 26.0f);
    EXPECT_EQ(glyph.metrics.height, 38.0f);
    EXPECT_EQ(glyph.metrics.x1, glyph.metrics.advance);
    EXPECT_GT(glyph.metrics.advance, 0.0f) << byte;
    // Each index has to point into the glyph's own vertices, since a layer builds its lines from
    // them.
    for (uint16_t index : glyph.lines) EXPECT_LT(index, glyph.vertices.size()) << byte;
  }
  // The space has no strokes but still moves the pen: its side letters J and Z lie 90 - 74 = 16
  // apart.
  EXPECT_TRUE(font.glyph(' ').vertices.empty());
  EXPECT_EQ(font.glyph(' ').metrics.advance, 16.0f) << "J to Z";
}

TEST(StrokeFont, DecodingFollowsThePenAndItsLifts) {
  // Two strokes: (M,F)-(M,[) then, after the lift, (M,[)-(W,[).
  const JtStrokeFont::Glyph glyph = JtStrokeFont::decode("  512  6LYMFM[ RM[W[");
  EXPECT_EQ(glyph.number, 512u);
  EXPECT_EQ(glyph.metrics.advance, 13.0f);
  // The point (M,[) ends the first stroke and starts the second, and it is stored twice. The lines
  // can then be plain pairs, with none between vertices 1 and 2.
  ASSERT_EQ(glyph.vertices.size(), 4u);
  EXPECT_EQ(glyph.vertices[0].x, 1.0f);
  EXPECT_EQ(glyph.vertices[0].y, 20.0f) << "90 less 'F'";
  EXPECT_EQ(glyph.vertices[3].x, 11.0f);
  EXPECT_EQ(glyph.lines, (std::vector<uint16_t>{0, 1, 2, 3}));
}

}  // namespace
