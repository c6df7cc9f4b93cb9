// The world's frame: the generation and counters, movers that changed cell, the render task's suspension,
// and the watched body pairs with their enter and exit messages.
#include <gtest/gtest.h>

#include "jkworld/body.h"
#include "jkworld/mover.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "cube_geom.h"
#include "message_listener.h"
#include "store_test_support.h"
#include "world_chain.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using WorldTest::ApiListener;
using WorldTest::CellChain;
using WorldTest::CubeGeom;

TEST(WorldFrame, AnUpdateRaisesTheGenerationAndClearsTheBodyCounts) {
  JtWorld* world = JtWorld::theWorld();
  const unsigned int generation = world->generation();
  // The counters are raised first so that the zero below has to come from update. The generation
  // is compared with its earlier value because the tests share one world.
  world->incBodiesUpdated();
  world->incBodiesSwept();
  world->incBodiesDrawn();
  world->update(0.0f);
  EXPECT_EQ(world->generation(), generation + 1);
  EXPECT_EQ(world->bodiesUpdatedCount() + world->bodiesSweptCount() + world->bodiesDrawnCount(), 0u);
}

TEST(WorldFrame, AMoverThatCrossedTwiceIsReparentedUnderTheRootOfItsCellEachTime) {
  JtWorld* world = JtWorld::theWorld();
  CellChain chain(3);
  JtProtector<CubeGeom> cube(new CubeGeom(JtGeomCaps::kVisible));
  JtProtector<JtMover> traveller = chain.moverIn(0);
  JtProtector<JtBody> body(new JtBody(traveller->self(), cube->self()));
  traveller->cell(chain.cells[1]->self());
  // The mover is reported twice for one change of cell, and both entries stay in the list. The
  // update must cope with the duplicate, leave the mover under the root of cell 1 and empty the
  // list before the report for cell 2.
  world->cellTransition(traveller->self());
  world->cellTransition(traveller->self());
  EXPECT_EQ(world->cellTransitions().count(), 2u);
  world->update(0.0f);
  EXPECT_TRUE(traveller->parent() == chain.cells[1]->root());
  EXPECT_EQ(world->cellTransitions().count(), 0u);
  traveller->cell(chain.cells[2]->self());
  world->cellTransition(traveller->self());
  world->update(0.0f);
  EXPECT_TRUE(traveller->parent() == chain.cells[2]->root());
}

// The argument points to a flag of the caller's, which must outlive the task. The loop yields on
// each round so that other tasks can run and set it.
int idle(void* stop) {
  while (!*static_cast<bool*>(stop)) JIF_YieldCoop();
  return 0;
}

TEST(WorldFrame, ASuspensionTakesEffectAtTheNextUpdateAndAResumeAtOnce) {
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  bool stop = false;
  int renderTask = -1;
  ASSERT_EQ(JIF_CreateTaskCoop(&idle, &stop, &renderTask), 0);
  JtWorld* world = JtWorld::theWorld();
  world->renderThreadId(static_cast<unsigned int>(renderTask));
  world->setSuspend(true);
  EXPECT_FALSE(world->suspended());
  // The suspension is only recorded so far: the task runs on until update carries it out, whereas
  // the resume below needs no update.
  EXPECT_EQ(JIF_TaskSuspended(renderTask), 0);
  world->update(0.0f);
  EXPECT_TRUE(world->suspended());
  EXPECT_EQ(JIF_TaskSuspended(renderTask), 1);
  world->setSuspend(false);
  EXPECT_FALSE(world->suspended());
  EXPECT_EQ(JIF_TaskSuspended(renderTask), 0);
  // The task has to be running again to see the flag, and it is waited for because the flag is a
  // local of this test. The world outlives the test, so its render task is set back to 0.
  stop = true;
  JIF_WaitTaskCoop(renderTask);
  world->renderThreadId(0);
}

// Only body a is watched, which is enough for a pair of a and b to be kept. Members are
// initialised in the order of their declaration, so cube and both movers must stay above a and b:
// bodyOn reads them.
class WatchedPairs : public ::testing::Test {
 protected:
  WatchedPairs() {
    Utils::Vector<JtProtector<JtBody>> watched;
    watched.add(a);
    world->boundsInstances(watched);
    // The pair pass reads the movers' world matrices as they stand: both are brought up to date.
    place(moverA, 0.0f);
    place(moverB, 1.0f);
  }
  ~WatchedPairs() override { world->dropAllAssets(); }

