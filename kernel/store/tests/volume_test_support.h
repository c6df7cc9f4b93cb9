// Helpers of the volume tests: file bytes built by hand (little-endian words, tagged values, the CRC of the
// format), a fixture with a file of its own, a volume that shows its allocator, and write hooks that record
// or fail the file layer's writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "jkstore/volume.h"
#include "jsys/file_test_hooks.h"
#include "jsys/root_dir.h"
#include "jutils/log.h"
#include "store_test_support.h"

namespace VolumeTest {

using Intervals = std::vector<std::pair<unsigned int, unsigned int>>;

inline std::string word32(uint32_t word) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(word >> (8 * i));
  return bytes;
}

inline std::string tagged(uint32_t word) { return "i" + word32(word); }

inline uint32_t wordIn(const std::string& bytes, size_t offset) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes.at(offset + i));
  return word;
}

inline void putWord(std::string& bytes, size_t offset, uint32_t word) { bytes.replace(offset, 4, word32(word)); }

// CRC-32/XFER computed bit by bit: polynomial 0xAF, initial 0, most significant bit first, no final XOR.
inline uint32_t crcXfer(const std::string& bytes) {
  uint32_t crc = 0;
  for (char c : bytes) {
    crc ^= static_cast<uint32_t>(static_cast<unsigned char>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0xAFu : crc << 1;
  }
  return crc;
}

// Puts the CRC of the 51 header bytes into the header's head, as the writer does, after a test changed them.
inline void resealHeader(std::string& file) { putWord(file, 12, crcXfer(file.substr(16, 51))); }

inline DStream payload(const std::string& bytes) { return StoreTest::streamOf(bytes); }

inline std::string bytesAfterHead(const DStream& stream) {
  return std::string(stream.data() + 16, stream.size() - 16);
}

inline std::string rest(const DStream& stream) {
  return std::string(stream.data() + stream.pos(), stream.size() - stream.pos());
}

inline Intervals intervals(const SIntervalSet<unsigned int>& set) {
  Intervals list;
  for (auto node = set.head(); node; node = node->next) list.emplace_back(node->start, node->end);
  return list;
}

inline std::vector<std::string> names(const Volume& volume) {
  std::vector<std::string> list;
  for (uint32_t i = 0; i < volume.rootTable().count(); ++i) {
    list.push_back(static_cast<const char*>(volume.rootTable()[i].key()));
  }
  return list;
}

// The payload read back, empty when the read fails.
inline std::string elementPayload(Volume& volume, unsigned int pos, unsigned int size) {
  DStream data;
  return volume.getElement(data, pos, size) == 0 ? rest(data) : std::string();
}

inline unsigned int rootPosition(const Volume& volume, const char* name) {
  unsigned int size = 0;
  return volume.getRootPosition(name, size);
}

inline std::string rootPayload(Volume& volume, const char* name) {
  DStream data;
  return volume.getRootElement(data, name) == 0 ? rest(data) : std::string();
}

// A volume whose allocator the test drives directly.
class OpenVolume : public Volume {
 public:
  explicit OpenVolume(const std::string& path) : Volume(path.c_str()) {}

  unsigned int allocate(unsigned int& size) { return allocSpace(size); }
  void release(unsigned int pos, unsigned int size) { freeSpace(pos, size); }
  // Gives the space up to `limit` to one element that is never written.
  void growTo(unsigned int limit) {
    appendStrategy(true);
    unsigned int size = limit - pLimit() - 16;
    allocSpace(size);
    appendStrategy(false);
  }
};

// Info messages of the log while it lives.
class InfoCapture {
 public:
  InfoCapture() : previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Info)) {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Info, recorder_);
  }
  ~InfoCapture() { Utils::Log::theLog()->setLogger(Utils::MessageClass::Info, previous_); }
  InfoCapture(const InfoCapture&) = delete;
  InfoCapture& operator=(const InfoCapture&) = delete;

  const std::vector<std::string>& lines() const { return recorder_->lines; }

 private:
  Utils::Ref<Utils::Logger> previous_;
  Utils::Ref<StoreTest::RecordingLogger> recorder_ = new StoreTest::RecordingLogger;
};

// Records the position of every file write while it lives.
class WriteRecorder {
 public:
  WriteRecorder() { JIF_SetWriteHook(&WriteRecorder::onWrite, this); }
  ~WriteRecorder() { JIF_SetWriteHook(nullptr, nullptr); }
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;

  std::vector<uint32_t> offsets;

 private:
  static int32_t onWrite(void* data, JIF_FileHandle*, uint32_t offset, const void*, int32_t count) {
    static_cast<WriteRecorder*>(data)->offsets.push_back(offset);
    return count;
  }
};

// Fails the nth write from now (counting from 1): with a negative `allowed` outright, else cut to that many
// bytes. Other writes go through.
class FailingWrites {
 public:
  FailingWrites(int nth, int32_t allowed) : nth_(nth), allowed_(allowed) {
    JIF_SetWriteHook(&FailingWrites::onWrite, this);
  }
  ~FailingWrites() { JIF_SetWriteHook(nullptr, nullptr); }
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;

 private:
  static int32_t onWrite(void* data, JIF_FileHandle*, uint32_t, const void*, int32_t count) {
    FailingWrites* const self = static_cast<FailingWrites*>(data);
    if (++self->seen_ != self->nth_) return count;
    return self->allowed_ < 0 ? -1 : (self->allowed_ < count ? self->allowed_ : count);
  }

  int nth_;
  int32_t allowed_;
  int seen_ = 0;
};

// A test with a volume file of its own in a fresh folder.
class VolumeFile : public ::testing::Test {
 protected:
  VolumeFile() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jkstore-volume-XXXXXX";
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~VolumeFile() override {
    for (const std::string& file : {path(), path() + "2", path() + "3"}) unlink(file.c_str());
    rmdir(dir_.c_str());
  }

  std::string path() const { return dir_ + "/test.j"; }

  std::string fileBytes() const {
    std::ifstream in(path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void writeFile(const std::string& bytes) const {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  uint32_t wordAt(size_t offset) const { return wordIn(fileBytes(), offset); }
  void putWordInFile(size_t offset, uint32_t word) const {
    std::string bytes = fileBytes();
    putWord(bytes, offset, word);
    writeFile(bytes);
  }

  // A new volume file holding the named elements, flushed and closed.
  void makeVolume(const std::vector<std::pair<const char*, std::string>>& elements) const {
    Volume volume(path().c_str());
    volume.storeAccess(2);
    ASSERT_EQ(0u, volume.open());
    for (const auto& element : elements) {
      DStream data = payload(element.second);
      ASSERT_NE(0u, volume.putRootElement(data, element.first, Volume::kKindData));
    }
    ASSERT_EQ(0u, volume.flush());
  }

 private:
  std::string dir_;
};

// Whether every interval of `wanted` lies inside one of `have`.
inline bool covers(const Intervals& have, const Intervals& wanted) {
  for (const auto& want : wanted) {
    bool inside = false;
    for (const auto& interval : have) {
      inside = inside || (interval.first <= want.first && want.second <= interval.second);
    }
    if (!inside) return false;
  }
  return true;
}

}  // namespace VolumeTest
