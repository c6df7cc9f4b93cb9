// Steps over the element heads of a volume file in file order, from the end of the header area. The walk
// stops at a head it cannot read, one without the element mark, one whose size is below a head's or runs
// past the end of the file, and one whose payload fails its CRC.
#pragma once

#include <cstdint>

#include "jkstore/export.h"

class Volume;

class JKSTORE_API VolumeWalker {
 public:
  // Starts the walk; a closed volume is opened for reading and its header read.
  explicit VolumeWalker(Volume& volume);
  VolumeWalker(const VolumeWalker&) = delete;
  VolumeWalker& operator=(const VolumeWalker&) = delete;

  // A head may follow at the current position and the walk has not stopped.
  bool valid() const;
  // The current head's words, read on first use; 0 once the walk has stopped.
  unsigned int eType();
  unsigned int vSize();
  unsigned int crc32();
  // The current element is dead.
  bool isFree();
  // Steps to the following head.
  void next();
  VolumeWalker& operator++() {
    next();
    return *this;
  }
  uint32_t pos() const { return pos_; }
  // The file's length when the walk began.
  uint32_t pLimit() const { return pLimit_; }

 private:
  void readHead();
  void stop() { stopped_ = true; }

  Volume& volume_;
  uint32_t pos_;
  uint32_t type_;
  uint32_t size_;
  uint32_t crc_;
  uint32_t pLimit_;
  bool stopped_;
};
