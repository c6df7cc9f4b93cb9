// Over random sizes and contents and every pair of formats: an equal-size copyTo agrees with a plain loop of
// getPixel and setPixel, and halving with a plain loop of truncated two-by-two averages.
#include <random>

#include "image_testing.h"

namespace {

using namespace ImageTesting;

// Each test gets its own fixture and so its own generator, seeded with a fixed number: the draws,
// and with them any failure, repeat from run to run with the same standard library. Adding or
// moving a draw changes the contents of the pictures after it.
class CopyPropertyTest : public ::testing::Test {
 protected:
  CopyPropertyTest() : random_(2718) {}

  // Gives 0 to n - 1. n must be at least 1, because 0 - 1 wraps to the largest unsigned value.
  unsigned int below(unsigned int n) { return std::uniform_int_distribution<unsigned int>(0, n - 1)(random_); }
  Color4b randomColor() { return Color4b(static_cast<unsigned int>(random_())); }

  // A pixmap of random contents; a palette format gets a random palette.
  PixmapRef randomPixmap(unsigned int width, unsigned int height, unsigned int type) {
    PixmapRef pixmap = owned(width, height, type);
    IndexedColorFormat* const p = palette(pixmap.get());
    if (p) randomizePalette(p);
    for (unsigned int y = 0; y < height; ++y) {
      for (unsigned int x = 0; x < width; ++x) {
        if (p) {
          // The index is written directly instead of being searched by colour, so that any entry
          // can occur, even one whose colour an earlier entry repeats.
          p->setIndex(x, y, below(p->paletteSize()), pixmap.get());
        } else {
          setPixel(pixmap.get(), x, y, randomColor());
        }
      }
    }
    return pixmap;
  }

  void randomizePalette(IndexedColorFormat* p) {
    for (unsigned int i = 0; i < p->paletteSize(); ++i) p->setPaletteEntry(i, randomColor());
  }

  // Two destinations of one type with equal palettes: one for copyTo, one for the reference loop.
  std::pair<PixmapRef, PixmapRef> destinations(unsigned int width, unsigned int height, unsigned int type) {
    PixmapRef first = owned(width, height, type);
    PixmapRef second = owned(width, height, type);
    // A palette type gets a new format object on each creation, so equal palettes have to be
    // copied entry by entry. For the other types the cast gives null and there is nothing to
    // prepare.
    if (IndexedColorFormat* const p = palette(first.get())) {
      randomizePalette(p);
      for (unsigned int i = 0; i < p->paletteSize(); ++i) palette(second.get())->setPaletteEntry(i, p->paletteEntry(i));
    }
    return {first, second};
  }

  // What copyTo's palette step does, spelt out for the reference.
  static void copyPaletteByHand(const Pixmap* source, Pixmap* destination) {
    IndexedColorFormat* const from = palette(source);
    IndexedColorFormat* const to = palette(destination);
    // Only palettes of the same type are copied. From 12 to 13 the destination keeps its own
    // random palette, and the colours go to its nearest entries.
    if (!from || !to || from->type() != to->type()) return;
    for (unsigned int i = 0; i < from->paletteSize(); ++i) to->setPaletteEntry(i, from->paletteEntry(i));
  }

  static void expectSamePixels(const Pixmap* actual, const Pixmap* expected) {
    IndexedColorFormat* const p = palette(actual);
    for (unsigned int y = 0; y < actual->height(); ++y) {
      for (unsigned int x = 0; x < actual->width(); ++x) {
        ASSERT_EQ(pixel(actual, x, y), pixel(expected, x, y)) << x << "," << y;
        // Equal colours do not prove equal indices, since two entries may hold one colour; the
        // indices are therefore compared too. Both pixmaps must be of one type, as destinations
        // makes them.
        if (p) {
          ASSERT_EQ(p->getIndex(x, y, actual), palette(expected)->getIndex(x, y, expected)) << x << "," << y;
        }
      }
    }
  }

  static Color4b blockAverage(const Pixmap* pixmap, unsigned int x, unsigned int y) {
    unsigned int sums[4] = {};
    for (unsigned int v = y; v < y + 2; ++v) {
      for (unsigned int u = x; u < x + 2; ++u) {
        const Color4b c = pixel(pixmap, u, v);
        sums[0] += c.red(), sums[1] += c.green(), sums[2] += c.blue(), sums[3] += c.alpha();
      }
    }
    // Whole-number division drops the remainder: 255, 255, 255 and 254 add up to 1019 and give
    // 254, where rounding would give 255. A sum is at most 4 * 255 = 1020.
    return Color4b(sums[0] / 4, sums[1] / 4, sums[2] / 4, sums[3] / 4);
  }

  std::mt19937 random_;
};

TEST_F(CopyPropertyTest, EqualSizeAgreesWithAPixelLoop) {
  for (unsigned int from = 1; from <= 13; ++from) {
    for (unsigned int to = 1; to <= 13; ++to) {
      for (unsigned int round = 0; round < 3; ++round) {
        const unsigned int width = 1 + below(9);
        const unsigned int height = 1 + below(5);
        SCOPED_TRACE(::testing::Message() << from << " to " << to << ", " << width << " x " << height);
        PixmapRef source = randomPixmap(width, height, from);
        auto [copied, looped] = destinations(width, height, to);
        source->copyTo(copied.get());
        // The palette has to be in place before the loop below, because setPixel chooses an index
        // from the entries as they stand at that moment.
        copyPaletteByHand(source.get(), looped.get());
        for (unsigned int y = 0; y < height; ++y) {
          for (unsigned int x = 0; x < width; ++x) setPixel(looped.get(), x, y, pixel(source.get(), x, y));
        }
        expectSamePixels(copied.get(), looped.get());
      }
    }
  }
}

TEST_F(CopyPropertyTest, HalvingAgreesWithAnAveragingLoop) {
  for (unsigned int from = 1; from <= 13; ++from) {
    for (unsigned int to = 1; to <= 13; ++to) {
      for (unsigned int round = 0; round < 2; ++round) {
        const unsigned int width = 1 + below(6);
        const unsigned int height = 1 + below(4);
        SCOPED_TRACE(::testing::Message() << from << " to " << to << ", " << width << " x " << height);
        // Both sides are exactly doubled, so each destination pixel has a full block: (1, 0)
        // averages columns 2 and 3 of rows 0 and 1.
        PixmapRef source = randomPixmap(2 * width, 2 * height, from);
        auto [copied, looped] = destinations(width, height, to);
        source->copyTo(copied.get());
        copyPaletteByHand(source.get(), looped.get());
        for (unsigned int y = 0; y < height; ++y) {
          for (unsigned int x = 0; x < width; ++x) {
            setPixel(looped.get(), x, y, blockAverage(source.get(), 2 * x, 2 * y));
          }
        }
        expectSamePixels(copied.get(), looped.get());
      }
    }
  }
}

}  // namespace
