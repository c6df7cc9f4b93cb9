// Crash safety of stored objects: a session of the store state (intern many objects, save, change some, save,
// destroy some, save) is recorded write by write, and every file a crash could leave is mounted afresh. Each
// object must load as it was at the last completed save or, while a save was in flight, at that save, and the
// free set never covers an object's element or a named root.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "file_faults.h"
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
      if (completed == 0 && result == Volume::kFileCorrupt) return;
      fail(label, "does not mount: " + std::to_string(result));
      return;
    }
    if (!problem.empty()) fail(label, problem);
    const bool matches =
        (completed != 0 && state == states_[completed]) || (saving && state == states_[completed + 1]);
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
