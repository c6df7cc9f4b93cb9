// Crash safety of volume saves. A scripted session is recorded write by write; the file is then rebuilt as a
// crash at every point would leave it (every prefix of the writes, the write in flight torn in several ways,
// and the writes since the last sync reaching the disk in any subset) and reopened. Every image must open to
// the state of the last completed save or, while a save was in flight, of that save, and never to a mix; the
// free set never covers an element that the root table or the test's element map names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "file_faults.h"
#include "jkstore/volume.h"
#include "volume_test_support.h"

namespace {

using namespace VolumeTest;
using State = std::map<std::string, std::string>;

const char kMapName[] = "map";

// What the script did: the file layer's record, where its saves lie and the state each save committed.
struct Recording {
  std::vector<FileFaults::Event> events;
  FileFaults::Saves saves;
  std::vector<State> states{State()};
};

std::string valueOf(unsigned int id, unsigned int version) {
  // Even elements keep their size across versions, so that a new copy fits the old space exactly.
  const unsigned int sizeSeed = id % 2 == 0 ? id : id + version * 7;
  const size_t size = id % 13 == 5 ? 5000 : 20 + (sizeSeed * 397) % 1400;
  std::string value(size, static_cast<char>('a' + (id + version) % 26));
  const std::string tag = "#" + std::to_string(id) + "v" + std::to_string(version);
  value.replace(0, tag.size(), tag);
  return value;
}

// The test's own map of unnamed elements, kept in a root element: id, payload position and size per entry.
struct ElementMap {
  std::map<unsigned int, std::pair<unsigned int, unsigned int>> places;

  std::string bytes() const {
    std::string packed;
    for (const auto& place : places) {
      packed += word32(place.first) + word32(place.second.first) + word32(place.second.second);
    }
    return packed;
  }
};

class Script {
 public:
  Script(Volume& volume, FileFaults::Disk& disk, Recording& recording)
      : volume_(volume), disk_(disk), recording_(recording) {}

  void put(unsigned int id, unsigned int version) {
    const std::string value = valueOf(id, version);
    DStream data = payload(value);
    const unsigned int old = map_.places.count(id) ? map_.places[id].first : 0;
    const unsigned int pos = old ? volume_.replaceElement(data, old, Volume::kKindData)
                                 : volume_.putElement(data, Volume::kKindData);
    ASSERT_NE(0u, pos);
    map_.places[id] = {pos, static_cast<unsigned int>(value.size())};
    state_["element " + std::to_string(id)] = value;
  }
  void destroy(unsigned int id) {
    volume_.destroyElement(map_.places[id].first);
    map_.places.erase(id);
    state_.erase("element " + std::to_string(id));
  }
  void putNamed(const std::string& name, unsigned int version) {
    const std::string value = valueOf(static_cast<unsigned int>(name.size() * 31 + name.back()), version);
    DStream data = payload(value);
    ASSERT_NE(0u, volume_.replaceRootElement(data, name.c_str(), Volume::kKindData));
    state_["root " + name] = value;
  }
  void destroyNamed(const std::string& name) {
    volume_.destroyElement(rootPosition(volume_, name.c_str()));
    state_.erase("root " + name);
  }
  void save() {
    DStream data = payload(map_.bytes());
    ASSERT_NE(0u, volume_.replaceRootElement(data, kMapName, Volume::kKindData));
    recording_.saves.start.push_back(disk_.writeCount());
    ASSERT_EQ(0u, volume_.flush());
    recording_.saves.end.push_back(disk_.writeCount());
    recording_.states.push_back(state_);
  }

 private:
  Volume& volume_;
  FileFaults::Disk& disk_;
  Recording& recording_;
  ElementMap map_;
  State state_;
};

void runScript(const std::string& path, Recording& recording) {
  FileFaults::Disk disk;
  Volume volume(path.c_str());
  volume.storeAccess(2);
  ASSERT_EQ(0u, volume.open());
  Script script(volume, disk, recording);
  for (unsigned int id = 0; id < 40; ++id) script.put(id, 0);
  for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}) {
    script.putNamed(name, 0);
  }
  script.save();
  for (unsigned int id = 0; id < 40; id += 3) script.put(id, 1);
  for (const char* name : {"alpha", "beta", "gamma"}) script.putNamed(name, 1);
  script.save();
  for (unsigned int id = 1; id < 40; id += 5) script.destroy(id);
  script.destroyNamed("zeta");
  script.destroyNamed("eta");
  script.save();
  // This session's puts take the space the last save freed.
  for (unsigned int id = 40; id < 60; ++id) script.put(id, 0);
  for (unsigned int id = 2; id < 40; id += 6) script.put(id, 2);
  script.putNamed("alpha", 2);
  script.putNamed("iota", 0);
  script.save();
  recording.events = disk.events();
}

