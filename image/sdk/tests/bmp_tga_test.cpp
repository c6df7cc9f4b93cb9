/*
 * Checks the BMP and Targa readers and writers on files put together byte by byte in memory.
 * bmpFile and tgaFile turn header values, a palette and raw pixel bytes into a file, and sourceOf
 * streams it and asks for a source by content type. The source's read then fills a pixmap, whose
 * colours or palette indices are compared with values worked out by hand. The two destination
 * tests go the other way: encode's output must equal a hand-built file byte for byte, and decode
 * then reads it back. The tests share no state, only the builders.
 */
#include <gtest/gtest.h>

#include "codec_testing.h"

namespace {

using namespace ImageTesting;

// A bitmap of the given rows (already padded), palette and header values.
Bytes bmpFile(int32_t width, int32_t height, unsigned int bits, const std::vector<Color4b>& palette,
              uint32_t coloursUsed, const Bytes& rows, uint32_t gap = 0) {
  // The pixels start after the 14-byte file header, the 40-byte info header and four bytes for
  // each palette entry. Four entries and no gap give 54 + 16 = 70.
  const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size()) + gap;
  Bytes file = {'B', 'M'};
  put32(file, offset + static_cast<uint32_t>(rows.size()));
  put32(file, 0);
  put32(file, offset);
  put32(file, 40);
  put32(file, static_cast<uint32_t>(width));
  // A negative height keeps its two's complement bits through the cast, so -2 is stored as
  // 0xFFFFFFFE and marks a top-down bitmap.
  put32(file, static_cast<uint32_t>(height));
  put16(file, 1);
  put16(file, bits);
  put32(file, 0);
  put32(file, static_cast<uint32_t>(rows.size()));
  put32(file, 0);
  put32(file, 0);
  put32(file, coloursUsed);
  put32(file, 0);
  // Palette entries are stored blue first with a zero fourth byte, so their alpha does not reach
  // the file.
  for (const Color4b& entry : palette) {
    file.insert(file.end(), {static_cast<uint8_t>(entry.blue()), static_cast<uint8_t>(entry.green()),
                             static_cast<uint8_t>(entry.red()), 0});
  }
  // The filler is not zero, so a reader that took the gap for palette entries or pixels would give
  // visibly wrong colours.
  file.insert(file.end(), gap, 0xEE);
  file.insert(file.end(), rows.begin(), rows.end());
  return file;
}

// The three channels of an entry differ, so a swapped channel order shows up in a comparison. Up
// to 16 entries they stay within 0 to 255: entry 15 is (240, 15, 15). Entries 16 to 19 go past
// that range, and the test that asks for 20 compares only the first 16.
std::vector<Color4b> greys(unsigned int count) {
  std::vector<Color4b> palette;
  for (unsigned int i = 0; i < count; ++i) palette.emplace_back(i * 16, 255 - i * 16, i, 255);
  return palette;
}

// Row 0 holds 0x80 0x40, bits 1000 0000 01, so x = 0 and x = 9 take the second palette entry. Row
// 1 holds 0x01 0x80, which sets x = 7 and x = 8 and so checks the step from one byte to the next.
// The first row's padding is 0xFF, so reading it as pixels would shift the second row.
TEST(BMPSource, ReadsOneBitRowsFromTheTopBitWithTheirPadding) {
  const std::vector<Color4b> palette = {Color4b(1, 2, 3, 255), Color4b(200, 201, 202, 255)};
  // Width 10: two bytes of pixels and two of padding a row.
  const Bytes rows = {0x80, 0x40, 0xFF, 0xFF, 0x01, 0x80, 0x00, 0x00};
  SourceRef source = sourceOf(bmpFile(10, 2, 1, palette, 2, rows), "image/bmp");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->format()->type(), Format::Pal4);
  PixmapRef image = owned(10, 2, Format::Bgra8888);
  EXPECT_TRUE(source->read(image.get(), 1));
  for (unsigned int x = 0; x < 10; ++x) {
    EXPECT_EQ(pixel(image.get(), x, 0), palette[x == 0 || x == 9]) << x;
    EXPECT_EQ(pixel(image.get(), x, 1), palette[x == 7 || x == 8]) << x;
  }
}

