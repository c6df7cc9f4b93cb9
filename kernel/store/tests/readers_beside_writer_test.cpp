// Readers in fresh processes mount a volume while a writer in another process saves it again and again,
// destroying objects and making new ones in the space they leave. Every mount reads the save in force or is
// refused with 0x80040002 (as every later load is once a newer save is in force); no object loads holding
// another object's OID, and no mount or load calls the sound file damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

const unsigned int kCreatable = 4;
const unsigned int kSavedElsewhere = 0x80040002u;
const char* const kVolumeVariable = "JKSTORE_TEST_SOAK_VOLUME";
const char* const kStopVariable = "JKSTORE_TEST_SOAK_STOP";
const char* const kTallyVariable = "JKSTORE_TEST_SOAK_TALLY";
const int kObjects = 90;
const int kRenewedPerSave = 30;
const int kReaders = 30;
// The writer stops when the readers are done, or after this many saves.
const int kMostSaves = 20000;

// An object that holds its own OID, so that a load of other bytes shows.
class SoakItem : public JtStorable<SoakItem> {
 public:
  SoakItem() {}
  explicit SoakItem(JtRegBlank* blank) : JtStorable<SoakItem>(blank) {}
  unsigned int pack(DStream& stream) const override {
    unsigned int result = stream.put(own);
    return result == 0 ? stream.put(filler) : result;
  }
  unsigned int unpack(DStream& stream) override {
    unsigned int result = stream.get(own);
    return result == 0 ? stream.get(filler) : result;
  }
  unsigned int loadSize() const override { return sizeof(SoakItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(SoakItem)

  OID own;
  String filler;
};

}  // namespace

JT_DEFINE_STORABLE(SoakItem)

namespace {

// A new object in the volume holding its own OID; sizes vary, so that new objects take freed space in pieces.
JtOIDRefBase makeItem(JtStoreState& state, JtVolume* volume, int serial) {
  SoakItem* const item = new SoakItem;
  JtOIDRefBase object = item->self();
  if (!state.intern(object, volume)) return JtOIDRefBase();
  item->own = object.oid();
  item->filler = std::string(200 + serial % 7 * 150, static_cast<char>('a' + serial % 26)).c_str();
  item->modified(true);
  return object;
}

bool stopAsked(const char* stopFile) { return access(stopFile, F_OK) == 0; }

TEST(SoakWriterChild, SavesAgainAndAgainRenewingObjects) {
  const char* path = getenv(kVolumeVariable);
  const char* stopFile = getenv(kStopVariable);
  if (!path || !stopFile) GTEST_SKIP() << "run by the soak test only";
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(0u, state.attachVol(path, 4, 1, kCreatable, &volume));
  // The readers meet as many commits as can be made; what a power cut does is not looked at here.
  volume->vol().syncFlushes(false);
  std::vector<JtOIDRefBase> objects;
  for (JtStoreIter object(volume, SoakItem::classKnownMeta().oid()); object.valid(); ++object) {
    JtProtectorBase pin;
    (*object).info()->demand(pin);
    if (pin.valid() && dynamic_cast<SoakItem*>(*pin)) objects.push_back(*object);
  }
  ASSERT_EQ(static_cast<size_t>(kObjects), objects.size());
  int serial = kObjects;
  for (int save = 0; save < kMostSaves && !stopAsked(stopFile); ++save) {
    for (int i = 0; i < kRenewedPerSave; ++i) {
      ASSERT_EQ(0u, objects.front().destroy());
      objects.erase(objects.begin());
      objects.push_back(makeItem(state, volume, serial++));
      ASSERT_TRUE(objects.back().valid());
    }
    state.flush();
  }
  objects.clear();
  state.detatchVol(volume);
}

// Mounts the volume read only and loads every object: what it reads belongs to one save.
TEST(SoakReaderChild, ReadsTheSaveInForceOrIsRefused) {
  const char* path = getenv(kVolumeVariable);
  const char* tally = getenv(kTallyVariable);
  if (!path || !tally) GTEST_SKIP() << "run by the soak test only";
  StoreTest::LogCapture log;
  const unsigned int damagedBefore = Volume::failedElementReads();
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  const unsigned int mounted = state.attachVol(path, 0, 1, 0, &volume);
  std::ofstream out(tally, std::ios::app);
  if (mounted == kSavedElsewhere) {
    out << "refused 0\n";
    return;
  }
  ASSERT_EQ(0u, mounted);
  int loaded = 0;
  bool refused = false;
  for (JtStoreIter object(volume, SoakItem::classKnownMeta().oid()); object.valid() && !refused; ++object) {
    JtProtectorBase pin;
    Utils::clearError();
    (*object).info()->demand(pin);
    if (!pin.valid()) {
      EXPECT_EQ(kSavedElsewhere, Utils::lastError()) << static_cast<const char*>((*object).oid().asText());
      refused = true;
      continue;
    }
    SoakItem* const item = dynamic_cast<SoakItem*>(*pin);
    if (!item) continue;
    EXPECT_EQ((*object).oid(), item->own) << "an object loads holding another object's OID";
    ++loaded;
  }
  for (const char* damage : {"orrupt", "CRC", "invalid"}) {
    EXPECT_FALSE(log.errorMentions(damage)) << damage;
  }
  EXPECT_EQ(Volume::failedElementReads(), damagedBefore) << "a read refused after a newer save is no damage";
  out << (refused ? "refused " : "read ") << loaded << "\n";
  state.detatchVol(volume);
}

class ReadersBesideAWriter : public ::testing::Test {
 protected:
  ReadersBesideAWriter() : state_(JtStoreState::theStoreState()) {}

