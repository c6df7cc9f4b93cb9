// Pixmap copies against a plain hand-written loop for each case and against pixman, in one run, on 2048 x 2048
// pictures: types 10 -> 5 and 4 -> 10 at equal size, halving to 1024 x 1024, type 5 into an 8-bit palette,
// and a rescale to 1536 x 1536. MPixel/s counts destination pixels.
//
// The peers: pixman converts with PIXMAN_OP_SRC; it halves with a bilinear filter sampling each destination
// pixel's centre, which lies between four source pixels, so that it too takes the mean of each block; it
// rescales with a separable box convolution (area averaging); it maps into its 8-bit palette format through a
// table of 15-bit colours filled beforehand with the same nearest-entry search.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "jimage/format.h"
#include "jimage/indexed_color_format.h"
#include "jimage/pixmap.h"

namespace {

using Image::Format;
using Image::Pixmap;
using Maths::Color4b;

// Times image copies and scalings by three routes that do the same job: the pixmap's copyTo, a
// plain loop and pixman. Each benchmark first builds its source and destination, then repeats only
// the conversion inside the timed loop, and last reports its rate through countPixels. All sources
// come from fixed seeds, so the routes meet the same pixels in every run. The gradient picture is
// made once and shared read-only by reference; the pixman cases take a copy, as pixman wants a
// writable pointer. Transform, filter and palette must be set on a pixman image before
// compositeWithPixman runs.
constexpr unsigned int kSide = 2048;

// A picture with smooth regions and detail: gradients crossed by a random pattern of 64 colours, as a texture
// that is converted or reduced on loading would look.
uint32_t pictureColor(unsigned int x, unsigned int y, std::mt19937& random) {
  // One draw per pixel, so the picture depends on the order of the calls as well as on the seed.
  const uint32_t pattern = random() % 64;
  // The mask wraps the sum within its byte: at x = 2047 with pattern 63, 255 + 63 = 318 becomes
  // 62. Without it an overflowing blue would spill into the green bits.
  const uint32_t red = (x / 8 + pattern) & 0xFF;
  const uint32_t green = (y / 8) & 0xFF;
  const uint32_t blue = ((x + y) / 16 + pattern * 2) & 0xFF;
  // For x = 80, y = 160 and pattern 3 the channels are red 13, green 20 and blue 15 + 6 = 21,
  // packed as 0xFF0D1415.
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// The picture as type-10 words (the memory image of Maths::Color4b).
const std::vector<uint32_t>& picture() {
  // A function-local static: the first call fills it and later calls only hand out the reference,
  // so no benchmark pays for it inside its loop once it has fetched the picture.
  static const std::vector<uint32_t> words = [] {
    std::mt19937 random(7);
    std::vector<uint32_t> v(kSide * kSide);
    for (unsigned int y = 0; y < kSide; ++y) {
      for (unsigned int x = 0; x < kSide; ++x) v[y * kSide + x] = pictureColor(x, y, random);
    }
    return v;
  }();
  return words;
}

// The picture quantised to the 64-colour palette below, so that palette conversion meets recurring colours.
Color4b paletteColor(unsigned int i) { return Color4b((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF, 255); }

// Writes the shared picture through the format's own setPixel, so that the same colours end up in
// whatever layout the type number selects. The number is cast unchecked and must be a value of
// Format::Type.
Utils::Ref<Pixmap> picturePixmap(unsigned int type) {
  Utils::Ref<Pixmap> pixmap = new Pixmap(kSide, kSide, Format::create(static_cast<Format::Type>(type)));
  const std::vector<uint32_t>& words = picture();
  for (unsigned int y = 0; y < kSide; ++y) {
    for (unsigned int x = 0; x < kSide; ++x) pixmap->format()->setPixel(x, y, Color4b(words[y * kSide + x]), pixmap.get());
  }
  return pixmap;
}

// Each 64 x 64 block draws from four neighbouring palette indices (modulo 64). At x = 130, y = 70
// the base is 2 * 7 + 1 * 3 = 17, so the pixel takes one of the colours 17 to 20. Few colours in
// any stretch of a row is what makes remembering recent colours pay off.
Utils::Ref<Pixmap> palettePicturePixmap() {
  Utils::Ref<Pixmap> pixmap = new Pixmap(kSide, kSide, Format::create(Format::Rgba8888));
  std::mt19937 random(11);
  for (unsigned int y = 0; y < kSide; ++y) {
    for (unsigned int x = 0; x < kSide; ++x) {
      const unsigned int region = ((x / 64) * 7 + (y / 64) * 3 + random() % 4) % 64;
      pixmap->format()->setPixel(x, y, paletteColor(region), pixmap.get());
    }
  }
  return pixmap;
}

// The first 64 entries are the very colours of palettePicturePixmap, so each of its pixels has an
// exact match. Since 37 is odd, i * 37 modulo 256 gives a different red for each of the 256
// entries, and no two entries are equal.
Utils::Ref<Image::IndexedColorFormat> palette256() {
  Utils::Ref<Image::IndexedColorFormat> format = Image::IndexedColorFormat::create(Format::Pal8);
  for (unsigned int i = 0; i < 256; ++i) format->setPaletteEntry(i, paletteColor(i));
  return format;
}

// The value is the work of one iteration; the flag makes the library multiply it by the iteration
// count and divide by the time. A 2048 x 2048 destination counts 4.194304, so 4 ms per iteration
// shows as about 1049 MPixel/s.
void countPixels(benchmark::State& state, unsigned int width, unsigned int height) {
  state.counters["MPixel/s"] = benchmark::Counter(width * static_cast<double>(height) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The destination is allocated once, ahead of the loop, so only the copy is timed. A side other
// than the source's makes copyTo scale as well as convert.
void copyWithJimage(benchmark::State& state, const Utils::Ref<Pixmap>& source, unsigned int side,
                    Format* destinationFormat) {
  Utils::Ref<Pixmap> destination = new Pixmap(side, side, destinationFormat);
  for (auto _ : state) {
    source->copyTo(destination.get());
    // Publishing the data pointer and then clobbering memory makes the compiler treat the written
    // pixels as read, so it can't drop the stores of an iteration that the next one overwrites.
    benchmark::DoNotOptimize(destination->data());
    benchmark::ClobberMemory();
  }
  countPixels(state, side, side);
}

// ---- pixman --------------------------------------------------------------------------------------------------

struct PixmanImage {
  // Wraps the caller's buffer without owning it, so the buffer must outlive this object; the
  // benchmarks declare their vectors first for that reason. The stride is in bytes and pixman
  // needs it to be a multiple of 4, which holds here for 4, 3 and 1 bytes per pixel, as the sides
  // are multiples of 4.
  PixmanImage(pixman_format_code_t format, unsigned int side, void* bits, unsigned int stride)
      : image(pixman_image_create_bits(format, side, side, static_cast<uint32_t*>(bits), stride)) {}
  ~PixmanImage() { pixman_image_unref(image); }
  // A copy would hold the same pointer, and the two destructors would then drop one reference
  // twice.
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
  pixman_image_t* image;
};

// Size and origin refer to the destination; which source pixels are read follows from the
// transform and filter already set on the source. With no transform the pixels map one to one.
void compositeWithPixman(benchmark::State& state, pixman_image_t* source, pixman_image_t* destination,
                         unsigned int side) {
  for (auto _ : state) {
    // PIXMAN_OP_SRC replaces the destination instead of blending with it, so what the previous
    // iteration left there has no influence. The null argument means no mask.
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, side, side);
    benchmark::ClobberMemory();
  }
  countPixels(state, side, side);
}

// A pixman transform leads from destination to source coordinates, so the factor is source side
// over destination side: 2.0 for 1024 and about 1.3333 for 1536. The local transform may go out of
// scope, as pixman keeps its own copy.
void scaleSource(pixman_image_t* source, unsigned int side) {
  pixman_transform_t transform;
  const pixman_fixed_t scale = pixman_double_to_fixed(static_cast<double>(kSide) / side);
  pixman_transform_init_scale(&transform, scale, scale);
  pixman_image_set_transform(source, &transform);
}

// ---- Hand-written loops --------------------------------------------------------------------------------------

uint32_t exchangeRedBlue(uint32_t w) { return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16); }

// Averages all four channels at once by keeping two bytes per word in 16-bit lanes. Four bytes add
// up to at most 1020, so no lane overflows into its neighbour. The result is rounded down: 10, 11,
// 12 and 14 sum to 47 and give 11.
uint32_t averageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  constexpr uint32_t kLanes = 0x00FF00FFu;
  const uint32_t low = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes);
  const uint32_t high = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes);
  // The shift moves the two lowest bits of the upper lane into the top of the lower one; the mask
  // removes them before the halves are joined.
  return ((low >> 2) & kLanes) | (((high >> 2) & kLanes) << 8);
}