TEST(BMPSource, ReadsFourBitPixelsHighNibbleFirstIntoItsOwnPaletteFormat) {
  const Bytes rows = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const std::vector<Color4b> entries = greys(16);
  SourceRef source = sourceOf(bmpFile(16, 1, 4, entries, 16, rows), "image/bmp");
  ASSERT_TRUE(source);
  // Sharing the source's format makes the pixmap use the same palette, so the stored indices can
  // be checked directly: byte 0x01 must give index 0 and then index 1.
  PixmapRef image = new Pixmap(16, 1, source->format());
  EXPECT_TRUE(source->read(image.get(), 0));
  EXPECT_TRUE(source->valid());
  for (unsigned int x = 0; x < 16; ++x) {
    EXPECT_EQ(palette(image.get())->getIndex(x, 0, image.get()), x);
    EXPECT_EQ(pixel(image.get(), x, 0), entries[x]);
  }
}

// Both files have 8 bits a pixel, and the colour count in the header decides: 3 gives a palette
// format, while 0 makes the byte itself the grey level. The trailing zero bytes pad the rows to
// four bytes.
TEST(BMPSource, EightBitsArePaletteIndicesOrGreyWhenNoColoursAreUsed) {
  const std::vector<Color4b> palette = greys(3);
  SourceRef indexed = sourceOf(bmpFile(3, 1, 8, palette, 3, {2, 0, 1, 0}), "image/bmp");
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->format()->type(), Format::Pal8);
  PixmapRef image = owned(3, 1, Format::Bgra8888);
  indexed->read(image.get(), 0);
  EXPECT_EQ(colours(image.get()), (std::vector<Color4b>{palette[2], palette[0], palette[1]}));

  SourceRef grey = sourceOf(bmpFile(1, 1, 8, {}, 0, {0x80, 0, 0, 0}), "image/bmp");
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->format()->type(), Format::Grey);
  PixmapRef greyImage = owned(1, 1, Format::Bgra8888);
  grey->read(greyImage.get(), 0);
  EXPECT_EQ(pixel(greyImage.get(), 0, 0), Color4b(0x80, 0x80, 0x80, 255));
}

TEST(BMPSource, SmallDepthsWithoutAColourCountReadTheEntriesThatLieBeforeThePixels) {
  const std::vector<Color4b> palette = greys(16);
  PixmapRef image = owned(2, 1, Format::Bgra8888);
  SourceRef full = sourceOf(bmpFile(2, 1, 4, palette, 0, {0x0F, 0, 0, 0}), "image/bmp");
  ASSERT_TRUE(full);
  full->read(image.get(), 0);
  EXPECT_EQ(colours(image.get()), (std::vector<Color4b>{palette[0], palette[15]}));
  // Only four entries fit before the pixel data: the others stay the zero colour.
  const std::vector<Color4b> four(palette.begin(), palette.begin() + 4);
  // With four entries the pixels start at 70, leaving 16 bytes after the headers. Byte 0x3F then
  // asks for index 3, the last entry loaded, and for index 15, which was never filled.
  SourceRef shortPalette = sourceOf(bmpFile(2, 1, 4, four, 0, {0x3F, 0, 0, 0}), "image/bmp");
  ASSERT_TRUE(shortPalette);
  shortPalette->read(image.get(), 0);
  EXPECT_EQ(colours(image.get()), (std::vector<Color4b>{palette[3], Color4b()}));
}

// Two 24-bit pixels take 6 bytes, so each row has 2 bytes of padding. With height 2 the first
// stored row lands at y = 0; with -2 it lands at y = 1, and height() still answers 2. The gap of 9
// bytes puts the pixels at 63, so they are found only through the offset in the header.
TEST(BMPSource, TwentyFourBitRowsBottomUpOrTopDownAndTheGapBeforeThePixelsIsSkipped) {
  const Bytes rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const std::vector<Color4b> bottomUp = {Color4b(3, 2, 1), Color4b(6, 5, 4), Color4b(9, 8, 7), Color4b(12, 11, 10)};
  const std::vector<Color4b> topDown = {bottomUp[2], bottomUp[3], bottomUp[0], bottomUp[1]};
  for (int32_t height : {2, -2}) {
    SourceRef source = sourceOf(bmpFile(2, height, 24, {}, 0, rows, 9), "image/bmp");
    ASSERT_TRUE(source) << height;
    EXPECT_EQ(source->height(), 2u);
    EXPECT_EQ(source->format()->type(), Format::Rgb888);
    PixmapRef image = owned(2, 2, Format::Bgra8888);
    EXPECT_TRUE(source->read(image.get(), 0));
    EXPECT_TRUE(source->valid());
    EXPECT_EQ(colours(image.get()), height > 0 ? bottomUp : topDown) << height;
  }
}

