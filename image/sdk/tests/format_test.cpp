/*
 * Checks how the pixel formats store colours, by writing a pixel and comparing the bytes in memory
 * or the colour read back. It also covers which format objects are shared and which are made anew,
 * along with the reference counts of the shared ones. The palette tests go through setPixel, which
 * searches for the nearest entry, and then ask getIndex which entry was chosen. They run for both
 * palette sizes, while the packing of two pixels into a byte has tests of its own.
 */
#include <cstring>
#include <vector>

#include "image_testing.h"

namespace {

using namespace ImageTesting;

// The colour with alpha 0x7F, red 0xA1, green 0xB2, blue 0xC3.
const Color4b kSample(0x7FA1B2C3u);

struct WorkedValue {
  unsigned int type;
  unsigned int depth;
  bool hasAlpha;
  std::vector<uint8_t> stored;
  Color4b readBack;
};

TEST(FormatTest, WorkedValuesOfEveryTrueColourAndGreyType) {
  // The stored bytes stand in memory order. For type 1 they form the number 0xC594 with red in the
  // low five bits: red 161 is cut to 161 >> 3 = 20, and reads back as 20 << 3 | 20 >> 2 = 165 =
  // 0xA5. Formats without alpha read back as opaque.
  const WorkedValue values[] = {
      {1, 16, false, {0x94, 0xC5}, Color4b(0xFFA5B2C6u)},
      {2, 16, true, {0xD4, 0x62}, Color4b(0x00A5B5C6u)},
      {3, 16, true, {0xBA, 0x7C}, Color4b(0x77AABBCCu)},
      {4, 24, false, {0xA1, 0xB2, 0xC3}, Color4b(0xFFA1B2C3u)},
      {5, 32, true, {0xA1, 0xB2, 0xC3, 0x7F}, Color4b(0x7FA1B2C3u)},
      {6, 16, false, {0x98, 0xA5}, Color4b(0xFFA5B2C6u)},
      {7, 16, true, {0xD8, 0x52}, Color4b(0x00A5B5C6u)},
      {8, 16, true, {0xBC, 0x7A}, Color4b(0x77AABBCCu)},
      {9, 24, false, {0xC3, 0xB2, 0xA1}, Color4b(0xFFA1B2C3u)},
      {10, 32, true, {0xC3, 0xB2, 0xA1, 0x7F}, Color4b(0x7FA1B2C3u)},
      {11, 8, false, {0xA1}, Color4b(0xFFA1A1A1u)},
  };
  for (const WorkedValue& value : values) {
    SCOPED_TRACE(value.type);
    Format* const f = format(value.type);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type(), value.type);
    EXPECT_EQ(f->depth(), value.depth);
    EXPECT_EQ(f->hasAlpha(), value.hasAlpha);
    PixmapRef pixmap = new Pixmap(1, 1, f);
    // An assertion, since the comparison below reads this many bytes from the pixmap.
    ASSERT_EQ(pixmap->stride(), value.stored.size());
    f->setPixel(0, 0, kSample, pixmap.get());
    EXPECT_EQ(std::vector<uint8_t>(bytes(pixmap.get()), bytes(pixmap.get()) + value.stored.size()), value.stored);
    EXPECT_EQ(f->getPixel(0, 0, pixmap.get()), value.readBack);
  }
}

// The sample's alpha 0x7F is 127, the last value that is stored as 0; 128 is the first that reads
// back as 255.
TEST(FormatTest, OneBitAlphaIsSetFrom128On) {
  for (unsigned int type : {2u, 7u}) {
    PixmapRef pixmap = owned(2, 1, type);
    setPixel(pixmap.get(), 0, 0, Color4b(10, 20, 30, 127));
    setPixel(pixmap.get(), 1, 0, Color4b(10, 20, 30, 128));
    EXPECT_EQ(pixel(pixmap.get(), 0, 0).alpha(), 0u) << type;
    EXPECT_EQ(pixel(pixmap.get(), 1, 0).alpha(), 255u) << type;
  }
}

TEST(FormatTest, GreyKeepsTheRedChannelUnweighted) {
  PixmapRef pixmap = owned(1, 1, 11);
  setPixel(pixmap.get(), 0, 0, Color4b(10, 200, 200, 7));
  // A weighted grey would be brighter than 10 because of the green and blue of 200. The alpha of 7
  // is dropped too.
  EXPECT_EQ(pixel(pixmap.get(), 0, 0), Color4b(10, 10, 10, 255));
}

