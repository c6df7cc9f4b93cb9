// End to end: a world of cells joined by portals, movers and bodies stored in a volume is opened by a fresh
// process, which the harness drives: the scope loads, frames run, the bodies are filed in their cells, and a
// body that passes a watched one is reported entering and leaving its bounds once each.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/store_state.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"
#include "jkworld/path_seed.h"
#include "jkworld/portal.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"
#include "world_harness.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using WorldTest::WorldHarness;

// Names the environment variable through which the parent test hands the volume's path to the
// child. Without it the child test skips, so a plain run of the whole binary does not fail on it.
const char* const kWorldVolume = "JKWORLD_TEST_RUN_VOLUME";
// Four is the shortest chain that serves the checks: cells 0 and 1 end up in scope, cell 2 is in
// memory without being in scope, and cell 3 stays out of memory.
const unsigned int kCells = 4;

using Vec = Maths::Vec3<float>;

// The objects the child finds by OID, in this order.
enum Named { kCentre, kWatched, kPasser, kPasserMover, kFirstCell };

JtProtector<JtBody> boxBody(const JtProtector<JtMover>& mover, const JtOIDRef<JtGeom>& geom) {
  JtProtector<JtBody> body(new JtBody(mover->self(), geom));
  // The box reaches 1 unit from the mover on each axis, so two such bodies on the x axis overlap
  // while their movers are less than 2 units apart.
  body->box(Maths::Box3f(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), false);
  body->setCaps(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable | JtGeomCaps::kBoundsEvent);
  return body;
}

// A chain of cells joined by portals; in the first, the scope's centre, a watched body at the origin and a
// body to pass it, 10 units to the left.
void storeWorld(const std::string& path) {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
  ASSERT_NE(volume, nullptr);
  std::vector<JtOIDRefBase> objects;
  std::vector<JtProtector<JtCell>> cells;
  JtProtector<JtPortal> portal(new JtPortal);
  JtProtector<JtLight> lamp(new JtLight);
  objects.push_back(portal->self());
  objects.push_back(lamp->self());
  for (unsigned int i = 0; i < kCells; ++i) {
    cells.push_back(JtProtector<JtCell>(new JtCell(0u)));
    objects.push_back(cells.back()->self());
    objects.push_back(cells.back()->root());
  }
  // Links cells 0-1, 1-2 and 2-3. Each link takes two instances of the one portal, one under each
  // cell's root, and they can name each other as neighbours only once both exist.
  for (unsigned int i = 0; i + 1 < kCells; ++i) {
    JtProtector<JtPortalInstance> forward(new JtPortalInstance(cells[i]->root(), portal->self()));
    JtProtector<JtPortalInstance> back(new JtPortalInstance(cells[i + 1]->root(), portal->self()));
    forward->neighbour(back->self());
    back->neighbour(forward->self());
    objects.push_back(forward->self());
    objects.push_back(back->self());
  }
  JtProtector<JtMover> centre(new JtMover);
  JtProtector<JtMover> watchedMover(new JtMover);
  JtProtector<JtMover> passerMover(new JtMover);
  for (const JtProtector<JtMover>& mover : {centre, watchedMover, passerMover}) {
    mover->parent(cells[0]->root(), false, false);
    objects.push_back(mover->self());
  }
  passerMover->position(JtOIDRef<JtMover>(), Vec(-10.0f, 0.0f, 0.0f));
  JtProtector<JtBody> watched = boxBody(watchedMover, lamp->self());
  JtProtector<JtBody> passer = boxBody(passerMover, lamp->self());
  objects.push_back(watched->self());
  objects.push_back(passer->self());
  // Movers first: the stored cells name their class.
  std::stable_partition(objects.begin(), objects.end(), [](const JtOIDRefBase& object) {
    // Demands each object to test its exact class; the partition is stable, so within each group
    // the objects keep the order in which they were collected.
    return jtIsExactly<JtMover>(**JtProtectorBase(object.demand()));
  });
  for (const JtOIDRefBase& object : objects) ASSERT_TRUE(state.intern(object, volume)) << object.nameString();

  // The child shares no memory with this process, so it learns the OIDs from this text file beside
  // the volume, one per line. The stream closes when the function returns, before the child is
  // started.
  std::ofstream oids(path + ".oids");
  // The order must match the Named enum, whose values index the lines; the cells follow from
  // kFirstCell on.
  const JtOIDRefBase named[] = {centre->self(), watched->self(), passer->self(), passerMover->self()};
  for (const JtOIDRefBase& reference : named) {
    oids << reference.oid().asText() << "\n";
  }
  for (const JtProtector<JtCell>& cell : cells) oids << cell->self().oid().asText() << "\n";
  state.flush();
  ASSERT_TRUE(state.detatchVol(volume));
}

