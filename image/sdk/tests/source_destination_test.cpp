/*
 * Tests the image readers and writers through their factories, Source::create and
 * Destination::create. The pixels usually make a round trip: picture makes a pixmap, encode or a
 * Destination turns it into bytes, and decode or a Source turns those back into pixels to compare.
 * sampleFiles supplies the typed files that the Readers tests loop over, cut short or deliver in
 * pieces. A reader is driven by calling read until it returns true, which says only that it has
 * ended; valid tells whether it ended well.
 */
#include <gtest/gtest.h>

#include "library_files.h"
#include "temp_dir.h"

namespace {

using namespace ImageTesting;

// A picture of every kind the writers store, as a pixmap of true colour with a few alphas.
PixmapRef picture(unsigned int width, unsigned int height) {
  // Opaque everywhere (alpha 255), so the colours can be compared after a trip through a format
  // that keeps no alpha.
  PixmapRef pixmap = owned(width, height, Format::Bgra8888);
  const Bytes samples = gradient(width, height);
  for (unsigned int y = 0; y < height; ++y) {
    for (unsigned int x = 0; x < width; ++x) {
      // The gradient has three bytes a pixel, row after row: in a picture 37 wide, pixel (2, 1)
      // starts at byte (1 * 37 + 2) * 3 = 117.
      const uint8_t* at = &samples[(y * width + x) * 3];
      setPixel(pixmap.get(), x, y, Color4b(at[0], at[1], at[2], 255));
    }
  }
  return pixmap;
}

// One file of each type, written by the codecs or by the libraries directly, to read back.
struct TypedFile {
  std::string type;
  Bytes bytes;
};

std::vector<TypedFile> sampleFiles() {
  PixmapRef image = picture(37, 23);
  // Put together by hand, so that the TGA reader also meets a file that did not come from encode.
  Bytes tgaRunLength = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 24, 0};
  for (int packet = 0; packet < 5; ++packet) tgaRunLength.insert(tgaRunLength.end(), {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9});
  PngImage interlaced;
  interlaced.width = 13;
  interlaced.height = 11;
  interlaced.interlaced = true;
  const Bytes samples = gradient(13, 11);
  // A row of 13 pixels takes 39 bytes, so row 2 is bytes 78 to 116 of the gradient.
  for (unsigned int y = 0; y < 11; ++y) interlaced.rows.emplace_back(samples.begin() + y * 39, samples.begin() + (y + 1) * 39);
  return {
      {"image/bmp", encode(image.get(), "image/bmp")},
      {"image/tga", encode(image.get(), "image/tga")},
      {"image/tga", tgaRunLength},
      {"image/png", encode(image.get(), "image/png")},
      {"image/png", pngFile(interlaced)},
      {"image/jpeg", encode(image.get(), "image/jpeg")},
  };
}

TEST(SourceFactory, ChoosesTheReaderByTheExactContentType) {
  PixmapRef image = picture(4, 4);
  const Bytes png = encode(image.get(), "image/png");
  EXPECT_TRUE(sourceOf(png, "image/png"));
  // Another letter case, a trailing space and an empty type are each refused: the type is compared
  // as it stands.
  for (const char* type : {"image/gif", "IMAGE/PNG", "image/png ", ""}) EXPECT_FALSE(sourceOf(png, type)) << type;
  // The bytes are never looked at to guess the type.
  EXPECT_FALSE(sourceOf(png, "image/bmp"));
  Bytes notBM = encode(image.get(), "image/bmp");
  // Spoils only the second byte of the signature; the right content type does not make up for it.
  notBM[1] = 'A';
  EXPECT_FALSE(sourceOf(notBM, "image/bmp"));
  // The cast picks the overload for streams, since create also takes a file name.
  EXPECT_FALSE(Image::Source::create(static_cast<Net::ReadStream*>(nullptr)));
}

TEST(DestinationFactory, ChoosesTheWriterByTheContentTypeAndWritesNothingBeforeWrite) {
  // A picture without pixels is enough, since create only has to choose a writer here.
  PixmapRef empty = owned(0, 0, Format::Rgb888);
  for (const char* type : {"image/png", "image/jpeg", "image/bmp", "image/tga"}) {
    // The test keeps its own reference, so that it can look at the stream's bytes after create,
    // and gives it back at the end of the turn.
    auto* stream = new MemoryWriteStream(type);
    Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, empty.get());
    EXPECT_TRUE(destination) << type;
    EXPECT_TRUE(stream->bytes.empty()) << type;
    stream->release();
  }
  for (const char* type : {"image/gif", "Image/Png", ""}) {
    auto* stream = new MemoryWriteStream(type);
    EXPECT_FALSE(Image::Destination::create(stream, empty.get())) << type;
    // A refused create must leave the caller's reference alone, or this release would be one too
    // many.
    stream->release();
  }
}