TEST(FormatTest, RowIsDataPlusRowTimesStride) {
  // Four pixels take at most 16 bytes, so a stride of 40 tells a row found by stride from one
  // found by width. Only addresses are compared, so the memory needs no contents.
  uint8_t memory[3 * 40];
  for (unsigned int type = 1; type <= 13; ++type) {
    PixmapRef pixmap = new Pixmap(4, 3, 40, memory, format(type));
    EXPECT_EQ(pixmap->format()->row(2, pixmap.get()), memory + 80) << type;
  }
}

TEST(FormatTest, SharedObjectsForTrueColourAndGreyNewObjectsForPalettes) {
  for (unsigned int type = 1; type <= 11; ++type) {
    EXPECT_EQ(format(type), format(type)) << type;
    EXPECT_EQ(format(type)->type(), type);
  }
  // Both objects stay held while they are compared; had the first been freed, the second could
  // have been given its address.
  Utils::Ref<Format> first = format(12);
  Utils::Ref<Format> second = format(12);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->type(), Format::Pal8);
  Utils::Ref<IndexedColorFormat> pal4 = IndexedColorFormat::create(Format::Pal4);
  EXPECT_EQ(pal4->type(), Format::Pal4);
  EXPECT_EQ(pal4->depth(), 4u);
  EXPECT_EQ(pal4->paletteSize(), 16u);
  EXPECT_EQ(dynamic_cast<IndexedColorFormat*>(first.get())->paletteSize(), 256u);
  EXPECT_EQ(pal4->paletteEntry(15), Color4b());
}

TEST(FormatTest, UnknownCodesGiveNull) {
  EXPECT_EQ(format(0), nullptr);
  EXPECT_EQ(format(14), nullptr);
  EXPECT_EQ(format(0xFFFFFFFFu), nullptr);
  // The palette factory refuses types that the general one accepts.
  EXPECT_EQ(IndexedColorFormat::create(Format::Grey), nullptr);
  EXPECT_EQ(IndexedColorFormat::create(Format::Rgba8888), nullptr);
}

TEST(FormatTest, HoldersKeepASharedFormatCountedAboveTheTable) {
  Format* const f = format(5);
  // The count is taken as found, since it depends on who else holds the shared format; the test
  // looks only at the change.
  const unsigned int held = f->refCount();
  {
    Utils::Ref<Format> holder = f;
    EXPECT_EQ(f->refCount(), held + 1);
  }
  EXPECT_EQ(f->refCount(), held);
  EXPECT_EQ(format(5)->type(), Format::Rgba8888);
}

class PaletteTest : public ::testing::TestWithParam<unsigned int> {
 protected:
  // palette_ is a plain pointer to the format of pixmap_, so pixmap_ must be declared, and thereby
  // initialised, first.
  PaletteTest() : pixmap_(owned(4, 2, GetParam())), palette_(palette(pixmap_.get())) {}

  // Pixel (1, 1) lies in the second row and, with four bits a pixel, in the high half of its byte,
  // so row and nibble both matter.
  unsigned int indexAfterSetting(const Color4b& color) {
    setPixel(pixmap_.get(), 1, 1, color);
    return palette_->getIndex(1, 1, pixmap_.get());
  }

  PixmapRef pixmap_;
  IndexedColorFormat* palette_;
};

TEST_P(PaletteTest, NearestEntryCountsEveryChannelAndTheLowestIndexWinsTies) {
  const Color4b sought(40, 50, 60, 255);
  palette_->setPaletteEntry(0, Color4b(255, 255, 255, 255));
  palette_->setPaletteEntry(2, sought);
  palette_->setPaletteEntry(3, sought);
  EXPECT_EQ(indexAfterSetting(sought), 2u);
  // Distance 3 to entry 4 beats 9 to entry 5; alpha counts like the other channels.
  palette_->setPaletteEntry(4, Color4b(101, 101, 101, 0));
  // Without alpha this entry would match the colour below exactly and win with distance 0.
  palette_->setPaletteEntry(5, Color4b(100, 100, 100, 9));
  EXPECT_EQ(indexAfterSetting(Color4b(100, 100, 100, 0)), 4u);
  EXPECT_EQ(pixel(pixmap_.get(), 1, 1), Color4b(101, 101, 101, 0));
}

