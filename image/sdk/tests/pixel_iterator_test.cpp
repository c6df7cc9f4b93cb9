/*
 * Checks the iterators that a pixmap's format creates against the plain pixel accessors. Mode 0
 * walks single pixels row by row from row 0, and mode 1 walks blocks of 2 x 2 pixels, reading
 * their average and writing one colour to all four. The usual test makes a pixmap, fills it with a
 * pattern, walks it with getRun or next, and compares the results with pixel(). The 4-bit palette
 * tests work on memory of their own instead, so that they can check the exact bytes. Further tests
 * cover row padding, very wide rows, other modes and the iterator's hold on its pixmap.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "image_testing.h"

namespace {

using namespace ImageTesting;
using Image::PixelIterator;
using IteratorPtr = std::unique_ptr<PixelIterator>;

// Takes ownership of the iterator that the format creates. The result is null when the format has
// no iterator for the mode.
IteratorPtr iterate(Pixmap* pixmap, unsigned int mode) {
  return IteratorPtr(pixmap->format()->createIterator(pixmap, mode));
}

// A colour for each pixel that every true-colour format keeps exactly enough to tell pixels apart.
Color4b patternColor(unsigned int x, unsigned int y) { return Color4b(x * 32, y * 32, 128, 255); }

// Palette formats get a palette of distinct colours.
void givePalette(Pixmap* pixmap) {
  // A pixmap without a palette gives null here and is left as it is.
  if (IndexedColorFormat* const p = palette(pixmap)) {
    for (unsigned int i = 0; i < p->paletteSize(); ++i) p->setPaletteEntry(i, Color4b(i, 255 - i, i / 2, 255));
  }
}

// Sets the palette, then stores indices directly in palette formats and colours in the others.
// Writing indices avoids a search for the nearest colour, so the stored pixels do not depend on
// that search.
void fillPattern(Pixmap* pixmap) {
  givePalette(pixmap);
  for (unsigned int y = 0; y < pixmap->height(); ++y) {
    for (unsigned int x = 0; x < pixmap->width(); ++x) {
      if (IndexedColorFormat* const p = palette(pixmap)) {
        // Wraps at the palette size: in a 5 x 5 pixmap with 16 entries, pixel (4, 4) gets 24 % 16
        // = 8.
        p->setIndex(x, y, (x + 5 * y) % p->paletteSize(), pixmap);
      } else {
        setPixel(pixmap, x, y, patternColor(x, y));
      }
    }
  }
}

// The colour that a mode 1 iterator should read for the block whose lowest corner is (x, y). Each
// channel is summed over four pixels and shifted right by 2, which drops the fraction. x + 1 and y
// + 1 must still lie inside the pixmap.
Color4b truncatedAverage(const Pixmap* pixmap, unsigned int x, unsigned int y) {
  const Color4b c[] = {pixel(pixmap, x, y), pixel(pixmap, x + 1, y), pixel(pixmap, x, y + 1),
                       pixel(pixmap, x + 1, y + 1)};
  auto mean = [&c](unsigned int (Color4b::*channel)() const) {
    return ((c[0].*channel)() + (c[1].*channel)() + (c[2].*channel)() + (c[3].*channel)()) >> 2;
  };
  return Color4b(mean(&Color4b::red), mean(&Color4b::green), mean(&Color4b::blue), mean(&Color4b::alpha));
}

TEST(PixelIteratorTest, RunsSkipRowPaddingAndLeaveItUntouched) {
  uint8_t memory[16];
  std::memset(memory, 0xEE, sizeof memory);
  // Three 2-byte pixels fill 6 of the 8 bytes in a row, so bytes 6, 7, 14 and 15 are padding.
  PixmapRef pixmap = new Pixmap(3, 2, 8, memory, format(1));
  // Colours that 565 keeps exactly.
  const Color4b colors[6] = {Color4b(0xFFFF0000u), Color4b(0xFF00FF00u), Color4b(0xFF0000FFu),
                             Color4b(0xFF848284u), Color4b(0xFF000000u), Color4b(0xFFFFFFFFu)};
  IteratorPtr writer = iterate(pixmap.get(), 0);
  // A run may ask for more than is left: it stops at the last pixel and returns the number
  // handled, here 6 of 10.
  EXPECT_EQ(writer->setRun(colors, 10), 6u);
  EXPECT_FALSE(writer->valid());
  for (unsigned int padding : {6u, 7u, 14u, 15u}) EXPECT_EQ(memory[padding], 0xEE) << padding;

  Color4b read[10];
  IteratorPtr reader = iterate(pixmap.get(), 0);
  ASSERT_EQ(reader->getRun(read, 10), 6u);
  for (unsigned int i = 0; i < 6; ++i) {
    EXPECT_EQ(read[i], pixel(pixmap.get(), i % 3, i / 3)) << i;
    EXPECT_EQ(read[i], colors[i]) << i;
  }
  EXPECT_EQ(reader->getRun(read, 10), 0u);
}

TEST(PixelIteratorTest, SingleStepsMatchGetPixelInRowOrderForEveryFormat) {
  for (unsigned int type = 1; type <= 13; ++type) {
    SCOPED_TRACE(type);
    PixmapRef pixmap = owned(5, 3, type);
    fillPattern(pixmap.get());
    IteratorPtr it = iterate(pixmap.get(), 0);
    unsigned int visited = 0;
    // next() tells whether it landed on another pixel, so visited counts the pixels that were
    // read, and the last step ends the loop.
    for (bool more = it->valid(); more; more = it->next(), ++visited) {
      // Stops the test if an iterator fails to end after 5 x 3 pixels.
      ASSERT_LT(visited, 15u);
      EXPECT_EQ(it->get(), pixel(pixmap.get(), visited % 5, visited / 5)) << visited;
    }
    EXPECT_EQ(visited, 15u);
    EXPECT_FALSE(it->valid());
  }
}

TEST(PixelIteratorTest, SeekToTheStartOfARowAfterWholeRows) {
  for (unsigned int type = 1; type <= 13; ++type) {
    SCOPED_TRACE(type);
    PixmapRef pixmap = owned(3, 3, type);
    fillPattern(pixmap.get());
    IteratorPtr it = iterate(pixmap.get(), 0);
    Color4b row[3];
    ASSERT_EQ(it->getRun(row, 3), 3u);
    // The run has moved the iterator to the start of row 1, so this skips a whole row. In the
    // 4-bit format a row of three pixels ends in a half-used byte, and the seek must still land on
    // a byte boundary.
    it->seek(0, 2);
    ASSERT_EQ(it->getRun(row, 3), 3u);
    for (unsigned int x = 0; x < 3; ++x) EXPECT_EQ(row[x], pixel(pixmap.get(), x, 2)) << x;
  }
}

// Mode 1 over 5 x 5 visits (0, 0), (2, 0), (0, 2), (2, 2) and ends: the last column and row are never part
// of a block.
TEST(PixelIteratorTest, BlocksOfAnOddSizedPixmapInEveryFormat) {
  for (unsigned int type = 1; type <= 13; ++type) {
    SCOPED_TRACE(type);
    PixmapRef pixmap = owned(5, 5, type);
    fillPattern(pixmap.get());
    IteratorPtr it = iterate(pixmap.get(), 1);
    ASSERT_TRUE(it);
    Color4b blocks[8];
    // Room for 8 blocks shows that the walk ends by itself after 4.
    ASSERT_EQ(it->getRun(blocks, 8), 4u);
    EXPECT_FALSE(it->valid());
    const unsigned int corners[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (unsigned int i = 0; i < 4; ++i) {
      EXPECT_EQ(blocks[i], truncatedAverage(pixmap.get(), corners[i][0], corners[i][1])) << i;
    }
  }
}

TEST(PixelIteratorTest, BlockAveragesTruncate) {
  PixmapRef pixmap = owned(2, 2, 10);
  setPixel(pixmap.get(), 0, 0, Color4b(0, 10, 20, 0));
  setPixel(pixmap.get(), 1, 0, Color4b(1, 10, 20, 0));
  setPixel(pixmap.get(), 0, 1, Color4b(1, 10, 21, 0));
  setPixel(pixmap.get(), 1, 1, Color4b(1, 11, 23, 255));
  IteratorPtr it = iterate(pixmap.get(), 1);
  // Red is 3 / 4 = 0, green 41 / 4 = 10, blue 84 / 4 = 21 and alpha 255 / 4 = 63. Rounding would
  // have given red 1 and alpha 64.
  EXPECT_EQ(it->get(), Color4b(0, 10, 21, 63));
  EXPECT_FALSE(it->next());
  EXPECT_FALSE(it->valid());
}

TEST(PixelIteratorTest, BlockWritesFillAllFourPixels) {
  for (unsigned int type : {1u, 4u, 5u, 10u, 11u}) {
    SCOPED_TRACE(type);
    PixmapRef pixmap = owned(4, 2, type);
    IteratorPtr it = iterate(pixmap.get(), 1);
    // Black and white come back unchanged from all five formats, so they can be compared exactly.
    const Color4b colors[2] = {Color4b(0xFF000000u), Color4b(0xFFFFFFFFu)};
    EXPECT_EQ(it->setRun(colors, 2), 2u);
    for (unsigned int y = 0; y < 2; ++y) {
      for (unsigned int x = 0; x < 4; ++x) EXPECT_EQ(pixel(pixmap.get(), x, y), colors[x / 2]) << x << "," << y;
    }
  }
}

TEST(PixelIteratorTest, NoBlockInAPixmapNarrowerOrLowerThanTwo) {
  for (unsigned int type = 1; type <= 13; ++type) {
    for (unsigned int width : {1u, 2u}) {
      // Makes 1 x 2 and 2 x 1, each too small for a block in one direction.
      PixmapRef pixmap = owned(width, 3 - width, type);
      Color4b read[4];
      EXPECT_EQ(iterate(pixmap.get(), 1)->getRun(read, 4), 0u) << type << " width " << width;
    }
  }
}

TEST(PixelIteratorTest, OnlyModesZeroAndOneForWordFormats) {
  for (unsigned int type : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 10u, 11u, 12u}) {
    PixmapRef pixmap = owned(2, 2, type);
    EXPECT_EQ(iterate(pixmap.get(), 2), nullptr) << type;
  }
}

// The 24-bit and 4-bit palette iterators take any mode: another mode walks blocks, reads the zero colour and
// writes nothing.
TEST(PixelIteratorTest, OtherModesOfThe24BitAndPal4IteratorsReadZeroAndWriteNothing) {
  for (unsigned int type : {4u, 9u, 13u}) {
    SCOPED_TRACE(type);
    PixmapRef pixmap = owned(4, 2, type);
    fillPattern(pixmap.get());
    const std::vector<uint8_t> before(bytes(pixmap.get()), bytes(pixmap.get()) + 2 * pixmap->stride());
    IteratorPtr it = iterate(pixmap.get(), 2);
    ASSERT_TRUE(it);
    // Preset to something other than the zero colour, so that the run has to overwrite the first
    // two entries to pass.
    Color4b read[4] = {Color4b(1u), Color4b(1u), Color4b(1u), Color4b(1u)};
    EXPECT_EQ(it->getRun(read, 4), 2u);
    EXPECT_EQ(read[0], Color4b());
    EXPECT_EQ(read[1], Color4b());
    // The run has used up the iterator, so it goes back to a valid position before the write.
    it->seek(0, 0);
    it->set(Color4b(0xFFFFFFFFu));
    EXPECT_EQ(std::vector<uint8_t>(bytes(pixmap.get()), bytes(pixmap.get()) + 2 * pixmap->stride()), before);
  }
}

// Gives the 4-bit tests a palette in which entry i is (16i, 0, 255 - 16i, 255). All 16 colours
// differ, so a colour read back identifies its index.
class Pal4IteratorTest : public ::testing::Test {
 protected:
  Pal4IteratorTest() : format_(IndexedColorFormat::create(Format::Pal4)) {
    for (unsigned int i = 0; i < 16; ++i) format_->setPaletteEntry(i, entry(i));
  }
  static Color4b entry(unsigned int i) { return Color4b(i * 16, 0, 255 - i * 16, 255); }

  Utils::Ref<IndexedColorFormat> format_;
};

TEST_F(Pal4IteratorTest, PixelsAlternateBetweenLowAndHighNibble) {
  // Pixel 0 is the low nibble of byte 0 and pixel 1 the high one, so these bytes hold the indices
  // 1, 2, 3, 4.
  uint8_t memory[2] = {0x21, 0x43};
  PixmapRef pixmap = new Pixmap(4, 1, 2, memory, format_.get());
  Color4b read[4];
  ASSERT_EQ(iterate(pixmap.get(), 0)->getRun(read, 4), 4u);
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(read[i], entry(i + 1)) << i;
}

TEST_F(Pal4IteratorTest, WritingARowFillsBothNibblesAndAnEvenPixelAloneClearsItsNeighbour) {
  uint8_t memory[6];
  std::memset(memory, 0xFF, sizeof memory);
  PixmapRef pixmap = new Pixmap(5, 2, 3, memory, format_.get());
  const Color4b row[5] = {entry(1), entry(2), entry(3), entry(4), entry(5)};
  IteratorPtr it = iterate(pixmap.get(), 0);
  EXPECT_EQ(it->setRun(row, 5), 5u);
  EXPECT_EQ(memory[0], 0x21);
  EXPECT_EQ(memory[1], 0x43);
  // The fifth pixel is alone in its byte: writing it replaces the whole byte, so the upper nibble
  // goes from F to 0.
  EXPECT_EQ(memory[2], 0x05);
  ASSERT_TRUE(it->valid());
  it->set(entry(7));  // pixel (0, 1), even
  EXPECT_EQ(memory[3], 0x07);
  it->next();
  it->set(entry(9));  // pixel (1, 1), odd: the low nibble stays
  EXPECT_EQ(memory[3], 0x97);
}

// The 5 x 4 pixmap has two blocks per pair of rows. A block covers one byte in its lower row and
// the byte one stride further on, so index 1 fills bytes 0 and 3 with 0x11. Byte 2 of each row
// holds the fifth column, which belongs to no block and keeps 0xEE.
TEST_F(Pal4IteratorTest, BlocksOfA5By4PixmapWithStride3VisitBytes0167) {
  uint8_t memory[12];
  std::memset(memory, 0xEE, sizeof memory);
  PixmapRef pixmap = new Pixmap(5, 4, 3, memory, format_.get());
  const Color4b blocks[4] = {entry(1), entry(2), entry(3), entry(4)};
  IteratorPtr it = iterate(pixmap.get(), 1);
  EXPECT_EQ(it->setRun(blocks, 8), 4u);
  EXPECT_FALSE(it->valid());
  const uint8_t expected[12] = {0x11, 0x22, 0xEE, 0x11, 0x22, 0xEE, 0x33, 0x44, 0xEE, 0x33, 0x44, 0xEE};
  for (unsigned int i = 0; i < 12; ++i) EXPECT_EQ(memory[i], expected[i]) << i;

  memory[0] = 0x10;  // entries 0, 1, 1, 1
  Color4b read[4];
  ASSERT_EQ(iterate(pixmap.get(), 1)->getRun(read, 4), 4u);
  // Red is (0 + 16 + 16 + 16) / 4 = 12 and blue is (255 + 3 * 239) / 4 = 243.
  EXPECT_EQ(read[0], Color4b(12, 0, 243, 255));
  EXPECT_EQ(read[3], entry(4));
}

// A row of 65536 bytes: positions and strides need more than 16 bits.
TEST(PixelIteratorTest, A16384PixelWideRowIsWalkedWhole) {
  PixmapRef pixmap = owned(16384, 2, 5);
  ASSERT_EQ(pixmap->stride(), 65536u);
  for (unsigned int y = 0; y < 2; ++y) {
    // Low byte and x >> 6 together tell all 16384 columns apart, and x >> 6 reaches just 255 at
    // the last one. Blue tells the rows apart.
    for (unsigned int x = 0; x < 16384; ++x) setPixel(pixmap.get(), x, y, Color4b(x & 0xFF, x >> 6, y, 255));
  }
  // One entry more than there are pixels, so that a walk running too far would show in the count.
  std::vector<Color4b> read(2 * 16384 + 1);
  ASSERT_EQ(iterate(pixmap.get(), 0)->getRun(read.data(), read.size()), 2u * 16384);
  for (unsigned int i = 0; i < 2 * 16384; ++i) {
    ASSERT_EQ(read[i], Color4b(i % 16384 & 0xFF, (i % 16384) >> 6, i / 16384, 255)) << i;
  }
  ASSERT_EQ(iterate(pixmap.get(), 1)->getRun(read.data(), read.size()), 8192u);
  EXPECT_EQ(read[8191], truncatedAverage(pixmap.get(), 16382, 0));
}

TEST(PixelIteratorTest, AnIteratorKeepsItsPixmapAlive) {
  PixmapRef pixmap = owned(2, 1, 10);
  setPixel(pixmap.get(), 1, 0, Color4b(0x12345678u));
  IteratorPtr it = iterate(pixmap.get(), 0);
  // One reference is the test's and the other is the iterator's. After the test drops its own, the
  // pixels live on through the iterator alone.
  EXPECT_EQ(pixmap->refCount(), 2u);
  pixmap = nullptr;
  it->next();
  EXPECT_EQ(it->get(), Color4b(0x12345678u));
}

}  // namespace
