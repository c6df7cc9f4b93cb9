/*
 * Checks the PNG and JPEG sources and destinations against libpng and libjpeg used directly. For
 * reading, a file is built with pngFile or jpegFile, opened with sourceOf and read into a pixmap
 * in one go or in slices. For writing, a pixmap is encoded and the result is taken apart with
 * readPng or readJpeg. Files store the top row first and a pixmap the bottom row first, so row
 * order matters in most comparisons. A read returns true when there is nothing more to read, even
 * after an error, and valid() then tells whether it succeeded.
 */
#include <gtest/gtest.h>

#include "library_files.h"

namespace {

using namespace ImageTesting;

// Cuts the gradient into rows of width * 3 bytes, so that a pixmap read from the file can be
// compared with gradient() of the same size.
PngImage rgbImage(unsigned int width, unsigned int height) {
  PngImage image;
  image.width = width;
  image.height = height;
  const Bytes samples = gradient(width, height);
  for (unsigned int y = 0; y < height; ++y) {
    image.rows.emplace_back(samples.begin() + y * width * 3, samples.begin() + (y + 1) * width * 3);
  }
  return image;
}

// The row must already be packed as PNG stores it, with the first pixel in the highest bits when a
// pixel has fewer than 8.
PngImage oneRow(int colourType, int bitDepth, unsigned int width, Bytes row) {
  PngImage image;
  image.width = width;
  image.height = 1;
  image.colourType = colourType;
  image.bitDepth = bitDepth;
  image.rows = {std::move(row)};
  return image;
}

// Entry i is (10i, i, 255 - i), the same colour that paletteColour gives for i. The two must be
// changed together. The largest palette made here has 20 entries, so red stays at 190 or below.
std::vector<png_color> pngPalette(unsigned int entries) {
  std::vector<png_color> palette;
  for (unsigned int i = 0; i < entries; ++i) {
    palette.push_back(png_color{static_cast<png_byte>(i * 10), static_cast<png_byte>(i), static_cast<png_byte>(255 - i)});
  }
  return palette;
}

Color4b paletteColour(unsigned int i, unsigned int alpha = 255) { return Color4b(i * 10, i, 255 - i, alpha); }

TEST(PNGSource, RGBRowsGoStraightIntoTheirFormatOrThroughAConversionBottomRowFirst) {
  const PngImage image = rgbImage(7, 5);
  const Bytes file = pngFile(image);
  // The first type is the source's own, and the second forces a conversion of every row.
  for (unsigned int type : {Format::Rgb888, Format::Bgra8888}) {
    SourceRef source = sourceOf(file, "image/png");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format()->type(), Format::Rgb888);
    PixmapRef pixmap = owned(7, 5, type);
    // A row count of 0 reads all rows in one call.
    EXPECT_TRUE(source->read(pixmap.get(), 0));
    // rgbSamples walks the pixmap from its highest row down, so equality also proves that the
    // file's first row landed at the top.
    EXPECT_EQ(rgbSamples(pixmap.get()), gradient(7, 5)) << type;
  }
}

TEST(PNGSource, ReadsInSlicesOfRowsAndClampsTheLastSlice) {
  SourceRef source = sourceOf(pngFile(rgbImage(3, 5)), "image/png");
  ASSERT_TRUE(source);
  PixmapRef pixmap = owned(3, 5, Format::Rgb888);
  EXPECT_FALSE(source->read(pixmap.get(), 2));
  EXPECT_FALSE(source->read(pixmap.get(), 2));
  // Four of the five rows are done, so this request for 7 is cut down to the one that is left, and
  // true reports the end.
  EXPECT_TRUE(source->read(pixmap.get(), 7));
  // A further read after the end returns true again and must change neither the pixels nor the
  // source's validity.
  EXPECT_TRUE(source->read(pixmap.get(), 1));
  EXPECT_TRUE(source->valid());
  EXPECT_EQ(rgbSamples(pixmap.get()), gradient(3, 5));
}

