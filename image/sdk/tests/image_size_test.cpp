/*
 * Checks that the PNG, JPEG, BMP and TGA readers judge an image by the sides in its header,
 * against a pixel limit that a setting can change. Helpers make small files and patch or write
 * headers claiming other sides; sourceOf then either opens a file or gives null, and a LogRecorder
 * holds the messages logged meanwhile. Further tests read a large PNG to its end and check how
 * JPEG files with too little scan data finish. The setting outlasts a single test, so the fixture
 * deletes it after each one.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "jkit_testing/config_environment.h"
#include "jsys/config.h"
#include "library_files.h"

namespace {

using namespace ImageTesting;

// Registered while the program's globals are initialised, so that GoogleTest sets the environment
// up before the first test. GoogleTest owns the object and deletes it.
const ::testing::Environment* const theConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

constexpr char kSetting[] = "JImage.MaxPixels";

void putBigEndian(Bytes& file, size_t at, uint32_t value, unsigned int size) {
  // The most significant byte comes first: 0x1234 with size 2 is written as 0x12, 0x34. The bytes
  // are overwritten in place, so the file must already reach at + size.
  for (unsigned int i = 0; i < size; ++i) file[at + i] = static_cast<uint8_t>(value >> 8 * (size - 1 - i));
}

// The file with the sides of its IHDR chunk replaced, and the chunk's checksum made again.
Bytes withPngSize(Bytes file, uint32_t width, uint32_t height) {
  putBigEndian(file, 16, width, 4);
  putBigEndian(file, 20, height, 4);
  // The signature takes 8 bytes and the chunk length 4, so the checksum covers the 4 type bytes at
  // 12 and the 13 data bytes after them, 17 in all, and is stored at 29. It must be made last;
  // with a wrong one the file would be refused for its checksum and not for its size.
  putBigEndian(file, 29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)), 4);
  return file;
}

// The file with the sides of its frame header replaced; the scan that follows stays the small picture's.
Bytes withJpegSize(Bytes file, uint16_t width, uint16_t height) {
  // The search starts behind the two-byte start marker and looks for a baseline (0xC0) or
  // progressive (0xC2) frame. Marker, length and precision take 5 bytes; the height follows, ahead
  // of the width.
  for (size_t at = 2; at + 9 < file.size(); ++at) {
    if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC2)) {
      putBigEndian(file, at + 5, height, 2);
      putBigEndian(file, at + 7, width, 2);
      return file;
    }
  }
  ADD_FAILURE() << "no frame header";
  return file;
}

// A 24-bit bitmap header with the given sides, followed by a few pixel bytes.
Bytes bmpHeader(uint32_t width, uint32_t height) {
  Bytes file = {'B', 'M'};
  // 54 is the offset of the pixels, 14 bytes of file header plus the 40 of the information header
  // whose size comes next.
  for (uint32_t field : {0u, 0u, 54u, 40u, width, height}) put32(file, field);
  put16(file, 1);
  put16(file, 24);
  for (int field = 0; field < 6; ++field) put32(file, 0);
  file.insert(file.end(), 16, 0x55);
  return file;
}

// An uncompressed 32-bit Targa header with the given sides, followed by a few pixel bytes.
Bytes tgaHeader(uint16_t width, uint16_t height) {
  // Image type 2 is uncompressed true colour. The sides follow at bytes 12 and 14, then the 32
  // bits a pixel and a descriptor of 0, which makes a header of 18 bytes.
  Bytes file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(file, width);
  put16(file, height);
  file.insert(file.end(), {32, 0});
  file.insert(file.end(), 16, 0x55);
  return file;
}

// A small grey PNG as libpng writes it.
Bytes smallPng() {
  PngImage image;
  image.width = image.height = 4;
  image.colourType = PNG_COLOR_TYPE_GRAY;
  image.rows.assign(4, Bytes(4, 7));
  return pngFile(image);
}

// A picture of the given size as the kit's destination writes it.
Bytes written(unsigned int width, unsigned int height, const std::string& contentType) {
  PixmapRef pixmap = owned(width, height, Format::Bgra8888);
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) setPixel(pixmap.get(), x, y, Color4b(x * 20, y * 20, 90, 255));
  }
  return encode(pixmap.get(), contentType);
}

// The three texts must stand in one line, so that pieces of different messages do not add up to a
// match. Callers pass either the limit or the refused sides as the text to find.
bool mentionsTheLimit(const std::vector<std::string>& lines, const std::string& limit) {
  for (const std::string& line : lines) {
    if (line.find("Image refused") != std::string::npos && line.find(kSetting) != std::string::npos &&
        line.find(limit) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class ImageSizes : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a lowered limit does not reach the next test.
  void TearDown() override { JIF_DeleteConfigValue(kSetting); }
};

TEST_F(ImageSizes, SmallFilesClaimingEnormousSidesAreRefusedWithTheLimitsError) {
  const Bytes png = smallPng();
  const Bytes jpeg = jpegFile(gradient(16, 16), 16, 16, 3, 90);
  // 8193 x 8192 is 67117056 pixels, a single column over the limit of 8192 * 8192 = 67108864. The
  // BMP height 0x80000000 is negative as a signed number, and its size 2147483648 does not fit in
  // 32 signed bits. The product of the largest sides needs 64 bits.
  const struct {
    const char* contentType;
    Bytes file;
    const char* sides;
  } cases[] = {
      {"image/png", withPngSize(png, 30000, 30000), "30000 x 30000"},
      {"image/png", withPngSize(png, 65535, 65535), "65535 x 65535"},
      {"image/png", withPngSize(png, 8193, 8192), "8193 x 8192"},
      {"image/jpeg", withJpegSize(jpeg, 30000, 30000), "30000 x 30000"},
      {"image/jpeg", withJpegSize(jpeg, 65500, 65500), "65500 x 65500"},
      {"image/bmp", bmpHeader(65535, 65535), "65535 x 65535"},
      {"image/bmp", bmpHeader(0x7FFFFFFF, 0x7FFFFFFF), "2147483647 x 2147483647"},
      {"image/bmp", bmpHeader(0x7FFFFFFF, 0x80000000), "2147483647 x 2147483648"},
      {"image/tga", tgaHeader(65535, 65535), "65535 x 65535"},
      {"image/tga", tgaHeader(8193, 8192), "8193 x 8192"},
  };
  for (const auto& entry : cases) {
    ASSERT_LT(entry.file.size(), 1000u);
    // A new recorder for each file, so that the message about an earlier one cannot satisfy the
    // checks.
    LogRecorder errors(Utils::MessageClass::Error);
    EXPECT_FALSE(sourceOf(entry.file, entry.contentType)) << entry.contentType << " " << entry.sides;
    EXPECT_TRUE(mentionsTheLimit(errors.lines(), entry.sides)) << entry.contentType << " " << entry.sides;
    EXPECT_TRUE(mentionsTheLimit(errors.lines(), "67108864 pixels")) << entry.contentType << " " << entry.sides;
  }
}

TEST_F(ImageSizes, TheDefaultLimitTakesAnImageOf8192By8192) {
  const Bytes png = smallPng();
  const Bytes jpeg = jpegFile(gradient(16, 16), 16, 16, 3, 90);
  const struct {
    const char* contentType;
    Bytes file;
  } cases[] = {{"image/png", withPngSize(png, 8192, 8192)},
               {"image/jpeg", withJpegSize(jpeg, 8192, 8192)},
               {"image/bmp", bmpHeader(8192, 8192)},
               {"image/tga", tgaHeader(8192, 8192)}};
  // These sides meet the limit exactly and must pass. The sources are only opened, not read, so
  // the missing pixel data does not matter.
  for (const auto& [contentType, file] : cases) {
    LogRecorder errors(Utils::MessageClass::Error);
    SourceRef source = sourceOf(file, contentType);
    ASSERT_TRUE(source) << contentType;
    EXPECT_EQ(source->width(), 8192u);
    EXPECT_EQ(source->height(), 8192u);
    EXPECT_TRUE(errors.lines().empty()) << contentType;
  }
}

TEST_F(ImageSizes, TheSettingSetsTheLimitAndValuesBelowOneKeepTheDefault) {
  for (const char* contentType : {"image/png", "image/jpeg", "image/bmp", "image/tga"}) {
    // With the limit at 100 these have 100, 101 and 110 pixels: the first meets it exactly, the
    // second is over by one.
    const Bytes fits = written(10, 10, contentType);
    const Bytes wide = written(101, 1, contentType);
    const Bytes over = written(11, 10, contentType);
    ASSERT_EQ(JIF_PutConfigNumber(kSetting, 100), 0);
    {
      LogRecorder errors(Utils::MessageClass::Error);
      PixmapRef read = decode(fits, contentType);
      ASSERT_TRUE(read) << contentType;
      EXPECT_EQ(read->width(), 10u);
      EXPECT_TRUE(errors.lines().empty()) << contentType;
      EXPECT_FALSE(sourceOf(wide, contentType)) << contentType;
      EXPECT_TRUE(mentionsTheLimit(errors.lines(), "101 x 1")) << contentType;
      EXPECT_FALSE(sourceOf(over, contentType)) << contentType;
      EXPECT_TRUE(mentionsTheLimit(errors.lines(), "11 x 10 pixels is larger than the 100 pixels")) << contentType;
    }
    // The file of 110 pixels was refused just before, so its opening shows that neither the new
    // value nor the earlier 100 is in force.
    for (int32_t ignored : {0, -5}) {
      ASSERT_EQ(JIF_PutConfigNumber(kSetting, ignored), 0);
      EXPECT_TRUE(sourceOf(over, contentType)) << contentType << " " << ignored;
    }
    ASSERT_EQ(JIF_PutConfigString(kSetting, "100"), 0);
    EXPECT_TRUE(sourceOf(over, contentType)) << contentType << ": a text is no number";
  }
}

TEST_F(ImageSizes, AFourThousandSquarePngStillReads) {
  constexpr unsigned int kSide = 4096;
  PngImage image;
  image.width = image.height = kSide;
  image.colourType = PNG_COLOR_TYPE_GRAY;
  for (unsigned int y = 0; y < kSide; ++y) {
    Bytes row(kSide);
    // Only the low byte is kept: at x = 300, y = 5 the value 297 becomes 41. Neighbouring rows
    // differ, so a shifted or repeated row is noticed.
    for (unsigned int x = 0; x < kSide; ++x) row[x] = static_cast<uint8_t>(x ^ y);
    image.rows.push_back(std::move(row));
  }
  const Bytes file = pngFile(image);
  SourceRef source = sourceOf(file, "image/png");
  ASSERT_TRUE(source);
  PixmapRef pixmap = owned(kSide, kSide, Format::Grey);
  EXPECT_TRUE(source->read(pixmap.get(), 0));
  EXPECT_TRUE(source->valid());
  for (unsigned int y : {0u, 1u, 2047u, kSide - 1}) {
    // Row 0 of the pixmap is the bottom of the picture, so picture row 0 is found in pixmap row
    // 4095.
    const auto* row = static_cast<const uint8_t*>(pixmap->format()->row(kSide - 1 - y, pixmap.get()));
    EXPECT_EQ(Bytes(row, row + kSide), image.rows[y]) << "picture row " << y;
  }
}

// A frame header patched to sides that the scan does not fill: libjpeg pads the rest of the picture.
TEST(JPEGSource, APictureLibjpegHasToPadEndsTheReadAndTheSource) {
  const Bytes file = withJpegSize(jpegFile(gradient(16, 16), 16, 16, 3, 90), 1024, 1024);
  SourceRef source = sourceOf(file, "image/jpeg");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->width(), 1024u);
  PixmapRef pixmap = owned(1024, 1024, Format::Rgb888);
  // A known filling, so that rows which the reader did not store can be recognised afterwards.
  std::memset(pixmap->data(), 0xAB, size_t{1024} * 1024 * 3);
  LogRecorder warnings(Utils::MessageClass::Warning);
  // True means that reading has ended, not that it succeeded; valid() tells the two apart, and a
  // source that failed reports a width of 0.
  EXPECT_TRUE(source->read(pixmap.get(), 0));
  EXPECT_FALSE(source->valid());
  EXPECT_EQ(source->width(), 0u);
  ASSERT_FALSE(warnings.lines().empty());
  EXPECT_NE(warnings.lines()[0].find("Corrupt JPEG data"), std::string::npos) << warnings.lines()[0];
  const auto* bottom = static_cast<const uint8_t*>(pixmap->format()->row(0, pixmap.get()));
  EXPECT_EQ(Bytes(bottom, bottom + 1024 * 3), Bytes(1024 * 3, 0xAB)) << "the padded rows are not stored";
}

TEST(JPEGSource, AFileCutAnywhereInItsScanReadsInvalid) {
  const Bytes file = jpegFile(gradient(48, 40), 48, 40, 3, 90);
  size_t scan = 0;
  while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
  // The scan marker and its header take 14 bytes for three components, so the first cut leaves a
  // little scan data. The bound makes each cut lose at least 3 bytes, more than the two-byte end
  // marker.
  for (size_t cut = scan + 20; cut + 2 < file.size(); cut += 37) {
    LogRecorder warnings(Utils::MessageClass::Warning);
    SourceRef source = sourceOf(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), "image/jpeg");
    ASSERT_TRUE(source) << cut;
    PixmapRef pixmap = owned(48, 40, Format::Bgra8888);
    // Seven rows a call, so the failure can come in a later call. The loop relies on read
    // returning true once the data fails.
    while (!source->read(pixmap.get(), 7)) {
    }
    EXPECT_FALSE(source->valid()) << "cut at " << cut << " of " << file.size();
    EXPECT_FALSE(warnings.lines().empty()) << cut;
  }
}

}  // namespace
