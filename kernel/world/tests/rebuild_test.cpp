// World objects stored and rebuilt by a fresh process: each core class comes back with its own virtual
// functions and its stored values; and a volume whose movers were stored through another layout of
// "JtMover" (a member more) has them refused with the store's code, never built, while its other objects,
// movers that packed themselves among them, load.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/class_descriptions.h"
#include "jkstore/meta_object.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/body.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/scope.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

// The parent test passes this variable to its child as "NAME=path"; the child test reads it with
// getenv and skips itself when it is unset, as in a plain run of the whole binary.
const char* const kRebuildVolume = "JKWORLD_TEST_REBUILD_VOLUME";
const char* const kMoverVolume = "JKWORLD_TEST_MOVER_VOLUME";

// A row is worked out afresh in both processes: the parent uses `make` to store an object, the
// child compares the loaded object with its own row's name, brand and caps.
struct CoreClass {
  const char* name;
  unsigned int brand;
  JtStorableBase* (*make)();
  // The capability word of a new object, which the stored object keeps; 0 for classes without one.
  unsigned int caps;
};

// The cast goes sideways from the storable base to JtGeomCaps, so it needs the object's real
// dynamic type; a null pointer also gives 0.
unsigned int capsOf(const JtStorableBase* object) {
  const JtGeomCaps* caps = dynamic_cast<const JtGeomCaps*>(object);
  return caps ? caps->caps() : 0;
}

template <class T>
CoreClass core(const char* name) {
  // A throwaway object, held until the row is built, to read the capability word from; `make`
  // creates another one later. Its lambda captures nothing and so converts to the plain function
  // pointer.
  JtProtector<T> made(new T);
  return {name, T::mybrand(), []() -> JtStorableBase* { return new T; }, capsOf(made.operator->())};
}

// The order is part of the test: line i of the .oids file belongs to row i, in the parent that
// writes it and in the child that reads it.
std::vector<CoreClass> coreClasses() {
  return {core<JtMover>("JtMover"),         core<JtCell>("JtCell"),
          core<JtScope>("JtScope"),         core<JtBody>("JtBody"),
          core<JtPortal>("JtPortal"),       core<JtPortalInstance>("JtPortalInstance"),
          core<JtRegion>("JtRegion"),       core<JtLight>("JtLight"),
          core<JtCameraInstance>("JtCameraInstance"), core<JtClump>("JtClump")};
}

TEST(WorldRebuild, EachCoreClassComesBackInAFreshProcessWithItsVirtualFunctionsAndValues) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("core.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    // The stream is local to this block, so it is closed and its last lines written out before the
    // child reads the file.
    std::ofstream oids(path + ".oids");
    std::vector<JtOIDRefBase> kept;
    for (const CoreClass& row : coreClasses()) {
      kept.push_back(row.make()->self());
      ASSERT_TRUE(state.intern(kept.back(), volume)) << row.name;
      oids << kept.back().oid().asText() << "\n";
    }
    // Flushed and detached before the child starts, since the child attaches the same volume by
    // its path.
    state.flush();
    ASSERT_TRUE(state.detatchVol(volume));
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("WorldRebuildChild.*", {std::string(kRebuildVolume) + "=" + path}), 0);
  // The streamed message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// Run by the test above in a child process.
