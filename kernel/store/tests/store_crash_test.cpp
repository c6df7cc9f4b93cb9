// Crash safety of stored objects: a session of the store state (intern many objects, save, change some, save,
// destroy some, save) is recorded write by write, and every file a crash could leave is mounted afresh. Each
// object must load as it was at the last completed save or, while a save was in flight, at that save, and the
// free set never covers an object's element or a named root. A save that runs out of disk space keeps the
// last save, as a fresh process reads it, and the next save stores everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "file_faults.h"
#include "jkit_testing/child_process.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "volume_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

const unsigned int kCreatable = 4;
const char* const kChildVolume = "JKSTORE_TEST_SAVED_VOLUME";
const char* const kChildListing = "JKSTORE_TEST_SAVED_LISTING";

class CrashItem : public JtStorable<CrashItem> {
 public:
  CrashItem() {}
  explicit CrashItem(JtRegBlank* blank) : JtStorable<CrashItem>(blank) {}
  unsigned int pack(DStream& stream) const override {
    unsigned int result = stream.put(value);
    return result == 0 ? stream.put(label) : result;
  }
  unsigned int unpack(DStream& stream) override {
    unsigned int result = stream.get(value);
    return result == 0 ? stream.get(label) : result;
  }
  unsigned int loadSize() const override { return sizeof(CrashItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(CrashItem)

  int value = 0;
  String label;
};

// What each object reads as: its value and label.
using State = std::map<std::string, std::string>;

std::string labelOf(int value) { return "item " + std::to_string(value) + std::string(value % 7 * 90, '.'); }

std::string show(int value, const String& label) {
  return std::to_string(value) + ":" + static_cast<const char*>(label);
}

}  // namespace

JT_DEFINE_STORABLE(CrashItem)

class StoreCrashReplay : public ::testing::Test {
 protected:
  StoreCrashReplay() : state_(JtStoreState::theStoreState()) {}
  ~StoreCrashReplay() override {
    while (state_.nVols() > 0) state_.detatchVol(state_.findVolume(1));
  }

  std::string path() const { return folder_.file("objects.j"); }

  void change(JtOIDRefBase& object, int value) {
    JtProtector<CrashItem> item(object.demand());
    ASSERT_TRUE(item.valid());
    item->value = value;
    item->label = labelOf(value).c_str();
    item->modified(true);
    model_[static_cast<const char*>(object.oid().asText())] = show(value, item->label);
  }

  void save(FileFaults::Disk& disk) {
    saves_.start.push_back(disk.writeCount());
    state_.flush();
    saves_.end.push_back(disk.writeCount());
    states_.push_back(model_);
  }

  void runScript() {
    FileFaults::Disk disk;
    JtVolume* volume = nullptr;
    ASSERT_EQ(0u, state_.attachVol(path().c_str(), 4, 1, kCreatable, &volume));
    std::vector<JtOIDRefBase> objects;
    for (int i = 0; i < 60; ++i) {
      CrashItem* item = new CrashItem;
      objects.push_back(item->self());
      oids_.push_back(objects.back().oid());
      ASSERT_TRUE(state_.intern(objects.back(), volume));
      change(objects.back(), i);
    }
    save(disk);
    for (int i = 0; i < 60; i += 4) change(objects[i], 1000 + i);
    save(disk);
    for (int i = 1; i < 60; i += 5) {
      ASSERT_EQ(0u, objects[i].destroy());
      model_.erase(static_cast<const char*>(objects[i].oid().asText()));
    }
    save(disk);
    for (int i = 2; i < 60; i += 5) change(objects[i], 2000 + i);
    save(disk);
    events_ = disk.events();
    objects.clear();
    ASSERT_TRUE(state_.detatchVol(volume));
  }

  // Mounts the image in the store and reads every object the script made.
  bool readImage(State& state, unsigned int& result, std::string& problem) {
    StoreTest::LogCapture quiet;
    VolumeTest::InfoCapture quietInfo;
    JtVolume* volume = nullptr;
    result = state_.attachVol(path().c_str(), 4, 1, kCreatable, &volume);
    if ((result & 0x80000000u) != 0) return false;
    std::vector<std::pair<unsigned int, unsigned int>> live;
    for (uint32_t i = 0; i < volume->vol().rootTable().count(); ++i) {
      const VolumeRootEntry& entry = volume->vol().rootTable()[i];
      live.emplace_back(entry.pos() - 16, entry.pos() + entry.size());
    }
    for (const OID& oid : oids_) {
      JtOIDRefBase found;
      JtVolume* holder = volume;
      state_.queryObject(oid, found, &holder);
      if (!found.valid()) continue;
      live.emplace_back(found.info()->pPos() - 16, found.info()->pPos() + found.info()->pSize());
      JtProtector<CrashItem> item(found.demand());
      const std::string text = static_cast<const char*>(oid.asText());
      if (!item.valid()) {
        problem += text + " does not load; ";
        continue;
      }
      state[text] = show(item->value, item->label);
    }
    for (const auto& interval : VolumeTest::intervals(volume->vol().freeSpace())) {
      for (const auto& span : live) {
        if (interval.first < span.second && span.first < interval.second) {
          problem += "free [" + std::to_string(interval.first) + ", " + std::to_string(interval.second) + ") covers " +
                     std::to_string(span.first) + "; ";
        }
      }
    }
    state_.detatchVol(volume);
    return true;
  }

