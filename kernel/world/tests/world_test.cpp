// The world singleton as the library's load leaves it, seen in a fresh process: its starting values, the loader
// task at its priority and headroom and not started, and the loader's start and end; the store's demand hooks
// replaced by the world's.
#include "jkworld/world.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "jkit_testing/child_process.h"
#include "jkstore/jdparser.h"
#include "jkstore/store_manager.h"
#include "jmaths/maths_manager.h"
#include "jsys/coop.h"

namespace {

// Marks the child process. Only the variable's presence is tested, not its value, so the "=1"
// given below is arbitrary.
const char* const kFreshProcess = "JKWORLD_TEST_FRESH_PROCESS";

// The starting values hold before any caller: these tests run in a child process of the test below, whose world
// no other test has used.
class FreshWorld : public ::testing::Test {
 protected:
  // A skip in SetUp keeps gtest from running the test's body, so in an ordinary run the FreshWorld
  // tests check nothing against a world that other tests may have changed.
  void SetUp() override {
    if (!getenv(kFreshProcess)) GTEST_SKIP() << "run in a fresh process by WorldSingleton.AFreshProcess...";
  }
};

// The filter leaves out the WorldSingleton tests, so the child neither starts a child of its own
// nor runs the test that sets the world's values.
TEST(WorldSingleton, AFreshProcessSeesTheStartingValuesAndTheLoaderNotStarted) {
  EXPECT_EQ(JkitTesting::runTestsInChild("FreshWorld.*", {std::string(kFreshProcess) + "=1"}), 0);
}

TEST_F(FreshWorld, ExistsWithItsStartingValuesBeforeAnyCaller) {
  JtWorld* world = JtWorld::theWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world, JtWorld::theWorld());
  EXPECT_EQ(world->fastMaths(), JFastMaths::MathsManager::theMathsManager());
  EXPECT_EQ(world->scopes().count(), 0u);
  EXPECT_EQ(world->scopeCellCount(), 0u);
  EXPECT_EQ(world->renderThreadId(), 0u);
  EXPECT_EQ(world->loaderMipLevel(), 0u);
  EXPECT_EQ(world->stateControl(), 0u);
  EXPECT_EQ(world->defaultPreloadFlags(), 1u);
  // The generation and the default preload flags start at 1, unlike the other numbers here, which
  // start at 0.
  EXPECT_EQ(world->generation(), 1u);
  EXPECT_EQ(world->geomCache(), nullptr);
  EXPECT_EQ(world->transientState(), nullptr);
  EXPECT_EQ(world->assetCollector(), nullptr);
  EXPECT_EQ(world->clumpTrees().count(), 0u);
  EXPECT_FALSE(world->suspended());
  EXPECT_FALSE(JtWorld::preloading());
  // One sum covers three counters: unsigned counts this small add up to 0 only when each is 0.
  EXPECT_EQ(world->bodiesUpdatedCount() + world->bodiesSweptCount() + world->bodiesDrawnCount(), 0u);
}

TEST_F(FreshWorld, TheLoaderIsANamedQueueTaskAtPriorityFourWithItsHeadroomAndNotStarted) {
  JtLoadTask& loader = JtWorld::theWorld()->loadTask();
  EXPECT_STREQ(loader.taskName(), "loadtask");
  EXPECT_EQ(loader.priority(), 4);
  EXPECT_EQ(loader.headroom(), 0x80000u);
  EXPECT_TRUE(loader.flag());
  EXPECT_FALSE(loader.running());
  EXPECT_FALSE(JtWorld::theWorld()->loaderActive());
}

TEST(WorldSingleton, TheStoresDemandHooksAreTheWorlds) {
  JtStoreManager& manager = JtStoreManager::theStoreManager();
  EXPECT_EQ(manager.demandStartHook(), &JtWorld::onDemandStart);
  EXPECT_EQ(manager.demandEndHook(), &JtWorld::onDemandEnd);
  void* slot = nullptr;
  // Calls the hook directly, with a null reference, to see what it leaves in the slot: the yield
  // callback itself, stored as a plain pointer, which is why the slot is cast and called below.
  JtWorld::onDemandStart(JtOIDRefBase::nullRef(), &slot);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  EXPECT_FALSE(reinterpret_cast<JDYieldCallback>(slot)()) << "the read goes on after the other tasks ran";
}

// The world is shared by the whole process, so the test puts back to 0 what it set. The exact
// counts also need the three counters to be 0 on entry.
TEST(WorldSingleton, TheAccessorsKeepWhatTheCallerSets) {
  JtWorld* world = JtWorld::theWorld();
  world->renderThreadId(3);
  world->loaderMipLevel(2);
  world->stateControl(0x55);
  world->incBodiesUpdated();
  world->incBodiesSwept();
  // Swept is counted twice so that its expected value differs from the other two and a mixed-up
  // counter shows.
  world->incBodiesSwept();
  world->incBodiesDrawn();
  EXPECT_EQ(world->renderThreadId(), 3u);
  EXPECT_EQ(world->loaderMipLevel(), 2u);
  EXPECT_EQ(world->stateControl(), 0x55u);
  EXPECT_EQ(world->bodiesUpdatedCount(), 1u);
  EXPECT_EQ(world->bodiesSweptCount(), 2u);
  EXPECT_EQ(world->bodiesDrawnCount(), 1u);
  world->resetBodiesUpdated();
  world->resetBodiesSwept();
  world->resetBodiesDrawn();
  world->renderThreadId(0);
  world->loaderMipLevel(0);
  world->stateControl(0);
  EXPECT_EQ(world->bodiesUpdatedCount() + world->bodiesSweptCount() + world->bodiesDrawnCount(), 0u);
}

TEST_F(FreshWorld, TheStartedLoaderSuspendsItselfWithNothingToLoadAndTerminates) {
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  JtWorld* world = JtWorld::theWorld();
  // The test makes no yield of its own after this call, so the loader's first run, which ends in
  // its suspension, must have happened by the time the checks are reached. A suspended loader
  // still counts as active.
  world->start();
  EXPECT_TRUE(world->loaderActive());
  // The id is kept so that the same task can be asked about after its end, when its priority reads
  // -1 instead of 4.
  const int id = world->loadTask().taskId();
  ASSERT_GE(id, 0);
  EXPECT_EQ(JIF_TaskPriority(id), 4);
  EXPECT_EQ(JIF_TaskSuspended(id), 1) << "a run at priority 4 found nothing and suspended the task";
  world->terminateLoader();
  EXPECT_FALSE(world->loaderActive());
  EXPECT_FALSE(world->loadTask().running());
  EXPECT_EQ(JIF_TaskPriority(id), -1);
  // A second call, with the loader already ended, must simply return.
  world->terminateLoader();
}

}  // namespace
