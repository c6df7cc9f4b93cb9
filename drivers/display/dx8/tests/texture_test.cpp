/*
 * Exercises DX8Texture from creation to upload, together with the two specular pixel formats.
 * Levels count upwards from the smallest: level 0 is one texel and level n is 2^n texels on a
 * side, the reverse of Direct3D's order. Pixels are written to a system copy between lockLevel and
 * unlockLevel, which leaves the level dirty; activate then copies the dirty levels to the
 * platform's texture and limits sampling to those that are filled. addLevels and reduce change the
 * size at the large end, within a time limit for each frame. Failures are injected into the layer
 * to check what state a texture is left in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dx8_fixture.h"
#include "jdisplaydx8/gloss_format.h"
#include "jdisplaydx8/texture.h"
#include "jdisplaydx8/texture_cache.h"
#include "jimage/pixmap.h"

namespace DX8Testing {
namespace {

using Draw::DX8Texture;

// Each call to now moves time on, as if every step of a growth took a while.
class SlowClock : public SteppedClock {
 public:
  double now() override { return time += step; }
  // In seconds, so a single reading moves time on by 2 ms, more than the 1 ms a frame allows for
  // growth.
  double step = 0.002;
};

class TextureTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    ASSERT_NE(openWithBuffer(), nullptr);
  }

  // The texture goes before the base class takes the device down.
  void TearDown() override {
    texture_ = nullptr;
    DX8Test::TearDown();
  }

  // The returned pointer is borrowed from texture_, which holds the reference. The next make puts
  // another texture there, so an earlier pointer must not be used after it.
  DX8Texture* make(unsigned int levels, Image::Format::Type type = Image::Format::Bgra8888,
                   Draw::TexturePurpose purpose = Draw::kColorMap) {
    device_->createTexture(levels, Image::Format::create(type), purpose, texture_);
    return static_cast<DX8Texture*>(texture_.get());
  }

  // Fills the level with one colour through its lock.
  static void fill(DX8Texture* texture, unsigned int level, D3DCOLOR color) {
    Image::Pixmap* pixels = texture->lockLevel(level);
    ASSERT_NE(pixels, nullptr);
    // Writing through the pixmap's own format lets the same loop serve whatever pixel type the
    // texture chose.
    for (unsigned int y = 0; y < pixels->height(); ++y) {
      for (unsigned int x = 0; x < pixels->width(); ++x) pixels->format()->setPixel(x, y, color, pixels);
    }
    ASSERT_EQ(texture->unlockLevel(level), 0u);
  }

  Utils::Ref<Draw::DisplayTexture> texture_;
};

TEST_F(TextureTest, LevelsLockOnceWithinTheLevelCountAndAFailedLockCanBeTriedAgain) {
  DX8Texture* texture = make(3);
  // Three levels of four-byte texels: (1 + 4 + 16) * 4 = 84 bytes.
  EXPECT_EQ(texture->byteSize(), 84u);
  // Valid levels are 0 to 2, so 3 is already one too many.
  EXPECT_EQ(texture->lockLevel(3), nullptr);
  Image::Pixmap* top = texture->lockLevel(2);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->width(), 4u);
  EXPECT_EQ(texture->lockLevel(2), nullptr) << "locked already";
  EXPECT_EQ(texture->unlockLevel(2), 0u);
  EXPECT_EQ(texture->unlockLevel(2), Draw::kDriverFailure) << "not locked";
  EXPECT_EQ(texture->unlockLevel(7), Draw::kDriverFailure);
  D3D8Test::injectFailure("LockRect", D3DERR_INVALIDCALL, 1);
  EXPECT_EQ(texture->lockLevel(1), nullptr);
  EXPECT_TRUE(errorLogged(" in lockLevel: D3DERR_INVALIDCALL"));
  EXPECT_NE(texture->lockLevel(1), nullptr) << "a failed lock leaves the level unlocked";
  EXPECT_EQ(texture->unlockLevel(1), 0u);
  EXPECT_EQ(make(1)->byteSize(), 4u);
}

TEST_F(TextureTest, ALevelWhoseSurfaceCouldNotBeMadeHasNoPixels) {
  // One failure is enough to leave all three levels without a system surface, while levelCount
  // still reports the 3 that were asked for. Locks and unlocks must then fail cleanly.
  D3D8Test::injectFailure("CreateImageSurface", E_OUTOFMEMORY, 1);
  DX8Texture* texture = make(3);
  EXPECT_TRUE(errorLogged(" in texture addLevels: E_OUTOFMEMORY"));
  EXPECT_EQ(texture->levelCount(), 3u);
  EXPECT_EQ(texture->systemLevels(), 0u);
  EXPECT_EQ(texture->lockLevel(0), nullptr);
  EXPECT_EQ(texture->lockLevel(2), nullptr);
  EXPECT_EQ(texture->unlockLevel(2), Draw::kDriverFailure);
  // There is nothing to copy here; the call only has to return without reaching for a surface that
  // does not exist.
  texture->activate(0, Draw::kWrap);
}

TEST_F(TextureTest, PixelTypesChooseTheirFormatFromEitherTable) {
  // What one pixel type turns into with 16-bit textures off and on: the Direct3D format, and the
  // number of the pixel type actually stored.
  struct Row {
    D3DFORMAT off;
    unsigned int offType;
    D3DFORMAT on;
    unsigned int onType;
  };
  // The index is the pixel type asked for. Row 4, for example, is stored as type 10 in 32 bits
  // when the option is off, and as type 6 in R5G6B5 when it is on.
  const Row rows[14] = {
      {D3DFMT_A8R8G8B8, 10, D3DFMT_A8R8G8B8, 10}, {D3DFMT_R5G6B5, 6, D3DFMT_R5G6B5, 6},
      {D3DFMT_A1R5G5B5, 7, D3DFMT_A1R5G5B5, 7},   {D3DFMT_A4R4G4B4, 8, D3DFMT_A4R4G4B4, 8},
      {D3DFMT_A8R8G8B8, 10, D3DFMT_R5G6B5, 6},    {D3DFMT_A8R8G8B8, 10, D3DFMT_A4R4G4B4, 8},
      {D3DFMT_R5G6B5, 6, D3DFMT_R5G6B5, 6},       {D3DFMT_A1R5G5B5, 7, D3DFMT_A1R5G5B5, 7},
      {D3DFMT_A4R4G4B4, 8, D3DFMT_A4R4G4B4, 8},   {D3DFMT_A8R8G8B8, 10, D3DFMT_R5G6B5, 6},
      {D3DFMT_A8R8G8B8, 10, D3DFMT_A4R4G4B4, 8},  {D3DFMT_A8R8G8B8, 10, D3DFMT_R5G6B5, 6},
      {D3DFMT_A8R8G8B8, 10, D3DFMT_A4R4G4B4, 8},  {D3DFMT_A8R8G8B8, 10, D3DFMT_A4R4G4B4, 8},
  };
  for (unsigned int type = 0; type < 14; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(DX8Texture::formatFor(type, false).direct3D, rows[type].off);
    EXPECT_EQ(DX8Texture::formatFor(type, false).stored, rows[type].offType);
    EXPECT_EQ(DX8Texture::formatFor(type, true).direct3D, rows[type].on);
    EXPECT_EQ(DX8Texture::formatFor(type, true).stored, rows[type].onType);
  }
  device_->enable(Draw::kSixteenBitTextures);
  DX8Texture* texture = make(2, Image::Format::Rgb888);
  EXPECT_EQ(texture->direct3DFormat(), D3DFMT_R5G6B5);
  EXPECT_EQ(texture->pixelFormat()->type(), Image::Format::Bgr565);
  // Two levels hold 1 + 4 = 5 texels, at two bytes each.
  EXPECT_EQ(texture->byteSize(), 10u);
  // Specular maps: one byte a texel where the device has 8-bit alpha textures.
  DX8Texture* specular = make(2, Image::Format::Grey, Draw::kSpecularMap);
  EXPECT_TRUE(device_->canMakeAlphaTextures());
  EXPECT_EQ(specular->direct3DFormat(), D3DFMT_A8);
  // Both specular formats report the type None, so the class is what tells them apart.
  EXPECT_NE(dynamic_cast<Draw::FormatSpecular2*>(specular->pixelFormat()), nullptr);
}

TEST_F(TextureTest, SpecularMapsWithoutAlphaTexturesKeepTheValueInTheAlphaByte) {
  // The fixture's device was opened while A8 was still accepted. It is given up, buffer first, and
  // a new one is opened after the profile has lost that format.
  buffer_ = nullptr;
  delete device_;
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  profile.acceptedFormats.erase(
      std::remove_if(profile.acceptedFormats.begin(), profile.acceptedFormats.end(),
                     [](const D3D8Test::FormatRule& rule) { return rule.format == D3DFMT_A8; }),
      profile.acceptedFormats.end());
  D3D8Test::setAdapterProfile(profile);
  ASSERT_NE(openWithBuffer(), nullptr);
  DX8Texture* texture = make(1, Image::Format::Grey, Draw::kSpecularMap);
  EXPECT_EQ(texture->direct3DFormat(), D3DFMT_A8R8G8B8);
  Image::Pixmap* pixel = texture->lockLevel(0);
  ASSERT_NE(pixel, nullptr);
  EXPECT_NE(dynamic_cast<Draw::FormatSpecular*>(pixel->format()), nullptr);
  // Only the first component is kept: 0x9A moves to the top byte and the other three values are
  // dropped. Reading spreads it over red, green and blue with full alpha.
  pixel->format()->setPixel(0, 0, Maths::Color4b(0x9Au, 0x11u, 0x22u, 0x33u), pixel);
  uint32_t stored;
  std::memcpy(&stored, pixel->data(), 4);
  EXPECT_EQ(stored, 0x9A000000u);
  EXPECT_EQ(pixel->format()->getPixel(0, 0, pixel).value(), 0xFF9A9A9Au);
  texture->unlockLevel(0);
}

TEST_F(TextureTest, SpecularIteratorsVisitPixelsAndAverageTwoByTwoBlocks) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    Utils::Ref<Image::Format> format = wide ? static_cast<Image::Format*>(new Draw::FormatSpecular)
                                            : new Draw::FormatSpecular2;
    EXPECT_EQ(format->depth(), wide ? 32u : 8u);
    EXPECT_EQ(format->type(), Image::Format::None);
    Utils::Ref<Image::Pixmap> pixmap = new Image::Pixmap(5, 3, format.get());
    const unsigned int values[3][5] = {{255, 255, 10, 20, 7}, {255, 255, 30, 40, 7}, {1, 2, 3, 4, 5}};
    std::unique_ptr<Image::PixelIterator> single(format->createIterator(pixmap.get(), 0));
    for (const auto& row : values) {
      for (unsigned int value : row) {
        ASSERT_TRUE(single->valid());
        // The value goes in as red alone, which is the component these formats store.
        single->set(Maths::Color4b(value, 0u, 0u));
        single->next();
      }
    }
    EXPECT_FALSE(single->valid());
    // Column 3 of row 1 holds 40, which is 0x28 and reads back as an opaque grey.
    single->seek(3, 1);
    EXPECT_EQ(single->get().value(), 0xFF282828u);
    std::unique_ptr<Image::PixelIterator> blocks(format->createIterator(pixmap.get(), 1));
    Maths::Color4b read[4];
    // Two whole blocks fit in the first two rows; the last row and column are left over.
    EXPECT_EQ(blocks->getRun(read, 4), 2u);
    // Four times 255 adds up to 1020, so the sum must not be kept in a byte; the average is 255
    // again.
    EXPECT_EQ(read[0].value(), 0xFFFFFFFFu);
    // (10 + 20 + 30 + 40) / 4 = 25, or 0x19.
    EXPECT_EQ(read[1].value(), 0xFF191919u);
    EXPECT_FALSE(blocks->valid());
    // seek counts in pixels even for a block iterator: this is the block over columns 2 and 3.
    // Setting it writes all four pixels, so its far corner at (3, 1) reads 99, or 0x63.
    blocks->seek(2, 0);
    blocks->set(Maths::Color4b(99u, 0u, 0u));
    EXPECT_EQ(format->getPixel(3, 1, pixmap.get()).value(), 0xFF636363u);
    // Iterators exist for single pixels and for two by two blocks; a further reduction gives null,
    // which callers have to check.
    EXPECT_EQ(format->createIterator(pixmap.get(), 2), nullptr);
  }
}

TEST_F(TextureTest, OnlyChangedLevelsAreCopiedAndTheLargestMissingOnesAreNotSampled) {
  DX8Texture* texture = make(3);
  EXPECT_EQ(texture->missingLevels(), 3u);
  fill(texture, 0, 0xFF0000FF);
  EXPECT_EQ(texture->missingLevels(), 2u);
  recorder().clear();
  texture->activate(0, Draw::kClamp);
  EXPECT_EQ(recorder().count("CopyRects"), 1u);
  // Level 0 of three went into the platform's level 2, and only level 2 may be sampled.
  EXPECT_EQ(recorder().callsNamed("GetSurfaceLevel").at(0).arguments.at(0), 2u);
  const std::vector<D3D8Test::Call> stages = recorder().callsNamed("SetTextureStageState");
  EXPECT_NE(std::find(stages.begin(), stages.end(), D3D8Test::Call{"SetTextureStageState", {0, D3DTSS_MAXMIPLEVEL, 2}}),
            stages.end());
  EXPECT_NE(std::find(stages.begin(), stages.end(),
                      D3D8Test::Call{"SetTextureStageState", {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP}}),
            stages.end());
  // The largest level is filled before the middle one, and the order makes no difference to the
  // final count. Level 0 was copied earlier and is clean, so the next activation copies two levels
  // and not three.
  fill(texture, 2, 0xFF00FF00);
  fill(texture, 1, 0xFFFF0000);
  EXPECT_EQ(texture->missingLevels(), 0u);
  recorder().clear();
  texture->activate(0, Draw::kWrap);
  EXPECT_EQ(recorder().count("CopyRects"), 2u);
  recorder().clear();
  // Nothing has been locked since the last activation, so there is nothing left to copy.
  texture->activate(0, Draw::kWrap);
  EXPECT_EQ(recorder().count("CopyRects"), 0u);
  fill(texture, 1, 0xFFFFFFFF);
  recorder().clear();
  texture->activate(0, Draw::kWrap);
  EXPECT_EQ(recorder().count("CopyRects"), 1u);
  // A failed copy stops the upload; the level stays dirty for the next activation.
  fill(texture, 1, 0xFF000000);
  // The single failure is used up by the next activate, so the one after it can succeed.
  D3D8Test::injectFailure("CopyRects", D3DERR_INVALIDCALL, 1);
  texture->activate(0, Draw::kWrap);
  EXPECT_TRUE(errorLogged(" in activate: D3DERR_INVALIDCALL"));
  EXPECT_EQ(texture->dirtyLevels(), 1u);
  recorder().clear();
  texture->activate(0, Draw::kWrap);
  EXPECT_EQ(recorder().count("CopyRects"), 1u);
}

TEST_F(TextureTest, GrowthStopsForTheFrameOnceItsTimeIsSpentAndShrinkingKeepsTheLastLevel) {
  DX8Texture* texture = make(2);
  EXPECT_EQ(texture->addLevels(1), Draw::DisplayTexture::kRefused) << "levels are missing";
  // Filling the largest level is enough to allow growth, although level 0 stays unfilled: missing
  // levels are counted above the largest filled one. That is also why 2 are missing after growth
  // to 4 levels, and not 3.
  fill(texture, 1, 0xFF102030);
  SlowClock slow;
  // The frame clock keeps a pointer to this local object, so clock_ is set again before the test
  // ends.
  Draw::DX8FrameClock::set(&slow);
  EXPECT_EQ(texture->addLevels(2), Draw::DisplayTexture::kGrown);
  EXPECT_EQ(texture->levelCount(), 4u);
  EXPECT_EQ(texture->missingLevels(), 2u);
  // (1 + 4 + 16 + 64) * 4 = 340 bytes.
  EXPECT_EQ(texture->byteSize(), 340u);
  fill(texture, 3, 0xFF102030);
  EXPECT_EQ(texture->addLevels(1), Draw::DisplayTexture::kNotNow) << "more than 1 ms this frame";
  // Presenting ends the frame, and the time allowed for growth starts afresh.
  device_->present();
  EXPECT_EQ(texture->addLevels(1), Draw::DisplayTexture::kGrown);
  Draw::DX8FrameClock::set(&clock_);
  // Growth had reached 5 levels; reduce drops the largest, which brings the size back to 340
  // bytes.
  EXPECT_TRUE(texture->reduce());
  EXPECT_EQ(texture->levelCount(), 4u);
  EXPECT_EQ(texture->byteSize(), 340u);
  DX8Texture* single = make(1);
  // A texture of one level has nothing to give up, yet the call still returns true, so true does
  // not prove that the texture got smaller.
  EXPECT_TRUE(single->reduce());
  EXPECT_EQ(single->levelCount(), 1u);
  EXPECT_NE(single->lockLevel(0), nullptr);
  single->unlockLevel(0);
}

TEST_F(TextureTest, TexturesHoldTwelveLevelsAtMost) {
  DX8Texture* texture = make(14);
  EXPECT_EQ(texture->levelCount(), 12u);
  // Twelve levels hold 1 + 4 + ... + 4^11 = (4^12 - 1) / 3 = 5592405 texels.
  EXPECT_EQ(texture->byteSize(), 4u * 5592405u);
  // With the top level filled, the refusal below comes from the limit and not from missing levels.
  fill(texture, 11, 0xFF000000);
  EXPECT_EQ(texture->addLevels(1), Draw::DisplayTexture::kRefused);
  DX8Texture* eleven = make(11);
  fill(eleven, 10, 0xFF000000);
  // Only one of the five levels asked for fits below the limit; a partial growth still counts as
  // grown.
  EXPECT_EQ(eleven->addLevels(5), Draw::DisplayTexture::kGrown);
  EXPECT_EQ(eleven->levelCount(), 12u);
}

TEST_F(TextureTest, TheTopLevelReadsBackAsACopyAndStaysLockable) {
  DX8Texture* texture = make(2);
  Image::Pixmap* top = texture->lockLevel(1);
  ASSERT_NE(top, nullptr);
  const uint32_t rows[2][2] = {{0xFF010203, 0xFF040506}, {0xFF070809, 0xFF0A0B0C}};
  // Rows are written one at a time because the stride may be longer than the 8 bytes that two
  // texels take.
  for (unsigned int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(top->data()) + y * top->stride(), rows[y], 8);
  texture->unlockLevel(1);
  Utils::Ref<Image::Pixmap> copy;
  texture->readTopLevel(copy);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->width(), 2u);
  for (unsigned int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(copy->data()) + y * copy->stride(), rows[y], 8), 0);
  Image::Pixmap* again = texture->lockLevel(1);
  ASSERT_NE(again, nullptr);
  // Different addresses while the level is locked show that the copy has memory of its own, so
  // later writes to the texture do not reach it.
  EXPECT_NE(again->data(), copy->data());
  texture->unlockLevel(1);
}

}  // namespace
}  // namespace DX8Testing
