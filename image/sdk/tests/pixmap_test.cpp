/*
 * Checks how a pixmap lays out, shares and borrows its memory, and how copyTo and copyFrom move
 * pixels between pixmaps. copyTo scales the whole source to the destination's size and converts
 * the format, with cases for equal size, halving, whole-number reduction, enlargement and area
 * resampling. copyFrom places the source unscaled at an offset and cuts off what falls outside.
 * Between two palette objects the palette is copied before the pixels, and several tests depend on
 * that order. Expected values are worked out by hand or read through pixel() and getIndex().
 */
#include <cstring>
#include <vector>

#include "image_testing.h"

namespace {

using namespace ImageTesting;

// Sets each pixel through the format, so the bytes stored depend on the pixmap's type.
void fill(Pixmap* pixmap, const Color4b& color) {
  for (unsigned int y = 0; y < pixmap->height(); ++y) {
    for (unsigned int x = 0; x < pixmap->width(); ++x) setPixel(pixmap, x, y, color);
  }
}

// A snapshot of the raw bytes of all rows, including any padding.
std::vector<uint8_t> contents(const Pixmap* pixmap) {
  return std::vector<uint8_t>(bytes(pixmap), bytes(pixmap) + pixmap->height() * pixmap->stride());
}

TEST(PixmapTest, RowsHaveNoPadding) {
  struct Case {
    unsigned int width, height, type, stride;
  };
  // The stride is the width times the pixel size, rounded up to whole bytes: 3 pixels of type 4
  // take 9 bytes, and 3 pixels of 4 bits take 2.
  const Case cases[] = {{3, 2, 4, 9}, {3, 2, 13, 2}, {1, 1, 13, 1}, {7, 2, 5, 28}, {3, 1, 1, 6}, {5, 1, 12, 5}};
  for (const Case& c : cases) {
    PixmapRef pixmap = owned(c.width, c.height, c.type);
    EXPECT_EQ(pixmap->stride(), c.stride) << c.type;
    EXPECT_EQ(pixmap->width(), c.width);
    EXPECT_EQ(pixmap->height(), c.height);
    EXPECT_EQ(pixmap->depth(), pixmap->format()->depth());
    EXPECT_NE(pixmap->data(), nullptr);
  }
}

TEST(PixmapTest, APixmapHoldsItsFormat) {
  Utils::Ref<Format> palette = format(12);
  PixmapRef pixmap = new Pixmap(2, 2, palette.get());
  // One reference is the local one and the other is the pixmap's. The copy shares the format
  // object and adds a third instead of cloning it.
  EXPECT_EQ(palette->refCount(), 2u);
  PixmapRef copy = new Pixmap(*pixmap);
  EXPECT_EQ(palette->refCount(), 3u);
  pixmap = nullptr;
  copy = nullptr;
  EXPECT_EQ(palette->refCount(), 1u);
}

TEST(PixmapTest, ACopyOutlivesItsOriginal) {
  PixmapRef original = owned(4, 3, 10);
  fill(original.get(), Color4b(0x11223344u));
  PixmapRef copy = new Pixmap(*original);
  // Copying a pixmap shares its memory, so both point to the same bytes. These must outlive
  // whichever pixmap goes first.
  EXPECT_EQ(copy->data(), original->data());
  original = nullptr;
  EXPECT_EQ(pixel(copy.get(), 3, 2), Color4b(0x11223344u));
  // The surviving copy can still be written, not just read.
  setPixel(copy.get(), 3, 2, Color4b(0x55667788u));
  EXPECT_EQ(pixel(copy.get(), 3, 2), Color4b(0x55667788u));
}

TEST(PixmapTest, AssignmentSharesThePixelsAndDropsTheOldOnes) {
  PixmapRef first = owned(2, 2, 5);
  PixmapRef second = owned(8, 1, 11);
  fill(second.get(), Color4b(9, 9, 9, 255));
  *first = *second;
  // From here on the pixels are held by first alone. Its size, stride and format must have come
  // along with them.
  second = nullptr;
  EXPECT_EQ(first->width(), 8u);
  EXPECT_EQ(first->stride(), 8u);
  EXPECT_EQ(first->format(), format(11));
  EXPECT_EQ(pixel(first.get(), 7, 0), Color4b(9, 9, 9, 255));
}

TEST(PixmapTest, BorrowedMemoryIsLeftToItsOwner) {
  uint8_t memory[2 * 12];
  std::memset(memory, 0x5A, sizeof memory);
  {
    // Two 4-byte pixels need 8 bytes, and the given stride of 12 leaves 4 bytes of padding in each
    // row.
    PixmapRef pixmap = new Pixmap(2, 2, 12, memory, format(10));
    EXPECT_EQ(pixmap->stride(), 12u);
    EXPECT_EQ(pixmap->data(), memory);
    // When the block ends both the pixmap and its copy are destroyed, and neither may free or
    // change the memory of the array.
    PixmapRef copy = new Pixmap(*pixmap);
  }
  for (uint8_t byte : memory) EXPECT_EQ(byte, 0x5A);
}

TEST(CopyToTest, EqualSizeTypes5And10ExchangeTheFirstAndThirdByte) {
  PixmapRef rgba = owned(3, 2, 5);
  for (unsigned int i = 0; i < 6; ++i) std::memcpy(bytes(rgba.get()) + 4 * i, "\x01\x02\x03\x04", 4);
  // Changes the first byte of the last pixel, so that pixel is told apart from the other five.
  // After the exchange the value must turn up in its third byte, at offset 22.
  bytes(rgba.get())[20] = 0x77;
  PixmapRef bgra = owned(3, 2, 10);
  rgba->copyTo(bgra.get());
  for (unsigned int i = 0; i < 5; ++i) EXPECT_EQ(std::memcmp(bytes(bgra.get()) + 4 * i, "\x03\x02\x01\x04", 4), 0);
  EXPECT_EQ(std::memcmp(bytes(bgra.get()) + 20, "\x03\x02\x77\x04", 4), 0);

  // Exchanging the same two bytes twice restores them, so the way back must reproduce the source
  // bytes exactly.
  PixmapRef back = owned(3, 2, 5);
  bgra->copyTo(back.get());
  EXPECT_EQ(contents(back.get()), contents(rgba.get()));
}

TEST(CopyToTest, HalvingTakesTheTruncatedAverageOfEachBlock) {
  PixmapRef source = owned(4, 4, 10);
  fill(source.get(), Color4b(1, 200, 0, 255));
  setPixel(source.get(), 2, 2, Color4b(0, 201, 3, 0));
  PixmapRef destination = owned(2, 2, 10);
  source->copyTo(destination.get());
  EXPECT_EQ(pixel(destination.get(), 0, 0), Color4b(1, 200, 0, 255));
  // The block holds three pixels of (1, 200, 0, 255) and one of (0, 201, 3, 0). The sums 3, 801, 3
  // and 765 divided by 4 and truncated give 0, 200, 0 and 191.
  EXPECT_EQ(pixel(destination.get(), 1, 1), Color4b(0, 200, 0, 191));
}

TEST(CopyToTest, WholeNumberReductionsRoundTheBoxMean) {
  PixmapRef source = owned(6, 6, 10);
  fill(source.get(), Color4b(0, 0, 255, 255));
  setPixel(source.get(), 4, 1, Color4b(255, 0, 255, 255));
  PixmapRef destination = owned(2, 2, 10);
  source->copyTo(destination.get());
  // The factor is 3, so source pixel (4, 1) falls into the box of destination pixel (1, 0). Red is
  // 255 / 9 = 28.3, stored as 28, while the neighbouring box stays untouched by it.
  EXPECT_EQ(pixel(destination.get(), 1, 0), Color4b(28, 0, 255, 255));
  EXPECT_EQ(pixel(destination.get(), 0, 0), Color4b(0, 0, 255, 255));

  PixmapRef column = owned(1, 2, 10);  // factors 6 and 3
  source->copyTo(column.get());
  EXPECT_EQ(pixel(column.get(), 0, 0), Color4b(14, 0, 255, 255));  // 255 / 18 = 14.2
}

TEST(CopyToTest, EnlargingByTwoRepeatsEachPixelInABlock) {
  PixmapRef source = owned(2, 2, 10);
  // The alphas differ too, and one is 0, so a copy that weighted or dropped alpha would be
  // noticed.
  const Color4b colors[4] = {Color4b(0xFF102030u), Color4b(0x80405060u), Color4b(0x00708090u),
                             Color4b(0xFFA0B0C0u)};
  for (unsigned int i = 0; i < 4; ++i) setPixel(source.get(), i % 2, i / 2, colors[i]);
  PixmapRef destination = owned(4, 4, 10);
  source->copyTo(destination.get());
  for (unsigned int y = 0; y < 4; ++y) {
    for (unsigned int x = 0; x < 4; ++x) {
      EXPECT_EQ(pixel(destination.get(), x, y), colors[x / 2 + 2 * (y / 2)]) << x << "," << y;
    }
  }
}

// 3 x 3 to 2 x 2: each destination pixel weighs the four source pixels it straddles by 1, 0.5, 0.5 and 0.25.
TEST(CopyToTest, AreaResamplingWeighsThePixelsByTheirShareOfTheFootprint) {
  PixmapRef source = owned(3, 3, 10);
  const unsigned int red[3][3] = {{90, 180, 36}, {45, 225, 0}, {18, 72, 144}};  // [y][x]
  for (unsigned int y = 0; y < 3; ++y) {
    for (unsigned int x = 0; x < 3; ++x) setPixel(source.get(), x, y, Color4b(red[y][x], 0, 0, 255));
  }
  PixmapRef destination = owned(2, 2, 10);
  source->copyTo(destination.get());
  // (90 + 180 · .5 + 45 · .5 + 225 · .25) / 2.25 = 115; the others likewise.
  EXPECT_EQ(pixel(destination.get(), 0, 0), Color4b(115, 0, 0, 255));
  // Source columns 1.5 to 3 and rows 0 to 1.5 give (180 · .5 + 36 + 225 · .25 + 0 · .5) / 2.25 =
  // 81. All four results are whole numbers, so rounding plays no part.
  EXPECT_EQ(pixel(destination.get(), 1, 0), Color4b(81, 0, 0, 255));
  EXPECT_EQ(pixel(destination.get(), 0, 1), Color4b(59, 0, 0, 255));
  EXPECT_EQ(pixel(destination.get(), 1, 1), Color4b(105, 0, 0, 255));
}

// 3 / 21 times 21 rounds to a little more than 3: the footprint of the last pixel must still end at the
// source's edge.
TEST(CopyToTest, EnlargingStaysInsideTheSource) {
  PixmapRef source = owned(3, 3, 10);
  for (unsigned int i = 0; i < 9; ++i) setPixel(source.get(), i % 3, i / 3, Color4b(i * 20, 0, 255 - i * 20, 255));
  // The factors are 7 across and 14 down, so the expected source pixel is (x / 7, y / 14).
  PixmapRef destination = owned(21, 42, 10);
  source->copyTo(destination.get());
  for (unsigned int y = 0; y < 42; ++y) {
    for (unsigned int x = 0; x < 21; ++x) {
      ASSERT_EQ(pixel(destination.get(), x, y), pixel(source.get(), x / 7, y / 14)) << x << "," << y;
    }
  }
}

TEST(CopyToTest, NothingHappensWithAnEmptyPixmapOnEitherSide) {
  Utils::Ref<IndexedColorFormat> sourcePalette = IndexedColorFormat::create(Format::Pal8);
  sourcePalette->setPaletteEntry(0, Color4b(0xFF00FF00u));
  PixmapRef empty = new Pixmap(0, 3, sourcePalette.get());
  PixmapRef target = owned(2, 2, 12);
  palette(target.get())->setIndex(0, 0, 9, target.get());
  // The source has a width of 0. Neither its pixels nor its palette may be copied: entry 0 of the
  // target stays at the zero colour and index 9 stays in place.
  empty->copyTo(target.get());
  EXPECT_EQ(palette(target.get())->paletteEntry(0), Color4b());
  EXPECT_EQ(palette(target.get())->getIndex(0, 0, target.get()), 9u);

  PixmapRef source = owned(2, 2, 10);
  fill(source.get(), Color4b(0xFFFFFFFFu));
  // No result to compare: these calls pass by returning, with a destination that has no width, no
  // height or neither.
  for (PixmapRef destination : {owned(0, 0, 10), owned(3, 0, 5), owned(0, 1, 4)}) source->copyTo(destination.get());
}

TEST(CopyToTest, APaletteCopyComesFirstBetweenTwoPaletteObjects) {
  for (unsigned int type : {12u, 13u}) {
    SCOPED_TRACE(type);
    PixmapRef source = owned(4, 2, type);
    IndexedColorFormat* const from = palette(source.get());
    for (unsigned int i = 0; i < from->paletteSize(); ++i) from->setPaletteEntry(i, Color4b(i, 2 * i, 3 * i, 200));
    // Stores the indices 3 to 10, which also fit the 16 entries of the 4-bit type.
    for (unsigned int i = 0; i < 8; ++i) from->setIndex(i % 4, i / 4, i + 3, source.get());
    PixmapRef destination = owned(4, 2, type);
    // The copy must overwrite this entry, as it replaces the whole palette.
    palette(destination.get())->setPaletteEntry(0, Color4b(0xFFFFFFFFu));
    source->copyTo(destination.get());
    IndexedColorFormat* const to = palette(destination.get());
    for (unsigned int i = 0; i < to->paletteSize(); ++i) EXPECT_EQ(to->paletteEntry(i), from->paletteEntry(i)) << i;
    EXPECT_TRUE(to->hasAlpha());
    // The palettes are equal and their entries differ from each other, so the pixels keep their
    // indices.
    for (unsigned int i = 0; i < 8; ++i) {
      EXPECT_EQ(to->getIndex(i % 4, i / 4, destination.get()), i + 3) << i;
    }
  }
}

// The copied palette is searched afresh: a colour looked up before the copy does not keep its old index.
TEST(CopyToTest, ThePaletteCopyEmptiesTheMemoryOfLookUps) {
  PixmapRef destination = owned(1, 1, 12);
  IndexedColorFormat* const to = palette(destination.get());
  const Color4b green(0, 255, 0, 255);
  to->setPaletteEntry(4, green);
  // Looking green up here makes the format remember index 4 for it.
  setPixel(destination.get(), 0, 0, green);
  ASSERT_EQ(to->getIndex(0, 0, destination.get()), 4u);

  PixmapRef source = owned(1, 1, 12);
  // After the copy green stands at entry 6, and entry 4 holds the source's zero colour. A
  // remembered result would still answer 4.
  palette(source.get())->setPaletteEntry(6, green);
  source->copyTo(destination.get());
  setPixel(destination.get(), 0, 0, green);
  EXPECT_EQ(to->getIndex(0, 0, destination.get()), 6u);
}

TEST(CopyToTest, WithinOnePaletteEqualEntriesMapToTheLowestIndex) {
  PixmapRef source = owned(3, 1, 12);
  IndexedColorFormat* const f = palette(source.get());
  f->setPaletteEntry(3, Color4b(0xFF123456u));
  f->setPaletteEntry(7, Color4b(0xFF123456u));
  f->setPaletteEntry(9, Color4b(0xFF999999u));
  f->setIndex(0, 0, 7, source.get());
  f->setIndex(1, 0, 9, source.get());
  f->setIndex(2, 0, 3, source.get());
  // Source and destination use the same format object, so there is no palette to copy. The pixels
  // go through their colours and are looked up again, and index 7 becomes 3 because both entries
  // hold the same colour.
  PixmapRef destination = new Pixmap(3, 1, f);
  source->copyTo(destination.get());
  EXPECT_EQ(f->getIndex(0, 0, destination.get()), 3u);
  EXPECT_EQ(f->getIndex(1, 0, destination.get()), 9u);
  EXPECT_EQ(f->getIndex(2, 0, destination.get()), 3u);
}

TEST(CopyToTest, A16384By2PixmapConvertsAndHalves) {
  PixmapRef source = owned(16384, 2, 5);
  for (unsigned int x = 0; x < 16384; ++x) {
    setPixel(source.get(), x, 0, Color4b(x & 0xFF, x >> 6, 0, 255));
    setPixel(source.get(), x, 1, Color4b(x & 0xFF, x >> 6, 4, 255));
  }
  PixmapRef same = owned(16384, 2, 10);
  source->copyTo(same.get());
  // Steps through the row in 17 samples, the last at 16336, so the final pixel is checked
  // separately below.
  for (unsigned int x = 0; x < 16384; x += 1021) {
    EXPECT_EQ(pixel(same.get(), x, 1), Color4b(x & 0xFF, x >> 6, 4, 255)) << x;
  }
  EXPECT_EQ(pixel(same.get(), 16383, 1), Color4b(0xFF, 0xFF, 4, 255));
  PixmapRef half = owned(8192, 1, 10);
  source->copyTo(half.get());
  // The last block covers columns 16382 and 16383. Red is (254 + 255) * 2 / 4 = 254 after
  // truncation, green is 255 throughout, and blue is (0 + 0 + 4 + 4) / 4 = 2.
  EXPECT_EQ(pixel(half.get(), 8191, 0), Color4b(0xFE, 0xFF, 2, 255));
}

// Holds a 4 x 3 target of one colour and a 3 x 3 source of another format whose pixels all differ.
// A copy therefore has to convert as well as place the pixels, and a misplaced pixel shows.
class CopyFromTest : public ::testing::Test {
 protected:
  static constexpr unsigned int kWidth = 4;
  static constexpr unsigned int kHeight = 3;

