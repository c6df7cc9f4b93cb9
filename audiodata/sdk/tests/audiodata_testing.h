// For the tests of the audio-data components: components made through jcom by the library's name, and WAV
// files of 16-bit samples written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "jaudiodata/component_ref.h"
#include "jaudiodata/converter.h"
#include "jaudiodata/format.h"
#include "jaudiodata/location.h"
#include "jaudiodata/manager.h"
#include "jaudiodata/results.h"
#include "jaudiodata/sample.h"

namespace AudioDataTesting {

using AudioData::ComponentRef;

// A failed creation is recorded as a test failure but does not stop the test, so the reference
// returned may then be empty.
template <class Interface>
ComponentRef<Interface> make(const Com::UUID& classId) {
  ComponentRef<Interface> made;
  EXPECT_EQ(AudioData::createComponent(classId, AudioData::kLibraryName, made), Com::kOk);
  return made;
}

inline ComponentRef<AudioData::Format> makeFormat() { return make<AudioData::Format>(AudioData::kFormatClassId); }
inline ComponentRef<AudioData::Sample> makeSample() { return make<AudioData::Sample>(AudioData::kSampleClassId); }
// The class is registered with a singleton factory, so repeated calls reach the same manager, and
// types or codecs added in one test are still there in the next of the same process.
inline ComponentRef<AudioData::Manager> makeManager() {
  return make<AudioData::Manager>(AudioData::kManagerClassId);
}

inline ComponentRef<AudioData::AudioDataLocation> fileLocation(const std::string& path) {
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setFile(path.c_str());
  return location;
}

// The location refers to `data` without copying it, so the buffer must live as long as the
// location and the samples made from it.
inline ComponentRef<AudioData::AudioDataLocation> memoryLocation(void* data, unsigned size) {
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setMemory(data, size);
  return location;
}

// Low byte first, as RIFF files need; bits above the sixteenth are dropped.
inline void put16(std::vector<unsigned char>& bytes, uint32_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

inline void put32(std::vector<unsigned char>& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// Reads exactly four characters, so the tag must have at least that many.
inline void putTag(std::vector<unsigned char>& bytes, const char* tag) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(tag[i]));
}

// A RIFF/WAVE PCM file of 16-bit samples (interleaved by channel), with `padding` bytes of an unknown chunk
// between the format and data chunks.
inline std::vector<unsigned char> wavBytes(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples,
                                           uint32_t padding = 0) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<unsigned char> bytes;
  putTag(bytes, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36. Two samples without padding give 40, in a file of 48
  // bytes.
  put32(bytes, 36 + (padding ? 8 + padding : 0) + dataSize);
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, 16);
  // Format tag 1 is PCM.
  put16(bytes, 1);
  put16(bytes, channels);
  put32(bytes, rate);
  put32(bytes, rate * channels * 2);
  put16(bytes, channels * 2);
  put16(bytes, 16);
  // The extra chunk moves the samples from byte 44 to byte 52 + `padding`, so a reader has to walk
  // the chunks to find them.
  if (padding) {
    putTag(bytes, "LIST");
    put32(bytes, padding);
    bytes.insert(bytes.end(), padding, 0);
  }
  putTag(bytes, "data");
  put32(bytes, dataSize);
  // The cast keeps the bits of negative samples: -2000 becomes 0xF830 and is stored as 30 F8.
  for (int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

// Replaces a file that exists; binary mode keeps newline bytes from being translated.
inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector.
inline std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace AudioDataTesting
