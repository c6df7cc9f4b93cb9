// Sizes past the pixel limit or that a pixmap cannot hold are refused; a negative height is a top-down file.
// The palette holds at most 256 entries; 1- and 4-bit files that give no count of colours take 2^bits
// entries, as many of them as lie before the pixel data.
#include "bmp_source.h"

#include <cstdlib>

#include "codec_support.h"
#include "jimage/indexed_color_format.h"
#include "jimage/pixel_iterator.h"
#include "pixel_limit.h"

namespace Image {

BMPSource::BMPSource(Net::ReadStream* stream) : stream_(stream), input_(stream) {
  // ByteInput keeps only the raw pointer, so this reference, released in the destructor, keeps the
  // stream alive until read() has drawn the rows from it.
  if (stream_) stream_->addRef();
  if (!readHeaders()) return;
  readPalette();
  // atEnd() turns true only once something beyond the stream's last byte was asked for, so this
  // catches a palette that was cut short.
  if (input_.atEnd()) return;
  input_.skipTo(pixelDataOffset_);
  if (input_.atEnd()) return;
  choose();
  valid_ = format_.get() != nullptr;
}

BMPSource::~BMPSource() {
  if (stream_) stream_->release();
}

// Takes the 14 bytes of the file header and the 40 of the info header, in file order, which leaves
// the input at offset 54, where readPalette() goes on.
bool BMPSource::readHeaders() {
  const uint16_t magic = input_.word();
  input_.skip(8);  // file size and the two reserved words
  pixelDataOffset_ = input_.dword();
  if (input_.atEnd() || magic != 0x4D42) return false;
  input_.skip(4);  // info header size
  const auto width = static_cast<int32_t>(input_.dword());
  const auto height = static_cast<int32_t>(input_.dword());
  input_.skip(2);  // planes
  bitsPerPixel_ = input_.word();
  input_.skip(16);  // compression, image size, resolutions
  coloursUsed_ = input_.dword();
  input_.skip(4);  // colours important
  if (input_.atEnd()) return false;
  topDown_ = height < 0;
  // Widened to 64 bits first, so that even -2147483648 has a positive counterpart.
  const uint64_t rows = static_cast<uint64_t>(std::llabs(height));
  if (width <= 0 || rows == 0 || !withinPixelLimit("BMP", static_cast<uint64_t>(width), rows)) return false;
  if (static_cast<uint64_t>(width) > kLargestSide || rows > kLargestSide) return false;
  width_ = static_cast<unsigned int>(width);
  height_ = static_cast<unsigned int>(rows);
  return true;
}

unsigned int BMPSource::paletteEntriesToRead() const {
  uint64_t count = coloursUsed_;
  if (count == 0 && (bitsPerPixel_ == 1 || bitsPerPixel_ == 4)) {
    // Each entry takes 4 bytes: a 1-bit file with its pixel data at 58 has room for (58 - 54) / 4
    // = 1 entry, not 2. Testing the offset first keeps the unsigned subtraction from wrapping.
    const uint64_t fitting = pixelDataOffset_ > kPaletteStart ? (pixelDataOffset_ - kPaletteStart) / 4 : 0;
    count = 1u << bitsPerPixel_;
    if (count > fitting) count = fitting;
  }
  return static_cast<unsigned int>(count < kPaletteSize ? count : kPaletteSize);
}

void BMPSource::readPalette() {
  const unsigned int count = paletteEntriesToRead();
  for (paletteCount_ = 0; paletteCount_ < count && !input_.atEnd(); ++paletteCount_) {
    const unsigned int blue = input_.byte();
    const unsigned int green = input_.byte();
    const unsigned int red = input_.byte();
    input_.byte();
    palette_[paletteCount_] = Maths::Color4b(red, green, blue, 255);
  }
}

void BMPSource::choose() {
  switch (bitsPerPixel_) {
    case 1:
    case 4:
      format_ = IndexedColorFormat::create(Format::Pal4);
      break;
    case 8:
      // With no count of colours an 8-bit file gets no palette either, and its bytes are taken as
      // grey levels.
      format_ = coloursUsed_ != 0 ? static_cast<Format*>(IndexedColorFormat::create(Format::Pal8))
                                  : Format::create(Format::Grey);
      break;
    case 24:
      format_ = Format::create(Format::Rgb888);
      break;
    default:
      break;
  }
}

bool BMPSource::read(Pixmap* destination, unsigned int) {
  if (!valid_) return true;
  if (!fitsImage(destination, width_, height_)) {
    valid_ = false;
    return true;
  }
  PixelIterator* iterator = destination->format()->createIterator(destination, 0);
  if (!iterator) {
    valid_ = false;
    return true;
  }
  if (bitsPerPixel_ != 24) copyPalette(destination->format());
  for (unsigned int y = 0; y < height_ && !input_.atEnd(); ++y) {
    // Row 0 of a pixmap is the bottom one, as in a bottom-up file; the first row of a top-down
    // file 10 rows high goes to row 9.
    iterator->seek(0, topDown_ ? height_ - 1 - y : y);
    decodeRow(iterator);
  }
  delete iterator;
  // Missing bytes read as 0, so a file that ends early is turned down here; one that stops exactly
  // after its last padded row still passes.
  if (input_.atEnd()) valid_ = false;
  return true;
}

void BMPSource::copyPalette(Format* format) const {
  auto* indexed = dynamic_cast<IndexedColorFormat*>(format);
  if (!indexed) return;
  const unsigned int size = indexed->paletteSize();
  for (unsigned int i = 0; i < paletteCount_ && i < size; ++i) indexed->setPaletteEntry(i, palette_[i]);
}

void BMPSource::decodeRow(PixelIterator* iterator) {
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12, of
  // which 9 hold pixels.
  const uint64_t rowSize = (static_cast<uint64_t>(bitsPerPixel_) * width_ + 31) / 32 * 4;
  const uint64_t rowEnd = input_.offset() + rowSize;
  uint8_t byte = 0;
  for (unsigned int x = 0; x < width_; ++x) {
    iterator->set(decodePixel(x, byte));
    iterator->next();
  }
  input_.skipTo(rowEnd);
}

// The caller's byte carries the last byte read from one call to the next, so x must run from 0
// upwards without gaps. At 1 bit, x = 0 takes bit 7 and x = 7 takes bit 0.
Maths::Color4b BMPSource::decodePixel(unsigned int x, uint8_t& byte) {
  switch (bitsPerPixel_) {
    case 1:
      if (x % 8 == 0) byte = input_.byte();
      return palette_[(byte >> (7 - x % 8)) & 1];
    case 4:
      if (x % 2 == 0) byte = input_.byte();
      return palette_[x % 2 == 0 ? byte >> 4 : byte & 15];
    case 8: {
      const uint8_t value = input_.byte();
      return coloursUsed_ != 0 ? palette_[value] : Maths::Color4b(value, value, value, 255);
    }
    default: {
      const unsigned int blue = input_.byte();
      const unsigned int green = input_.byte();
      const unsigned int red = input_.byte();
      return Maths::Color4b(red, green, blue, 255);
    }
  }
}

}  // namespace Image
