// A volume that one writer saves again and again while readers have it open: a reader reads the save it
// opened, whole, until the writer commits a newer one; from then on its reads fail with a clear error, and it
// never gets bytes that another element or version put where its save named an element. Readers that open
// after a writer was killed in the middle of a save read the last completed save, and a reader whose open
// meets a commit reads the newer save whole or is refused, never told that the file is damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file_faults.h"
#include "jkstore/volume.h"
#include "jsys/file_test_hooks.h"
#include "volume_test_support.h"

namespace {

using namespace VolumeTest;
using Save = std::map<std::string, std::string>;

const unsigned int kNames = 60;
const unsigned int kSaves = 20;
const unsigned int kSavedElsewhere = 0x80040002u;

// Every value has one size, so that a new version fits exactly in the space an old one freed.
std::string valueOf(unsigned int name, unsigned int version) {
  std::string value = "#" + std::to_string(name) + "v" + std::to_string(version) + "#";
  value.resize(4000, static_cast<char>('a' + (name + version) % 26));
  return value;
}

std::string nameOf(unsigned int name) { return "e" + std::to_string(name); }

// Runs `commit` once, as the reader's read call numbered `at` (from 1) on its own file begins.
class CommitBeforeRead {
 public:
  CommitBeforeRead(Volume& reader, unsigned int at, std::function<void()> commit)
      : reader_(reader), at_(at), commit_(std::move(commit)) {
    JIF_SetReadCallHook(&CommitBeforeRead::onRead, this);
  }
  ~CommitBeforeRead() { JIF_SetReadCallHook(nullptr, nullptr); }
  CommitBeforeRead(const CommitBeforeRead&) = delete;
  CommitBeforeRead& operator=(const CommitBeforeRead&) = delete;

  bool injected() const { return injected_; }

 private:
  static void onRead(void* data, JIF_FileHandle* handle, uint32_t, int32_t) {
    CommitBeforeRead* const self = static_cast<CommitBeforeRead*>(data);
    if (self->injected_ || handle != self->reader_.fileHandle() || ++self->seen_ != self->at_) return;
    self->injected_ = true;
    self->commit_();
  }

  Volume& reader_;
  unsigned int at_;
  std::function<void()> commit_;
  unsigned int seen_ = 0;
  bool injected_ = false;
};

class SharedVolume : public VolumeFile {
 protected:
  void startWriter() {
    writer_.reset(new Volume(path().c_str()));
    ASSERT_EQ(0u, writer_->open());
  }

  // Gives some names a new version and destroys and re-creates others, so that new elements take the space
  // that the last save's elements leave.
  void change(unsigned int round) {
    for (unsigned int name = round % 3; name < kNames; name += 3) {
      const std::string value = valueOf(name, round);
      DStream data = payload(value);
      ASSERT_NE(0u, writer_->replaceRootElement(data, nameOf(name).c_str(), Volume::kKindData));
      pending_[nameOf(name)] = value;
    }
    for (unsigned int name = (round + 1) % 3; name < kNames; name += 6) {
      writer_->destroyElement(rootPosition(*writer_, nameOf(name).c_str()));
      const std::string value = valueOf(name, round + 1000);
      DStream data = payload(value);
      ASSERT_NE(0u, writer_->putRootElement(data, nameOf(name).c_str(), Volume::kKindData));
      pending_[nameOf(name)] = value;
    }
  }

  void save() {
    ASSERT_EQ(0u, writer_->flush());
    saved_ = pending_;
  }

  // What a reader reads of every name: the value, or "refused" for a read that fails as it should.
  Save readAll(Volume& reader, std::string& problem) {
    Save seen;
    for (unsigned int name = 0; name < kNames; ++name) {
      unsigned int size = 0;
      const unsigned int pos = reader.getRootPosition(nameOf(name).c_str(), size);
      DStream data;
      const unsigned int result = reader.getElement(data, pos, size);
      if (result == 0) {
        seen[nameOf(name)] = rest(data);
      } else if (result == kSavedElsewhere) {
        seen[nameOf(name)] = "refused";
      } else {
        problem += nameOf(name) + " fails with " + std::to_string(result) + "; ";
      }
    }
    return seen;
  }

  // A new file whose one save holds version 0 of every name.
  void startAfresh() {
    writer_.reset();
    unlink(path().c_str());
    pending_.clear();
    ASSERT_NO_FATAL_FAILURE(startWriter());
    for (unsigned int name = 0; name < kNames; ++name) {
      const std::string value = valueOf(name, 0);
      DStream data = payload(value);
      ASSERT_NE(0u, writer_->putRootElement(data, nameOf(name).c_str(), Volume::kKindData));
      pending_[nameOf(name)] = value;
    }
    ASSERT_NO_FATAL_FAILURE(save());
  }

