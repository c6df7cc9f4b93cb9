// An imported font drawn: text in DejaVu Sans through a text layer of a headless screen shows the glyphs'
// own shapes, the pixels they cover lit and the rest of their boxes the clear colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_support.h"
#include "jimage/pixmap.h"
#include "jimage/source.h"
#include "jkworld/font.h"
#include "jnet/stream.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/font.h"
#include "jserver/screen.h"
#include "jserver/text_layer.h"
#include "jserverhelpers/import.h"
#include "xml_test_support.h"

namespace {

using Vec2 = Maths::Vec2<float>;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr unsigned int kLevel = 8;
constexpr unsigned int kSide = 1u << kLevel;
constexpr unsigned int kWidth = 320;
constexpr unsigned int kHeight = 256;

// The glyph of the code in the world's font of that name.
JtFont::Glyph glyphOf(const char* font, unsigned char code) {
  JtOIDRef<JtFont> ref;
  JtFont::findByName(font, ref);
  const JtProtector<JtFont> pinned = ref.operator->();
  for (unsigned int i = 0; pinned.valid() && i < pinned->glyphs().count(); ++i) {
    if (pinned->glyphs()[i].code == code) return pinned->glyphs()[i];
  }
  return JtFont::Glyph();
}

// The share of the glyph's box in the font image that the glyph covers at all.
float coverageOf(const JtFont::Glyph& glyph, const J::Bitmap& image) {
  Net::ReadStream* data = J::Clip::find(image.clipName(), "image").data();
  const Utils::Ref<Image::Source> reader(data ? Image::Source::create(data) : nullptr);
  if (data) data->release();
  if (!reader) return -1.0f;
  const Utils::Ref<Image::Pixmap> pixels(new Image::Pixmap(reader->width(), reader->height(), reader->format()));
  reader->read(pixels.get(), 0);
  const auto at = [](float v) { return static_cast<unsigned int>(v * kSide + 0.5f); };
  unsigned int covered = 0, all = 0;
  for (unsigned int y = at(glyph.imageBox.y0); y < at(glyph.imageBox.y1); ++y) {
    for (unsigned int x = at(glyph.imageBox.x0); x < at(glyph.imageBox.x1); ++x) {
      ++all;
      if (Maths::Color4b(pixels->format()->getPixel(x, y, pixels.get())).alpha() > 0) ++covered;
    }
  }
  return all ? static_cast<float>(covered) / all : -1.0f;
}

class FontTextTest : public ::testing::Test {
 protected:
  FontTextTest() {
    database_ = J::Database::open(folder_.file("fonts.j").c_str(), J::Database::kReadModifyCreate);
  }

  // The last of two frames of a screen that shows the text in white, its glyphs 600 units of the virtual
  // extent's 1024 high.
  JServerTest::Picture drawn(const J::Font& font, const char* text) {
    JServerTest::initWith({"-jheadless", "-jstep", "0.015625"});
    const J::Screen screen =
        J::Screen::create("Test", J::Text(), J::Text(), Vec2(kWidth, kHeight), Vec2(1280, 1024), 32, false);
    EXPECT_TRUE(screen.valid());
    const J::TextLayer layer = J::TextLayer::create(screen, text, font, 600, 0.0f, 0, Vec2(100, 200), Vec2(0, 0),
                                                    0xFFFFFFFFu, false);
    EXPECT_TRUE(layer.valid());
    const std::string path = folder_.file("text.png");
    JServerTest::initWith({"-jheadless", "-jstep", "0.015625", "-jticks", "2", "-jscreenshot", path});
    J::Application::app().start(true);
    return JServerTest::readPng(path);
  }

  XmlTest::TempFolder folder_;
  XmlTest::LogCapture log_;
  J::Database database_;
};

bool lit(unsigned int pixel) { return (pixel >> 8 & 0xFF) >= 0x80; }

TEST_F(FontTextTest, TextInAnImportedFontShowsItsGlyphsShapesNotTheirBoxes) {
  J::Font font;
  ASSERT_EQ(Import::read(kDejaVu, "dejavu", kLevel, database_, &font), 0u);
  const JServerTest::Picture picture = drawn(font, "O");
  ASSERT_EQ(picture.width, kWidth);
  // The box of what is lit, and the share of it that is.
  unsigned int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0, count = 0;
  for (unsigned int y = 0; y < kHeight; ++y) {
    for (unsigned int x = 0; x < kWidth; ++x) {
      if (!lit(picture.at(x, y))) continue;
      ++count;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  ASSERT_GT(count, 100u) << "the letter is drawn";
  const float share = static_cast<float>(count) / ((x1 - x0 + 1) * (y1 - y0 + 1));
  const float coverage = coverageOf(glyphOf("dejavu", 'O'), J::Bitmap::find("dejavu_fontimage", database_));
  ASSERT_GT(coverage, 0.0f);
  EXPECT_NEAR(share, coverage, 0.1f) << "the ring of the O, not its box";
  EXPECT_FALSE(lit(picture.at((x0 + x1) / 2, (y0 + y1) / 2))) << "the hole of the O is the clear colour";
}

}  // namespace