  JtProtector<JtBody> bodyOn(const JtProtector<JtMover>& mover) {
    return JtProtector<JtBody>(new JtBody(mover->self(), cube->self()));
  }
  static void place(const JtProtector<JtMover>& mover, float x) {
    mover->position(JtOIDRef<JtMover>(), Maths::Vec3<float>(x, 0.0f, 0.0f));
    mover->upToDate();
  }
  // The pair's own order: the body at the lower address first.
  bool inPairOrder(const ApiListener::Heard& heard) const {
    // Reads pair 0, so it may be called only while the pair is still in the world's list.
    const JtTestPair& pair = world->testPair(0);
    return heard.subject == pair.bodyA->self() && heard.argument == pair.bodyB->self();
  }

  JtWorld* world = JtWorld::theWorld();
  JtProtector<CubeGeom> cube{new CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kBoundsEvent)};
  JtProtector<JtMover> moverA{new JtMover};
  JtProtector<JtMover> moverB{new JtMover};
  JtProtector<JtBody> a = bodyOn(moverA);
  JtProtector<JtBody> b = bodyOn(moverB);
  ApiListener listener;
};

TEST_F(WatchedPairs, APairIsTheSameInEitherOrderAndCountsItsAdds) {
  world->addPair(a, b);
  world->addPair(b, a);
  ASSERT_EQ(world->testPairCount(), 1u);
  EXPECT_EQ(world->testPair(0).useCount, 2);
  // std::less orders pointers to unrelated objects, where the built-in < guarantees no result.
  EXPECT_TRUE(std::less<const JtBody*>()(&*world->testPair(0).bodyA, &*world->testPair(0).bodyB));
  world->removePair(a, b);
  EXPECT_EQ(world->testPairCount(), 1u);
  world->removePair(b, a);
  EXPECT_EQ(world->testPairCount(), 0u);
  // The bodies lie close enough to overlap, but no pair pass has run, so no enter was sent and the
  // removal owes no exit.
  EXPECT_TRUE(listener.of(JtAPIMessage::kExitBounds).empty()) << "no overlap was ever seen";

  JtProtector<JtBody> c = bodyOn(moverB);
  world->addPair(b, c);
  EXPECT_EQ(world->testPairCount(), 0u) << "neither body is watched";
  world->removePair(b, c);
  EXPECT_EQ(world->testPairCount(), 0u);
}

TEST_F(WatchedPairs, OverlapSendsOneEnterAndSeparationOneExitInThePairsOrder) {
  world->addPair(b, a);
  world->update(0.0f);
  // The second update finds the same overlap and must stay silent: a message marks a change of
  // state, not each frame in which the state holds.
  world->update(0.0f);
  const std::vector<ApiListener::Heard> enters = listener.of(JtAPIMessage::kEnterBounds);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_TRUE(inPairOrder(enters[0]));
  place(moverB, 5.0f);
  world->update(0.0f);
  world->update(0.0f);
  const std::vector<ApiListener::Heard> exits = listener.of(JtAPIMessage::kExitBounds);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_TRUE(inPairOrder(exits[0]));
  EXPECT_EQ(listener.of(JtAPIMessage::kEnterBounds).size(), 1u);
}

TEST_F(WatchedPairs, RemovingAnOverlappingPairSendsItsExitWithTheSubjectAndArgumentOfItsEnter) {
  world->addPair(a, b);
  world->overlapTestPairs();
  ASSERT_EQ(listener.of(JtAPIMessage::kEnterBounds).size(), 1u);
  // The enter is kept because after the removal no pair is left for inPairOrder to read. The
  // removal names the bodies in the other order and must still send the exit in the pair's own.
  const ApiListener::Heard enter = listener.of(JtAPIMessage::kEnterBounds)[0];
  world->removePair(b, a);
  const std::vector<ApiListener::Heard> exits = listener.of(JtAPIMessage::kExitBounds);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_TRUE(exits[0].subject == enter.subject);
  EXPECT_TRUE(exits[0].argument == enter.argument);
}

TEST_F(WatchedPairs, APairWithoutItsMoverIsLoggedAndDropped) {
  LogCapture log;
  JtProtector<JtBody> loose(new JtBody(cube->self()));
  world->addPair(a, loose);
  world->addPair(a, b);
  // addPair accepts the body without a mover; it is the pass that finds it, so the count is 2
  // before the pass and 1 after.
  ASSERT_EQ(world->testPairCount(), 2u);
  world->overlapTestPairs();
  EXPECT_EQ(world->testPairCount(), 1u);
  EXPECT_TRUE(LogCapture::mentions(log.errors->lines, "Invalid test pair detected"));
  EXPECT_EQ(listener.of(JtAPIMessage::kEnterBounds).size(), 1u) << "the pass goes on after the dropped pair";
}

}  // namespace
