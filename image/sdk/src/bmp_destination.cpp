/*
 * Encodes a pixmap into a byte stream as a 54-byte header followed by its rows, bottom row first.
 * A pixmap of another format is first converted into a temporary Bgr888 one. The first failed
 * stream write ends the output and leaves stored() false, and write does not try again.
 */
#include "bmp_destination.h"

#include <cstdint>
#include <vector>

#include "codec_support.h"
#include "stream_io.h"

namespace Image {

BMPDestination::BMPDestination(Net::WriteStream* stream, Pixmap* pixmap) : stream_(stream), pixmap_(pixmap) {
  if (stream_) stream_->addRef();
}

BMPDestination::~BMPDestination() {
  if (stream_) stream_->release();
}

void BMPDestination::write() {
  if (written_ || !stream_ || !pixmap_) return;
  written_ = true;
  Utils::Ref<Pixmap> image = pixmap_;
  if (pixmap_->format()->type() != Format::Bgr888) {
    image = new Pixmap(pixmap_->width(), pixmap_->height(), Format::create(Format::Bgr888));
    pixmap_->copyTo(image.get());
  }
  const unsigned int width = image->width();
  // Rows are padded to a multiple of four bytes: width 5 gives 15 pixel bytes and a row of 16. The
  // padding comes from the buffer's initial zeros, which the copy never touches.
  const unsigned int rowSize = (3 * width + 3) / 4 * 4;
  bool stored = writeHeader(rowSize);
  std::vector<uint8_t> row(rowSize, 0);
  for (unsigned int y = 0; y < image->height() && stored; ++y) {
    const auto* pixels = static_cast<const uint8_t*>(image->format()->row(y, image.get()));
    std::copy(pixels, pixels + 3 * width, row.begin());
    stored = writeFully(stream_, row.data(), rowSize);
  }
  // A conversion pixmap that got no memory is 0 x 0 and writes no rows, so the sizes are compared
  // before claiming success.
  setStored(stored && image->width() == pixmap_->width() && image->height() == pixmap_->height());
}

// For 5 x 2 pixels, rowSize 16 gives an image size of 32 and a file size of 86.
bool BMPDestination::writeHeader(unsigned int rowSize) {
  const uint32_t imageSize = rowSize * pixmap_->height();
  uint8_t header[kHeaderSize];
  uint8_t* at = putWord(header, 0x4D42);
  at = putDword(at, kHeaderSize + imageSize);
  at = putDword(at, 0);  // two reserved words
  at = putDword(at, kHeaderSize);
  at = putDword(at, 40);
  at = putDword(at, pixmap_->width());
  at = putDword(at, pixmap_->height());
  at = putWord(at, 1);
  at = putWord(at, 24);
  at = putDword(at, 0);
  at = putDword(at, imageSize);
  for (int i = 0; i < 4; ++i) at = putDword(at, 0);  // resolutions, colours used and important
  return writeFully(stream_, header, kHeaderSize);
}

}  // namespace Image
