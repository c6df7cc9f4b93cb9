// Bitmaps, textures, frame textures and shaders: which clips are mip images, a pixmap kept as a PNG clip,
// texture levels set and read back, the built-in texture, and the getters and setters of every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jimage/format.h"
#include "jimage/pixmap.h"
#include "jimage/source.h"
#include "jnet/stream.h"
#include "jserver/shader.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

// A square of four pixels whose alphas are the two given, each on one row.
Utils::Ref<Image::Pixmap> alphaRows(unsigned int top, unsigned int bottom) {
  // Eight bits of alpha are needed here, so that a value such as 128 stays apart from both 0 and
  // 255.
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(2, 2, Image::Format::create(Image::Format::Rgba8888)));
  for (unsigned int y = 0; y < 2; ++y) {
    for (unsigned int x = 0; x < 2; ++x) {
      pixmap->format()->setPixel(x, y, Maths::Color4b(200, 100, 50, y == 0 ? top : bottom), pixmap.get());
    }
  }
  return pixmap;
}

// The colours mix x and y differently in each channel, so swapped channels or axes would show.
// Pixel (3, 2) has red 3 * 7 + 2 = 23, green 2 * 5 + 3 = 13 and blue 3 ^ 2 = 1.
Utils::Ref<Image::Pixmap> pattern(unsigned int width, unsigned int height) {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(width, height, Image::Format::create(Image::Format::Rgb888)));
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      pixmap->format()->setPixel(x, y, Maths::Color4b((x * 7 + y) & 0xFF, (y * 5 + 3) & 0xFF, (x ^ y) & 0xFF, 255),
                                 pixmap.get());
    }
  }
  return pixmap;
}

// Goes row by row, so equal lists mean equal pixels only for pixmaps of the same width; callers
// compare the sizes first. In a 16 x 8 pixmap, pixel (3, 2) is entry 2 * 16 + 3 = 35.
std::vector<unsigned int> pixelsOf(Image::Pixmap* pixmap) {
  std::vector<unsigned int> pixels;
  for (unsigned int y = 0; y < pixmap->height(); ++y) {
    for (unsigned int x = 0; x < pixmap->width(); ++x) pixels.push_back(pixmap->format()->getPixel(x, y, pixmap));
  }
  return pixels;
}

// The 18-byte header of an uncompressed true-colour TGA of that size, with no pixels after it.
std::vector<unsigned char> tgaHeader(unsigned int width, unsigned int height) {
  // Sizes are stored low byte first: 2048 is 0x0800, so its two bytes are 0 and 8. Byte 2 is the
  // image type and byte 16 the bits per pixel.
  std::vector<unsigned char> header(18, 0);
  header[2] = 2;
  header[12] = width & 0xFF;
  header[13] = width >> 8;
  header[14] = height & 0xFF;
  header[15] = height >> 8;
  header[16] = 24;
  return header;
}

// A vector has an equality and a printed form in gtest, so a failed comparison shows all four
// parts.
std::vector<float> partsOf(const Maths::Vec4<float>& color) { return {color.x, color.y, color.z, color.w}; }

class TextureTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("textures.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  // The temporary reference made by pattern lives to the end of the statement, which keeps the
  // pixmap alive while create uses the bare pointer.
  J::Bitmap bitmapOf(const std::string& name, unsigned int width, unsigned int height) {
    return J::Bitmap::create(name.c_str(), pattern(width, height).get(), database_);
  }

  // Builds the bitmap over a clip that is already there, so the bytes need not be a whole image: a
  // bare header or plain text will do.
  J::Bitmap bitmapOverBytes(const char* name, const char* mimeType, const std::vector<unsigned char>& bytes) {
    J::Clip clip = J::Clip::create(name, mimeType, database_);
    unsigned int done = 0;
    clip.write(0, bytes.data(), static_cast<unsigned int>(bytes.size()), done);
    return J::Bitmap::create(name, clip, database_);
  }

  Database database_;
};

