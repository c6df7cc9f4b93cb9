// Font import of DejaVu Sans: the font's names, measures, glyphs with boxes that lie apart inside the image,
// kern pairs and image objects, replaced by a second import; the glyph image read back from its bitmap and
// compared with FreeType's own rendering; the packing of boxes into free rectangles; every failure.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "free_rectangles.h"
#include "jimage/pixmap.h"
#include "jimage/source.h"
#include "jkworld/font.h"
#include "jnet/stream.h"
#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/database.h"
#include "jserver/font.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/import.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::FreeRectangles;
using XmlTest::LogCapture;

// Runs imports into a scratch database and examines what they leave behind from two sides. The J
// handles, looked up by name, show which objects exist and how they refer to each other, while the
// world's JtFont gives the glyph and kern records. Image boxes link the two: turned into pixels,
// they say where in the decoded bitmap a glyph's rendering must be found. FreeType is driven
// separately to supply the expected character codes and coverage. The packing of boxes is tested
// apart, without a font or a database.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A mip level is the base-2 logarithm of the image's side, so level 8 means 256 by 256 pixels, and
// a texture with levels 0 to 8 has nine of them.
constexpr unsigned int kLevel = 8;
constexpr unsigned int kSide = 1u << kLevel;

// The world's font of that name: its glyphs and kern pairs.
struct StoredFont {
  std::vector<JtFont::Glyph> glyphs;
  std::vector<JtFont::KernPair> kernPairs;
};

// Copies the records into vectors, so that callers can use them after the protector is gone. A
// name that isn't found gives empty vectors rather than a failure, so a loop over the result
// proves nothing unless the caller also checks that something was there.
StoredFont storedFont(const char* name) {
  StoredFont stored;
  JtOIDRef<JtFont> ref;
  JtFont::findByName(name, ref);
  const JtProtector<JtFont> font = ref.operator->();
  if (!font.valid()) return stored;
  for (unsigned int i = 0; i < font->glyphs().count(); ++i) stored.glyphs.push_back(font->glyphs()[i]);
  for (unsigned int i = 0; i < font->kernPairs().count(); ++i) stored.kernPairs.push_back(font->kernPairs()[i]);
  return stored;
}

// A glyph's box in pixels of the image.
struct PixelBox {
  int x0, y0, x1, y1;
};

PixelBox pixelBox(const JtFont::Glyph& glyph) {
  // Box edges are stored as fractions of the image's side: 0.0390625 * 256 is pixel 10. Rounding
  // keeps an edge that lies slightly below a whole pixel from being cut down to the one before.
  auto pixels = [](float v) { return static_cast<int>(std::lround(v * kSide)); };
  return {pixels(glyph.imageBox.x0), pixels(glyph.imageBox.y0), pixels(glyph.imageBox.x1), pixels(glyph.imageBox.y1)};
}

