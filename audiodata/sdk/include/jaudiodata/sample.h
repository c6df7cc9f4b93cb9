// A block of audio data at a location together with its format. A sample bound by setLocation reads; one
// made by create, or made writable, also writes. Byte ranges are checked against the size at the location.
#pragma once

#include "jaudiodata/format.h"
#include "jaudiodata/location.h"
#include "jcom/unknown.h"

namespace AudioData {

constexpr Com::UUID kSampleClassId{0xF8A3EBE8, 0x6575, 0x4BE2, {0xB4, 0x01, 0xE8, 0x74, 0xF4, 0x71, 0xC9, 0xD4}};

class Sample : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x0B4C5CE1, 0xF328, 0x4B6B, {0xB5, 0x8C, 0x9D, 0xA5, 0xF3, 0x89, 0xBE, 0xE3}};

  // Reads the format from the data at a copy of the location and opens it read only.
  virtual Com::Result setLocation(AudioDataLocation* location) = 0;
  // Binds a writable sample of size 0 to a copy of the location, with a copy of the format.
  virtual Com::Result create(AudioDataLocation* location, Format* format) = 0;
  // A copy of the location, with a reference of the caller's. readLocation gives kWrongState while the
  // sample is writable, writeLocation while it is read only.
  virtual Com::Result readLocation(AudioDataLocation** location) = 0;
  virtual Com::Result writeLocation(AudioDataLocation** location) = 0;
  // A copy of the format, with a reference of the caller's. 0.
  virtual Com::Result format(Format** format) = 0;
  // Bytes at the location, and bytes of sample data there.
  virtual unsigned size() = 0;
  virtual unsigned dataSize() = 0;
  virtual bool isReadOnly() = 0;
  virtual Com::Result mergeFormat(Format* format) = 0;
  // Reopen the file in the other state; a failure leaves the sample as it was.
  virtual Com::Result makeWritable() = 0;
  virtual Com::Result makeReadOnly() = 0;
  // kOutOfBounds when the range ends past the size; kFileReadError when the file gives less.
  virtual Com::Result read(unsigned offset, void* buffer, unsigned count) = 0;
  // kWrongState when read only; kOutOfBounds past the end of a section or a memory block; kFileWriteError
  // when the file takes less. Writing never changes the size.
  virtual Com::Result write(unsigned offset, const void* buffer, unsigned count) = 0;
};

}  // namespace AudioData