  void check(const std::string& image, size_t cut, bool inFlight, const std::string& label) {
    {
      std::ofstream out(path(), std::ios::binary | std::ios::trunc);
      out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    const size_t completed = saves_.completedBy(cut);
    const bool saving = saves_.begun(completed + 1, cut, inFlight);
    State state;
    unsigned int result = 0;
    std::string problem;
    if (!readImage(state, result, problem)) {
      // Also before the first save has committed: the file then mounts as an empty volume.
      fail(label, "does not mount: " + std::to_string(result));
      return;
    }
    if (!problem.empty()) fail(label, problem);
    const bool matches = state == states_[completed] || (saving && state == states_[completed + 1]);
    if (!matches) fail(label, "holds the state of no save (" + std::to_string(state.size()) + " objects)");
  }

  void fail(const std::string& label, const std::string& what) {
    if (failures_.size() < 10) failures_.push_back(label + " " + what);
    ++failureCount_;
  }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
  std::vector<OID> oids_;
  State model_;
  std::vector<State> states_{State()};
  FileFaults::Saves saves_;
  std::vector<FileFaults::Event> events_;
  std::vector<std::string> failures_;
  size_t failureCount_ = 0;
};

TEST_F(StoreCrashReplay, EveryCrashImageMountsToTheObjectsOfTheLastSaveOrTheOneInFlight) {
  ASSERT_NO_FATAL_FAILURE(runScript());
  const size_t images = FileFaults::forEachCrashImage(
      events_, [this](const std::string& image, size_t cut, bool inFlight, const std::string& label) {
        check(image, cut, inFlight, label);
      });
  std::string all;
  for (const std::string& failure : failures_) all += failure + "\n";
  EXPECT_EQ(0u, failureCount_) << all;
  EXPECT_GT(images, 100u);
  std::printf("store crash replay: %zu images of %zu saves checked\n", images, saves_.count());
}

namespace {

std::string sizedLabel(int value, size_t size) {
  std::string label = "item " + std::to_string(value) + " ";
  label.resize(size, static_cast<char>('a' + value % 26));
  return label;
}

void setItem(const JtOIDRefBase& object, int value, size_t size) {
  JtProtector<CrashItem> item(object.demand());
  ASSERT_TRUE(item.valid());
  item->value = value;
  item->label = sizedLabel(value, size).c_str();
  item->modified(true);
}

unsigned int saveVolume(JtVolume* volume) {
  volume->index()->flush();
  return volume->vol().flush();
}

}  // namespace

class DiskFullSave : public StoreCrashReplay {
 protected:
  // A new volume on the file holding twenty items of values 0 to 19 and labels of 1000 bytes, saved.
  void saveTwentyItems(JtVolume*& volume, std::vector<JtOIDRefBase>& objects) {
    ASSERT_EQ(0u, state_.attachVol(path().c_str(), 4, 1, kCreatable, &volume));
    for (int i = 0; i < 20; ++i) {
      CrashItem* item = new CrashItem;
      objects.push_back(item->self());
      ASSERT_TRUE(state_.intern(objects.back(), volume));
      ASSERT_NO_FATAL_FAILURE(setItem(objects.back(), i, 1000));
    }
    ASSERT_EQ(0u, saveVolume(volume));
  }