// The right and bottom edges are exclusive, so boxes that merely touch don't overlap: with x from
// 0 to 10 and from 10 to 20, the test 10 < 10 fails.
bool overlap(const PixelBox& a, const PixelBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// What the bitmap's PNG clip decodes to.
Utils::Ref<Image::Pixmap> decoded(const J::Bitmap& bitmap) {
  Net::ReadStream* data = J::Clip::find(bitmap.clipName(), "image").data();
  if (!data) return Utils::Ref<Image::Pixmap>();
  Utils::Ref<Image::Source> reader(Image::Source::create(data));
  // Releasing before the check of the reader covers both the successful and the failed path.
  data->release();
  if (!reader) return Utils::Ref<Image::Pixmap>();
  Utils::Ref<Image::Pixmap> image(new Image::Pixmap(reader->width(), reader->height(), reader->format()));
  reader->read(image.get(), 0);
  return image;
}

// The codes 0 to 255 that DejaVu Sans has glyphs for, and FreeType's rendering of a glyph at a pixel size.
class Reference {
 public:
  Reference() {
    FT_Init_FreeType(&library_);
    FT_New_Face(library_, kDejaVu, 0, &face_);
  }
  // Closing the library also destroys the faces opened from it, so face_ needs no call of its own.
  ~Reference() { FT_Done_FreeType(library_); }

  std::set<unsigned int> codes() const {
    std::set<unsigned int> codes;
    for (unsigned int code = 0; code < 256; ++code) {
      // Index 0 is FreeType's answer for a character the face has no glyph for.
      if (FT_Get_Char_Index(face_, code)) codes.insert(code);
    }
    return codes;
  }

  // The pixel size at which the glyph renders to the box's size with the advance the font keeps; 0 for none.
  unsigned int sizeOf(const JtFont::Glyph& glyph) {
    const PixelBox box = pixelBox(glyph);
    for (unsigned int size = 1; size <= kSide; ++size) {
      const FT_Bitmap& bitmap = render(glyph.code, size);
      // FreeType gives the advance in 64ths of a pixel, and dividing by the size makes it
      // independent of that size: 704 at size 16 is 11 pixels, or 704 / 1024 = 0.6875. It must be
      // read after render, which fills the glyph slot for this code and size.
      const float advance = face_->glyph->metrics.horiAdvance / (size * 64.0f);
      if (static_cast<int>(bitmap.width) == box.x1 - box.x0 && static_cast<int>(bitmap.rows) == box.y1 - box.y0 &&
          advance == glyph.metrics.advance) {
        return size;
      }
    }
    return 0;
  }

  // The result refers to the face's single glyph slot, so the next call overwrites it. The size
  // must be set before loading because the outline is scaled and hinted for it; a width of 0 means
  // the same as the height.
  const FT_Bitmap& render(unsigned int code, unsigned int size) {
    FT_Set_Pixel_Sizes(face_, 0, size);
    FT_Load_Glyph(face_, FT_Get_Char_Index(face_, code), FT_LOAD_DEFAULT);
    FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL);
    return face_->glyph->bitmap;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Hears the errors raised.
class Raised : public Utils::ResultListener {
 public:
  // The listener registers its own address, so it has to be removed before the object goes away,
  // and it hears only what is raised during its lifetime.
  Raised() { Utils::addResultListener(this); }
  ~Raised() override { Utils::removeResultListener(this); }
  void errorRaised(unsigned int code) override { codes.push_back(code); }

  std::vector<unsigned int> codes;
};

// Each test gets its own folder and database. Members are destroyed in reverse order, so database_
// lets go of its file before folder_ goes.
class FontImportTest : public ::testing::Test {
 protected:
  FontImportTest() {
    database_ = J::Database::open(folder_.file("fonts.j").c_str(), J::Database::kReadModifyCreate);
  }

  // Returns 0 for success or the error code. The font is always called "dejavu", and the tests
  // find its image objects under "dejavu_fontimage".
  unsigned int import(const char* path, unsigned int level, J::Font* font = nullptr) {
    return Import::read(path, "dejavu", level, database_, font);
  }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  J::Database database_;
};

TEST_F(FontImportTest, DejaVuSansBecomesAFontWithApartGlyphsKernPairsAndItsImage) {
  J::Font font;
  ASSERT_EQ(import(kDejaVu, kLevel, &font), 0u);
  ASSERT_TRUE(font.valid());
  EXPECT_TRUE(J::Font::find("dejavu", database_) == font);
  EXPECT_EQ(std::string(font.familyName()), "DejaVu Sans");
  EXPECT_EQ(std::string(font.styleName()), "Book");
  // The measures are relative to the font size, not pixels, so these bounds don't depend on the
  // mip level.
  EXPECT_GT(font.ascender(), 0.5f);
  EXPECT_LT(font.descender(), -0.1f);
  EXPECT_GT(font.height(), 1.0f);
  EXPECT_LT(font.height(), 1.3f);

  const StoredFont stored = storedFont("dejavu");
  std::set<unsigned int> codes;
  std::vector<PixelBox> inked;
  for (const JtFont::Glyph& glyph : stored.glyphs) {
    codes.insert(glyph.code);
    EXPECT_EQ(glyph.metrics.height, font.height());
    const PixelBox box = pixelBox(glyph);
    EXPECT_TRUE(box.x0 >= 0 && box.y0 >= 0 && box.x1 <= static_cast<int>(kSide) && box.y1 <= static_cast<int>(kSide))
        << glyph.code;
    // Glyphs without ink, such as the space, have no area to compare and don't count as inked.
    if (box.x1 == box.x0) continue;
    // Comparing with the boxes collected so far tests each pair once.
    for (const PixelBox& other : inked) EXPECT_FALSE(overlap(box, other)) << glyph.code;
    inked.push_back(box);
  }
  // Equality of the sets catches missing codes as well as extra ones.
  EXPECT_EQ(codes, Reference().codes());
  EXPECT_GT(inked.size(), 150u);
  EXPECT_FALSE(stored.kernPairs.empty());

  const std::string image = "dejavu_fontimage";
  const J::Shader shader = J::Shader::find(image.c_str(), database_);
  const J::Texture texture = J::Texture::find(image.c_str(), database_);
  const J::Bitmap bitmap = J::Bitmap::find(image.c_str(), database_);
  ASSERT_TRUE(shader.valid() && texture.valid() && bitmap.valid());
  EXPECT_TRUE(J::Clip::find(image.c_str(), "image", database_).valid());
  // From here the references are followed from the font to its shader, the diffuse map, the
  // texture and the bitmap at the top level, to show that the objects are linked and don't just
  // share a name.
  EXPECT_TRUE(font.shader() == shader);
  EXPECT_TRUE(J::Texture::cast(shader.diffuseMap()) == texture);
  EXPECT_EQ(texture.levels(), kLevel + 1);
  EXPECT_TRUE(texture.level(kLevel) == bitmap);
  unsigned int level = 0;
  EXPECT_TRUE(bitmap.isMip(level));
  EXPECT_EQ(level, kLevel);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(FontImportTest, TheSpaceKeepsItsAdvanceAndAnEmptyBoxAtTheOrigin) {
  ASSERT_EQ(import(kDejaVu, kLevel), 0u);
  for (const JtFont::Glyph& glyph : storedFont("dejavu").glyphs) {
    if (glyph.code != ' ') continue;
    EXPECT_GT(glyph.metrics.advance, 0.2f);
    EXPECT_EQ(glyph.imageBox.x0, 0.0f);
    EXPECT_EQ(glyph.imageBox.y0, 0.0f);
    EXPECT_EQ(glyph.imageBox.x1, 0.0f);
    EXPECT_EQ(glyph.imageBox.y1, 0.0f);
    return;
  }
  ADD_FAILURE() << "no space";
}

TEST_F(FontImportTest, ASecondImportReplacesTheFontAndItsImageObjects) {
  J::Font first;
  ASSERT_EQ(import(kDejaVu, kLevel, &first), 0u);
  // These handles are taken before the second import and kept across it; their turning invalid is
  // what shows that the old objects are gone.
  const J::Shader firstShader = first.shader();
  const J::Texture firstTexture = J::Texture::find("dejavu_fontimage", database_);
  const J::Bitmap firstBitmap = J::Bitmap::find("dejavu_fontimage", database_);
  const J::Clip firstClip = J::Clip::find("dejavu_fontimage", nullptr, database_);
  ASSERT_TRUE(firstShader.valid() && firstTexture.valid() && firstBitmap.valid() && firstClip.valid());

  J::Font second;
  // The lower level makes the new texture distinguishable: level 7 gives eight levels where the
  // first import gave nine.
  ASSERT_EQ(import(kDejaVu, kLevel - 1, &second), 0u);
  EXPECT_FALSE(first.valid());
  EXPECT_FALSE(firstShader.valid() || firstTexture.valid() || firstBitmap.valid() || firstClip.valid());
  EXPECT_TRUE(second.valid());
  EXPECT_TRUE(J::Font::find("dejavu", database_) == second);
  const J::Texture texture = J::Texture::find("dejavu_fontimage", database_);
  EXPECT_EQ(texture.levels(), kLevel);
  EXPECT_TRUE(second.shader() == J::Shader::find("dejavu_fontimage", database_));
  EXPECT_TRUE(texture.level(kLevel - 1) == J::Bitmap::find("dejavu_fontimage", database_));
}

TEST_F(FontImportTest, TheGlyphImageHoldsEachGlyphsCoverageAndNothingElse) {
  ASSERT_EQ(import(kDejaVu, kLevel), 0u);
  const Utils::Ref<Image::Pixmap> image = decoded(J::Bitmap::find("dejavu_fontimage", database_));
  ASSERT_TRUE(image && image->width() == kSide && image->height() == kSide);
  const StoredFont stored = storedFont("dejavu");
  // One flag per pixel, row by row, for what lies in some glyph's box; the last loops use it to
  // check the rest of the image.
  std::vector<bool> inBox(kSide * kSide, false);
  Reference reference;
  unsigned int size = 0;
  for (const JtFont::Glyph& glyph : stored.glyphs) {
    const PixelBox box = pixelBox(glyph);
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) inBox[y * kSide + x] = true;
    }
    if (glyph.code != 'A' && glyph.code != 'g') continue;
    // The size is searched for once and then used for the other letter too, so both must have been
    // rendered at the same size.
    if (!size) size = reference.sizeOf(glyph);
    ASSERT_NE(size, 0u);
    const FT_Bitmap& bitmap = reference.render(glyph.code, size);
    bool transparentSeen = false;
    for (unsigned int row = 0; row < bitmap.rows; ++row) {
      for (unsigned int column = 0; column < bitmap.width; ++column) {
        // Rows are pitch bytes apart, which can be more than the bitmap's width.
        const unsigned int coverage = bitmap.buffer[row * bitmap.pitch + column];
        // Uncovered pixels stay entry 0, transparent black; covered ones take the nearest entry of white at
        // 17, 34, ... 255.
        const unsigned int entry = coverage == 0 ? 0 : std::max(1u, (coverage + 8) / 17);
        const Maths::Color4b pixel = image->format()->getPixel(box.x0 + column, box.y0 + row, image.get());
        // Alpha is the top byte, above white. Coverage 100 gives entry 108 / 17 = 6 and the pixel
        // 0x66FFFFFF; coverage 3 would round to 0 but is raised to 1, giving 0x11FFFFFF, so faint
        // edges don't vanish.
        EXPECT_EQ(pixel.value(), entry ? entry * 0x11000000u + 0xFFFFFFu : 0u)
            << glyph.code << " " << column << "," << row;
        transparentSeen = transparentSeen || coverage == 0;
      }
    }
    EXPECT_TRUE(transparentSeen);
  }
  for (unsigned int y = 0; y < kSide; ++y) {
    for (unsigned int x = 0; x < kSide; ++x) {
      if (inBox[y * kSide + x]) continue;
      ASSERT_EQ(image->format()->getPixel(x, y, image.get()).value(), 0u) << x << "," << y;
    }
  }
}

TEST_F(FontImportTest, FailuresAreRaisedAndMakeNothing) {
  XmlTest::writeText(folder_.file("notafont.ttf"), "this is no font at all");
  const std::string missing = folder_.file("missing.ttf");
  const std::string notAFont = folder_.file("notafont.ttf");
  // The rows cover a null path, a missing file, a file that isn't a font, levels too low for the
  // glyphs and levels out of range. Level 32 matters because shifting a 32-bit 1 that far is
  // undefined.
  struct Case {
    const char* path;
    unsigned int level;
    unsigned int code;
    const char* message;
  } cases[] = {
      {nullptr, kLevel, 0x80000003u, "Invalid filename"},
      {missing.c_str(), kLevel, 0x80040601u, "Cannot find file"},
      {notAFont.c_str(), kLevel, 0x80040601u, "Cannot open font file"},
      {kDejaVu, 2, 0x80040604u, "the specified mip level for the texture is too low"},
      {kDejaVu, 0, 0x80040604u, "the specified mip level for the texture is too low"},
      {kDejaVu, 12, 0x80000003u, "Mip level 12"},
      {kDejaVu, 32, 0x80000003u, "Mip level 32"},
  };
  for (const Case& c : cases) {
    // The log is cleared and the listener made anew for each case, so that an earlier failure
    // can't satisfy a later one.
    log_.clear();
    Raised raised;
    J::Font font;
    EXPECT_EQ(import(c.path, c.level, &font), c.code) << c.message;
    // Exactly one error must be raised, with the same code that the import returns.
    EXPECT_EQ(raised.codes, std::vector<unsigned int>{c.code}) << c.message;
    EXPECT_TRUE(log_.errorMentions(c.message)) << c.message;
    EXPECT_FALSE(font.valid());
    EXPECT_FALSE(J::Font::find("dejavu", database_).valid()) << c.message;
    EXPECT_FALSE(J::Clip::find("dejavu_fontimage", nullptr, database_).valid()) << c.message;
  }
}

// Boxes put one after the other into the free space of an image: the corner each gets and the free list left.
TEST(FreeRectanglesTest, BoxesTakeTheTightestRectangleAndSplitAndMergeWhatIsLeft) {
  using Rect = FreeRectangles::Rect;
  // The free list is the one expected after the step, in order, as left, top, right and bottom
  // edges. For a box that isn't placed, x and y are ignored and the list must stay as it was.
  struct Step {
    int32_t w, h;
    bool placed;
    int32_t x, y;
    std::vector<Rect> free;
  };
  // In the first case, 3x2 in the 8x8 square leaves 5 spare across and 6 down. The smaller spare
  // side is across, so the piece to the right is only as high as the box, {3, 0, 8, 2}, and the
  // piece below takes the full width, {0, 2, 8, 8}. In the last case, 4x6 leaves {4, 2, 8, 8},
  // which joins {4, 0, 8, 2} above it to make {4, 0, 8, 8}; without that merge the final 4x8
  // wouldn't fit.
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"tightest height, splits by the smaller spare side",
       {{3, 2, true, 0, 0, {{3, 0, 8, 2}, {0, 2, 8, 8}}},
        {5, 2, true, 3, 0, {{0, 2, 8, 8}}},
        {2, 3, true, 0, 2, {{2, 2, 8, 8}, {0, 5, 2, 8}}},
        {2, 3, true, 0, 5, {{2, 2, 8, 8}}},
        {7, 1, false, 0, 0, {{2, 2, 8, 8}}}}},
      {"equal heights take the narrower",
       {{4, 8, true, 0, 0, {{4, 0, 8, 8}}},
        {2, 4, true, 4, 0, {{6, 0, 8, 4}, {4, 4, 8, 8}}},
        {2, 4, true, 6, 0, {{4, 4, 8, 8}}}}},
      {"a rectangle that continues a free one is merged into it",
       {{4, 2, true, 0, 0, {{4, 0, 8, 2}, {0, 2, 8, 8}}},
        {4, 6, true, 0, 2, {{4, 0, 8, 8}}},
        {4, 8, true, 4, 0, {}}}},
  };
  for (const Case& c : cases) {
    // The steps of a case share one space, so each depends on the rectangles left by those before
    // it.
    FreeRectangles space(8);
    for (const Step& step : c.steps) {
      // No box can be placed at a negative corner, so a corner that place leaves unset can't pass
      // for 0, 0.
      FreeRectangles::Corner corner{-1, -1};
      ASSERT_EQ(space.place(step.w, step.h, corner), step.placed) << c.name << " " << step.w << "x" << step.h;
      if (step.placed) {
        EXPECT_EQ(corner.x, step.x) << c.name;
        EXPECT_EQ(corner.y, step.y) << c.name;
      }
      EXPECT_EQ(space.rectangles(), step.free) << c.name << " " << step.w << "x" << step.h;
    }
  }
}

}  // namespace