TEST(WorldRun, AStoredWorldLoadsItsScopeRunsFramesAndReportsABodyPassingAnother) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("world.j");
  storeWorld(path);
  EXPECT_EQ(JkitTesting::runTestsInChild("WorldRunChild.*", {std::string(kWorldVolume) + "=" + path}), 0);
  // gtest evaluates the streamed message only when the check fails, so front() is reached only
  // with a line present.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// Run by the test above in a child process.
TEST(WorldRunChild, DrivesTheStoredWorld) {
  const char* path = getenv(kWorldVolume);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(std::string(path) + ".oids");
  // Four named objects and four cells make 8 lines; a shorter file ends the test here, before the
  // list is indexed.
  ASSERT_EQ(oids.size(), kFirstCell + kCells);
  std::vector<JtOIDRef<JtCell>> cells;
  for (unsigned int i = 0; i < kCells; ++i) cells.push_back(found(oids[kFirstCell + i]));
  EXPECT_FALSE(cells[1].resident()) << "nothing beyond what was asked for is in memory yet";
  {
    // The harness lives in an inner block so that it is destroyed before the loader check and the
    // detach that follow.
    WorldHarness harness;
    JtWorld* world = harness.world;
    const JtOIDRef<JtScope> scope = harness.loadScope(found(oids[kCentre]), 1);
    ASSERT_TRUE(scope.valid()) << "the scope's type-3 message came";
    EXPECT_TRUE(world->inScope(cells[0]));

    Utils::Vector<JtProtector<JtBody>> watched;
    watched.add(JtProtector<JtBody>(found(oids[kWatched]).demand()));
    world->boundsInstances(watched);
    const JtOIDRef<JtMover> passerMover = found(oids[kPasserMover]);
    unsigned int mostUpdated = 0;
    // The 41 steps carry the passer from x = -10 to x = 10 in halves. The two boxes touch at x =
    // -2 (step 16) and part at x = 2 (step 24), so it starts and ends clear of the watched body
    // and crosses it once.
    for (int step = 0; step <= 40; ++step) {
      passerMover->position(JtOIDRef<JtMover>(), Vec(-10.0f + 0.5f * static_cast<float>(step), 0.0f, 0.0f));
      harness.frame(0.05f);
      mostUpdated = std::max(mostUpdated, world->bodiesUpdatedCount());
    }
    EXPECT_GT(mostUpdated, 0u) << "the cells updated their bodies";
    EXPECT_EQ(world->scopeCellCount(), 2u) << "the first cell and its neighbour";
    EXPECT_TRUE(cells[1].resident() && cells[2].resident()) << "the neighbour and the cell one portal further";
    EXPECT_FALSE(cells[3].resident());
    JtProtector<JtBody> watchedBody(found(oids[kWatched]).demand());
    EXPECT_TRUE(watchedBody->hostCell() == cells[0]) << "the body was filed in its cell";

    const std::vector<WorldTest::ApiListener::Heard> enters = harness.listener.of(JtAPIMessage::kEnterBounds);
    const std::vector<WorldTest::ApiListener::Heard> exits = harness.listener.of(JtAPIMessage::kExitBounds);
    ASSERT_EQ(enters.size(), 1u);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_TRUE(enters[0].subject == exits[0].subject && enters[0].argument == exits[0].argument);
    const JtOIDRefBase passer = found(oids[kPasser]);
    // On two bools, != is an exclusive or: exactly one side of the event must be the passer,
    // whichever it is. An event naming the passer on both sides, or on neither, fails.
    EXPECT_TRUE((enters[0].subject == passer) != (enters[0].argument == passer));
  }
  EXPECT_FALSE(JtWorld::theWorld()->loaderActive());
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtStoreState::theStoreState().detatchVol(volume);
}

}  // namespace