// Distance is the sum of the absolute differences of the four bytes, alpha included, so palette
// and color must share one channel order. The strict comparison keeps the lowest index on a tie.
// The palette must hold 256 entries.
unsigned int nearestEntry(const uint32_t* palette, uint32_t color) {
  unsigned int best = 0;
  unsigned int bestDistance = ~0u;
  for (unsigned int i = 0; i < 256; ++i) {
    unsigned int d = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      d += std::abs(static_cast<int>((palette[i] >> shift) & 0xFF) - static_cast<int>((color >> shift) & 0xFF));
    }
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// The area filter on type-10 words, in single precision.
void areaResampleByHand(const uint32_t* source, unsigned int sourceSide, uint32_t* destination, unsigned int side) {
  // With 2048 to 1536 the scale is 1.3333. Destination column 1 covers source 1.3333 to 2.6667, so
  // source columns 1 and 2 each count with width 0.6667.
  const float scale = static_cast<float>(sourceSide) / static_cast<float>(side);
  const float edge = static_cast<float>(sourceSide);
  for (unsigned int y = 0; y < side; ++y) {
    const float top = static_cast<float>(y) * scale;
    // Rounding could carry the product past the last source row; the clamp keeps the row index
    // below sourceSide. The right edge is treated likewise.
    const float bottom = std::min(static_cast<float>(y + 1) * scale, edge);
    for (unsigned int x = 0; x < side; ++x) {
      const float left = static_cast<float>(x) * scale;
      const float right = std::min(static_cast<float>(x + 1) * scale, edge);
      float sum[4] = {};
      float total = 0.0f;
      // The first step goes from the possibly fractional top to the next whole row, later ones
      // advance a full row, and h is the part of the row inside the box.
      for (float v = top; v < bottom; v = std::floor(v) + 1.0f) {
        const float h = std::min(std::floor(v) + 1.0f, bottom) - v;
        const uint32_t* row = source + static_cast<unsigned int>(v) * sourceSide;
        for (float u = left; u < right; u = std::floor(u) + 1.0f) {
          const float weight = (std::min(std::floor(u) + 1.0f, right) - u) * h;
          const uint32_t word = row[static_cast<unsigned int>(u)];
          for (int c = 0; c < 4; ++c) sum[c] += static_cast<float>((word >> (8 * c)) & 0xFF) * weight;
          total += weight;
        }
      }
      uint32_t packed = 0;
      for (int c = 0; c < 4; ++c) {
        // Dividing by the weights actually added, not by the nominal area, cancels their rounding
        // errors, so a uniform area keeps its colour.
        const float channel = std::nearbyint(sum[c] / total);
        // A value of 256 would carry into the next channel's byte, hence the limit before the
        // shift.
        packed |= static_cast<uint32_t>(std::min(channel, 255.0f)) << (8 * c);
      }
      destination[y * side + x] = packed;
    }
  }
}

// ---- Type 10 -> 5 ------------------------------------------------------------------------------------------

void BM_Bgra8888ToRgba8888_Jimage(benchmark::State& state) {
  copyWithJimage(state, picturePixmap(10), kSide, Format::create(Format::Rgba8888));
}

void BM_Bgra8888ToRgba8888_Hand(benchmark::State& state) {
  const std::vector<uint32_t>& source = picture();
  std::vector<uint32_t> destination(source.size());
  for (auto _ : state) {
    // Alpha and green stay in place while red and blue trade bytes: 0xFF0D1415 becomes 0xFF15140D.
    for (std::size_t i = 0; i < source.size(); ++i) destination[i] = exchangeRedBlue(source[i]);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, kSide, kSide);
}

void BM_Bgra8888ToRgba8888_Pixman(benchmark::State& state) {
  std::vector<uint32_t> source = picture();
  std::vector<uint32_t> destination(source.size());
  // The pixman names list channels from the high bits down: a8r8g8b8 is 0xAARRGGBB, and a8b8g8r8
  // has red and blue exchanged, matching the hand-written loop.
  PixmanImage from(PIXMAN_a8r8g8b8, kSide, source.data(), 4 * kSide);
  PixmanImage to(PIXMAN_a8b8g8r8, kSide, destination.data(), 4 * kSide);
  compositeWithPixman(state, from.image, to.image, kSide);
}

// ---- Type 4 -> 10 ------------------------------------------------------------------------------------------

std::vector<uint8_t> rgbBytes() {
  // Unpacks each word into bytes red, green, blue and drops alpha: 0xFF0D1415 becomes 0D 14 15.
  const std::vector<uint32_t>& words = picture();
  std::vector<uint8_t> bytes(3 * words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    bytes[3 * i] = static_cast<uint8_t>(words[i] >> 16);
    bytes[3 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    bytes[3 * i + 2] = static_cast<uint8_t>(words[i]);
  }
  return bytes;
}

void BM_Rgb888ToBgra8888_Jimage(benchmark::State& state) {
  copyWithJimage(state, picturePixmap(4), kSide, Format::create(Format::Bgra8888));
}

void BM_Rgb888ToBgra8888_Hand(benchmark::State& state) {
  const std::vector<uint8_t> source = rgbBytes();
  std::vector<uint32_t> destination(kSide * kSide);
  for (auto _ : state) {
    for (std::size_t i = 0; i < destination.size(); ++i) {
      const uint8_t* p = &source[3 * i];
      // The source has no alpha, so each pixel is made opaque.
      destination[i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, kSide, kSide);
}

void BM_Rgb888ToBgra8888_Pixman(benchmark::State& state) {
  std::vector<uint8_t> source = rgbBytes();
  std::vector<uint32_t> destination(kSide * kSide);
  // With blue in the high bits, red comes first in memory on a little-endian machine, which is the
  // order rgbBytes writes.
  PixmanImage from(PIXMAN_b8g8r8, kSide, source.data(), 3 * kSide);
  PixmanImage to(PIXMAN_a8r8g8b8, kSide, destination.data(), 4 * kSide);
  compositeWithPixman(state, from.image, to.image, kSide);
}

// ---- Halving ---------------------------------------------------------------------------------------------------

constexpr unsigned int kHalf = kSide / 2;

void BM_Halve_Jimage(benchmark::State& state) {
  copyWithJimage(state, picturePixmap(10), kHalf, Format::create(Format::Bgra8888));
}

void BM_Halve_Hand(benchmark::State& state) {
  const std::vector<uint32_t>& source = picture();
  std::vector<uint32_t> destination(kHalf * kHalf);
  for (auto _ : state) {
    for (unsigned int y = 0; y < kHalf; ++y) {
      // Destination row y takes source rows 2y and 2y + 1, so y = 3 reads rows 6 and 7.
      const uint32_t* low = &source[2 * y * kSide];
      const uint32_t* high = low + kSide;
      for (unsigned int x = 0; x < kHalf; ++x) {
        destination[y * kHalf + x] = averageOfFour(low[2 * x], low[2 * x + 1], high[2 * x], high[2 * x + 1]);
      }
    }
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, kHalf, kHalf);
}

void BM_Halve_Pixman(benchmark::State& state) {
  std::vector<uint32_t> source = picture();
  std::vector<uint32_t> destination(kHalf * kHalf);
  PixmanImage from(PIXMAN_a8r8g8b8, kSide, source.data(), 4 * kSide);
  PixmanImage to(PIXMAN_a8r8g8b8, kHalf, destination.data(), 4 * kHalf);
  // At factor 2 the first destination centre 0.5 lands on 1.0, the border of source pixels 0 and
  // 1, so the bilinear weights are one half each way.
  scaleSource(from.image, kHalf);
  pixman_image_set_filter(from.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  compositeWithPixman(state, from.image, to.image, kHalf);
}

// ---- Type 5 -> 12 ------------------------------------------------------------------------------------------

void BM_Rgba8888ToPal8_Jimage(benchmark::State& state) {
  Utils::Ref<Image::IndexedColorFormat> format = palette256();
  copyWithJimage(state, palettePicturePixmap(), kSide, format.get());
}

// The same search and the same 37-slot memory of recent colours, written out over plain arrays.
void BM_Rgba8888ToPal8_Hand(benchmark::State& state) {
  Utils::Ref<Pixmap> pixmap = palettePicturePixmap();
  // Read as one run of 2048 * 2048 words, which relies on the pixmap's rows following each other
  // without gaps.
  const uint32_t* source = static_cast<const uint32_t*>(pixmap->data());
  Utils::Ref<Image::IndexedColorFormat> format = palette256();
  uint32_t palette[256];
  for (unsigned int i = 0; i < 256; ++i) palette[i] = format->paletteEntry(i).value();
  std::vector<uint8_t> destination(kSide * kSide);
  for (auto _ : state) {
    // The memory starts empty in every iteration, so each one repeats the same number of searches.
    uint32_t cachedColor[37] = {};
    int cachedIndex[37];
    // Index -1 marks an unused slot; the zeroed colour can't do so, because 0 is itself a possible
    // colour word.
    std::fill(cachedIndex, cachedIndex + 37, -1);
    for (std::size_t i = 0; i < destination.size(); ++i) {
      // Brings the pixel into the channel order of the palette words before it is compared with
      // them.
      const uint32_t color = exchangeRedBlue(source[i]);
      const unsigned int slot = color % 37;
      // Each colour has just one slot, so colours 5 and 42 both fall into slot 5 and evict each
      // other. The 256-entry search runs only when the slot is empty or holds another colour.
      if (cachedIndex[slot] < 0 || cachedColor[slot] != color) {
        cachedColor[slot] = color;
        cachedIndex[slot] = static_cast<int>(nearestEntry(palette, color));
      }
      destination[i] = static_cast<uint8_t>(cachedIndex[slot]);
    }
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, kSide, kSide);
}

void BM_Rgba8888ToPal8_Pixman(benchmark::State& state) {
  Utils::Ref<Pixmap> pixmap = palettePicturePixmap();
  std::vector<uint32_t> source(kSide * kSide);
  std::memcpy(source.data(), pixmap->data(), 4 * source.size());
  Utils::Ref<Image::IndexedColorFormat> format = palette256();
  // pixman stores only the pointer to this table, so it must outlive the image; static storage
  // also keeps its 32768-entry map off the stack.
  static pixman_indexed_t indexed;
  indexed.color = 1;
  for (unsigned int i = 0; i < 256; ++i) indexed.rgba[i] = format->paletteEntry(i).value();
  // Fills the map from every 15-bit colour to a palette index, outside the timed loop. Repeating
  // the top bits widens 5 bits to 8 over the full range: 31 becomes 248 | 7 = 255 and 16 becomes
  // 128 | 4 = 132. Channel values 132 and 135 both reduce to 16, so this route can pick another
  // entry than a search on the full colour.
  for (uint32_t rgb15 = 0; rgb15 < 32768; ++rgb15) {
    const uint32_t r = (rgb15 >> 10) & 31, g = (rgb15 >> 5) & 31, b = rgb15 & 31;
    const uint32_t color = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    indexed.ent[rgb15] = static_cast<pixman_index_type>(nearestEntry(indexed.rgba, color));
  }
  std::vector<uint8_t> destination(kSide * kSide);
  PixmanImage from(PIXMAN_a8b8g8r8, kSide, source.data(), 4 * kSide);
  PixmanImage to(PIXMAN_c8, kSide, destination.data(), kSide);
  pixman_image_set_indexed(to.image, &indexed);
  compositeWithPixman(state, from.image, to.image, kSide);
}

// ---- Rescale to 1536 x 1536 ------------------------------------------------------------------------------

constexpr unsigned int kRescaled = 1536;

void BM_Rescale_Jimage(benchmark::State& state) {
  copyWithJimage(state, picturePixmap(10), kRescaled, Format::create(Format::Bgra8888));
}

void BM_Rescale_Hand(benchmark::State& state) {
  const std::vector<uint32_t>& source = picture();
  std::vector<uint32_t> destination(kRescaled * kRescaled);
  for (auto _ : state) {
    // One call recomputes the whole destination, reading the shared picture without changing it.
    areaResampleByHand(source.data(), kSide, destination.data(), kRescaled);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  countPixels(state, kRescaled, kRescaled);
}

void BM_Rescale_Pixman(benchmark::State& state) {
  std::vector<uint32_t> source = picture();
  std::vector<uint32_t> destination(kRescaled * kRescaled);
  PixmanImage from(PIXMAN_a8r8g8b8, kSide, source.data(), 4 * kSide);
  PixmanImage to(PIXMAN_a8r8g8b8, kRescaled, destination.data(), 4 * kRescaled);
  scaleSource(from.image, kRescaled);
  // The box has to be as wide as one destination pixel measured in source pixels, so the filter
  // takes the same factor as the transform.
  const pixman_fixed_t scale = pixman_double_to_fixed(static_cast<double>(kSide) / kRescaled);
  int count = 0;
  // Returns a malloc'ed table and puts its length in count. The two final arguments are bits of
  // subpixel position, giving 16 phases along each axis.
  pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
      &count, scale, scale, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
  pixman_image_set_filter(from.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
  // Setting the filter copied the parameters, so the table can go before the compositing starts.
  std::free(parameters);
  compositeWithPixman(state, from.image, to.image, kRescaled);
}

}  // namespace

// Benchmarks run in the order of registration, so the routes for one conversion appear next to
// each other in the output.
BENCHMARK(BM_Bgra8888ToRgba8888_Jimage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bgra8888ToRgba8888_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bgra8888ToRgba8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb888ToBgra8888_Jimage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb888ToBgra8888_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb888ToBgra8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halve_Jimage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halve_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halve_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgba8888ToPal8_Jimage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgba8888ToPal8_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgba8888ToPal8_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rescale_Jimage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rescale_Hand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rescale_Pixman)->Unit(benchmark::kMillisecond);
