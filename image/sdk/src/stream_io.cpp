/*
 * Loops over partial stream transfers until the whole buffer has moved, and looks up a stream's
 * media type through its media object. Both loops also end on a call that moves 0 bytes, which
 * would otherwise repeat for ever.
 */
#include "stream_io.h"

#include <cstdint>

namespace Image {

unsigned int readFully(Net::ReadStream* stream, void* buffer, unsigned int size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  unsigned int total = 0;
  while (total < size) {
    unsigned int got = 0;
    if (!stream->read(bytes + total, size - total, got, true) || got == 0) break;
    // A reported count above the request is cut to the remainder, so size - total can't wrap below
    // zero.
    total += got < size - total ? got : size - total;
  }
  return total;
}

bool contentTypeOf(Net::StreamBase* stream, Utils::String& contentType) {
  Net::MediaObject* media = nullptr;
  if (Com::failed(stream->getMedia(&media)) || !media) return false;
  const bool found = media->getTextProperty("Content-Type", contentType);
  media->release();
  return found;
}

bool writeFully(Net::WriteStream* stream, const void* buffer, unsigned int size) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  unsigned int total = 0;
  while (total < size) {
    unsigned int done = 0;
    if (!stream->write(bytes + total, size - total, done, true) || done == 0) return false;
    total += done < size - total ? done : size - total;
  }
  return true;
}

}  // namespace Image