  void makeVolume() {
    JtVolume* volume = nullptr;
    ASSERT_EQ(0u, state_.attachVol(path().c_str(), 4, 1, kCreatable, &volume));
    std::vector<JtOIDRefBase> objects;
    for (int i = 0; i < kObjects; ++i) {
      objects.push_back(makeItem(state_, volume, i));
      ASSERT_TRUE(objects.back().valid());
    }
    state_.flush();
    objects.clear();
    ASSERT_TRUE(state_.detatchVol(volume));
  }

  std::string path() const { return folder_.file("soak.j"); }

  JtStoreState& state_;
  StoreTest::StoreResolverInstalled resolver_;
  StoreTest::TempFolder folder_;
};

// Each mount that meets a newer save says so in one line, whatever it goes on to load, and calls no object
// missing: the objects are there, in the newer save.
TEST_F(ReadersBesideAWriter, LoadsRefusedAfterANewerSaveLogOneLineAMount) {
  ASSERT_NO_FATAL_FAILURE(makeVolume());
  const std::string newerSave = "was saved by another program since it was opened";
  for (int mount = 0; mount < 2; ++mount) {
    JtVolume* volume = nullptr;
    ASSERT_EQ(0u, state_.attachVol(path().c_str(), 0, 1, 0, &volume));
    std::vector<JtOIDRefBase> objects;
    for (JtStoreIter object(volume, SoakItem::classKnownMeta().oid()); object.valid(); ++object) {
      objects.push_back(*object);
    }
    ASSERT_EQ(static_cast<size_t>(kObjects), objects.size());
    {
      Volume writer(path().c_str());
      ASSERT_EQ(0u, writer.open());
      ASSERT_EQ(0u, writer.flush());
    }
    StoreTest::LogCapture log;
    for (const JtOIDRefBase& object : objects) {
      JtProtectorBase pin;
      Utils::clearError();
      object.info()->demand(pin);
      EXPECT_FALSE(pin.valid());
      EXPECT_EQ(kSavedElsewhere, Utils::lastError());
    }
    ASSERT_EQ(1u, log.errors->lines.size()) << mount << ": " << log.errors->lines.back();
    EXPECT_TRUE(log.errorMentions(newerSave)) << log.errors->lines.front();
    objects.clear();
    ASSERT_TRUE(state_.detatchVol(volume));
  }
}

TEST_F(ReadersBesideAWriter, EveryMountReadsOneSaveOrIsRefusedAndNoObjectHoldsAnotherOID) {
  ASSERT_NO_FATAL_FAILURE(makeVolume());
  const std::string stopFile = folder_.file("stop");
  const std::string tally = folder_.file("tally.txt");
  const std::string volumeSetting = std::string(kVolumeVariable) + "=" + path();
  const pid_t writer = JkitTesting::startTestsInChild(
      "SoakWriterChild.*", {volumeSetting, std::string(kStopVariable) + "=" + stopFile});
  ASSERT_GT(writer, 0);
  for (int reader = 0; reader < kReaders; ++reader) {
    EXPECT_EQ(0, JkitTesting::runTestsInChild("SoakReaderChild.*",
                                              {volumeSetting, std::string(kTallyVariable) + "=" + tally}))
        << reader;
  }
  std::ofstream(stopFile) << "stop\n";
  EXPECT_EQ(0, JkitTesting::waitForChild(writer));
  std::map<std::string, int> outcomes;
  int objects = 0;
  std::ifstream in(tally);
  std::string outcome;
  int loaded = 0;
  while (in >> outcome >> loaded) {
    ++outcomes[outcome];
    objects += loaded;
  }
  EXPECT_EQ(kReaders, outcomes["read"] + outcomes["refused"]);
  // On a loaded machine every mount may meet a commit; once the writer is gone a reader reads the last save
  // whole.
  const std::string lastTally = folder_.file("last.txt");
  EXPECT_EQ(0, JkitTesting::runTestsInChild("SoakReaderChild.*",
                                            {volumeSetting, std::string(kTallyVariable) + "=" + lastTally}));
  std::ifstream last(lastTally);
  ASSERT_TRUE(last >> outcome >> loaded);
  EXPECT_EQ("read", outcome);
  EXPECT_EQ(kObjects, loaded);
  objects += loaded;
  std::printf("readers beside a writer: %d mounts read their save whole, %d were refused, %d objects loaded\n",
              outcomes["read"], outcomes["refused"], objects);
}

}  // namespace