struct Span {
  unsigned int start;
  unsigned int end;
  std::string what;
};

// Opens the image and reads every element the root table and the element map name. False, with the open's
// result, when the volume does not open; `problem` tells of anything read wrong.
bool readImage(const std::string& path, State& state, unsigned int& openResult, std::string& problem) {
  StoreTest::LogCapture quiet;
  InfoCapture quietInfo;
  Volume volume(path.c_str());
  openResult = volume.open();
  if (openResult != 0) return false;
  std::vector<Span> live;
  const VolumeHeader& head = volume.head();
  live.push_back({head.infoPos() - 16, head.infoPos() + head.infoSize(), "info"});
  if (head.rootTablePos() != 0) {
    live.push_back({head.rootTablePos() - 16, head.rootTablePos() + head.rootTableSize(), "root table"});
  }
  for (uint32_t i = 0; i < volume.rootTable().count(); ++i) {
    const VolumeRootEntry& entry = volume.rootTable()[i];
    const std::string name = static_cast<const char*>(entry.key());
    const std::string value = elementPayload(volume, entry.pos(), entry.size());
    if (value.empty()) problem += "root " + name + " does not read; ";
    live.push_back({entry.pos() - 16, entry.pos() + entry.size(), "root " + name});
    if (name != kMapName) {
      state["root " + name] = value;
      continue;
    }
    for (size_t at = 0; at + 12 <= value.size(); at += 12) {
      const unsigned int id = wordIn(value, at);
      const unsigned int pos = wordIn(value, at + 4);
      const unsigned int size = wordIn(value, at + 8);
      const std::string element = elementPayload(volume, pos, size);
      if (element.empty()) problem += "element " + std::to_string(id) + " does not read; ";
      state["element " + std::to_string(id)] = element;
      live.push_back({pos - 16, pos + size, "element " + std::to_string(id)});
    }
  }
  for (const auto& interval : intervals(volume.freeSpace())) {
    for (const Span& span : live) {
      if (interval.first < span.end && span.start < interval.second) {
        problem += "free [" + std::to_string(interval.first) + ", " + std::to_string(interval.second) +
                   ") covers " + span.what + "; ";
      }
    }
  }
  return true;
}

class CrashReplay : public VolumeFile {
 protected:
  // Checks one image: `cut` writes are whole in it and write `cut` may be partly there (`inFlight`).
  void check(const std::string& image, size_t cut, bool inFlight, const std::string& label) {
    writeFile(image);
    const size_t completed = recording_.saves.completedBy(cut);
    const bool saving = recording_.saves.begun(completed + 1, cut, inFlight);
    State state;
    unsigned int openResult = 0;
    std::string problem;
    if (!readImage(path(), state, openResult, problem)) {
      // Also before the first save has committed: the file then opens as an empty volume.
      fail(label, "does not open: " + std::to_string(openResult));
      return;
    }
    if (!problem.empty()) fail(label, problem);
    const bool matches =
        state == recording_.states[completed] || (saving && state == recording_.states[completed + 1]);
    if (!matches) fail(label, "holds the state of no save (" + std::to_string(state.size()) + " elements)");
  }

  void fail(const std::string& label, const std::string& what) {
    if (failures_.size() < 10) failures_.push_back(label + " " + what);
    ++failureCount_;
  }

  Recording recording_;
  std::vector<std::string> failures_;
  size_t failureCount_ = 0;
};