TEST(FileNames, ImagesAreWrittenAndReadByFileNameThroughTheFileComponent) {
  TempDir folder;
  PixmapRef image = picture(9, 6);
  const struct {
    const char* name;
    bool lossy;
  } files[] = {{"a.png", false}, {"b.BMP", false}, {"c.tga", false}, {"d.jpeg", true}, {"e.JPG", true}};
  // Unlike a content type, the extension is accepted in capitals too (b.BMP, e.JPG).
  for (const auto& [name, lossy] : files) {
    const std::string path = folder.file(name);
    Utils::Ref<Image::Destination> destination = Image::Destination::create(path.c_str(), image.get());
    ASSERT_TRUE(destination) << name;
    destination->write();
    EXPECT_TRUE(destination->stored()) << name;
    // Lets go of the writer before the same file is opened for reading.
    destination = nullptr;
    SourceRef source = Image::Source::create(("file:" + path).c_str());
    ASSERT_TRUE(source) << name;
    PixmapRef back = owned(9, 6, Format::Bgra8888);
    // With 0 as the second argument the whole picture is expected from one call; the loops further
    // down pass small numbers and call again until read returns true.
    EXPECT_TRUE(source->read(back.get(), 0));
    EXPECT_TRUE(source->valid());
    if (lossy) {
      // JPEG alters the samples, so closeness is asked for instead of equality: a signal-to-noise
      // ratio above 30 dB.
      EXPECT_GT(psnr(rgbSamples(back.get()), rgbSamples(image.get())), 30) << name;
    } else {
      EXPECT_EQ(colours(back.get()), colours(image.get())) << name;
    }
  }
  EXPECT_FALSE(Image::Source::create(folder.file("missing.png").c_str()));
  EXPECT_FALSE(Image::Source::create(folder.file("no-extension").c_str()));
  EXPECT_FALSE(Image::Destination::create(folder.file("no-extension").c_str(), image.get()));
  // The folder "none" was not made, so the file cannot be opened for writing and no destination
  // comes back.
  EXPECT_FALSE(Image::Destination::create(folder.file("none/a.png").c_str(), image.get()));
  EXPECT_FALSE(Image::Destination::create(folder.file("a.gif").c_str(), image.get()));
}

TEST(Readers, GiveTheSamePixelsWhateverTheStreamDeliversARead) {
  for (const TypedFile& file : sampleFiles()) {
    // Reads of up to 4096 bytes give the reference picture; with 1 byte a read, a field of several
    // bytes has to be gathered over several reads.
    PixmapRef whole = decode(file.bytes, file.type, 4096);
    ASSERT_TRUE(whole) << file.type;
    for (unsigned int chunk : {1u, 7u}) {
      PixmapRef pieces = decode(file.bytes, file.type, chunk);
      ASSERT_TRUE(pieces) << file.type << " " << chunk;
      EXPECT_EQ(colours(pieces.get()), colours(whole.get())) << file.type << " " << chunk;
    }
  }
}

TEST(Readers, AStreamThatFailsEndsTheInput) {
  for (const TypedFile& file : sampleFiles()) {
    // The stream fails after three quarters of the file, at byte 750 of 1000. A reader that gives
    // up at creation is skipped.
    SourceRef source = sourceOf(file.bytes, file.type, 4096, file.bytes.size() * 3 / 4);
    if (!source) continue;
    PixmapRef pixmap = new Pixmap(source->width(), source->height(), source->format());
    // The test passes by coming to an end: read has to return true although the remaining bytes
    // never arrive. The pixels are not checked.
    while (!source->read(pixmap.get(), 1)) {
    }
  }
}

TEST(Readers, ADestinationOfAnotherSizeIsNotWrittenAndEndsTheSource) {
  for (const TypedFile& file : sampleFiles()) {
    SourceRef source = sourceOf(file.bytes, file.type);
    ASSERT_TRUE(source) << file.type;
    for (PixmapRef wrong : {owned(0, 0, Format::Rgb888), owned(source->width(), source->height() - 1, Format::Rgb888)}) {
      if (!source->valid()) break;
      const Bytes before(bytes(wrong.get()), bytes(wrong.get()) + wrong->stride() * wrong->height());
      // Here true means that there is nothing more to do, not that the picture was read; only
      // valid tells the two apart.
      EXPECT_TRUE(source->read(wrong.get(), 0)) << file.type;
      EXPECT_FALSE(source->valid()) << file.type;
      EXPECT_EQ(Bytes(bytes(wrong.get()), bytes(wrong.get()) + wrong->stride() * wrong->height()), before);
    }
  }
}

TEST(Readers, FilesCutAtEveryByteReadCleanly) {
  for (const TypedFile& file : sampleFiles()) {
    // JPEG files are cut at each length and the others at every third one, beginning with an empty
    // file.
    for (size_t length = 0; length < file.bytes.size(); length += file.type == "image/jpeg" ? 1 : 3) {
      SourceRef source = sourceOf(Bytes(file.bytes.begin(), file.bytes.begin() + static_cast<std::ptrdiff_t>(length)),
                                  file.type);
      if (!source) continue;
      PixmapRef pixmap = new Pixmap(source->width(), source->height(), source->format());
      // Bounds the loop: a reader that never reports its end fails the test at the 100th
      // unfinished call instead of hanging it.
      unsigned int calls = 0;
      while (!source->read(pixmap.get(), 5)) ASSERT_LT(++calls, 100u);
    }
  }
}

TEST(Writers, ReportAStreamThatStopsTakingBytes) {
  PixmapRef image = picture(40, 30);
  for (const char* type : {"image/png", "image/jpeg", "image/bmp", "image/tga"}) {
    const size_t full = encode(image.get(), type).size();
    // The last capacity is the sharpest case: losing a single byte at the very end must still be
    // reported.
    for (size_t capacity : {size_t{0}, size_t{10}, full / 2, full - 1}) {
      auto* stream = new MemoryWriteStream(type, capacity);
      Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, image.get());
      destination->write();
      EXPECT_FALSE(destination->stored()) << type << " " << capacity;
      EXPECT_LE(stream->bytes.size(), capacity);
      stream->release();
    }
    // Slow delivery must not change the result: the stream has to end up with the same bytes as
    // encode gives.
    auto* slow = new MemoryWriteStream(type, SIZE_MAX, 3);
    Utils::Ref<Image::Destination> destination = Image::Destination::create(slow, image.get());
    destination->write();
    EXPECT_TRUE(destination->stored()) << type;
    EXPECT_EQ(slow->bytes, encode(image.get(), type)) << type;
    slow->release();
  }
}

}  // namespace
