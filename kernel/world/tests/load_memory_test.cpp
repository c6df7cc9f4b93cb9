// The loader and the preloads when the store's memory is spent: lights of a volume wait in the store's
// working set of a fresh process, with the low watermark and the loader's headroom at 0. The first ordinary
// request after an urgent one goes back to the queue for one run; a preload that waits grows the overflow
// allowance only when a swap could not make room.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkworld/client.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"
#include "jkworld/path_seed.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "load_support.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"
#include "world_chain.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;

const char* const kMemoryVolume = "JKWORLD_TEST_MEMORY_VOLUME";
const unsigned int kStoredLights = 6;
// What a preload adds to the overflow allowance when a swap freed nothing.
const unsigned int kOverflowStep = 0x100000;

void storeLights(const std::string& path) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
  ASSERT_NE(volume, nullptr);
  std::ofstream oids(path + ".oids");
  for (unsigned int i = 0; i < kStoredLights; ++i) {
    JtProtector<JtLight> light(new JtLight);
    ASSERT_TRUE(state.intern(light->self(), volume));
    oids << light->self().oid().asText() << "\n";
  }
  state.flush();
  ASSERT_TRUE(state.detatchVol(volume));
}

TEST(LoadMemory, TheLoaderAndThePreloadsHoldBackWhileTheStoresMemoryIsSpent) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("lights.j");
  storeLights(path);
  EXPECT_EQ(JkitTesting::runTestsInChild("LoadMemoryChild.*", {std::string(kMemoryVolume) + "=" + path}), 0);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// In the child: the stored lights read and let go, so that they wait in the working set and account for
// memory, with nothing allowed beyond the low watermark of 0. Swapping is off unless a test turns it on.
class LoadMemoryChild : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = getenv(kMemoryVolume);
    if (!path) GTEST_SKIP() << "run by the parent test only";
    volume_ = attach(path, 0, 0);
    ASSERT_NE(volume_, nullptr);
    for (const std::string& oid : words(std::string(path) + ".oids")) {
      const JtOIDRefBase light = found(oid);
      ASSERT_TRUE(JtProtectorBase(light.demand()).valid()) << oid;
      lights_.push_back(light);
    }
    ASSERT_EQ(lights_.size(), kStoredLights);
    store_.swappingOn(false);
    store_.lowWatermark(0);
    ASSERT_EQ(store_.objectCount(), kStoredLights) << "the lights wait in the working set";
    ASSERT_GT(store_.memoryAllocated(), 0u);
    ASSERT_LT(store_.memoryAllocated(), kOverflowStep);
  }
  void TearDown() override {
    if (!volume_) return;
    store_ = saved_;
    lights_.clear();
    JtStoreState::theStoreState().detatchVol(volume_);
  }

  JtStoreManager& store_ = JtStoreManager::theStoreManager();
  const JtStoreManager saved_ = JtStoreManager::theStoreManager();
  JtVolume* volume_ = nullptr;
  std::vector<JtOIDRefBase> lights_;
};

TEST_F(LoadMemoryChild, TheFirstOrdinaryRequestAfterAnUrgentOneWaitsOneRunWhileMemoryIsSpent) {
  struct Case {
    bool spent;
    const char* afterFirstRun;
    const char* afterSecondRun;
  };
  const Case cases[] = {
      {true, "U", "U"},
      {false, "U", "UA"},
  };
  for (const Case& c : cases) {
    LoadTest::DrivenTask task;
    task.headroom(c.spent ? 0 : kOverflowStep);
    ASSERT_EQ(task.memoryExhausted(), c.spent);
    LoadTest::Journal journal;
    LoadTest::post(task, new LoadTest::RecordedRequest(journal, 'A', JtLoadObject::kScopeCell, 0));
    LoadTest::post(task, new LoadTest::RecordedRequest(journal, 'U', JtLoadObject::kUrgent, 0));
    task.service();
    EXPECT_EQ(journal.events, c.afterFirstRun) << c.spent;
    task.service();
    EXPECT_EQ(journal.events, c.afterSecondRun) << c.spent << ": the request put back keeps its place";
    EXPECT_EQ(task.queued(), c.spent ? 1u : 0u);
    task.service();
    EXPECT_EQ(journal.events, "UA") << "the urgent run is over: the request goes on however spent memory is";
    EXPECT_EQ(journal.destroyed, 2);
  }
}

TEST_F(LoadMemoryChild, AWaitingPreloadGrowsTheAllowanceOnlyWhenASwapCouldNotMakeRoom) {
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  JtWorld* world = JtWorld::theWorld();
  WorldTest::CellChain chain(2);
  JtClient client(nullptr, nullptr, "");
  world->add(&client);
  world->loadTask().started(true);
  const unsigned int headroom = world->loadTask().headroom();
  world->loadTask().headroom(0);
  JtProtector<JtMover> centre = chain.moverIn(0);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 0))->self();
  unsigned int remaining = 0;
  world->preloadScope(&remaining, 0);
  ASSERT_EQ(remaining, 2u) << "the scope's cell and its neighbour are seeded; the loader does not run them";
  ASSERT_TRUE(world->loadTask().memoryExhausted());

  // Swapping off: a swap frees nothing, so the allowance grows by one step, which covers the lights.
  const unsigned int allocated = store_.memoryAllocated();
  world->preloadScope(&remaining, 0);
  EXPECT_EQ(remaining, 2u);
  EXPECT_EQ(store_.overflow(), kOverflowStep);
  EXPECT_EQ(store_.memoryAllocated(), allocated);
  EXPECT_FALSE(world->loadTask().memoryExhausted());

  // Swapping on: the swap sends the lights away, and the allowance stays as it was.
  store_.lowWatermark(0);
  store_.swappingOn(true);
  world->preloadScope(&remaining, 0);
  EXPECT_EQ(store_.overflow(), 0u);
  EXPECT_EQ(store_.memoryAllocated(), 0u);

  world->remove(&client);
  world->preloadScope(&remaining, 0);
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(JtWorld::preloading());
  world->loadTask().flush();
  world->loadTask().started(false);
  world->loadTask().headroom(headroom);
  centre->parent(JtOIDRef<JtMover>(), false, false);
}

}  // namespace
