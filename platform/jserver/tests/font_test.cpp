// Fonts through their handle: names, measures and shader read back, and the glyphs and kern pairs kept as the
// world's font keeps them (in code order, the first glyph of a code kept), also in a fresh process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "jkit_testing/child_process.h"
#include "jkworld/font.h"
#include "jserver/font.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

// Carries the path of the font's database to the child process, under a name apart from the one
// that the database tests use.
const char* const kChildDatabase = "JSERVER_FONT_TEST_DATABASE";

// Metrics that differ only in advance and in the right edge, which lies half a unit inside it: an
// advance of 6 gives left 0.5 and right 5.5. The advance alone thus tells which glyph was kept.
J::TextMetrics metrics(float advance) {
  J::TextMetrics m;
  m.left = 0.5f;
  m.bottom = -2.0f;
  m.right = advance - 0.5f;
  m.top = 7.0f;
  m.advance = advance;
  m.height = 12.0f;
  return m;
}

void fill(J::Font& font, const J::Shader& shader) {
  EXPECT_TRUE(font.setFamilyName("Plain"));
  EXPECT_TRUE(font.setStyleName("Bold"));
  EXPECT_TRUE(font.setAscender(9.0f));
  EXPECT_TRUE(font.setDescender(-3.0f));
  EXPECT_TRUE(font.setHeight(12.0f));
  EXPECT_TRUE(font.setShader(shader));
  // b goes in before a on purpose, so that reading them back in code order shows sorting and not
  // the order of the calls.
  EXPECT_TRUE(font.addGlyph('b', metrics(6.0f), Maths::Box2<float>(0.5f, 0.0f, 0.75f, 0.25f)));
  EXPECT_TRUE(font.addGlyph('a', metrics(5.0f), Maths::Box2<float>(0.0f, 0.0f, 0.25f, 0.25f)));
  // A second glyph for the same code is accepted with true but does not replace the first. Its
  // advance of 99 and its box starting at y 0.5 would both show in the text if it did.
  EXPECT_TRUE(font.addGlyph('a', metrics(99.0f), Maths::Box2<float>(0.0f, 0.5f, 0.25f, 0.75f)));
  // Added in descending order as well: the pair starting with b comes first here and last in the
  // expected text.
  EXPECT_TRUE(font.addKernPair('b', 'a', Maths::Vec2<float>(-1.0f, 0.0f)));
  EXPECT_TRUE(font.addKernPair('a', 'b', Maths::Vec2<float>(-0.5f, 0.25f)));
}

// The world's font of that name, as its glyphs and pairs read: "code advance box" and "first second offset".
std::string kernelContents(const char* name) {
  // Reads the world's font directly, past the J::Font handle, so the test sees what was stored and
  // not just what the handle answers.
  JtOIDRef<JtFont> ref;
  JtFont::findByName(name, ref);
  const JtProtector<JtFont> font = ref.operator->();
  if (!font.valid()) return "no font";
  std::string text;
  for (unsigned int i = 0; i < font->glyphs().count(); ++i) {
    const JtFont::Glyph& g = font->glyphs()[i];
    // Here the metrics go by other names than in TextMetrics: x0 holds what was set as left and y1
    // what was set as top, which gives 0.5/7.
    text += std::to_string(g.code) + " " + std::to_string(g.metrics.advance) + " " + std::to_string(g.imageBox.y0) +
            " " + std::to_string(g.metrics.x0) + "/" + std::to_string(g.metrics.y1) + "; ";
  }
  for (unsigned int i = 0; i < font->kernPairs().count(); ++i) {
    const JtFont::KernPair& k = font->kernPairs()[i];
    // The key holds the first code in the upper 16 bits and the second in the lower 16. For a and
    // b it is 97 x 65536 + 98 = 6357090, printed as 97-98.
    text += std::to_string(k.key >> 16) + "-" + std::to_string(k.key & 0xFFFF) + " " + std::to_string(k.offset.x) +
            "," + std::to_string(k.offset.y) + "; ";
  }
  return text;
}

// a is code 97 and b is 98. std::to_string writes floats with six decimals, hence 5.000000 for an
// advance of 5.
const char* const kExpected =
    "97 5.000000 0.000000 0.500000/7.000000; 98 6.000000 0.000000 0.500000/7.000000; "
    "97-98 -0.500000,0.250000; 98-97 -1.000000,0.000000; ";

// Checks both ways in: the plain values through the handle, the glyphs and pairs through the
// world's font, which is looked up under the fixed name "plain". The child process uses it too.
void expectFilled(const J::Font& font, const J::Shader& shader) {
  EXPECT_EQ(std::string(font.familyName()), "Plain");
  EXPECT_EQ(std::string(font.styleName()), "Bold");
  EXPECT_EQ(font.ascender(), 9.0f);
  EXPECT_EQ(font.descender(), -3.0f);
  EXPECT_EQ(font.height(), 12.0f);
  EXPECT_TRUE(font.shader() == shader);
  EXPECT_EQ(kernelContents("plain"), kExpected);
}

class FontTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("font.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    shader_ = J::Shader::create("plain_fontimage", J::TextureEffect(), database_);
    font_ = J::Font::create("plain", database_);
    // A fatal failure here keeps gtest from running the test body, so the tests can use both
    // handles without checking them again.
    ASSERT_TRUE(shader_.valid() && font_.valid());
  }

  Database database_;
  J::Shader shader_;
  J::Font font_;
};

TEST_F(FontTest, GlyphsAndKernPairsComeBackSortedWithTheFirstOfACodeKept) {
  fill(font_, shader_);
  expectFilled(font_, shader_);
  EXPECT_TRUE(J::Font::find("plain", database_) == font_);
}

TEST_F(FontTest, AnInvalidFontTakesNothing) {
  J::Font none;
  // These setters answer with a bool, so a refusal is false here and not a code with the top bit
  // set.
  EXPECT_FALSE(none.setHeight(1.0f));
  EXPECT_FALSE(none.addGlyph('a', metrics(1.0f), Maths::Box2<float>(0, 0, 1, 1)));
  EXPECT_FALSE(none.addKernPair('a', 'b', Maths::Vec2<float>(1, 0)));
  EXPECT_EQ(none.height(), 0.0f);
  EXPECT_EQ(std::string(none.familyName()), "");
}

TEST_F(FontTest, AFreshProcessReadsTheSameFont) {
  fill(font_, shader_);
  // Letting go of the database handle unmounts font.j and writes it, which has to happen before
  // the child opens the file.
  database_ = Database();
  shader_ = J::Shader();
  font_ = J::Font();
  EXPECT_EQ(JkitTesting::runTestsInChild("FontChild.*", {std::string(kChildDatabase) + "=" + file("font.j")}), 0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(FontChild, TheFontReadsBackAsFilled) {
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  J::Font stored = J::Font::find("plain", database);
  ASSERT_TRUE(stored.valid());
  // The shader is looked up anew, as the parent's handle means nothing in this process. The
  // comparison then shows that the font's reference to it was stored.
  expectFilled(stored, J::Shader::find("plain_fontimage", database));
}

}  // namespace