TEST_F(TextureTest, MipImagesAreSquareWithASideOfTwoToAPowerBelow12) {
  // The level is the power of two of the side: 64 is 2 to the 6th and 2048 is 2 to the 11th. A
  // side of 4096 would be level 12 and is no mip image. The large sizes come as headers alone, so
  // no pixels have to be made for them.
  struct Case {
    const char* name;
    J::Bitmap bitmap;
    bool mip;
    unsigned int level;
  } cases[] = {
      {"one pixel", bitmapOf("P1", 1, 1), true, 0},
      {"2 x 2", bitmapOf("P2", 2, 2), true, 1},
      {"64 x 64", bitmapOf("P64", 64, 64), true, 6},
      {"2048 x 2048 (header)", bitmapOverBytes("T2048", "image/tga", tgaHeader(2048, 2048)), true, 11},
      {"4096 x 4096 (header)", bitmapOverBytes("T4096", "image/tga", tgaHeader(4096, 4096)), false, 99},
      {"3 x 3", bitmapOf("P3", 3, 3), false, 99},
      {"4 x 8", bitmapOf("P48", 4, 8), false, 99},
      {"text clip", bitmapOverBytes("NOTE", "text/plain", {'h', 'i'}), false, 99},
      {"invalid handle", J::Bitmap(), false, 99},
  };
  for (const Case& c : cases) {
    // 99 is no possible level. Finding it still there after a refusal shows that isMip leaves the
    // argument alone when it answers false.
    unsigned int level = 99;
    EXPECT_EQ(c.bitmap.isMip(level), c.mip) << c.name;
    EXPECT_EQ(level, c.level) << c.name;
  }
}