TEST(WorldRebuildChild, RebuildsEachCoreObject) {
  const char* path = getenv(kRebuildVolume);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(std::string(path) + ".oids");
  const std::vector<CoreClass> rows = coreClasses();
  // Fatal on a mismatch, because the loop indexes both lists with one counter.
  ASSERT_EQ(oids.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    JtOIDRefBase ref = found(oids[i]);
    ASSERT_TRUE(ref.valid()) << rows[i].name;
    // The pin lives for one pass of the loop: it holds the object while it is examined and is gone
    // before the volume is detached.
    JtProtectorBase pin;
    ASSERT_EQ(ref.info()->demand(pin), 0u) << rows[i].name;
    const JtStorableBase* object = *pin;
    // className() and brand() are called through the base pointer, so right answers show that the
    // rebuilt object has its own class's virtual functions.
    EXPECT_STREQ(object->className(), rows[i].name);
    EXPECT_EQ(object->brand(), rows[i].brand) << rows[i].name;
    EXPECT_EQ(capsOf(object), rows[i].caps) << rows[i].name;
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtStoreState::theStoreState().detatchVol(volume);
}

// A mover of another build that has one member more and is stored through its description.
class GainedMover : public JtMover {
 public:
  // The null reference replaces JtMover's answer; the storing test hands the description to intern
  // itself.
  const JtOIDRefBase& knownMeta() const override { return JtOIDRefBase::nullRef(); }

  uint32_t gained = 0x12345678;
};

// The description carries the name "JtMover", not "GainedMover", so the stored class matches the
// real one by name and differs in its fields and size.
String moverName() { return String("JtMover"); }

// GCC warns about offsetof on a class that is not standard layout, as one with virtual functions
// is; the warning is off for this table alone.
_Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
const JtFieldDescription kGainedFields[] = {
    {"gained", "I", 0, static_cast<uint32_t>(offsetof(GainedMover, gained))},
};
_Pragma("GCC diagnostic pop")

const JtClassDescription kGainedMover = {&moverName, "LJtStorable<JtMover>;",
                                         JtClassDescription::kVirtualDestructor, kGainedFields, 1,
                                         static_cast<uint32_t>(sizeof(GainedMover))};

TEST(WorldMoverVersions, MoversStoredWithAnotherLayoutAreRefusedAndTheOtherObjectsLoad) {
  StoreTest::TempFolder folder;
  const std::string path = folder.file("movers.j");
  ASSERT_EQ(JkitTesting::runTestsInChild("WorldMoverVersionsStore.*", {std::string(kMoverVolume) + "=" + path}), 0);
  const std::vector<std::string> oids = words(path + ".oids");
  // In the order stored: 0 and 1 the movers with the extra member, 2 a plain mover, 3 a cell, 4 a
  // light.
  ASSERT_EQ(oids.size(), 5u);

  // Capturing starts after the storing child has ended, so the lines checked below come from
  // attaching and loading here.
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  for (size_t i = 0; i < 2; ++i) {
    JtOIDRefBase mover = found(oids[i]);
    ASSERT_TRUE(mover.valid());
    JtProtectorBase pin;
    // A refused load shows twice: demand returns the layout code instead of 0, and the pin stays
    // empty.
    EXPECT_EQ(mover.info()->demand(pin), OIDInfo::kStoredWithOtherLayout);
    EXPECT_FALSE(pin.valid());
  }
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "JtMover"));
  EXPECT_FALSE(LogCapture::mentions(log.errors->lines, "vTable"));
  JtOIDRefBase packed = found(oids[2]);
  JtProtector<JtMover> mover(packed.demand());
  ASSERT_TRUE(mover.valid()) << "a mover that packed itself loads";
  EXPECT_STREQ(mover->className(), "JtMover");
  JtOIDRefBase cell = found(oids[3]);
  JtProtectorBase cellPin;
  ASSERT_EQ(cell.info()->demand(cellPin), 0u);
  EXPECT_STREQ((*cellPin)->className(), "JtCell");
  JtOIDRefBase light = found(oids[4]);
  JtProtector<JtLight> lamp(light.demand());
  ASSERT_TRUE(lamp.valid());
  // 3 is the radius the storing child set before it interned the light.
  EXPECT_EQ(lamp->radius(), 3.0f);
  JtStoreState::theStoreState().detatchVol(volume);
}

// Run by the test above in a child process: stores two movers described with a member more, one that packs
// itself, a cell and a light.
TEST(WorldMoverVersionsStore, StoresMoversOfAnotherLayout) {
  const char* path = getenv(kMoverVolume);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
  ASSERT_NE(volume, nullptr);
  JtMetaObject* gained = JtClassDescriptions::theDescriptions().describe(kGainedMover);
  ASSERT_NE(gained, nullptr);
  // The description is itself stored in the volume first, because the two movers below are
  // interned with a reference to it as their class.
  JtOIDRefBase description(gained->clone(nullptr)->self());
  ASSERT_TRUE(state.intern(description, JtMetaObject::classKnownMeta(), volume, false));
  std::ofstream oids(std::string(path) + ".oids");
  std::vector<JtOIDRefBase> kept;
  for (int i = 0; i < 2; ++i) {
    kept.push_back((new GainedMover)->self());
    ASSERT_TRUE(state.intern(kept.back(), description, volume, false));
    oids << kept.back().oid().asText() << "\n";
  }
  kept.push_back((new JtMover)->self());
  // Interned without a description, unlike the two before it; this is the mover that the parent
  // expects to load.
  ASSERT_TRUE(state.intern(kept.back(), volume));
  oids << kept.back().oid().asText() << "\n";
  kept.push_back((new JtCell)->self());
  ASSERT_TRUE(state.intern(kept.back(), volume));
  oids << kept.back().oid().asText() << "\n";
  JtLight* lamp = new JtLight;
  lamp->radius(3.0f);
  kept.push_back(lamp->self());
  ASSERT_TRUE(state.intern(kept.back(), volume));
  oids << kept.back().oid().asText() << "\n";
  state.flush();
  ASSERT_TRUE(state.detatchVol(volume));
  // Storing must log no error, so that the refusal appears when the volume is loaded and not here.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

}  // namespace