TEST_P(PaletteTest, EqualEntriesZeroAndOneGiveIndexZero) {
  const Color4b sought(1, 2, 3, 4);
  palette_->setPaletteEntry(0, sought);
  palette_->setPaletteEntry(1, sought);
  // Starting from index 5 shows that the 0 found afterwards was written by setPixel and is not
  // left over from a new pixmap.
  palette_->setIndex(1, 1, 5, pixmap_.get());
  EXPECT_EQ(indexAfterSetting(sought), 0u);
}

TEST_P(PaletteTest, AChangedEntryIsNotFoundAgainThroughAnOldLookUp) {
  const Color4b red(255, 0, 0, 255);
  palette_->setPaletteEntry(0, Color4b(0, 0, 0, 255));
  palette_->setPaletteEntry(3, red);
  ASSERT_EQ(indexAfterSetting(red), 3u);
  // Red was last found at index 3, which now holds blue. A remembered answer has to be checked or
  // forgotten when an entry changes, or red would be drawn as blue.
  palette_->setPaletteEntry(3, Color4b(0, 0, 255, 255));
  palette_->setPaletteEntry(9, red);
  EXPECT_EQ(indexAfterSetting(red), 9u);
  EXPECT_EQ(pixel(pixmap_.get(), 1, 1), red);
}

TEST_P(PaletteTest, TheZeroColourIsSearchedLikeAnyOther) {
  // A fresh memory of look-ups holds the zero colour with no index: it must not answer for it.
  palette_->setPaletteEntry(0, Color4b(255, 255, 255, 255));
  // The remaining entries are filled so that index 5 alone holds the zero colour; fresh entries
  // would match it at a lower index.
  for (unsigned int i = 1; i < palette_->paletteSize(); ++i) palette_->setPaletteEntry(i, Color4b(9, 9, 9, 255));
  palette_->setPaletteEntry(5, Color4b());
  EXPECT_EQ(indexAfterSetting(Color4b()), 5u);
}

TEST_P(PaletteTest, HasAlphaOnlyRises) {
  // Still false although fresh entries hold Color4b(): only setting an entry with alpha below 255
  // raises the answer, and making that entry opaque again does not lower it.
  EXPECT_FALSE(palette_->hasAlpha());
  palette_->setPaletteEntry(1, Color4b(1, 2, 3, 255));
  EXPECT_FALSE(palette_->hasAlpha());
  palette_->setPaletteEntry(2, Color4b(1, 2, 3, 254));
  EXPECT_TRUE(palette_->hasAlpha());
  palette_->setPaletteEntry(2, Color4b(1, 2, 3, 255));
  EXPECT_TRUE(palette_->hasAlpha());
}

INSTANTIATE_TEST_SUITE_P(BothPalettes, PaletteTest, ::testing::Values(12u, 13u));

TEST(FormatPal4Test, SetIndexChangesOnlyThePixelsNibble) {
  PixmapRef pixmap = owned(4, 1, 13);
  IndexedColorFormat* const f = palette(pixmap.get());
  // An even x is the low nibble and an odd x the high one. Pixels 2 and 3 share byte 1, which goes
  // from 0xA5 to 0xA3 and then to 0xC3.
  std::memset(bytes(pixmap.get()), 0xA5, 2);
  f->setIndex(2, 0, 0x3, pixmap.get());
  EXPECT_EQ(bytes(pixmap.get())[0], 0xA5);
  EXPECT_EQ(bytes(pixmap.get())[1], 0xA3);
  f->setIndex(3, 0, 0xC, pixmap.get());
  EXPECT_EQ(bytes(pixmap.get())[1], 0xC3);
  EXPECT_EQ(f->getIndex(2, 0, pixmap.get()), 0x3u);
  EXPECT_EQ(f->getIndex(3, 0, pixmap.get()), 0xCu);
  EXPECT_EQ(f->getIndex(1, 0, pixmap.get()), 0xAu);
}

TEST(FormatPal4Test, RowsStartAtTheStrideForOddWidths) {
  // Five pixels of four bits need two and a half bytes, rounded up to a stride of 3. Row 1
  // therefore starts at byte 3, and its pixel 4 is the low nibble of byte 5.
  uint8_t memory[6] = {};
  PixmapRef pixmap = new Pixmap(5, 2, 3, memory, format(13));
  palette(pixmap.get())->setIndex(0, 1, 7, pixmap.get());
  palette(pixmap.get())->setIndex(4, 1, 9, pixmap.get());
  EXPECT_EQ(memory[3], 0x07);
  EXPECT_EQ(memory[5], 0x09);
}

}  // namespace