TEST_F(TextureTest, ABitmapsDepthIsTheBitsPerPixelOfItsClipsHeader) {
  std::vector<unsigned char> grey = tgaHeader(4, 4);
  // Type 3 is uncompressed grey, which goes with the 8 bits per pixel set next.
  grey[2] = 3;
  grey[16] = 8;
  struct Case {
    const char* name;
    J::Bitmap bitmap;
    unsigned int depth;
  } cases[] = {
      {"24-bit header", bitmapOverBytes("T24", "image/tga", tgaHeader(2048, 2048)), 24},
      {"8-bit grey header", bitmapOverBytes("T8", "image/tga", grey), 8},
      {"text clip", bitmapOverBytes("NOTE", "text/plain", {'h', 'i'}), 0},
      {"invalid handle", J::Bitmap(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bitmap.depth(), c.depth) << c.name;
}

TEST_F(TextureTest, ABitmapMadeFromAPixmapIsAPngClipOfItsNameThatDecodesToTheSamePixels) {
  Utils::Ref<Image::Pixmap> original = pattern(16, 8);
  J::Bitmap bitmap = J::Bitmap::create("GLYPHS", original.get(), database_);
  ASSERT_TRUE(bitmap.valid());
  EXPECT_EQ(std::string(bitmap.clipName()), "GLYPHS");
  J::Clip clip = J::Clip::find("GLYPHS", "image");
  ASSERT_TRUE(clip.valid());
  EXPECT_EQ(std::string(clip.mimeType()), "image/png");

  Net::ReadStream* data = clip.data();
  Utils::Ref<Image::Source> reader(Image::Source::create(data));
  // Gives up the test's own reference before any pixel is read, so from here on the reader itself
  // has to keep the stream alive.
  data->release();
  ASSERT_TRUE(reader);
  // The destination takes its size and format from the reader, and the test checks the size
  // afterwards against the 16 x 8 of the original.
  Utils::Ref<Image::Pixmap> decoded(new Image::Pixmap(reader->width(), reader->height(), reader->format()));
  ASSERT_TRUE(reader->read(decoded.get(), 0));
  ASSERT_EQ(decoded->width(), 16u);
  ASSERT_EQ(decoded->height(), 8u);
  EXPECT_EQ(pixelsOf(decoded.get()), pixelsOf(original.get()));

  // The name is already taken by the first bitmap, so a second one is refused.
  EXPECT_FALSE(J::Bitmap::create("GLYPHS", original.get(), database_).valid());
  // The cast picks the overload that takes a pixmap; a plain nullptr would not say which is meant.
  EXPECT_FALSE(J::Bitmap::create("OTHER", static_cast<Image::Pixmap*>(nullptr), database_).valid());
  EXPECT_FALSE(J::Bitmap::create("OTHER", J::Clip(), database_).valid());
  // The refused calls must not leave a half-made clip behind under their name.
  EXPECT_FALSE(J::Clip::find("OTHER", nullptr).valid());
}

TEST_F(TextureTest, ATextureOfNLevelsKeepsTheBitmapsOfTheLevelsSet) {
  // Six levels are numbered 0 to 5, and level n holds a side of 2 to the n: the 32 x 32 bitmap
  // belongs to level 5 and the 4 x 4 one to level 2.
  J::Texture texture = J::Texture::create("WALL", 6, database_);
  ASSERT_TRUE(texture.valid());
  EXPECT_EQ(texture.levels(), 6u);
  const J::Bitmap top = bitmapOf("WALL_32", 32, 32);
  const J::Bitmap middle = bitmapOf("WALL_4", 4, 4);
  EXPECT_EQ(texture.setLevel(5, top), 0u);
  EXPECT_EQ(texture.setLevel(2, middle), 0u);
  for (unsigned int level = 0; level < 6; ++level) {
    // Levels 0, 1, 3 and 4 were not set and read back as an invalid handle, which equals a default
    // one.
    const J::Bitmap expected = level == 5 ? top : level == 2 ? middle : J::Bitmap();
    EXPECT_TRUE(texture.level(level) == expected) << level;
  }
  EXPECT_EQ(std::string(texture.level(5).clipName()), "WALL_32");
  EXPECT_FALSE(texture.level(6).valid());
  // A result with its top bit set is a failure. Level 6 is one past the last, and an invalid
  // bitmap cannot be used to clear a level.
  EXPECT_NE(texture.setLevel(6, top) & 0x80000000u, 0u);
  EXPECT_NE(texture.setLevel(1, J::Bitmap()) & 0x80000000u, 0u);

  // Before it is set, the lowest load level is the lowest one with a bitmap, here 2. Setting it to
  // 4 works although that level has no bitmap, but 6 is beyond the texture's levels.
  EXPECT_EQ(texture.lowestLoadLevel(), 2u);
  EXPECT_EQ(texture.setLowestLoadLevel(4), 0u);
  EXPECT_EQ(texture.lowestLoadLevel(), 4u);
  EXPECT_NE(texture.setLowestLoadLevel(6) & 0x80000000u, 0u);

  // A texture has 1 to 12 levels. Twelve make the top side 2 to the 11th, or 2048, the same limit
  // as for mip images.
  EXPECT_FALSE(J::Texture::create("NONE", 0, database_).valid());
  EXPECT_FALSE(J::Texture::create("HUGE", 13, database_).valid());
  EXPECT_TRUE(J::Texture::create("BIGGEST", 12, database_).valid());
  EXPECT_TRUE(J::TextureEffect::cast(texture).valid());
  EXPECT_TRUE(J::Texture::cast(J::TextureEffect::cast(texture)) == texture);
}

TEST_F(TextureTest, ALowestLoadLevelSetAloneIsStored) {
  J::Texture texture = J::Texture::create("WALL", 8, database_);
  // Saving first leaves the load level as the one change still to be stored, so it cannot ride
  // along with the texture's creation.
  ASSERT_EQ(database_.save(), 0u);
  EXPECT_EQ(texture.setLowestLoadLevel(6), 0u);
  // No save follows the change. Letting go of both handles has to bring it into the file, since
  // the reopened database is expected to answer 6.
  texture = J::Texture();
  database_ = Database();
  Database again = open("textures.j", Database::kRead);
  EXPECT_EQ(J::Texture::find("WALL", again).lowestLoadLevel(), 6u);
}

TEST_F(TextureTest, TheDefaultTextureIsOneBuiltInTransientTexture) {
  J::Texture builtIn = J::Texture::defaultTexture();
  ASSERT_TRUE(builtIn.valid());
  EXPECT_FALSE(builtIn.isPersistent());
  EXPECT_EQ(builtIn.levels(), 1u);
  EXPECT_TRUE(J::Texture::defaultTexture() == builtIn);
  // The built-in texture cannot be reached by this name, only through defaultTexture.
  EXPECT_FALSE(J::Texture::find("DEFAULT").valid());
}

TEST_F(TextureTest, AFrameTextureShowsTheGridOfItsTexture) {
  J::Texture sheet = J::Texture::create("SHEET", 3, database_);
  J::Texture other = J::Texture::create("OTHER", 3, database_);
  J::FrameTexture frames = J::FrameTexture::create("FLAMES", sheet, 4, 2, database_);
  ASSERT_TRUE(frames.valid());
  EXPECT_TRUE(frames.texture() == sheet);
  EXPECT_EQ(frames.rows(), 4u);
  EXPECT_EQ(frames.columns(), 2u);
  EXPECT_EQ(frames.setTexture(other), 0u);
  EXPECT_EQ(frames.setRows(8), 0u);
  // 65535 is the largest count taken and 1 the smallest: 65536 and 0 are refused below, and the 8
  // rows set before stay.
  EXPECT_EQ(frames.setColumns(65535), 0u);
  EXPECT_TRUE(frames.texture() == other);
  EXPECT_EQ(frames.rows(), 8u);
  EXPECT_EQ(frames.columns(), 65535u);
  EXPECT_NE(frames.setRows(0) & 0x80000000u, 0u);
  EXPECT_NE(frames.setColumns(65536) & 0x80000000u, 0u);
  EXPECT_NE(frames.setTexture(J::Texture()) & 0x80000000u, 0u);
  EXPECT_EQ(frames.rows(), 8u);
  // The same name serves both refused calls, as neither makes an object that would take it.
  EXPECT_FALSE(J::FrameTexture::create("NO", J::Texture(), 1, 1, database_).valid());
  EXPECT_FALSE(J::FrameTexture::create("NO", sheet, 0, 1, database_).valid());
  EXPECT_TRUE(J::TextureEffect::cast(frames).valid());
  // A frame texture is a texture effect but no texture, so code that casts a map to a texture must
  // expect an invalid handle.
  EXPECT_FALSE(J::Texture::cast(frames).valid());
}

TEST_F(TextureTest, AShaderKeepsItsColoursMapsAndFlags) {
  J::Texture diffuse = J::Texture::create("DIFFUSE", 1, database_);
  J::Texture gloss = J::Texture::create("GLOSS", 1, database_);
  J::Shader shader = J::Shader::create("metal", diffuse, database_);
  ASSERT_TRUE(shader.valid());
  EXPECT_TRUE(shader.diffuseMap() == diffuse);
  EXPECT_FALSE(shader.specularMap().valid());
  EXPECT_EQ(shader.setSpecularMap(gloss), 0u);
  EXPECT_TRUE(J::Texture::cast(shader.specularMap()) == gloss);
  // An empty effect takes the map away and counts as success, unlike a frame texture, which
  // refuses to lose its texture.
  EXPECT_EQ(shader.setDiffuseMap(J::TextureEffect()), 0u);
  EXPECT_FALSE(shader.diffuseMap().valid());

  using Color = Maths::Vec4<float>;
  // Member function pointers let one loop put every colour through the same steps: initial value,
  // new value, and a set on an invalid shader that must fail.
  struct ColorCase {
    const char* name;
    Color (J::Shader::*get)() const;
    unsigned int (J::Shader::*set)(const Color&);
    Color initial;
  } colors[] = {
      {"diffuse", &J::Shader::diffuseColor, &J::Shader::setDiffuseColor, Color(1, 1, 1, 1)},
      {"ambient", &J::Shader::ambientColor, &J::Shader::setAmbientColor, Color(1, 1, 1, 1)},
      {"specular", &J::Shader::specularColor, &J::Shader::setSpecularColor, Color(0.3f, 0.3f, 0.3f, 1)},
      {"emissive", &J::Shader::emissiveColor, &J::Shader::setEmissiveColor, Color(0, 0, 0, 1)},
  };
  for (const ColorCase& c : colors) {
    EXPECT_EQ(partsOf((shader.*c.get)()), partsOf(c.initial)) << c.name;
    // Quarters are exact in binary floating point, so the values can be compared for equality
    // without a tolerance.
    EXPECT_EQ((shader.*c.set)(Color(0.25f, 0.5f, 0.75f, 0.5f)), 0u) << c.name;
    EXPECT_EQ(partsOf((shader.*c.get)()), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f})) << c.name;
    EXPECT_NE((J::Shader().*c.set)(c.initial) & 0x80000000u, 0u) << c.name;
  }
  EXPECT_EQ(shader.shininess(), 15.0f);
  EXPECT_EQ(shader.setShininess(40.0f), 0u);
  EXPECT_EQ(shader.shininess(), 40.0f);

  // Each flag is turned to the opposite of its initial value and back, so a setter that ignores
  // its argument would fail whichever way the flag starts.
  struct FlagCase {
    const char* name;
    bool (J::Shader::*get)() const;
    unsigned int (J::Shader::*set)(bool);
    bool initial;
  } flags[] = {
      {"use material ambient", &J::Shader::useMaterialAmbient, &J::Shader::setUseMaterialAmbient, true},
      {"use material diffuse", &J::Shader::useMaterialDiffuse, &J::Shader::setUseMaterialDiffuse, true},
      {"additive blend", &J::Shader::additiveBlend, &J::Shader::setAdditiveBlend, false},
      {"depth write disable", &J::Shader::depthWriteDisable, &J::Shader::setDepthWriteDisable, false},
      {"clamped texture addressing", &J::Shader::clampedTextureAddressing, &J::Shader::setClampedTextureAddressing,
       false},
      {"alpha mask", &J::Shader::alphaMask, &J::Shader::setAlphaMask, false},
  };
  for (const FlagCase& c : flags) {
    EXPECT_EQ((shader.*c.get)(), c.initial) << c.name;
    EXPECT_EQ((shader.*c.set)(!c.initial), 0u) << c.name;
    EXPECT_EQ((shader.*c.get)(), !c.initial) << c.name;
    EXPECT_EQ((shader.*c.set)(c.initial), 0u) << c.name;
    EXPECT_EQ((shader.*c.get)(), c.initial) << c.name;
    // An invalid shader answers false even for the two material flags, which start as true on a
    // real one.
    EXPECT_FALSE((J::Shader().*c.get)()) << c.name;
  }
  // The diffuse map was removed above, so this runs without one and still succeeds.
  EXPECT_EQ(shader.optimize(), 0u);
}

