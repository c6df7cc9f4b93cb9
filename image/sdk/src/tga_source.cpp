// Colour-map entries go into the palette as far as it reaches; a map in a true-colour image is skipped.
// Indices past the palette read as the zero colour (a palette destination keeps its entry nearest to it).
// Run-length packets run on into the next row and stop at the image's last pixel; nothing is written outside
// the destination.
#include "tga_source.h"

#include "codec_support.h"
#include "pixel_limit.h"

namespace Image {

namespace {

// Grey image types decode one byte a pixel, whatever pixelDepth_ holds.
constexpr unsigned int kGreyDepth = 8;

enum ImageType : unsigned int {
  ColourMapped = 1,
  TrueColour = 2,
  Grey = 3,
  RunLengthColourMapped = 9,
  RunLengthTrueColour = 10,
  RunLengthGrey = 11,
};

// Low byte first: the bytes 0x40, 0x01 give 64 + 256 = 320.
unsigned int word(const uint8_t* at) { return at[0] | at[1] << 8; }

}  // namespace

// Parses the header and the colour map, leaving input_ at the first pixel for read(). Each early
// return leaves valid_ false, and width() and height() then report 0.
TGASource::TGASource(Net::ReadStream* stream) : stream_(stream), input_(stream) {
  if (stream_) stream_->addRef();
  // The last header byte used is header[16], so at least 17 bytes must be there.
  if (input_.fill() <= 16) return;
  const uint8_t* header = input_.buffered();
  const unsigned int identificationLength = header[0];
  hasColourMap_ = header[1] != 0;
  imageType_ = header[2];
  const unsigned int colourMapLength = word(header + 5);
  const unsigned int entryBits = header[7];
  width_ = word(header + 12);
  height_ = word(header + 14);
  pixelDepth_ = header[16];
  if (!withinPixelLimit("TGA", width_, height_)) return;
  // Has to come before readColourMap, which fills the palette of the format chosen here.
  choose(colourMapLength);
  // The identification field has a variable length: with 10 bytes of it, the colour map or the
  // pixels begin at 28.
  input_.skipTo(kHeaderSize + identificationLength);
  if (hasColourMap_ && colourMapLength != 0) readColourMap(colourMapLength, entryBits);
  valid_ = !input_.atEnd() && width_ != 0 && height_ != 0 && format_.get() != nullptr;
}

// A slice-wise read given up before its end still has its iterator, which goes here.
TGASource::~TGASource() {
  delete iterator_;
  if (stream_) stream_->release();
}

// Picks the format closest to the stored pixels. Combinations not listed leave format_ empty,
// which makes the source invalid.
void TGASource::choose(unsigned int colourMapLength) {
  if (pixelDepth_ == 4 && hasColourMap_) {
    format_ = IndexedColorFormat::create(Format::Pal4);
  } else if (pixelDepth_ == 8 && hasColourMap_) {
    // A map of up to 16 entries fits a 4-bit palette although the file spends a byte on each
    // index; readIndices handles the indices that don't fit.
    format_ = IndexedColorFormat::create(colourMapLength <= 16 ? Format::Pal4 : Format::Pal8);
  } else if (pixelDepth_ == 8 && (imageType_ == Grey || imageType_ == RunLengthGrey)) {
    format_ = Format::create(Format::Grey);
  } else if (pixelDepth_ == 16) {
    format_ = Format::create(Format::Rgba5551);
  } else if (pixelDepth_ == 24) {
    format_ = Format::create(Format::Rgb888);
  } else if (pixelDepth_ == 32) {
    format_ = Format::create(Format::Rgba8888);
  }
  // Null for the formats without a palette; readColourMap and read() test it for that reason.
  palette_ = dynamic_cast<IndexedColorFormat*>(format_.get());
}

void TGASource::readColourMap(unsigned int length, unsigned int entryBits) {
  // Without a palette nothing is kept and the whole map is skipped. With a palette of 256 entries
  // and a map of 300 at 24 bits, 256 are stored and 44 · 3 = 132 bytes skipped.
  const unsigned int kept = palette_ ? (length < palette_->paletteSize() ? length : palette_->paletteSize()) : 0;
  for (unsigned int i = 0; i < kept && !input_.atEnd(); ++i) palette_->setPaletteEntry(i, decodeColour(entryBits));
  input_.skip(static_cast<uint64_t>(length - kept) * ((entryBits + 7) / 8));
}

// Takes one colour of the given depth from input_ and moves past it; a depth not listed gives the
// default colour and consumes nothing.
Maths::Color4b TGASource::decodeColour(unsigned int bits) {
  switch (bits) {
    case 8: {
      const unsigned int grey = input_.byte();
      return Maths::Color4b(grey, grey, grey, 255);
    }
    case 16: {
      const unsigned int value = input_.word();
      // Five-bit channels are shifted up without filling the low bits, so a full 31 becomes 248.
      // The top bit is ignored: 0x7C00 gives red 248, green 0, blue 0, alpha 255.
      return Maths::Color4b(((value >> 10) & 31) << 3, ((value >> 5) & 31) << 3, (value & 31) << 3, 255);
    }
    case 24:
    case 32: {
      // The bytes lie in the order blue, green, red, alpha. Separate statements fix the order of
      // the reads, which the arguments of a single call would leave open.
      const unsigned int blue = input_.byte();
      const unsigned int green = input_.byte();
      const unsigned int red = input_.byte();
      const unsigned int alpha = bits == 32 ? input_.byte() : 255;
      return Maths::Color4b(red, green, blue, alpha);
    }
    default:
      return Maths::Color4b();
  }
}

// True means that there is nothing more to read, which includes failure: a caller tells the two
// apart by valid(). Only readSlice can return false, asking for another call.
bool TGASource::read(Pixmap* destination, unsigned int rows) {
  if (!valid_) return true;
  if (!fitsImage(destination, width_, height_)) {
    // A destination that doesn't fit ends the source for good, not just this call.
    valid_ = false;
    return true;
  }
  switch (imageType_) {
    case ColourMapped:
    case RunLengthColourMapped:
      if (palette_) readIndices(destination, imageType_ == RunLengthColourMapped);
      return true;
    case TrueColour:
    case Grey:
      return readSlice(destination, rows);
    case RunLengthTrueColour:
    case RunLengthGrey:
      readColours(destination);
      return true;
    default:
      if (input_.atEnd()) valid_ = false;
      return true;
  }
}

// Decodes up to `rows` rows, or the whole image for 0, and keeps its place in iterator_ between
// calls. The iterator belongs to the destination of the first call, so that pixmap must stay alive
// and be passed again until true comes back.
bool TGASource::readSlice(Pixmap* destination, unsigned int rows) {
  if (!iterator_) iterator_ = destination->format()->createIterator(destination, 0);
  if (!iterator_) return true;
  const unsigned int depth = imageType_ == Grey ? kGreyDepth : pixelDepth_;
  // Counted in pixels: a width of 100 and 8 rows give 800. The row count is the caller's, hence
  // the product in 64 bits.
  uint64_t budget = static_cast<uint64_t>(width_) * (rows == 0 ? height_ : rows);
  bool more = iterator_->valid();
  while (budget > 0 && more && !input_.atEnd()) {
    iterator_->set(decodeColour(depth));
    more = iterator_->next();
    --budget;
  }
  // More slices follow only if this one was filled and both pixels and input remain. Input that
  // ends early also finishes the image, leaving the rest of the destination as it was.
  if (budget == 0 && more && !input_.atEnd()) return false;
  delete iterator_;
  iterator_ = nullptr;
  return true;
}

// Decodes the whole image in one call. A destination of the same palette type keeps the indices
// and receives the palette; any other gets each index looked up as a colour.
void TGASource::readIndices(Pixmap* destination, bool runLength) {
  Format* target = destination->format();
  auto* indexed = target->type() == format_->type() ? dynamic_cast<IndexedColorFormat*>(target) : nullptr;
  // The destination may use this source's own format object, whose palette needs no copy.
  if (indexed && indexed != palette_) {
    for (unsigned int i = 0; i < palette_->paletteSize(); ++i) indexed->setPaletteEntry(i, palette_->paletteEntry(i));
  }
  const unsigned int size = palette_->paletteSize();
  // Looked up after the palette copy, since the answer depends on the entries the destination then
  // holds.
  const unsigned int outside = indexed ? zeroColourIndex(*indexed) : 0;
  unsigned int x = 0;
  unsigned int y = 0;
  auto store = [&](unsigned int index) {
    if (indexed) {
      indexed->setIndex(x, y, index < size ? index : outside, destination);
    } else {
      target->setPixel(x, y, index < size ? palette_->paletteEntry(index) : Maths::Color4b(), destination);
    }
    // Position advances per pixel, not per packet: at width 100, a run of 20 begun at x = 90 puts
    // 10 pixels in this row and 10 in the next.
    if (++x == width_) {
      x = 0;
      ++y;
    }
  };
  while (y < height_ && !input_.atEnd()) {
    unsigned int count = 1;
    bool repeated = false;
    if (runLength) {
      const unsigned int packet = input_.byte();
      // The low seven bits hold the count less one, the top bit marks a run: 0x83 repeats one
      // index 4 times, 0x03 is followed by 4 separate indices.
      count = (packet & 127) + 1;
      repeated = (packet & 128) != 0;
    }
    // A run stores its index once, so it is read before the loop.
    unsigned int index = repeated ? input_.byte() : 0;
    for (unsigned int i = 0; i < count && y < height_; ++i) store(repeated ? index : input_.byte());
  }
}

// Same packets as in readIndices, but with whole colours. The image is finished within the call,
// so the iterator is local and not kept in iterator_.
void TGASource::readColours(Pixmap* destination) {
  PixelIterator* iterator = destination->format()->createIterator(destination, 0);
  if (!iterator) return;
  const unsigned int depth = imageType_ == RunLengthGrey ? kGreyDepth : pixelDepth_;
  bool more = iterator->valid();
  while (more && !input_.atEnd()) {
    const unsigned int packet = input_.byte();
    const unsigned int count = (packet & 127) + 1;
    const bool repeated = (packet & 128) != 0;
    // Only a run reads its colour here; reading one for a packet of separate colours would shift
    // all that follow by a pixel.
    Maths::Color4b colour = repeated ? decodeColour(depth) : Maths::Color4b();
    // Testing `more` cuts a packet that would run beyond the last pixel.
    for (unsigned int i = 0; i < count && more; ++i) {
      iterator->set(repeated ? colour : decodeColour(depth));
      more = iterator->next();
    }
  }
  delete iterator;
}

}  // namespace Image
