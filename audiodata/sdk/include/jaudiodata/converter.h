// Streams a source sample into another format through a codec that the manager chooses. With a destination
// sample it writes the output there behind the header block, which the last convert fills in.
#pragma once

#include "jaudiodata/codec.h"
#include "jaudiodata/format.h"
#include "jaudiodata/sample.h"
#include "jcom/unknown.h"

namespace AudioData {

constexpr Com::UUID kConverterClassId{
    0x312A0A6B, 0x6F52, 0x4F7D, {0x9A, 0x2F, 0xFF, 0x15, 0x64, 0xCE, 0xF4, 0x7E}};

class Converter : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x372515B2, 0x5D99, 0x4797, {0x95, 0x15, 0xE8, 0xC1, 0x91, 0x49, 0x6B, 0x3B}};

  // Opens the conversion of the source into the wanted format, which gains the fields the codec chose.
  virtual Com::Result openSample(Sample* source, Format* wanted) = 0;
  // Opens the conversion of the source into the destination sample, whose format gains the codec's fields.
  virtual Com::Result openSamples(Sample* source, Sample* destination) = 0;
  // Restarts the conversion with another codec; kConverterNotOpen before an open.
  virtual Com::Result setCodec(Codec* codec) = 0;
  // The parts of the conversion, with a reference of the caller's; kFailure when there is none.
  virtual Com::Result source(Sample** sample) = 0;
  virtual Com::Result destinationFormat(Format** format) = 0;
  virtual Com::Result destination(Sample** sample) = 0;
  virtual unsigned headerSize() = 0;
  // 0 when not open.
  virtual unsigned outputSize() = 0;
  virtual unsigned position() = 0;
  virtual bool hasMore() = 0;
  // Restarts the stream; kConverterNotOpen before an open.
  virtual Com::Result rewind() = 0;
  // The next output into the buffer (or a scratch one when null); with a destination sample, also written
  // there. 0 and nothing done when not open.
  virtual Com::Result convert(void* buffer, unsigned size, unsigned* produced) = 0;
  // The header block; kInvalidArgument when the buffer is shorter than headerSize.
  virtual Com::Result finish(void* buffer, unsigned size) = 0;
};

}  // namespace AudioData