TEST_F(TextureTest, OptimizeTurnsTheAlphaMaskOnForADiffuseMapWhoseAlphaOnlyCutsHoles) {
  // The mask goes on when the alphas are just 0 and 255. A value of 128 keeps it off, as masking
  // would lose the half-transparent pixels. In the last case the mask is already on, and optimize
  // does not turn it off.
  struct Case {
    const char* name;
    unsigned int top;
    unsigned int bottom;
    bool maskBefore;
    bool maskAfter;
  } cases[] = {
      {"holes and solid", 0, 255, false, true},
      {"half transparent", 0, 128, false, false},
      {"half transparent, mask set by hand", 128, 255, true, true},
  };
  int made = 0;
  for (const Case& c : cases) {
    // Names have to differ between cases because all of them share one database: the first case
    // uses ALPHA0 for texture and shader and ALPHA0_2 for the bitmap.
    const std::string name = "ALPHA" + std::to_string(made++);
    J::Texture map = J::Texture::create(name.c_str(), 2, database_);
    // The bitmap is 2 x 2, which is level 1, the top of a texture of two levels; level 0 stays
    // empty.
    ASSERT_EQ(map.setLevel(1, J::Bitmap::create((name + "_2").c_str(), alphaRows(c.top, c.bottom).get(), database_)),
              0u)
        << c.name;
    J::Shader shader = J::Shader::create(name.c_str(), map, database_);
    EXPECT_EQ(shader.setAlphaMask(c.maskBefore), 0u) << c.name;
    EXPECT_EQ(shader.optimize(), 0u) << c.name;
    EXPECT_EQ(shader.alphaMask(), c.maskAfter) << c.name;
  }
  J::Shader plain = J::Shader::create("PLAIN", J::TextureEffect(), database_);
  EXPECT_EQ(plain.optimize(), 0u);
  EXPECT_FALSE(plain.alphaMask()) << "no map, nothing to decide from";
  EXPECT_NE(J::Shader().setAlphaMask(true) & 0x80000000u, 0u);
}

}  // namespace