// The source has 20 entries and the 4-bit destination room for 16, so the copy has to stop at the
// smaller size. The single pixel uses index 19, past the destination's palette; only the entries
// are compared.
TEST(BMPSource, CopiesItsPaletteIntoAPaletteDestinationUpToItsSize) {
  const std::vector<Color4b> entries = greys(20);
  SourceRef source = sourceOf(bmpFile(1, 1, 8, entries, 20, {19, 0, 0, 0}), "image/bmp");
  ASSERT_TRUE(source);
  PixmapRef image = owned(1, 1, Format::Pal4);
  source->read(image.get(), 0);
  for (unsigned int i = 0; i < 16; ++i) EXPECT_EQ(palette(image.get())->paletteEntry(i), entries[i]) << i;
}

TEST(BMPSource, HeadersItCannotReadGiveNoSource) {
  const Bytes pixels = {0, 0, 0, 0};
  Bytes wrongMagic = bmpFile(1, 1, 24, {}, 0, pixels);
  wrongMagic[1] = 'A';
  // Apart from the wrong magic and the cut header, each case changes one value of a 1 by 1, 24-bit
  // file. INT32_MIN stands out among the heights because its negation does not fit in 32 bits, so
  // it cannot be handled like other top-down heights.
  const Bytes cases[] = {
      wrongMagic,
      bmpFile(0, 1, 24, {}, 0, pixels),
      bmpFile(1, 0, 24, {}, 0, pixels),
      bmpFile(65536, 1, 24, {}, 0, pixels),
      bmpFile(1, 70000, 24, {}, 0, pixels),
      bmpFile(-1, 1, 24, {}, 0, pixels),
      bmpFile(1, INT32_MIN, 24, {}, 0, pixels),
      bmpFile(1, 1, 16, {}, 0, pixels),
      Bytes(wrongMagic.begin(), wrongMagic.begin() + 30),
  };
  for (const Bytes& file : cases) EXPECT_FALSE(sourceOf(file, "image/bmp"));
}

TEST(BMPSource, AHugeColourCountStoresAtMostTheFullPalette) {
  const std::vector<Color4b> entries = greys(16);
  // The 16 entries and the gap of 240 * 4 bytes together fill exactly 256 palette slots before the
  // pixels. The count times four does not fit in 32 bits, so the number of entries must be limited
  // before it is used as a size. Index 15 is the last real entry, and valid() shows that the
  // stream was not overrun.
  SourceRef source = sourceOf(bmpFile(1, 1, 8, entries, 0xFFFFFFFF, {15, 0, 0, 0}, 240 * 4), "image/bmp");
  ASSERT_TRUE(source);
  PixmapRef image = owned(1, 1, Format::Bgra8888);
  EXPECT_TRUE(source->read(image.get(), 0));
  EXPECT_TRUE(source->valid());
  EXPECT_EQ(pixel(image.get(), 0, 0), entries[15]);
}

