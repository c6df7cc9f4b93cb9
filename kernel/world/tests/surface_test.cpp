// Surfaces: the defaults of a new surface, the flag setters with the clamp rule, copies, the colours and
// flags a volume gives back, and the alpha mask that optimize finds in a texture's top level.
#include <gtest/gtest.h>

#include "jkworld/surface.h"
#include "image_clips.h"
#include "jkworld/texture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec4 = Maths::Vec4<float>;

// Compares exactly, which works because the colours are stored and read back without arithmetic.
// EXPECT lets all four components report, though a failure names a line in here and not the
// caller's.
void expectColor(const Vec4& actual, const Vec4& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
  EXPECT_EQ(actual.w, expected.w);
}

TEST(Surface, ANewSurfaceHasTheDefaults) {
  JtSurface surface;
  // The value 3 is the two lowest bits, one for ambient and one for diffuse; the blend, mask and
  // clamp bits start clear.
  EXPECT_EQ(surface.flags(), 3u);
  EXPECT_TRUE(surface.useAmbient() && surface.useDiffuse());
  expectColor(surface.emissive(), Vec4(0, 0, 0, 1));
  expectColor(surface.ambient(), Vec4(1, 1, 1, 1));
  expectColor(surface.diffuse(), Vec4(1, 1, 1, 1));
  expectColor(surface.specular(), Vec4(0.3f, 0.3f, 0.3f, 1));
  EXPECT_EQ(surface.shininess(), 15.0f);
  EXPECT_FALSE(surface.texture().valid());
  EXPECT_FALSE(surface.specularTexture().valid());
  EXPECT_EQ(surface.cacheObject(), nullptr);
  EXPECT_EQ(surface.optimize(), 0u) << "without a texture there is nothing to decide";
  EXPECT_FALSE(surface.alphaMask());
}

TEST(Surface, SettersChangeOneBitAndClampedAddressingClampsBothWhenNeitherIs) {
  JtProtector<JtSurface> surface(new JtSurface);
  surface->modified(false);
  EXPECT_EQ(surface->additiveBlend(true), 0u);
  EXPECT_TRUE(surface->modified());
  EXPECT_EQ(surface->flags(), 0x13u);
  surface->depthWriteDisable(true);
  surface->alphaMask(true);
  surface->useAmbient(false);
  // From 0x13, two setters add 0x20 and 0x40 to give 0x73, and turning ambient off removes 0x01,
  // leaving 0x72. The additive bit 0x10 and the diffuse bit 0x02 are untouched.
  EXPECT_EQ(surface->flags(), 0x72u);

  struct Case {
    bool clampU, clampV, argument;
    unsigned int expectedBits;
  };
  // In these bits U clamping is 0x100, V clamping is 0x200 and the argument is 0x80. With neither
  // axis clamped, both are turned on: 0x300, or 0x380 with a true argument. With one already
  // clamped the other stays off, so V with a true argument gives 0x280.
  const Case cases[] = {{false, false, false, 0x300u}, {false, false, true, 0x380u},
                        {true, false, false, 0x100u},  {false, true, true, 0x280u}};
  for (const Case& c : cases) {
    // A fresh surface for each case, since the clamp bits set by one call would change which rule
    // the next one meets.
    JtSurface s;
    s.clampU(c.clampU);
    s.clampV(c.clampV);
    EXPECT_EQ(s.clampedTextureAddressing(c.argument), 0u);
    EXPECT_EQ(s.flags() & 0x380u, c.expectedBits) << c.clampU << c.clampV << c.argument;
  }
}