TEST_F(CrashReplay, EveryCrashImageOpensToTheLastSaveOrTheOneInFlight) {
  ASSERT_NO_FATAL_FAILURE(runScript(path(), recording_));
  const size_t images = FileFaults::forEachCrashImage(
      recording_.events, [this](const std::string& image, size_t cut, bool inFlight, const std::string& label) {
        check(image, cut, inFlight, label);
      });
  std::string all;
  for (const std::string& failure : failures_) all += failure + "\n";
  EXPECT_EQ(0u, failureCount_) << all;
  EXPECT_GT(images, 300u);
  std::printf("crash replay: %zu images of %zu saves checked\n", images, recording_.saves.count());
}

// A process that dies at any write of a new volume's first save leaves a file that a writer opens again,
// empty or with that save, and saves into.
TEST_F(VolumeFile, AFirstSaveCutAtAnyWriteLeavesAFileThatOpensAndSavesAgain) {
  StoreTest::LogCapture quiet;
  for (uint32_t cut = 1;; ++cut) {
    unlink(path().c_str());
    uint32_t writes = 0;
    {
      FileFaults::Disk disk;
      disk.stopWritesFrom(cut);
      Volume volume(path().c_str());
      ASSERT_EQ(0u, volume.open());
      DStream first = payload(std::string(3000, 'f'));
      volume.putRootElement(first, "first", Volume::kKindData);
      volume.flush();
      writes = disk.writeCount();
    }
    Volume again(path().c_str());
    ASSERT_EQ(0u, again.open()) << cut;
    const bool saved = cut > writes;
    EXPECT_EQ(saved ? std::string(3000, 'f') : std::string(), rootPayload(again, "first")) << cut;
    DStream second = payload("second");
    ASSERT_NE(0u, again.putRootElement(second, "second", Volume::kKindData)) << cut;
    ASSERT_EQ(0u, again.flush()) << cut;
    again.close();
    Volume reopened(path().c_str());
    ASSERT_EQ(0u, reopened.open()) << cut;
    EXPECT_EQ("second", rootPayload(reopened, "second")) << cut;
    if (saved) return;
  }
}

// The flush writes what the new header names, syncs, writes the header and syncs again; the dead marks of
// what the old header named come last.
TEST_F(VolumeFile, TheHeaderWriteLiesBetweenTwoSyncsAndTheDeadMarksFollowIt) {
  makeVolume({{"a", "alpha"}, {"b", "beta"}});
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  const unsigned int oldInfo = volume.head().infoPos();
  const unsigned int oldRoot = volume.head().rootTablePos();
  const unsigned int oldA = rootPosition(volume, "a");
  DStream renewed = payload("ALPHA");
  ASSERT_NE(0u, volume.replaceRootElement(renewed, "a", Volume::kKindData));
  FileFaults::Disk disk;
  ASSERT_EQ(0u, volume.flush());
  std::vector<std::string> seen;
  for (const FileFaults::Event& event : disk.events()) {
    seen.push_back(event.isFlush ? "sync" : std::to_string(event.offset));
  }
  const std::vector<std::string> expected = {
      std::to_string(volume.head().rootTablePos() - 16), std::to_string(volume.head().infoPos() - 16), "sync", "0",
      "sync", std::to_string(oldInfo - 16), std::to_string(oldA - 16), std::to_string(oldRoot - 16)};
  EXPECT_EQ(expected, seen);
}

// A dead mark that the disk refuses once the header is synced: the save stands, the flush succeeds and names
// the mark in the log, and the file opens to the new save.
TEST_F(VolumeFile, ADeadMarkFailedAfterTheHeaderLeavesTheFlushSucceededAndTheNewSaveInForce) {
  makeVolume({{"a", "alpha"}, {"b", "beta"}});
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  const unsigned int oldA = rootPosition(volume, "a");
  DStream renewed = payload("ALPHA");
  ASSERT_NE(0u, volume.replaceRootElement(renewed, "a", Volume::kKindData));
  {
    StoreTest::LogCapture log;
    FileFaults::Disk disk;
    disk.failWritesAfterFlush(2);
    Utils::clearError();
    EXPECT_EQ(0u, volume.flush());
    EXPECT_EQ(0u, Utils::lastError());
    EXPECT_EQ(3u, disk.failedWrites()) << "the old info, a and the old root table";
    EXPECT_TRUE(StoreTest::LogCapture::mentions(
        log.errors->lines, "the dead mark of the element at " + std::to_string(oldA - 16) + " could not be written"));
  }
  EXPECT_EQ(0xB10B400Fu, wordAt(oldA - 16)) << "no dead mark";
  volume.close();
  Volume fresh(path().c_str());
  ASSERT_EQ(0u, fresh.open());
  EXPECT_EQ("ALPHA", rootPayload(fresh, "a"));
  EXPECT_EQ("beta", rootPayload(fresh, "b"));
  EXPECT_TRUE(covers(intervals(fresh.freeSpace()), {{oldA - 16, oldA + 5}})) << "the old a is free all the same";
}