// Five pixels take 15 bytes and one byte of padding, so two rows make 32 bytes and the file 54 +
// 32 = 86. Row y = 0 is written first, matching the positive height. The alpha of 128 has no place
// in 24 bits, so the pixel read back has 255.
TEST(BMPDestination, WritesTwentyFourBitRowsPaddedToFourBytesAfterTheTableHeader) {
  PixmapRef image = owned(5, 2, Format::Rgba8888);
  for (unsigned int y = 0; y < 2; ++y) {
    for (unsigned int x = 0; x < 5; ++x) setPixel(image.get(), x, y, Color4b(x, y, 10 * x + y, 128));
  }
  const Bytes file = encode(image.get(), "image/bmp");
  Bytes expected = {'B', 'M'};
  for (uint32_t value : {54u + 32u, 0u, 54u, 40u, 5u, 2u}) put32(expected, value);
  put16(expected, 1);
  put16(expected, 24);
  for (uint32_t value : {0u, 32u, 0u, 0u, 0u, 0u}) put32(expected, value);
  for (unsigned int y = 0; y < 2; ++y) {
    for (unsigned int x = 0; x < 5; ++x) expected.insert(expected.end(), {static_cast<uint8_t>(10 * x + y),
                                                                           static_cast<uint8_t>(y),
                                                                           static_cast<uint8_t>(x)});
    expected.insert(expected.end(), 1, 0);
  }
  EXPECT_EQ(file, expected);
  PixmapRef back = decode(file, "image/bmp");
  ASSERT_TRUE(back);
  EXPECT_EQ(pixel(back.get(), 4, 1), Color4b(4, 1, 41, 255));
}