TEST(PNGSource, InterlacedImagesReadWholeWithEveryPass) {
  PngImage image = rgbImage(9, 7);
  image.interlaced = true;
  SourceRef source = sourceOf(pngFile(image), "image/png");
  ASSERT_TRUE(source);
  PixmapRef pixmap = owned(9, 7, Format::Rgb888);
  // The rows of an interlaced file are complete only after the last pass, so the slice size of 2
  // is not followed and one call finishes the image.
  EXPECT_TRUE(source->read(pixmap.get(), 2));
  EXPECT_EQ(rgbSamples(pixmap.get()), gradient(9, 7));
}

TEST(PNGSource, EachColourTypeAndDepthReadsAsItsPicture) {
  PngImage transparentGrey = oneRow(PNG_COLOR_TYPE_GRAY, 8, 2, {7, 9});
  transparentGrey.transparentGrey = 7;
  // Grey samples below 8 bits are stretched to the full range: 0x1B holds the 2-bit values 0, 1,
  // 2, which become 0, 85, 170, and 4-bit values are multiplied by 17. Of 16-bit samples the high
  // byte is kept. Alpha, or a grey value marked transparent, turns the format into Rgba8888.
  const struct {
    const char* what;
    PngImage image;
    unsigned int type;
    std::vector<Color4b> expected;
  } cases[] = {
      {"rgba", oneRow(PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, {1, 2, 3, 4}), Format::Rgba8888, {Color4b(1, 2, 3, 4)}},
      {"16-bit rgb", oneRow(PNG_COLOR_TYPE_RGB, 16, 1, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), Format::Rgb888,
       {Color4b(0x12, 0x56, 0x9A)}},
      {"grey", oneRow(PNG_COLOR_TYPE_GRAY, 8, 2, {0x80, 0x10}), Format::Grey, {Color4b(0x80, 0x80, 0x80), Color4b(16, 16, 16)}},
      {"grey alpha", oneRow(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, {0x40, 0x99}), Format::Rgba8888,
       {Color4b(0x40, 0x40, 0x40, 0x99)}},
      {"grey 1-bit", oneRow(PNG_COLOR_TYPE_GRAY, 1, 3, {0xA0}), Format::Grey,
       {Color4b(255, 255, 255), Color4b(0, 0, 0), Color4b(255, 255, 255)}},
      {"grey 2-bit", oneRow(PNG_COLOR_TYPE_GRAY, 2, 3, {0x1B}), Format::Grey,
       {Color4b(0, 0, 0), Color4b(85, 85, 85), Color4b(170, 170, 170)}},
      {"grey 4-bit", oneRow(PNG_COLOR_TYPE_GRAY, 4, 3, {0x1F, 0x80}), Format::Grey,
       {Color4b(17, 17, 17), Color4b(255, 255, 255), Color4b(136, 136, 136)}},
      {"grey with transparency", transparentGrey, Format::Rgba8888, {Color4b(7, 7, 7, 0), Color4b(9, 9, 9, 255)}},
  };
  for (const auto& entry : cases) {
    SourceRef source = sourceOf(pngFile(entry.image), "image/png");
    ASSERT_TRUE(source) << entry.what;
    EXPECT_EQ(source->format()->type(), entry.type) << entry.what;
    // Reads once into the format that the source reports and once through a conversion. Each read
    // needs a fresh source, because reading uses the source up.
    for (unsigned int type : {entry.type, static_cast<unsigned int>(Format::Bgra8888)}) {
      SourceRef again = sourceOf(pngFile(entry.image), "image/png");
      PixmapRef pixmap = owned(entry.image.width, 1, type);
      EXPECT_TRUE(again->read(pixmap.get(), 0));
      std::vector<Color4b> expected = entry.expected;
      if (type != Format::Bgra8888 && type == Format::Grey) {
        // A grey pixmap stores no alpha, so its pixels read back opaque.
        for (Color4b& colour : expected) colour.alpha(255);
      }
      EXPECT_EQ(colours(pixmap.get()), expected) << entry.what << " into type " << type;
    }
  }
}