  // A child process mounts the file read only and finds every object at its value and label size.
  void expectAFreshProcessReads(const std::vector<JtOIDRefBase>& objects, int firstValue, size_t size) {
    const std::string listing = folder_.file("listing.txt");
    {
      std::ofstream out(listing);
      for (size_t i = 0; i < objects.size(); ++i) {
        out << static_cast<const char*>(objects[i].oid().asText()) << ' ' << firstValue + static_cast<int>(i) << ' '
            << size << '\n';
      }
    }
    EXPECT_EQ(JkitTesting::runTestsInChild("SavedVolumeChild.*", {std::string(kChildVolume) + "=" + path(),
                                                                  std::string(kChildListing) + "=" + listing}),
              0);
  }
};

TEST_F(DiskFullSave, AFullDiskInTheMiddleOfASaveKeepsTheLastSaveAndTheNextSaveStoresEveryChange) {
  JtVolume* volume = nullptr;
  std::vector<JtOIDRefBase> objects;
  ASSERT_NO_FATAL_FAILURE(saveTwentyItems(volume, objects));
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(setItem(objects[i], 100 + i, 30000));
  {
    StoreTest::LogCapture log;
    FileFaults::Disk disk;
    // Two objects reach the disk, then it is full.
    disk.stopWritesFrom(3);
    EXPECT_EQ(0x80040003u, saveVolume(volume));
    EXPECT_EQ(0x80040003u, Utils::lastError());
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "is not saved: an element of the save could not be written"));
  }
  ASSERT_NO_FATAL_FAILURE(expectAFreshProcessReads(objects, 0, 1000));
  for (const JtOIDRefBase& object : objects) {
    JtProtector<CrashItem> item(object.demand());
    ASSERT_TRUE(item.valid());
    EXPECT_EQ(std::string(item->label).size(), 30000u);
  }
  ASSERT_EQ(0u, saveVolume(volume));
  ASSERT_NO_FATAL_FAILURE(expectAFreshProcessReads(objects, 100, 30000));
}

// The disk fills once the header of a save is synced: the superseded elements keep no dead mark, but the save
// is committed, the flush says so, and a fresh process reads it; the next save goes on from there.
TEST_F(DiskFullSave, ADeadMarkThatCannotBeWrittenAfterTheHeaderLeavesTheSaveCommittedAndTheFlushSucceeds) {
  JtVolume* volume = nullptr;
  std::vector<JtOIDRefBase> objects;
  ASSERT_NO_FATAL_FAILURE(saveTwentyItems(volume, objects));
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(setItem(objects[i], 100 + i, 3000));
  {
    StoreTest::LogCapture log;
    FileFaults::Disk disk;
    disk.failWritesAfterFlush(2);
    Utils::clearError();
    EXPECT_EQ(0u, saveVolume(volume));
    EXPECT_EQ(0u, Utils::lastError());
    EXPECT_GT(disk.failedWrites(), 0u);
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log.errors->lines, "is saved, but the dead mark of the element at"));
  }
  ASSERT_NO_FATAL_FAILURE(expectAFreshProcessReads(objects, 100, 3000));
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(setItem(objects[i], 200 + i, 1000));
  ASSERT_EQ(0u, saveVolume(volume));
  ASSERT_NO_FATAL_FAILURE(expectAFreshProcessReads(objects, 200, 1000));
}

// The disk fills at the last byte of the header, which already held the value the new header gives it: the
// write reports a failure, but the file holds the new header, so the flush syncs it and reports the save,
// which a fresh process reads.
TEST_F(DiskFullSave, AHeaderWriteThatMissesOnlyAByteAlreadyInPlaceCommitsTheSave) {
  JtVolume* volume = nullptr;
  std::vector<JtOIDRefBase> objects;
  ASSERT_NO_FATAL_FAILURE(saveTwentyItems(volume, objects));
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(setItem(objects[i], 100 + i, 3000));
  {
    StoreTest::LogCapture log;
    FileFaults::Disk disk;
    disk.missLastByteAt(0);
    EXPECT_EQ(0u, saveVolume(volume));
    const std::vector<FileFaults::Event>& events = disk.events();
    const auto header = std::find_if(events.begin(), events.end(),
                                     [](const FileFaults::Event& event) { return !event.isFlush && event.offset == 0; });
    ASSERT_NE(header, events.end());
    EXPECT_TRUE(std::any_of(header, events.end(), [](const FileFaults::Event& event) { return event.isFlush; }))
        << "the header is synced";
  }
  ASSERT_NO_FATAL_FAILURE(expectAFreshProcessReads(objects, 100, 3000));
  for (int i = 0; i < 20; ++i) ASSERT_NO_FATAL_FAILURE(setItem(objects[i], 200 + i, 1000));
  ASSERT_EQ(0u, saveVolume(volume));
  ASSERT_NO_FATAL_FAILURE(expectAFreshProcessReads(objects, 200, 1000));
}

// Run by the test above in a child process: every listed object loads at its listed value and label size.
TEST(SavedVolumeChild, TheObjectsReadAsListed) {
  const char* path = getenv(kChildVolume);
  const char* listingFile = getenv(kChildListing);
  if (!path || !listingFile) GTEST_SKIP() << "run by the parent test only";
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  std::ifstream listing(listingFile);
  std::string text;
  int value = 0;
  size_t size = 0;
  int count = 0;
  while (listing >> text >> value >> size) {
    JtProtector<CrashItem> item(JtOIDRefBase(OID(text.c_str()), volume->index()).demand());
    ASSERT_TRUE(item.valid()) << text;
    EXPECT_EQ(item->value, value) << text;
    EXPECT_EQ(std::string(item->label), sizedLabel(value, size)) << text;
    ++count;
  }
  EXPECT_EQ(count, 20);
  state.detatchVol(volume);
}
