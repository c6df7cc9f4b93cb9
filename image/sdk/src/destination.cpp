/*
 * Picks the image writer from the content type of the stream it is to write to. The file-name form
 * opens a stream and hands it to the stream form. Null arguments, a stream whose content type
 * cannot be had and an unknown type give a null result.
 */
#include "jimage/destination.h"

#include "bmp_destination.h"
#include "file_stream.h"
#include "jnet/stream.h"
#include "jpeg_destination.h"
#include "png_destination.h"
#include "stream_io.h"
#include "tga_destination.h"

namespace Image {

namespace {

Destination* makeWriter(const Utils::String& contentType, Net::WriteStream* stream, Pixmap* pixmap) {
  if (contentType == "image/jpeg") return new JPEGDestination(stream, pixmap);
  if (contentType == "image/tga") return new TGADestination(stream, pixmap);
  if (contentType == "image/bmp") return new BMPDestination(stream, pixmap);
  if (contentType == "image/png") return new PNGDestination(stream, pixmap);
  return nullptr;
}

}  // namespace

Destination::~Destination() = default;

Destination* Destination::create(Net::WriteStream* stream, Pixmap* pixmap) {
  if (!stream || !pixmap) return nullptr;
  Utils::String contentType;
  if (!contentTypeOf(stream, contentType)) return nullptr;
  return makeWriter(contentType, stream, pixmap);
}

Destination* Destination::create(const char* fileName, Pixmap* pixmap) {
  const ComRef<Net::WriteStream> stream = openFileStream<Net::WriteStream>(fileName, Net::FileComponent::Write);
  // The local reference ends with this call; JPEGDestination, for one, has by then added its own
  // in its constructor.
  return stream ? create(stream.get(), pixmap) : nullptr;
}

}  // namespace Image