TEST(PNGSource, PalettesOfMoreThanSixteenEntriesKeepTheirTransparencyInAnEightBitFormat) {
  PngImage image = oneRow(PNG_COLOR_TYPE_PALETTE, 8, 3, {19, 0, 2});
  image.palette = pngPalette(20);
  // Covers entries 0 to 2. Entry 3 has no alpha in the file and is therefore expected with 255.
  image.alphas = {10, 20, 30};
  SourceRef source = sourceOf(pngFile(image), "image/png");
  ASSERT_TRUE(source);
  ASSERT_EQ(source->format()->type(), Format::Pal8);
  auto* palette = dynamic_cast<IndexedColorFormat*>(source->format());
  EXPECT_EQ(palette->paletteEntry(2), paletteColour(2, 30));
  EXPECT_EQ(palette->paletteEntry(3), paletteColour(3));
  // Using the source's own format object keeps the indices as they are in the file, so the bytes
  // can be compared directly.
  PixmapRef pixmap = new Pixmap(3, 1, source->format());
  EXPECT_TRUE(source->read(pixmap.get(), 0));
  EXPECT_EQ(bytes(pixmap.get())[0], 19);
  EXPECT_EQ(bytes(pixmap.get())[2], 2);
}

TEST(PNGSource, SmallPalettesOfEveryDepthFillFourBitRowsEvenPixelLow) {
  // The four rows hold the same picture at different depths: pixel 0 is 1, pixel 8 is the highest
  // index used, and the rest are 0. At depth 2, 0x40 starts with the bits 01 and 0xC0 with 11,
  // giving index 3 for pixel 8.
  const struct {
    int depth;
    Bytes row;
  } cases[] = {
      {1, {0x80, 0x80}},  // pixel 0 and pixel 8 are 1
      {2, {0x40, 0x00, 0xC0}},
      {4, {0x10, 0x00, 0x00, 0x00, 0x30}},
      {8, {1, 0, 0, 0, 0, 0, 0, 0, 3, 0}},
  };
  for (const auto& entry : cases) {
    PngImage image = oneRow(PNG_COLOR_TYPE_PALETTE, entry.depth, 10, entry.row);
    // One bit can address just two entries, which is why pixel 8 is 1 at that depth and 3 at the
    // others.
    image.palette = pngPalette(entry.depth == 1 ? 2 : 4);
    SourceRef source = sourceOf(pngFile(image), "image/png");
    ASSERT_TRUE(source) << entry.depth;
    EXPECT_EQ(source->format()->type(), Format::Pal4);
    PixmapRef pixmap = new Pixmap(10, 1, source->format());
    EXPECT_TRUE(source->read(pixmap.get(), 0));
    const unsigned int eighth = entry.depth == 1 ? 1 : 3;
    // PNG puts the first pixel of a byte in the high bits, a Pal4 row in the low nibble. Pixel 0
    // thus gives 0x01 rather than 0x10, and pixel 8 is the low nibble of byte 4.
    const Bytes expected = {0x01, 0x00, 0x00, 0x00, static_cast<uint8_t>(entry.depth == 1 ? 0x01 : eighth)};
    EXPECT_EQ(Bytes(bytes(pixmap.get()), bytes(pixmap.get()) + 5), expected) << entry.depth;

    SourceRef converted = sourceOf(pngFile(image), "image/png");
    PixmapRef rgb = owned(10, 1, Format::Bgra8888);
    EXPECT_TRUE(converted->read(rgb.get(), 0));
    EXPECT_EQ(pixel(rgb.get(), 0, 0), paletteColour(1)) << entry.depth;
    EXPECT_EQ(pixel(rgb.get(), 8, 0), paletteColour(entry.depth == 1 ? 1 : 3)) << entry.depth;
    EXPECT_EQ(pixel(rgb.get(), 9, 0), paletteColour(0)) << entry.depth;
  }
}

