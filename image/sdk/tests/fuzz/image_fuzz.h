// The body of the image readers' fuzz targets: the input is either a file as it stands or, when its first
// byte is odd, a list of changes (offset, value) to a small well-formed file of the type that the writers
// make, with PNG chunk checksums made again, so that the fuzzer reaches the decoders behind the headers and
// checksums. The readers' pixel limit is lowered through its setting, so that headers of any size reach the
// readers while what they accept stays quick to decode; a reader that accepts more than the limit stops the
// run. Every image that the reader accepts is decoded in slices into a pixmap of its own format and into one
// of another format.
// scripts/fuzz builds and runs the targets with clang (GCC has no libFuzzer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../codec_testing.h"
#include "jsys/config.h"

namespace ImageFuzz {

using ImageTesting::Bytes;

constexpr uint64_t kPixelLimit = uint64_t{1} << 22;

inline Bytes sampleFile(const std::string& contentType) {
  Utils::Ref<Image::Pixmap> pixmap = new Image::Pixmap(13, 9, Image::Format::create(Image::Format::Bgra8888));
  for (unsigned int y = 0; y < 9; ++y) {
    for (unsigned int x = 0; x < 13; ++x) {
      pixmap->format()->setPixel(x, y, Maths::Color4b(x * 19, y * 28, (x ^ y) * 16, 255 - x), pixmap.get());
    }
  }
  auto* stream = new ImageTesting::MemoryWriteStream(contentType);
  Utils::Ref<Image::Destination> destination = Image::Destination::create(stream, pixmap.get());
  destination->write();
  Bytes bytes = stream->bytes;
  stream->release();
  return bytes;
}

inline uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Gives every whole chunk of a PNG file the checksum of its type and data, so that changed headers reach the
// reader.
inline void fixPngChecksums(Bytes& file) {
  constexpr size_t kSignature = 8;
  for (size_t at = kSignature; at + 12 <= file.size();) {
    const uint64_t length = uint64_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (length > file.size() - at - 12) return;
    const size_t end = at + 8 + static_cast<size_t>(length);
    const uint32_t crc = crc32(&file[at + 4], end - at - 4);
    for (int i = 0; i < 4; ++i) file[end + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at = end + 4;
  }
}

inline Bytes inputFile(const uint8_t* data, size_t size, const Bytes& sample, const std::string& contentType) {
  if (size == 0 || data[0] % 2 == 0) return Bytes(data, data + size);
  Bytes file = sample;
  for (size_t i = 1; i + 2 < size; i += 3) {
    const size_t offset = (data[i] | data[i + 1] << 8) % file.size();
    file[offset] = data[i + 2];
  }
  if (contentType == "image/png") fixPngChecksums(file);
  if (size % 3 == 2) file.resize(file.size() * data[size - 1] / 255);
  return file;
}

inline void decodeInto(Image::Source* source, Image::Format* format) {
  Utils::Ref<Image::Pixmap> pixmap = new Image::Pixmap(source->width(), source->height(), format);
  for (unsigned int calls = 0; !source->read(pixmap.get(), 3); ++calls) {
    if (calls > source->height()) abort();
  }
}

inline int fuzzReader(const uint8_t* data, size_t size, const std::string& contentType) {
  static const bool limited = JIF_PutConfigNumber("JImage.MaxPixels", static_cast<int32_t>(kPixelLimit)) == 0;
  if (!limited) abort();
  static const Bytes sample = sampleFile(contentType);
  const Bytes file = inputFile(data, size, sample, contentType);
  for (Image::Format* format : {static_cast<Image::Format*>(nullptr), Image::Format::create(Image::Format::Bgr565)}) {
    auto* stream = new ImageTesting::MemoryReadStream(file, contentType, 1 + size % 4096);
    Utils::Ref<Image::Source> source = Image::Source::create(stream);
    stream->release();
    if (!source) return 0;
    if (uint64_t{source->width()} * source->height() > kPixelLimit) abort();
    decodeInto(source.get(), format ? format : source->format());
  }
  return 0;
}

}  // namespace ImageFuzz