struct SaveFault {
  const char* name;
  void (*arm)(FileFaults::Disk& disk);
  // How the file as the failed save left it opens: 0 to the old state, else this failure.
  unsigned int opens;
};

// A save that fails at any step reports it, leaves a file that opens to the old state (or, for a torn header,
// fails with the corrupt-file code), and keeps everything either header names until a later save commits.
TEST_F(VolumeFile, AFailedSaveKeepsTheOldStateAndTheNextSaveCommits) {
  const SaveFault faults[] = {
      {"root table write fails", [](FileFaults::Disk& disk) { disk.failWrite(1); }, 0},
      {"info write is cut", [](FileFaults::Disk& disk) { disk.cutWrite(2, 9); }, 0},
      {"sync before the header fails", [](FileFaults::Disk& disk) { disk.failFlush(1); }, 0},
      {"header write fails", [](FileFaults::Disk& disk) { disk.failWrite(3); }, 0},
      {"process stops at the header", [](FileFaults::Disk& disk) { disk.stopWritesFrom(3); }, 0},
      {"header write is torn", [](FileFaults::Disk& disk) { disk.cutWrite(3, 50); }, Volume::kFileCorrupt},
      {"sync after the header fails", [](FileFaults::Disk& disk) { disk.failFlush(2); }, 1},
  };
  for (const SaveFault& fault : faults) {
    makeVolume({{"a", std::string(300, 'a')}, {"b", std::string(300, 'b')}, {"c", std::string(300, 'c')}});
    StoreTest::LogCapture quiet;
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    DStream newA = payload(std::string(300, 'A'));
    ASSERT_NE(0u, volume.replaceRootElement(newA, "a", Volume::kKindData));
    volume.destroyElement(rootPosition(volume, "b"));
    {
      FileFaults::Disk disk;
      fault.arm(disk);
      EXPECT_NE(0u, volume.flush()) << fault.name;
    }
    // Later work of the session must not touch what either header names: a crash after it leaves this file.
    const std::pair<char, size_t> later[] = {{'w', 8}, {'x', 30}, {'y', 60}, {'z', 250}};
    for (const auto& element : later) {
      DStream more = payload(std::string(element.second, element.first));
      ASSERT_NE(0u, volume.putRootElement(more, std::string(1, element.first).c_str(), Volume::kKindData));
    }
    const std::string left = fileBytes();
    {
      const std::string copy = path() + "2";
      std::ofstream(copy, std::ios::binary) << left;
      Volume asLeft(copy.c_str());
      const unsigned int result = asLeft.open();
      if (fault.opens == 0 || fault.opens == 1) {
        ASSERT_EQ(0u, result) << fault.name;
        const bool isNew = rootPayload(asLeft, "a") == std::string(300, 'A');
        EXPECT_TRUE(fault.opens == 1 || !isNew) << fault.name;
        EXPECT_EQ(isNew ? std::string(300, 'A') : std::string(300, 'a'), rootPayload(asLeft, "a")) << fault.name;
        EXPECT_EQ(isNew ? "" : std::string(300, 'b'), rootPayload(asLeft, "b")) << fault.name;
        EXPECT_EQ(std::string(300, 'c'), rootPayload(asLeft, "c")) << fault.name;
      } else {
        EXPECT_EQ(fault.opens, result) << fault.name;
      }
    }
    ASSERT_EQ(0u, volume.flush()) << fault.name;
    volume.close();
    Volume again(path().c_str());
    ASSERT_EQ(0u, again.open()) << fault.name;
    EXPECT_EQ(std::string(300, 'A'), rootPayload(again, "a")) << fault.name;
    EXPECT_EQ(0u, rootPosition(again, "b")) << fault.name;
    EXPECT_EQ(std::string(300, 'c'), rootPayload(again, "c")) << fault.name;
    EXPECT_EQ(std::string(250, 'z'), rootPayload(again, "z")) << fault.name;
  }
}

