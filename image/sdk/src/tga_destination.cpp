/*
 * Writes a pixmap to a stream as an 18-byte header followed by its rows, converting first to
 * Bgra8888 when the pixmap has another format. The first failed transfer stops the output, and the
 * result goes to setStored.
 */
#include "tga_destination.h"

#include <cstdint>

#include "codec_support.h"
#include "stream_io.h"

namespace Image {

TGADestination::TGADestination(Net::WriteStream* stream, Pixmap* pixmap) : stream_(stream), pixmap_(pixmap) {
  if (stream_) stream_->addRef();
}

TGADestination::~TGADestination() {
  if (stream_) stream_->release();
}

void TGADestination::write() {
  if (written_ || !stream_ || !pixmap_) return;
  // Set before any output, so a second call writes nothing even after a failure.
  written_ = true;
  Utils::Ref<Pixmap> image = pixmap_;
  if (pixmap_->format()->type() != Format::Bgra8888) {
    image = new Pixmap(pixmap_->width(), pixmap_->height(), Format::create(Format::Bgra8888));
    pixmap_->copyTo(image.get());
  }
  // A converted copy of another size would contradict the header, so its rows are not written.
  bool stored = writeHeader() && image->width() == pixmap_->width() && image->height() == pixmap_->height();
  for (unsigned int y = 0; y < image->height() && stored; ++y) {
    stored = writeFully(stream_, image->format()->row(y, image.get()), 4 * image->width());
  }
  setStored(stored);
}

bool TGADestination::writeHeader() {
  uint8_t header[kHeaderSize] = {};
  header[2] = 2;
  putWord(header + 12, pixmap_->width());
  putWord(header + 14, pixmap_->height());
  header[16] = 32;
  return writeFully(stream_, header, kHeaderSize);
}

}  // namespace Image
