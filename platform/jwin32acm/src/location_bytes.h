// Reads byte ranges of the data at an audio-data location: a file by path, a section of an open file or a
// memory block. Ranges past the end of the data are refused.
#pragma once

#include <cstdint>

#include "jaudiodata/location.h"

namespace Acm {

class LocationBytes {
 public:
  explicit LocationBytes(AudioData::AudioDataLocation* location);
  ~LocationBytes();
  LocationBytes(const LocationBytes&) = delete;
  LocationBytes& operator=(const LocationBytes&) = delete;

  // False when the location holds no data that can be read.
  bool valid() const { return valid_; }
  uint32_t size() const { return size_; }
  // True when all `count` bytes at `offset` were read.
  bool read(uint32_t offset, void* buffer, uint32_t count);

 private:
  bool valid_ = false;
  bool ownsFile_ = false;
  JIF_FileHandle* file_ = JIF_INVALID_FILE;
  uint32_t fileOffset_ = 0;
  const unsigned char* memory_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace Acm