  CopyFromTest() : target_(owned(kWidth, kHeight, 10)), source_(owned(3, 3, 5)) {
    fill(target_.get(), kUntouched);
    for (unsigned int y = 0; y < 3; ++y) {
      for (unsigned int x = 0; x < 3; ++x) setPixel(source_.get(), x, y, sourceColor(x, y));
    }
  }
  static Color4b sourceColor(unsigned int x, unsigned int y) { return Color4b(x + 1, y + 1, 7, 255); }

  // Every pixel of the target holds the source pixel that landed there, or was left untouched.
  void expectLanded(const Maths::Vec2<unsigned int>& at) {
    for (unsigned int y = 0; y < kHeight; ++y) {
      for (unsigned int x = 0; x < kWidth; ++x) {
        // Comparing x >= at.x first keeps the unsigned subtraction from wrapping. Writing x < at.x
        // + 3 instead would fail for an offset of 0xFFFFFFFF, where the sum wraps round to 2.
        const bool inside = x >= at.x && x - at.x < 3 && y >= at.y && y - at.y < 3;
        EXPECT_EQ(pixel(target_.get(), x, y), inside ? sourceColor(x - at.x, y - at.y) : kUntouched)
            << "at " << at.x << "," << at.y << " pixel " << x << "," << y;
      }
    }
  }