  std::unique_ptr<Volume> writer_;
  Save pending_;
  Save saved_;
};

TEST_F(SharedVolume, AReaderGetsItsOwnSaveOrAClearRefusalNeverOtherBytes) {
  StoreTest::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(startWriter());
  for (unsigned int name = 0; name < kNames; ++name) {
    const std::string value = valueOf(name, 0);
    DStream data = payload(value);
    ASSERT_NE(0u, writer_->putRootElement(data, nameOf(name).c_str(), Volume::kKindData));
    pending_[nameOf(name)] = value;
  }
  ASSERT_NO_FATAL_FAILURE(save());
  unsigned int refusals = 0;
  for (unsigned int round = 1; round <= kSaves; ++round) {
    Volume reader(path().c_str());
    reader.readOnly(true);
    ASSERT_EQ(0u, reader.open()) << round;
    const Save opened = saved_;
    std::string problem;
    // Half the readers read their save before the writer goes on; the others only after its next saves.
    if (round % 2 == 0) {
      EXPECT_EQ(opened, readAll(reader, problem)) << round;
    }
    ASSERT_NO_FATAL_FAILURE(change(round));
    if (round % 5 == 0) {
      // The writer is killed in the middle of its save, and starts again from the file.
      {
        FileFaults::Disk disk;
        disk.stopWritesFrom(2);
        EXPECT_NE(0u, writer_->flush());
      }
      pending_ = saved_;
      ASSERT_NO_FATAL_FAILURE(startWriter());
      Volume late(path().c_str());
      late.readOnly(true);
      ASSERT_EQ(0u, late.open()) << round;
      EXPECT_EQ(saved_, readAll(late, problem)) << round;
      ASSERT_NO_FATAL_FAILURE(change(round));
    }
    ASSERT_NO_FATAL_FAILURE(save());
    // The second save takes the space that the first one freed.
    ASSERT_NO_FATAL_FAILURE(change(round + kSaves));
    ASSERT_NO_FATAL_FAILURE(save());
    for (const auto& read : readAll(reader, problem)) {
      if (read.second == "refused") {
        ++refusals;
      } else {
        EXPECT_EQ(opened.at(read.first), read.second) << round << " " << read.first;
      }
    }
    EXPECT_EQ("", problem) << round;
  }
  EXPECT_EQ(kNames * kSaves, refusals);
  EXPECT_TRUE(StoreTest::LogCapture::mentions(
      log.errors->lines, "was saved by another program since it was opened: open it again to read the newest save"));
}

// The writer commits (twice, so that the second save writes into the space the first one freed) at each read
// of a reader's open and of its first loads in turn. The reader then reads one save, whole: the one in force
// when it read its header, refused from the commit on, or it is refused at once.
TEST_F(SharedVolume, AReaderWhoseOpenMeetsACommitReadsTheNewerSaveWholeOrIsRefused) {
  StoreTest::LogCapture log;
  unsigned int refusedOpens = 0;
  unsigned int newerSaves = 0;
  unsigned int olderSaves = 0;
  for (unsigned int at = 1; at <= 16; ++at) {
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    const Save first = saved_;
    ASSERT_NO_FATAL_FAILURE(change(1));
    Save newest;
    Volume reader(path().c_str());
    reader.readOnly(true);
    CommitBeforeRead inject(reader, at, [&] {
      save();
      change(2);
      save();
      newest = saved_;
    });
    const unsigned int opened = reader.open();
    if (opened == kSavedElsewhere) {
      EXPECT_TRUE(inject.injected()) << at;
      ++refusedOpens;
      continue;
    }
    ASSERT_EQ(0u, opened) << at;
    std::string problem;
    const Save seen = readAll(reader, problem);
    EXPECT_EQ("", problem) << at;
    EXPECT_TRUE(inject.injected()) << at;
    // Names the two saves hold alike tell nothing of which save was read.
    unsigned int onlyFirst = 0;
    unsigned int onlyNewest = 0;
    unsigned int refused = 0;
    for (const auto& read : seen) {
      if (read.second == "refused") {
        ++refused;
        continue;
      }
      const bool isFirst = read.second == first.at(read.first);
      const bool isNewest = newest.count(read.first) != 0 && read.second == newest.at(read.first);
      EXPECT_TRUE(isFirst || isNewest) << at << " " << read.first << " reads another element's bytes";
      onlyFirst += isFirst && !isNewest ? 1 : 0;
      onlyNewest += isNewest && !isFirst ? 1 : 0;
    }
    EXPECT_TRUE(onlyFirst == 0 || onlyNewest == 0) << at << ": " << onlyFirst << " names of the first save, "
                                                   << onlyNewest << " of the newest";
    if (onlyNewest > 0 && refused == 0) ++newerSaves;
    if (onlyFirst > 0) ++olderSaves;
  }
  EXPECT_GT(refusedOpens, 0u);
  EXPECT_GT(newerSaves, 0u);
  EXPECT_GT(olderSaves, 0u);
  for (const char* damage : {"orrupt", "CRC", "invalid"}) {
    EXPECT_FALSE(StoreTest::LogCapture::mentions(log.errors->lines, damage)) << damage;
  }
}

}  // namespace