TEST(Surface, ColoursAreStoredAndMarkTheSurfaceAndACopyHasNoShader) {
  JtProtector<JtSurface> surface(new JtSurface);
  surface->modified(false);
  EXPECT_EQ(surface->diffuse(Vec4(0.5f, 0.25f, 1, 0.5f)), 0u);
  EXPECT_TRUE(surface->modified());
  surface->emissive(Vec4(0.1f, 0.2f, 0.3f, 1));
  surface->ambient(Vec4(0, 0, 1, 1));
  surface->specular(Vec4(1, 0, 0, 1));
  surface->shininess(40.0f);
  JtSurface copy(*surface);
  EXPECT_EQ(copy.cacheObject(), nullptr);
  expectColor(copy.diffuse(), Vec4(0.5f, 0.25f, 1, 0.5f));
  expectColor(copy.emissive(), Vec4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(copy.shininess(), 40.0f);
  EXPECT_EQ(copy.flags(), surface->flags());
  Utils::Vector<JtOIDRefBase> releasable;
  // This surface has no texture, and postLoad lists exactly one reference, the surface's own.
  surface->postLoad(releasable);
  ASSERT_EQ(releasable.count(), 1u);
  EXPECT_TRUE(releasable[0] == surface->JtStorableBase::self());
}

}  // namespace

namespace {

// A texture whose single level is a PNG of the pixmap.
JtOIDRef<JtTextureEffect> textureOf(Image::Pixmap* top) {
  // Made with one level, so the image given is also the top level that optimize examines. The
  // reference is taken while the protector still holds the texture.
  JtProtector<JtTexture> texture(new JtTexture(1));
  EXPECT_EQ(texture->mip(0, ImageClips::bitmapOf(ImageClips::imageClip(top, "image/png"))), 0u);
  return JtOIDRef<JtTextureEffect>(texture->JtStorableBase::self());
}

// A 4 x 3 image with every alpha 0 or 255, except the one given at (x, y).
Utils::Ref<Image::Pixmap> maskImage(Image::Format::Type type, unsigned int x, unsigned int y, unsigned int alpha) {
  Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(4, 3, Image::Format::create(type)));
  for (unsigned int row = 0; row < 3; ++row) {
    for (unsigned int column = 0; column < 4; ++column) {
      // Texels away from (x, y) form a checkerboard: an even column plus row gives 0 and an odd
      // one 255. Both extremes are thus present, and the chosen texel alone can spoil the mask.
      const unsigned int a = column == x && row == y ? alpha : ((column + row) % 2) * 255;
      pixmap->format()->setPixel(column, row, Maths::Color4b(10, 20, 30, a), pixmap.get());
    }
  }
  return pixmap;
}

TEST(Surface, OptimizeSetsTheAlphaMaskOnlyWhenEveryTexelOfTheTopLevelIsOpaqueOrClear) {
  struct Case {
    const char* what;
    Image::Format::Type type;
    unsigned int alpha;
    bool mask;
  };
  // The changed texel is (3, 0), which the pattern would make 255. Alpha 0 keeps the image a pure
  // mask, while 128 and even 254 break it, so there is no tolerance near opaque. An image without
  // an alpha channel gets no mask either.
  const Case cases[] = {{"a pure mask", Image::Format::Rgba8888, 0, true},
                        {"one texel half transparent", Image::Format::Rgba8888, 128, false},
                        {"one texel almost opaque", Image::Format::Rgba8888, 254, false},
                        {"no alpha channel", Image::Format::Rgb888, 0, false}};
  for (const Case& c : cases) {
    Utils::Ref<Image::Pixmap> image = maskImage(c.type, 3, 0, c.alpha);
    JtSurface surface(textureOf(image.get()));
    EXPECT_EQ(surface.optimize(), 0u);
    EXPECT_EQ(surface.alphaMask(), c.mask) << c.what;
  }
}

TEST(Surface, OptimizeNeverClearsAnAlphaMaskOnceSet) {
  // The texel at (0, 2) has alpha 128, so optimize would not set the mask by itself. The bit set
  // by hand survives because optimize can turn it on but does not turn it off; a caller who swaps
  // the texture has to clear it with alphaMask(false).
  Utils::Ref<Image::Pixmap> image = maskImage(Image::Format::Rgba8888, 0, 2, 128);
  JtSurface surface(textureOf(image.get()));
  surface.alphaMask(true);
  EXPECT_EQ(surface.optimize(), 0u);
  EXPECT_TRUE(surface.alphaMask());
}

}  // namespace
