// Bitmaps: readers by the clip's type, the decoded image, sizes and the mip test, the error line of a type
// without a reader, and a bitmap swapped out of its volume that finds its clip again by name.
#include "jkworld/bitmap.h"

#include <gtest/gtest.h>

#include <string>

#include "image_clips.h"
#include "jkkb/kb.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using ImageClips::bitmapOf;
using ImageClips::imageClip;
using ImageClips::patternPixmap;
using ImageClips::pixelsOf;

// PNG loses nothing, so the decoded pixels must equal the source exactly. The level is the power
// of two: 256 = 2^8 gives 8. 256 x 128 fails for not being square, 96 x 96 for not being a power
// of two. A 1 x 1 image is a mip of level 0, so a caller has to look at the returned bool and not
// at the level.
TEST(Bitmap, ReadsItsClipAndTellsAMipByItsSquarePowerOfTwoSize) {
  StoreTest::LogCapture log;
  const struct {
    unsigned int width, height;
    bool mip;
    unsigned int level;
  } cases[] = {{1, 1, true, 0}, {2, 2, true, 1}, {256, 256, true, 8}, {256, 128, false, 0}, {96, 96, false, 0}};
  for (const auto& c : cases) {
    Utils::Ref<Image::Pixmap> image = patternPixmap(c.width, c.height);
    const JtOIDRef<JtBitmap> bitmap = bitmapOf(imageClip(image.get(), "image/png"));
    JtProtector<JtBitmap> pin(bitmap.demand());
    EXPECT_TRUE(pin->dataValid());
    EXPECT_EQ(pin->width(), c.width);
    EXPECT_EQ(pin->height(), c.height);
    EXPECT_EQ(pin->depth(), 24u);
    unsigned int level = 99;
    EXPECT_EQ(pin->isMip(level), c.mip) << c.width << " x " << c.height;
    EXPECT_EQ(level, c.mip ? c.level : 99u) << "the level is written only for a mip";
    Utils::Ref<Image::Pixmap> decoded = pin->unpack();
    EXPECT_EQ(pixelsOf(decoded.get()), pixelsOf(image.get()));
  }
  EXPECT_TRUE(log.errors->lines.empty());
}

// The clip holds PNG data and only its type is changed to image/gif, so the reader is chosen by
// the type and not by the bytes.
TEST(Bitmap, ATypeWithoutAReaderIsLoggedAndAMissingClipGivesNothingQuietly) {
  StoreTest::LogCapture log;
  Utils::Ref<Image::Pixmap> image = patternPixmap(4, 4);
  JtOIDRef<JtClip> clip = imageClip(image.get(), "image/png", 4096, "bitmap-test-gif");
  JtProtector<JtClip>(clip.demand())->type(String("image/gif"));
  // Creating the bitmap succeeds even so; the missing reader shows when the source, the pixels or
  // the mip test are asked for.
  JtProtector<JtBitmap> bitmap(new JtBitmap(clip));
  EXPECT_STREQ(bitmap->clipName(), "bitmap-test-gif");
  EXPECT_FALSE(bitmap->source());
  EXPECT_FALSE(bitmap->unpack());
  unsigned int level = 0;
  EXPECT_FALSE(bitmap->isMip(level));
  EXPECT_TRUE(StoreTest::LogCapture::mentions(
      log.errors->lines, "render|Could not unpack texture bitmap-test-gif, unknown texture format gif"));
  EXPECT_EQ(clip.destroy(), 0u);

  log.errors->lines.clear();
  // A bitmap without a clip answers with zeros and empty results and logs nothing, so it can be
  // told from one whose clip can't be read.
  JtProtector<JtBitmap> orphan(new JtBitmap);
  EXPECT_FALSE(orphan->dataValid());
  EXPECT_FALSE(orphan->source());
  EXPECT_EQ(orphan->width(), 0u);
  EXPECT_EQ(orphan->depth(), 0u);
  EXPECT_TRUE(log.errors->lines.empty());
}

class StoredBitmapTest : public ImageClips::VolumeFixture {};

// The clip is stored and named before the bitmap goes into the volume, because the name is what
// the reloaded bitmap is checked to find it by.
TEST_F(StoredBitmapTest, ABitmapSwappedOutAndLoadedAgainFindsItsClipByName) {
  JtVolume* volume = attach();
  Utils::Ref<Image::Pixmap> image = patternPixmap(16, 16);
  JtOIDRef<JtClip> clip = imageClip(image.get(), "image/png");
  ASSERT_TRUE(state_.intern(clip, volume));
  ASSERT_TRUE(JtProtector<JtClip>(clip.demand())->name("stored-bitmap-clip"));
  JtOIDRef<JtBitmap> bitmap = bitmapOf(clip);
  ASSERT_TRUE(state_.intern(bitmap, volume));
  state_.flush();
  // Residence is checked before displace(), so the false after it is due to displace() and not to
  // flush().
  ASSERT_TRUE(bitmap.resident());
  ASSERT_TRUE(bitmap.displace());
  EXPECT_FALSE(bitmap.resident());

  // demand() on the displaced reference loads the bitmap again. The decoded pixels then show that
  // the clip itself was found, not just its name.
  JtProtector<JtBitmap> reloaded(bitmap.demand());
  ASSERT_TRUE(reloaded.valid());
  EXPECT_STREQ(reloaded->clipName(), "stored-bitmap-clip");
  EXPECT_TRUE(reloaded->dataValid());
  Utils::Ref<Image::Pixmap> decoded = reloaded->unpack();
  EXPECT_EQ(pixelsOf(decoded.get()), pixelsOf(image.get()));
  EXPECT_TRUE(log_.errors->lines.empty());
}

}  // namespace