TEST(PNGSource, IndicesPastThePaletteReadAsTheZeroColourOrAFullFourBitPalettesNearestEntry) {
  const struct {
    unsigned int entries;
    unsigned int type;
    Color4b past;
  } cases[] = {
      {4, Format::Pal4, Color4b()},
      {20, Format::Pal8, Color4b()},
      {16, Format::Pal4, paletteColour(0)},  // no entry is left at the zero colour
  };
  for (const auto& entry : cases) {
    // Index 9 lies past the palette of 4 but still fits into four bits, while 100 lies past all
    // three palettes and fits into eight bits only.
    PngImage image = oneRow(PNG_COLOR_TYPE_PALETTE, 8, 3, {1, 9, 100});
    image.palette = pngPalette(entry.entries);
    const Bytes file = pngFile(image);
    SourceRef source = sourceOf(file, "image/png");
    ASSERT_TRUE(source) << entry.entries;
    EXPECT_EQ(source->format()->type(), entry.type);
    PixmapRef own = new Pixmap(3, 1, source->format());
    EXPECT_TRUE(source->read(own.get(), 0));
    // With 16 or 20 entries index 9 is an ordinary one. With 4 it points at an entry of the
    // 16-entry format that the file never filled, which holds the zero colour.
    const Color4b nine = entry.entries > 9 ? paletteColour(9) : Color4b();
    EXPECT_EQ(colours(own.get()), (std::vector<Color4b>{paletteColour(1), nine, entry.past})) << entry.entries;
    SourceRef converted = sourceOf(file, "image/png");
    PixmapRef rgb = owned(3, 1, Format::Bgra8888);
    EXPECT_TRUE(converted->read(rgb.get(), 0));
    // Converting while reading must treat the stray indices just as storing them and looking them
    // up does.
    EXPECT_EQ(colours(rgb.get()), colours(own.get())) << entry.entries;
  }
}