  // Its blue is 0xEE while sourceColor gives 7, so an untouched pixel cannot be taken for a copied
  // one.
  const Color4b kUntouched = Color4b(0xFFEEEEEEu);
  PixmapRef target_;
  PixmapRef source_;
};

TEST_F(CopyFromTest, OnlyThePartThatLandsInsideIsCopied) {
  // The largest offset catches sums that overflow: such a source lies wholly outside and must not
  // wrap round to column or row 0. Of the nearer offsets, {2, 1} leaves 2 x 2 pixels inside, {3,
  // 2} a single one and {4, 0} none.
  const unsigned int far = 0xFFFFFFFFu;
  const Maths::Vec2<unsigned int> offsets[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {0, 2}, {3, 0},
                                               {4, 0}, {0, 3}, {9, 9}, {far, 0}, {0, far}, {far, far}};
  for (const Maths::Vec2<unsigned int>& at : offsets) {
    // Clears what the previous offset left behind, as expectLanded checks the whole target.
    fill(target_.get(), kUntouched);
    target_->copyFrom(source_.get(), at);
    expectLanded(at);
  }
}

TEST_F(CopyFromTest, ASourceLargerThanTheTargetIsCut) {
  PixmapRef big = owned(9, 9, 10);
  fill(big.get(), Color4b(0xFF010203u));
  // At (1, 1) just 2 x 2 of the 81 pixels fit, and pixel (0, 0) keeps its colour.
  source_->copyFrom(big.get(), {1, 1});
  EXPECT_EQ(pixel(source_.get(), 0, 0), sourceColor(0, 0));
  EXPECT_EQ(pixel(source_.get(), 2, 2), Color4b(0xFF010203u));
}

TEST_F(CopyFromTest, ThePaletteComesAlong) {
  PixmapRef from = owned(2, 1, 13);
  palette(from.get())->setPaletteEntry(2, Color4b(0xFF00FFFFu));
  palette(from.get())->setIndex(1, 0, 2, from.get());
  PixmapRef to = owned(3, 1, 13);
  // The source is narrower than the target, and the palette is still copied whole. Source pixel
  // (1, 0) lands on (2, 0) with its index unchanged.
  to->copyFrom(from.get(), {1, 0});
  EXPECT_EQ(palette(to.get())->paletteEntry(2), Color4b(0xFF00FFFFu));
  EXPECT_EQ(palette(to.get())->getIndex(2, 0, to.get()), 2u);
}

}  // namespace
