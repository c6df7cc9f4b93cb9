#include "jimage/pixmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "jimage/indexed_color_format.h"
#include "jimage/pixel_iterator.h"
#include "resample.h"

namespace Image {

// Owned pixels: one block from the global allocation, shared by the pixmaps copied from its owner and freed
// by the last of them.
class PixelBlock : public Utils::Object {
 public:
  explicit PixelBlock(std::size_t size) : bytes_(new (std::nothrow) uint8_t[size]) {}
  PixelBlock(const PixelBlock&) = delete;
  PixelBlock& operator=(const PixelBlock&) = delete;

  uint8_t* bytes() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

namespace {

constexpr unsigned int kRunLength = 512;

// Moves every colour the source iterator gives into the destination iterator, in runs.
void moveRuns(PixelIterator* source, PixelIterator* destination) {
  Maths::Color4b buffer[kRunLength];
  while (const unsigned int n = source->getRun(buffer, kRunLength)) destination->setRun(buffer, n);
}

// Converts through a source iterator in `sourceMode` and a single-pixel destination iterator.
void convertThroughIterators(const Pixmap* source, Pixmap* destination, unsigned int sourceMode) {
  Pixmap* const reading = const_cast<Pixmap*>(source);
  std::unique_ptr<PixelIterator> from(source->format()->createIterator(reading, sourceMode));
  std::unique_ptr<PixelIterator> to(destination->format()->createIterator(destination, 0));
  if (from && to) moveRuns(from.get(), to.get());
}

// When both are palette formats of the same type but different objects, the destination takes the source's
// palette.
void copyPalette(const Format* source, Format* destination) {
  const Format::Type type = destination->type();
  if ((type != Format::Pal8 && type != Format::Pal4) || type != source->type() || source == destination) return;
  const auto* from = dynamic_cast<const IndexedColorFormat*>(source);
  auto* to = dynamic_cast<IndexedColorFormat*>(destination);
  if (!from || !to) return;
  for (unsigned int i = 0; i < from->paletteSize(); ++i) to->setPaletteEntry(i, from->paletteEntry(i));
}

bool isEmpty(const Pixmap* pixmap) { return pixmap->width() == 0 || pixmap->height() == 0; }

// How many of `count` source columns (rows) land inside `size` from the offset `at` on.
unsigned int landingCount(unsigned int count, unsigned int at, unsigned int size) {
  return at < size ? std::min(count, size - at) : 0;
}

}  // namespace

Pixmap::Pixmap(unsigned int width, unsigned int height, Format* format)
    : width_(static_cast<unsigned short>(width)),
      height_(static_cast<unsigned short>(height)),
      stride_(0),
      format_(format),
      data_(nullptr) {
  init();
}

Pixmap::Pixmap(unsigned int width, unsigned int height, unsigned int stride, void* data, Format* format)
    : width_(static_cast<unsigned short>(width)),
      height_(static_cast<unsigned short>(height)),
      stride_(stride),
      format_(format),
      data_(data) {}

Pixmap::Pixmap(const Pixmap& other) = default;
Pixmap& Pixmap::operator=(const Pixmap& other) = default;
Pixmap::~Pixmap() = default;

// The block's size is computed in 64 bits: height · stride exceeds 32 bits for the largest pixmaps.
void Pixmap::init() {
  stride_ = static_cast<unsigned int>((static_cast<uint64_t>(format_->depth()) * width_ + 7) / 8);
  Utils::Ref<PixelBlock> block = new PixelBlock(static_cast<std::size_t>(height_) * stride_);
  if (block->bytes()) {
    ownedPixels_ = block;
    data_ = block->bytes();
  } else {
    width_ = height_ = 0;
    stride_ = 0;
  }
}

void Pixmap::copyTo(Pixmap* destination) const {
  if (isEmpty(this) || isEmpty(destination)) return;
  copyPalette(format(), destination->format());
  const unsigned int dw = destination->width();
  const unsigned int dh = destination->height();
  if (width_ == dw && height_ == dh) {
    convertThroughIterators(this, destination, 0);
  } else if (width_ == 2 * dw && height_ == 2 * dh) {
    convertThroughIterators(this, destination, 1);
  } else if (width_ % dw == 0 && height_ % dh == 0) {
    boxFilter(this, destination);
  } else {
    areaResample(this, destination);
  }
}

void Pixmap::copyFrom(Pixmap* source, const Maths::Vec2<unsigned int>& at) {
  copyPalette(source->format(), format());
  const unsigned int columns = landingCount(source->width(), at.x, width_);
  const unsigned int rows = landingCount(source->height(), at.y, height_);
  Format* const from = source->format();
  Format* const to = format();
  for (unsigned int y = 0; y < rows; ++y) {
    for (unsigned int x = 0; x < columns; ++x) to->setPixel(at.x + x, at.y + y, from->getPixel(x, y, source), this);
  }
}

}  // namespace Image