// A Targa file of the given header values, colour map bytes and pixel bytes.
Bytes tgaFile(unsigned int imageType, unsigned int width, unsigned int height, unsigned int depth,
              const Bytes& pixels, unsigned int mapLength = 0, unsigned int entryBits = 0, const Bytes& map = {},
              const std::string& identification = "") {
  // The header is 18 bytes, followed by the identification, the colour map and the pixels. The
  // map's length and entry size are written as given and not checked against its bytes, so a
  // caller must pass mapLength * entryBits / 8 bytes of map.
  Bytes file = {static_cast<uint8_t>(identification.size()), static_cast<uint8_t>(mapLength ? 1 : 0),
                static_cast<uint8_t>(imageType)};
  put16(file, 0);
  put16(file, mapLength);
  file.push_back(static_cast<uint8_t>(entryBits));
  put16(file, 0);
  put16(file, 0);
  put16(file, width);
  put16(file, height);
  file.push_back(static_cast<uint8_t>(depth));
  file.push_back(0);
  file.insert(file.end(), identification.begin(), identification.end());
  file.insert(file.end(), map.begin(), map.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// One byte an entry, to go with 8 entry bits. Values wrap at 256: entry 25 is 250 and entry 26 is
// 4.
Bytes greyMap(unsigned int entries) {
  Bytes map;
  for (unsigned int i = 0; i < entries; ++i) map.push_back(static_cast<uint8_t>(i * 10));
  return map;
}

Color4b grey(unsigned int value) { return Color4b(value, value, value, 255); }

// With one column and two rows, a budget of 1 stops after the first row, so the first read answers
// false with that row already in place. The 24-bit rows follow each other without the padding a
// bitmap has. In the 16-bit case 0x7C1F has red and blue at 31, which become 31 * 8 = 248; alpha
// is 255 whether the top bit is set or clear.
TEST(TGASource, TrueColourAndGreyDecodeInBudgetsOfRows) {
  const struct {
    unsigned int type, depth;
    Bytes pixels;
    std::vector<Color4b> expected;
  } cases[] = {
      {2, 32, {1, 2, 3, 4, 5, 6, 7, 8}, {Color4b(3, 2, 1, 4), Color4b(7, 6, 5, 8)}},
      {2, 24, {1, 2, 3, 4, 5, 6}, {Color4b(3, 2, 1), Color4b(6, 5, 4)}},
      {2, 16, {0xFF, 0xFF, 0x1F, 0x7C}, {Color4b(248, 248, 248, 255), Color4b(248, 0, 248, 255)}},
      {3, 8, {0x80, 0x10}, {grey(0x80), grey(0x10)}},
  };
  for (const auto& entry : cases) {
    SourceRef source = sourceOf(tgaFile(entry.type, 1, 2, entry.depth, entry.pixels), "image/tga");
    ASSERT_TRUE(source) << entry.depth;
    PixmapRef image = owned(1, 2, Format::Bgra8888);
    EXPECT_FALSE(source->read(image.get(), 1));
    EXPECT_EQ(pixel(image.get(), 0, 0), entry.expected[0]);
    EXPECT_TRUE(source->read(image.get(), 1));
    EXPECT_EQ(colours(image.get()), entry.expected) << entry.depth;
  }
}

// The map's length, not the 8-bit index, picks the palette format: 16 entries still fit the 4-bit
// one and 17 do not.
TEST(TGASource, TheFormatFollowsTheDepthAndTheColourMap) {
  const struct {
    Bytes file;
    unsigned int type;
  } cases[] = {
      {tgaFile(1, 1, 1, 8, {0}, 16, 8, greyMap(16)), Format::Pal4},
      {tgaFile(1, 1, 1, 8, {0}, 17, 8, greyMap(17)), Format::Pal8},
      {tgaFile(3, 1, 1, 8, {0}), Format::Grey},
      {tgaFile(11, 1, 1, 8, {0, 0}), Format::Grey},
      {tgaFile(2, 1, 1, 16, {0, 0}), Format::Rgba5551},
      {tgaFile(2, 1, 1, 24, {0, 0, 0}), Format::Rgb888},
      {tgaFile(2, 1, 1, 32, {0, 0, 0, 0}), Format::Rgba8888},
  };
  for (const auto& entry : cases) {
    SourceRef source = sourceOf(entry.file, "image/tga");
    ASSERT_TRUE(source) << entry.type;
    EXPECT_EQ(source->format()->type(), entry.type);
  }
  EXPECT_FALSE(sourceOf(tgaFile(2, 1, 1, 15, {0, 0}), "image/tga"));
  EXPECT_FALSE(sourceOf(tgaFile(2, 0, 1, 32, {0, 0, 0, 0}), "image/tga"));
  // Without pixels the file is just the 18-byte header, so cutting it to 16 leaves the depth byte
  // out.
  const Bytes header = tgaFile(2, 1, 1, 24, {});
  EXPECT_FALSE(sourceOf(Bytes(header.begin(), header.begin() + 16), "image/tga"));
}

TEST(TGASource, ColourMappedImagesKeepTheirIndicesOrTakeThePaletteColours) {
  // The last index lies past the 16 entries: it reads as the zero colour, which the full 4-bit palette holds
  // as its nearest entry, 0.
  const Bytes indices = {1, 0, 15, 200};
  for (bool runLength : {false, true}) {
    // 0x03 opens a packet of 3 + 1 = 4 literal indices, which covers both rows, so the two
    // encodings must give the same image.
    const Bytes pixels = runLength ? Bytes{0x03, 1, 0, 15, 200} : indices;
    const Bytes file = tgaFile(runLength ? 9 : 1, 2, 2, 8, pixels, 16, 8, greyMap(16), "id");
    SourceRef source = sourceOf(file, "image/tga");
    ASSERT_TRUE(source);
    PixmapRef own = new Pixmap(2, 2, source->format());
    EXPECT_TRUE(source->read(own.get(), 1));
    EXPECT_EQ(palette(own.get())->getIndex(0, 1, own.get()), 15u);
    EXPECT_EQ(palette(own.get())->getIndex(1, 1, own.get()), 0u);

    // Each destination gets a new source, because the previous one has already moved its stream
    // past the pixels.
    SourceRef again = sourceOf(file, "image/tga");
    PixmapRef other = owned(2, 2, Format::Pal4);
    again->read(other.get(), 0);
    EXPECT_EQ(palette(other.get())->paletteEntry(15), grey(150));
    EXPECT_EQ(palette(other.get())->getIndex(0, 0, other.get()), 1u);

    SourceRef colour = sourceOf(file, "image/tga");
    PixmapRef rgb = owned(2, 2, Format::Bgra8888);
    colour->read(rgb.get(), 0);
    // A colour destination keeps the zero colour itself for index 200, where the paletted ones had
    // to settle for entry 0.
    EXPECT_EQ(colours(rgb.get()), (std::vector<Color4b>{grey(10), grey(0), grey(150), Color4b()})) << runLength;
  }
}

TEST(TGASource, IndicesPastTheColourMapReadAsTheZeroColour) {
  // Four entries: 9 lies inside the 4-bit palette but past the map, 200 past both.
  const Bytes file = tgaFile(1, 3, 1, 8, {3, 9, 200}, 4, 8, greyMap(4));
  for (unsigned int type : {Format::Pal4, Format::Bgra8888}) {
    SourceRef source = sourceOf(file, "image/tga");
    ASSERT_TRUE(source);
    // The pixmap in the source's own format has unfilled entries 4 to 15, so here even the
    // paletted image can show the zero colour for index 200.
    PixmapRef image = type == Format::Pal4 ? PixmapRef(new Pixmap(3, 1, source->format())) : owned(3, 1, type);
    source->read(image.get(), 0);
    EXPECT_EQ(colours(image.get()), (std::vector<Color4b>{grey(30), Color4b(), Color4b()})) << type;
  }
}

TEST(TGASource, RunLengthPacketsRepeatOrCarryColoursAndRunOnIntoTheNextRow) {
  // 0x83: one colour four times; 0x03: four colours. The first packet passes the end of its 3-pixel row.
  const Bytes pixels = {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x85, 9, 9, 9};
  SourceRef source = sourceOf(tgaFile(10, 3, 2, 24, pixels), "image/tga");
  ASSERT_TRUE(source);
  PixmapRef image = owned(3, 2, Format::Bgra8888);
  EXPECT_TRUE(source->read(image.get(), 1));
  const Color4b run(3, 2, 1);
  EXPECT_EQ(colours(image.get()), (std::vector<Color4b>{run, run, run, run, Color4b(6, 5, 4), Color4b(9, 8, 7)}));

  // One literal packet carries four values for a two-pixel image: only 1 and 2 may be stored.
  SourceRef greyRuns = sourceOf(tgaFile(11, 2, 1, 8, {0x03, 1, 2, 3, 4}), "image/tga");
  ASSERT_TRUE(greyRuns);
  PixmapRef greyImage = owned(2, 1, Format::Grey);
  EXPECT_TRUE(greyRuns->read(greyImage.get(), 0));
  EXPECT_EQ(bytes(greyImage.get())[0], 1);
  EXPECT_EQ(bytes(greyImage.get())[1], 2);
}

// The map has 300 entries and the palette 256, so the last 44 must be passed over to reach the
// pixels. Otherwise a map byte 7 would be taken as the pixel and give grey 70 instead of entry
// 254, which is 2540 % 256 = 236.
TEST(TGASource, AColourMapLongerThanThePaletteOrInATrueColourImageIsSkipped) {
  Bytes longMap = greyMap(255);
  longMap.resize(300, 7);
  SourceRef paletted = sourceOf(tgaFile(1, 1, 1, 8, {254}, 300, 8, longMap), "image/tga");
  ASSERT_TRUE(paletted);
  // The entry is checked before any read, so the map must already be loaded when the source is
  // created.
  EXPECT_EQ(dynamic_cast<IndexedColorFormat*>(paletted->format())->paletteEntry(255), grey(7));
  PixmapRef image = owned(1, 1, Format::Bgra8888);
  paletted->read(image.get(), 0);
  EXPECT_EQ(pixel(image.get(), 0, 0), grey(254 * 10 % 256));

  // The six 0xAA bytes are a map of two 24-bit entries that a true colour image does not use;
  // failing to skip them would turn the pixel into 0xAA in all channels.
  SourceRef trueColour = sourceOf(tgaFile(2, 1, 1, 24, {1, 2, 3}, 2, 24, Bytes(6, 0xAA)), "image/tga");
  ASSERT_TRUE(trueColour);
  trueColour->read(image.get(), 0);
  EXPECT_EQ(pixel(image.get(), 0, 0), Color4b(3, 2, 1));
}

// The pixels are stored as blue, green, red, alpha. Unlike the 24-bit bitmap this keeps alpha, so
// the image read back must equal the original completely.
TEST(TGADestination, WritesThirtyTwoBitPixelsAfterTheTableHeader) {
  PixmapRef image = owned(2, 1, Format::Rgba8888);
  setPixel(image.get(), 0, 0, Color4b(1, 2, 3, 4));
  setPixel(image.get(), 1, 0, Color4b(5, 6, 7, 8));
  const Bytes file = encode(image.get(), "image/tga");
  const Bytes expected = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0, 3, 2, 1, 4, 7, 6, 5, 8};
  EXPECT_EQ(file, expected);
  PixmapRef back = decode(file, "image/tga");
  ASSERT_TRUE(back);
  EXPECT_EQ(colours(back.get()), colours(image.get()));
}

}  // namespace
