/*
 * Chooses an image reader by the stream's media type and returns it for the caller to own. Null
 * stands for a missing stream, a media type without a reader or a reader that refused its input.
 * The file name overload opens a stream and takes the same path.
 */
#include "jimage/source.h"

#include "bmp_source.h"
#include "file_stream.h"
#include "jnet/stream.h"
#include "jpeg_source.h"
#include "png_source.h"
#include "stream_io.h"
#include "tga_source.h"

namespace Image {

namespace {

Source* makeReader(const Utils::String& contentType, Net::ReadStream* stream) {
  if (contentType == "image/jpeg") return new JPEGSource(stream);
  if (contentType == "image/tga") return new TGASource(stream);
  if (contentType == "image/bmp") return new BMPSource(stream);
  if (contentType == "image/png") return new PNGSource(stream);
  return nullptr;
}

}  // namespace

Source::~Source() = default;

Source* Source::create(Net::ReadStream* stream) {
  if (!stream) return nullptr;
  Utils::String contentType;
  if (!contentTypeOf(stream, contentType)) return nullptr;
  Source* reader = makeReader(contentType, stream);
  // Readers parse their header while being constructed, so a refused image already shows here and
  // is deleted.
  if (reader && !reader->valid()) {
    delete reader;
    return nullptr;
  }
  return reader;
}

Source* Source::create(const char* fileName) {
  const ComRef<Net::ReadStream> stream = openFileStream<Net::ReadStream>(fileName, Net::FileComponent::Read);
  return stream ? create(stream.get()) : nullptr;
}

}  // namespace Image