TEST_F(VolumeFile, ASavedElementKeepsItsSpaceAndItsHeadUntilTheNextSave) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream first = payload(std::string(100, 'a'));
  const unsigned int pos = volume.putElement(first, Volume::kKindData);
  ASSERT_EQ(0u, volume.flush());
  DStream same = payload(std::string(100, 'b'));
  const unsigned int moved = volume.replaceElement(same, pos, Volume::kKindData);
  EXPECT_NE(pos, moved);
  EXPECT_EQ(0xB10B000Fu, wordAt(pos - 16));
  EXPECT_EQ(std::string(100, 'a'), elementPayload(volume, pos, 100));
  EXPECT_FALSE(covers(intervals(volume.freeSpace()), {{pos - 16, pos + 100}}));
  ASSERT_EQ(0u, volume.flush());
  EXPECT_EQ(0xB10B800Fu, wordAt(pos - 16));
  EXPECT_TRUE(covers(intervals(volume.freeSpace()), {{pos - 16, pos + 100}}));
  EXPECT_EQ(std::string(100, 'b'), elementPayload(volume, moved, 100));
}

// An unsaved element's space joins the free space before it; the larger new copy starts there and covers the
// old head, which must not be marked dead over the new copy's bytes.
TEST_F(VolumeFile, ANewCopyOverTheOldHeadIsNotMarkedDead) {
  Volume volume(path().c_str());
  ASSERT_EQ(0u, volume.open());
  DStream before = payload(std::string(200, 'p'));
  const unsigned int first = volume.putElement(before, Volume::kKindData);
  DStream element = payload(std::string(200, 'e'));
  const unsigned int pos = volume.putElement(element, Volume::kKindData);
  DStream after = payload(std::string(50, 'q'));
  volume.putElement(after, Volume::kKindData);
  volume.destroyElement(first);
  DStream larger = payload(std::string(300, 'L'));
  const unsigned int moved = volume.replaceElement(larger, pos, Volume::kKindData);
  EXPECT_EQ(first, moved);
  EXPECT_EQ(std::string(300, 'L'), elementPayload(volume, moved, 300));
}

// A damaged file may carry dead marks on the root table and on named elements; when its info element is
// damaged too, the recovery walk must still not give their space to new elements.
TEST_F(VolumeFile, RecoveryKeepsWhatTheHeaderAndTheRootTableNameThoughMarkedDead) {
  makeVolume({{"a", std::string(200, 'a')}, {"b", std::string(200, 'b')}});
  std::string file = fileBytes();
  const unsigned int infoPos = wordIn(file, 48);
  const unsigned int rootPos = wordIn(file, 58);
  file[infoPos + 2] ^= 0x40;
  const unsigned int aPos = 1040;
  for (unsigned int head : {rootPos - 16, aPos - 16}) putWord(file, head, wordIn(file, head) | 0x8000u);
  writeFile(file);
  StoreTest::LogCapture quiet;
  InfoCapture quietInfo;
  {
    Volume volume(path().c_str());
    ASSERT_EQ(0u, volume.open());
    EXPECT_FALSE(covers(intervals(volume.freeSpace()), {{aPos - 16, aPos + 1}}));
    EXPECT_FALSE(covers(intervals(volume.freeSpace()), {{rootPos - 16, rootPos + 1}}));
    for (char fill : {'x', 'y', 'z'}) {
      DStream more = payload(std::string(60, fill));
      ASSERT_NE(0u, volume.putRootElement(more, std::string(1, fill).c_str(), Volume::kKindData));
    }
    ASSERT_EQ(0u, volume.flush());
  }
  Volume again(path().c_str());
  ASSERT_EQ(0u, again.open());
  EXPECT_EQ(std::string(200, 'a'), rootPayload(again, "a"));
  EXPECT_EQ(std::string(200, 'b'), rootPayload(again, "b"));
  EXPECT_EQ(std::string(60, 'z'), rootPayload(again, "z"));
}

}  // namespace