// The CRC-32 that ends every PNG chunk, computed bit by bit from the lowest bit up.
uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// The file with an sRGB chunk after its header, which libpng's writer refuses beside a gamma of 1.
Bytes withSRGBChunk(Bytes file) {
  // Four bytes of length, here 1, then the chunk type and one data byte for the rendering intent.
  Bytes chunk = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
  // The checksum covers the type and the data but not the length, hence 5 bytes from offset 4. It
  // is stored with its highest byte first.
  const uint32_t crc = crc32(chunk.data() + 4, 5);
  chunk.insert(chunk.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                             static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
  // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4).
  // The sRGB chunk has to come before the palette and the image data, and offset 33 is the first
  // place allowed.
  file.insert(file.begin() + 33, chunk.begin(), chunk.end());
  return file;
}

TEST(PNGSource, GammaIsCorrectedOnlyWithoutAnSRGBChunk) {
  PngImage linear = oneRow(PNG_COLOR_TYPE_GRAY, 8, 1, {128});
  linear.gamma = 1.0;
  const Bytes plain = pngFile(oneRow(PNG_COLOR_TYPE_GRAY, 8, 1, {128}));
  const Bytes srgb = withSRGBChunk(pngFile(linear));
  const Bytes linearFile = pngFile(linear);
  const struct {
    const Bytes* file;
    unsigned int value;
  } cases[] = {
      {&plain, 128},
      {&srgb, 128},
      {&linearFile, static_cast<unsigned int>(std::lround(255 * std::pow(128 / 255.0, 1 / 2.2)))},
  };
  LogRecorder warnings(Utils::MessageClass::Warning);
  for (const auto& entry : cases) {
    PixmapRef pixmap = decode(*entry.file, "image/png");
    ASSERT_TRUE(pixmap);
    EXPECT_NEAR(bytes(pixmap.get())[0], entry.value, 1);
  }
}

TEST(PNGSource, SizesAPixmapCannotHoldAndBrokenFilesGiveNoSource) {
  // 70000 pixels of 1 bit make a valid row of 8750 bytes, so it is the width that the source must
  // refuse.
  EXPECT_FALSE(sourceOf(pngFile(oneRow(PNG_COLOR_TYPE_GRAY, 1, 70000, Bytes(8750, 0))), "image/png"));
  const Bytes file = pngFile(rgbImage(4, 4));
  // 20 bytes end inside the header chunk, which runs to byte 33.
  EXPECT_FALSE(sourceOf(Bytes(file.begin(), file.begin() + 20), "image/png"));
  // Right in length, but without the PNG signature.
  EXPECT_FALSE(sourceOf(Bytes(file.size(), 0), "image/png"));
}

TEST(PNGSource, AFileCutInItsImageDataEndsTheReadAndTheSource) {
  const Bytes file = pngFile(rgbImage(64, 64));
  // The end chunk takes 12 bytes and the checksum before it 4, so dropping 40 bytes reaches into
  // the image data while the header stays whole.
  SourceRef source = sourceOf(Bytes(file.begin(), file.end() - 40), "image/png");
  ASSERT_TRUE(source);
  PixmapRef pixmap = owned(64, 64, Format::Rgb888);
  // True means that reading is over, not that it worked. A caller has to ask valid(), which turns
  // false here, and the width drops to 0.
  EXPECT_TRUE(source->read(pixmap.get(), 0));
  EXPECT_FALSE(source->valid());
  EXPECT_EQ(source->width(), 0u);
}

TEST(PNGDestination, WritesTheColourTypeOfEachFormatWithPaletteAndTransparency) {
  const struct {
    unsigned int type;
    int colourType;
    int bitDepth;
    size_t paletteEntries;
  } cases[] = {
      {Format::Rgba8888, PNG_COLOR_TYPE_RGB_ALPHA, 8, 0}, {Format::Rgb888, PNG_COLOR_TYPE_RGB, 8, 0},
      {Format::Rgb565, PNG_COLOR_TYPE_RGB, 8, 0},         {Format::Bgra4444, PNG_COLOR_TYPE_RGB_ALPHA, 8, 0},
      {Format::Grey, PNG_COLOR_TYPE_GRAY, 8, 0},          {Format::Pal8, PNG_COLOR_TYPE_PALETTE, 8, 256},
      {Format::Pal4, PNG_COLOR_TYPE_PALETTE, 4, 16},
  };
  for (const auto& entry : cases) {
    PixmapRef pixmap = owned(3, 2, entry.type);
    // The function needs its namespace here because the new variable of the same name already
    // hides it in its own initialiser.
    if (IndexedColorFormat* palette = ImageTesting::palette(pixmap.get())) {
      // All entries are translucent, so the file must hold as many alphas as palette entries.
      for (unsigned int i = 0; i < palette->paletteSize(); ++i) palette->setPaletteEntry(i, paletteColour(i, 200));
      // Row 1 is the top row and so comes first in the file. Its indices 1, 2, 3 are stored as
      // 0x12, 0x30, with the first pixel in the high nibble, where the pixmap has it in the low
      // one.
      for (unsigned int x = 0; x < 3; ++x) palette->setIndex(x, 1, x + 1, pixmap.get());
      for (unsigned int x = 0; x < 3; ++x) palette->setIndex(x, 0, 9, pixmap.get());
    } else {
      for (unsigned int x = 0; x < 3; ++x) setPixel(pixmap.get(), x, 0, Color4b(255, 0, 255, 255));
      for (unsigned int x = 0; x < 3; ++x) setPixel(pixmap.get(), x, 1, Color4b(0, 255, 0, 255));
    }
    const Bytes file = encode(pixmap.get(), "image/png");
    const PngImage stored = readPng(file);
    EXPECT_EQ(stored.colourType, entry.colourType) << entry.type;
    EXPECT_EQ(stored.bitDepth, entry.bitDepth) << entry.type;
    EXPECT_EQ(stored.palette.size(), entry.paletteEntries) << entry.type;
    EXPECT_EQ(stored.alphas.size(), entry.paletteEntries) << entry.type;
    if (entry.type == Format::Pal4) {
      EXPECT_EQ(stored.rows[0], (Bytes{0x12, 0x30})) << "the top row's pixels in file order";
      EXPECT_EQ(stored.alphas[5], 200);
    }
    PixmapRef back = decode(file, "image/png");
    ASSERT_TRUE(back);
    // Compares with what the pixmap really holds, not with the colours that were set, so a format
    // that stores them less exactly can still make an exact round trip.
    EXPECT_EQ(colours(back.get()), colours(pixmap.get())) << entry.type;
  }
}

Bytes greyGradient(unsigned int width, unsigned int height) {
  Bytes samples;
  // Evaluated from left to right as ((i % width) * 255) / width, so each row repeats the same
  // ramp: 0, 15, 31 and so on for a width of 16.
  for (unsigned int i = 0; i < width * height; ++i) samples.push_back(static_cast<uint8_t>(i % width * 255 / width));
  return samples;
}

TEST(JPEGSource, ReadsWhatLibjpegWritesExactlyAsLibjpegDecodesIt) {
  // Neither side is a multiple of 8, so the last blocks are only partly used and must be cut to
  // the image.
  const Bytes file = jpegFile(gradient(33, 17), 33, 17, 3, 85);
  for (unsigned int type : {Format::Rgb888, Format::Bgr565, Format::Bgra8888}) {
    SourceRef source = sourceOf(file, "image/jpeg");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format()->type(), Format::Rgb888);
    PixmapRef pixmap = owned(33, 17, type);
    EXPECT_TRUE(source->read(pixmap.get(), 0));
    EXPECT_TRUE(source->valid());
    // 565 keeps fewer bits per channel, so neither the exact comparison nor the one by noise is
    // made for it.
    if (type == Format::Bgr565) continue;
    EXPECT_EQ(rgbSamples(pixmap.get()), readJpeg(file)) << type;
    // Guards against a file that both sides decode alike but wrongly: the result must also
    // resemble the original picture.
    EXPECT_GT(psnr(rgbSamples(pixmap.get()), gradient(33, 17)), 30);
  }
}

