// What the audio-data components call on a codec and on the stream it opens. Codecs live in codec libraries
// loaded by name and are registered with the manager by class id; the built-in one converts PCM.
#pragma once

#include "jaudiodata/format.h"
#include "jaudiodata/location.h"
#include "jaudiodata/sample.h"
#include "jcom/unknown.h"

namespace AudioData {

constexpr Com::UUID kBuiltInCodecClassId{
    0xF3C267AE, 0x3130, 0x42DF, {0xB6, 0x46, 0xDD, 0x35, 0x43, 0xBD, 0xA4, 0x44}};
constexpr const char kBuiltInCodecLibrary[] = "jwin32acm";

// Produces the bytes of a source sample in another format, and the header block that precedes them.
class CodecStream : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x3208C016, 0x380A, 0x45AE, {0x8B, 0x74, 0xA8, 0xE6, 0x08, 0x7D, 0xF3, 0x81}};

  virtual unsigned headerSize() = 0;
  // Writes the header block of headerSize bytes.
  virtual Com::Result finish(void* buffer) = 0;
  // The bytes of output data in all.
  virtual unsigned outputSize() = 0;
  virtual bool hasMore() = 0;
  // Writes up to `size` bytes of the next output and gives their count in `produced`.
  virtual Com::Result convert(void* buffer, unsigned size, unsigned* produced) = 0;
};

class Codec : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x3208C015, 0x380A, 0x45AE, {0x8B, 0x74, 0xA8, 0xE6, 0x08, 0x7D, 0xF3, 0x81}};

  // Answers kNotImplemented.
  virtual Com::Result placeholder() = 0;
  // Not negative when the codec converts the source into the destination; it may fill fields the
  // destination leaves open.
  virtual Com::Result accept(Format* source, Format* destination) = 0;
  // Not negative when the codec recognises the data: the format is filled, and the bytes of sample data.
  virtual Com::Result readFormat(AudioDataLocation* location, Format* format, unsigned* dataSize) = 0;
  // A stream that converts the source sample into the destination format, with a reference of the caller's.
  virtual Com::Result openStream(Sample* source, Format* destination, CodecStream** stream) = 0;
};

}  // namespace AudioData
