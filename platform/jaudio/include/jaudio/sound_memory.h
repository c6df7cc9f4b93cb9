// The sound memory: the one pool of the process that audio buffers take their room from, counted in the
// bytes of the samples they hold; and the buffers it makes, which read their sample's data when loaded and
// give their room back when unloaded.
#pragma once

#include "jcom/unknown.h"

namespace AudioData {
class Sample;
}  // namespace AudioData

namespace Audio {

constexpr Com::UUID kSoundMemoryClassId{0xE81E4692, 0xBC6D, 0x46C4, {0x8A, 0xE9, 0x13, 0x60, 0x01, 0xB3, 0x14, 0xC4}};

// Flags of a buffer: what kind of voice plays it.
constexpr unsigned kTwoDimensional = 1;
constexpr unsigned kThreeDimensional = 2;

// The pool's size when the process starts.
constexpr unsigned kDefaultSoundMemory = 64u << 20;

// What a buffer that does not fit the free memory fails with.
constexpr Com::Result kOutOfSoundMemory = static_cast<Com::Result>(0x8007000Eu);

class Buffer2 : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x3C1D0E52, 0x7A44, 0x4F0B, {0x9E, 0x61, 0x2B, 0x57, 0xC8, 0x0D, 0x4A, 0x13}};

  // Seconds of sample data, from the format's byte rate.
  virtual float length() = 0;
  // False before load, once unloaded, and when the data could not be read.
  virtual bool loaded() = 0;
  // Reads the sample's data into the output's buffer; the sample's or the output's failure.
  virtual Com::Result load() = 0;
  // Stops the voices that play it and gives its room back to the pool.
  virtual void unload() = 0;
};

class SoundMemory2 : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0x529F6353, 0x5B54, 0x41D9, {0x9A, 0xFD, 0xD8, 0xF4, 0x59, 0x9D, 0x31, 0xBE}};

  virtual unsigned totalSize() = 0;
  virtual unsigned freeSize() = 0;
  // A buffer for the sample that takes the sample's size from the pool: kOutOfSoundMemory when it does not fit,
  // kInvalidArgument without a sample or for flags of neither kind.
  virtual Com::Result createBuffer(AudioData::Sample* sample, unsigned flags, Buffer2** buffer) = 0;
  // Resizes the pool (tools and tests); kInvalidArgument below what buffers hold now.
  virtual Com::Result setTotalSize(unsigned size) = 0;
};

}  // namespace Audio