TEST(JPEGSource, SlicesOfRowsFillTheDestinationFromTheTop) {
  const Bytes file = jpegFile(gradient(8, 10), 8, 10, 3, 90);
  SourceRef source = sourceOf(file, "image/jpeg");
  ASSERT_TRUE(source);
  PixmapRef pixmap = owned(8, 10, Format::Rgb888);
  // Marks rows that have not been written. A row is 8 * 3 = 24 bytes long.
  std::memset(pixmap->data(), 0xAB, 8 * 10 * 3);
  EXPECT_FALSE(source->read(pixmap.get(), 4));
  // The first four rows of the file fill rows 9 to 6 of the pixmap, so row 5 is still marked and
  // row 6 is not.
  EXPECT_EQ(bytes(pixmap.get())[5 * 24], 0xAB);
  EXPECT_NE(Bytes(bytes(pixmap.get()) + 6 * 24, bytes(pixmap.get()) + 7 * 24), Bytes(24, 0xAB));
  EXPECT_FALSE(source->read(pixmap.get(), 4));
  // Eight of the ten rows are done, so this slice is cut to two and ends the image. The next call
  // finds nothing to do and still returns true.
  EXPECT_TRUE(source->read(pixmap.get(), 4));
  EXPECT_TRUE(source->read(pixmap.get(), 4));
  EXPECT_EQ(rgbSamples(pixmap.get()), readJpeg(file));
}

