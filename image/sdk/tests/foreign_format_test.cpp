// A format of another library, known to jimage only through its virtual operations: copies convert through it
// on every path.
#include <cstdint>

#include "image_testing.h"

namespace {

using namespace ImageTesting;

// One alpha byte a pixel over white, as a display driver might keep a mask.
class AlphaFormat : public Format {
 public:
  // The claimed type only changes what type() answers; the storage stays one byte a pixel whatever
  // is claimed.
  explicit AlphaFormat(Type claimed) : claimed_(claimed) {}

  unsigned int depth() const override { return 8; }
  bool hasAlpha() const override { return true; }
  Type type() const override { return claimed_; }
  Color4b getPixel(unsigned int x, unsigned int y, const Pixmap* pixmap) const override {
    return Color4b(255, 255, 255, *at(x, y, pixmap));
  }
  void* row(unsigned int y, const Pixmap* pixmap) const override { return at(0, y, pixmap); }
  void setPixel(unsigned int x, unsigned int y, const Color4b& color, Pixmap* pixmap) override {
    *at(x, y, pixmap) = static_cast<uint8_t>(color.alpha());
  }
  Image::PixelIterator* createIterator(Pixmap* pixmap, unsigned int mode) override;

  // Reading, writing and row() all find their byte here. In a pixmap with stride 5, pixel (4, 1)
  // is byte 1 * 5 + 4 = 9.
  static uint8_t* at(unsigned int x, unsigned int y, const Pixmap* pixmap) {
    return static_cast<uint8_t*>(pixmap->data()) + y * pixmap->stride() + x;
  }

 private:
  Type claimed_;
};

class AlphaIterator final : public Image::PixelIteratorImpl {
 public:
  AlphaIterator(AlphaFormat* format, Pixmap* pixmap) : PixelIteratorImpl(format, pixmap), x_(0), y_(0) {}

  Color4b get() override { return format()->getPixel(x_, y_, pixmap()); }
  void set(const Color4b& color) override { format()->setPixel(x_, y_, color, pixmap()); }
  bool next() override {
    // After the last column the position moves to the start of the next row. In a 2 x 2 pixmap (1,
    // 1) is followed by (0, 2), where valid() turns false. The test is for equality, so seek needs
    // an x below the width.
    if (++x_ == pixmap()->width()) x_ = 0, ++y_;
    return valid();
  }
  bool valid() override { return y_ < pixmap()->height(); }
  void seek(unsigned int x, unsigned int y) override { x_ = x, y_ = y; }

 private:
  unsigned int x_;
  unsigned int y_;
};

// Defined after AlphaIterator because new needs the complete class. Modes other than 0 get null.
Image::PixelIterator* AlphaFormat::createIterator(Pixmap* pixmap, unsigned int mode) {
  return mode == 0 ? new AlphaIterator(this, pixmap) : nullptr;
}

class ForeignFormatTest : public ::testing::TestWithParam<unsigned int> {
 protected:
  ForeignFormatTest() : alpha_(new AlphaFormat(static_cast<Format::Type>(GetParam()))) {}
  PixmapRef alphaPixmap(unsigned int width, unsigned int height) { return new Pixmap(width, height, alpha_.get()); }

  Utils::Ref<AlphaFormat> alpha_;
};

TEST_P(ForeignFormatTest, CopiesConvertIntoAndOutOfIt) {
  PixmapRef source = owned(4, 4, 10);
  for (unsigned int i = 0; i < 16; ++i) setPixel(source.get(), i % 4, i / 4, Color4b(1, 2, 3, i * 16));
  // From a 4 x 4 source these sizes ask for an equal copy, a halving, and two other reductions,
  // one of them by an uneven factor.
  for (unsigned int size : {4u, 2u, 1u, 3u}) {
    SCOPED_TRACE(size);
    PixmapRef mask = alphaPixmap(size, size);
    ASSERT_EQ(mask->stride(), size);
    source->copyTo(mask.get());
    PixmapRef back = owned(size, size, 10);
    mask->copyTo(back.get());
    // The way back loses nothing, since type 10 stores a full byte for each of the four channels.
    EXPECT_EQ(pixel(back.get(), 0, 0), pixel(mask.get(), 0, 0));
  }
  PixmapRef same = alphaPixmap(4, 4);
  source->copyTo(same.get());
  // Pixel (3, 3) is i = 15 with alpha 15 * 16 = 240. Its colour 1, 2, 3 is not stored and reads
  // back as white.
  EXPECT_EQ(pixel(same.get(), 3, 3), Color4b(255, 255, 255, 240));
  PixmapRef half = alphaPixmap(2, 2);
  source->copyTo(half.get());
  // The block for (1, 1) holds i = 10, 11, 14 and 15, whose alphas average to 800 / 4 = 200.
  EXPECT_EQ(pixel(half.get(), 1, 1).alpha(), (160u + 176 + 224 + 240) / 4);

  PixmapRef palette8 = owned(4, 4, 12);
  // This entry equals pixel (3, 3) exactly, so the copy must find index 1 by colour, even when the
  // source claims type 12 as well.
  palette(palette8.get())->setPaletteEntry(1, Color4b(255, 255, 255, 240));
  same->copyTo(palette8.get());
  EXPECT_EQ(palette(palette8.get())->getIndex(3, 3, palette8.get()), 1u);

  PixmapRef target = alphaPixmap(5, 5);
  target->copyFrom(source.get(), {1, 1});
  // The offset moves source pixel (3, 3) to (4, 4), and source pixel (1, 0), with alpha 16, to (2,
  // 1).
  EXPECT_EQ(pixel(target.get(), 4, 4).alpha(), 240u);
  EXPECT_EQ(pixel(target.get(), 2, 1).alpha(), 16u);
}

// A foreign format may claim a palette type code without being a palette format: no palette is copied.
INSTANTIATE_TEST_SUITE_P(ClaimedTypes, ForeignFormatTest, ::testing::Values(0u, 12u));

}  // namespace