TEST(JPEGSource, GreyFilesReportGreyAndDecodeIntoAnyFormat) {
  const Bytes file = jpegFile(greyGradient(16, 8), 16, 8, 1, 90);
  SourceRef source = sourceOf(file, "image/jpeg");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->format()->type(), Format::Grey);
  PixmapRef pixmap = owned(16, 8, Format::Bgra8888);
  EXPECT_TRUE(source->read(pixmap.get(), 0));
  // readJpeg asks libjpeg for RGB even for a grey file, so both sides have three equal channels
  // per pixel.
  EXPECT_EQ(rgbSamples(pixmap.get()), readJpeg(file));
}

TEST(JPEGSource, ErrorsAreLoggedAndEndTheSource) {
  const Bytes file = jpegFile(gradient(64, 64), 64, 64, 3, 90);
  {
    LogRecorder errors(Utils::MessageClass::Error);
    // 100 bytes end before the image data starts, so the error comes up while the source is being
    // created and no source is returned.
    EXPECT_FALSE(sourceOf(Bytes(file.begin(), file.begin() + 100), "image/jpeg"));
    ASSERT_FALSE(errors.lines().empty());
    EXPECT_NE(errors.lines().back().find("Error unpacking JPEG: "), std::string::npos) << errors.lines().back();
  }
  LogRecorder warnings(Utils::MessageClass::Warning);
  // Finds the marker 0xFF 0xDA that starts the compressed data. Cutting halfway between it and the
  // end keeps all headers intact, so the source can be created and the failure comes during the
  // read.
  size_t scan = 0;
  while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
  const auto middleOfScan = static_cast<std::ptrdiff_t>((scan + file.size()) / 2);
  SourceRef cut = sourceOf(Bytes(file.begin(), file.begin() + middleOfScan), "image/jpeg");
  ASSERT_TRUE(cut);
  PixmapRef pixmap = owned(64, 64, Format::Rgb888);
  EXPECT_TRUE(cut->read(pixmap.get(), 0));
  EXPECT_FALSE(cut->valid());
}

TEST(JPEGDestination, WritesABaselineFileThatLibjpegReadsBackOnce) {
  PixmapRef pixmap = owned(20, 12, Format::Bgra8888);
  const Bytes samples = gradient(20, 12);
  for (unsigned int y = 0; y < 12; ++y) {
    for (unsigned int x = 0; x < 20; ++x) {
      const uint8_t* at = &samples[(y * 20 + x) * 3];
      // The samples start with the top row and the pixmap with the bottom one, so row y goes to 11
      // - y.
      setPixel(pixmap.get(), x, 11 - y, Color4b(at[0], at[1], at[2]));
    }
  }
  // Held by a plain pointer because the test looks at the bytes after writing. It therefore has to
  // release the stream itself at the end.
  auto* stream = new MemoryWriteStream("image/jpeg");
  Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, pixmap.get());
  destination->write();
  EXPECT_TRUE(destination->stored());
  const size_t size = stream->bytes.size();
  // A destination writes once: the second call must not append another file to the stream.
  destination->write();
  EXPECT_EQ(stream->bytes.size(), size);
  unsigned int width = 0;
  unsigned int height = 0;
  const Bytes decoded = readJpeg(stream->bytes, &width, &height);
  EXPECT_EQ(width, 20u);
  EXPECT_EQ(height, 12u);
  // JPEG loses detail, so the picture is compared by its noise and not byte by byte.
  EXPECT_GT(psnr(decoded, samples), 30);
  stream->release();
}

TEST(JPEGDestination, AnEmptyPixmapLogsThePackingErrorAndStoresNothing) {
  LogRecorder errors(Utils::MessageClass::Error);
  // libjpeg refuses an image without pixels, which makes write() fail inside the library. The
  // failure must end in the log and in stored() being false.
  PixmapRef empty = owned(0, 0, Format::Rgb888);
  auto* stream = new MemoryWriteStream("image/jpeg");
  Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, empty.get());
  destination->write();
  EXPECT_FALSE(destination->stored());
  ASSERT_FALSE(errors.lines().empty());
  EXPECT_NE(errors.lines().back().find("Error packing JPEG: "), std::string::npos) << errors.lines().back();
  stream->release();
}

}  // namespace
