// Movers passing portals: a top-level mover takes the neighbour's cell and the portal's transform and is
// recorded for re-parenting, small steps add up before a portal is tested, a mover with bodies files them in
// its new cell and passes where their centre passes, and a child finds its cell along the ray from its parent
// through a portal.
#include <gtest/gtest.h>

#include <vector>

#include "jkflow/msg_sender.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"
#include "cube_geom.h"
#include "portal_support.h"
#include "store_test_support.h"
#include "world_update_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;
using WorldTest::squarePortal;
using WorldTest::translation;
using WorldUpdateTest::flattenCell;

const JtOIDRef<JtMover> kNone;

Vec worldPosition(JtMover& mover) {
  mover.upToDate();
  Vec world;
  mover.getWorldPosition(world);
  return world;
}

// Cell a holds a door at x = 5 facing back into it; its neighbour in cell b stands at x = 105, 100 further.
class PortalCrossingTest : public ::testing::Test {
 protected:
  PortalCrossingTest() {
    EXPECT_EQ(doorA->neighbour(doorB->self()), 0u);
    EXPECT_EQ(doorB->neighbour(doorA->self()), 0u);
    doorA->transform() = translation(Vec(100, 0, 0));
    b->update(0.0f);
    a->update(0.0f);
  }
  ~PortalCrossingTest() override { JtMsgSender::theSender().pump(); }

  JtProtector<JtMover> moverUnder(const JtProtector<JtMover>& parent, const Vec& at) {
    JtProtector<JtMover> mover(new JtMover);
    EXPECT_EQ(mover->parent(parent->self(), false, false), 0u);
    mover->position(kNone, at);
    movers.push_back(mover);
    return mover;
  }
  JtProtector<JtPortalInstance> doorIn(const JtProtector<JtMover>& root, float at, float facing) {
    return JtProtector<JtPortalInstance>(
        new JtPortalInstance(moverUnder(root, Vec(0, 0, 0))->self(), squarePortal(at, facing)->self()));
  }
  // The mover placed anew and a's tree updated once.
  void step(JtMover& mover, const Vec& at) {
    mover.position(kNone, at);
    flattenCell(*a, *rootA);
    a->update(0.1f);
  }
  unsigned int transitionsOf(const JtMover& mover) const {
    const Utils::Vector<JtOIDRef<JtMover>>& all = JtWorld::theWorld()->cellTransitions();
    unsigned int count = 0;
    for (unsigned int i = 0; i < all.count(); ++i) count += all[i] == mover.self() ? 1 : 0;
    return count;
  }

  JtProtector<WorldTest::CubeGeom> cube{
      new WorldTest::CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable)};
  JtProtector<JtCell> a{new JtCell(0u)};
  JtProtector<JtCell> b{new JtCell(0u)};
  JtProtector<JtMover> rootA{a->root().demand()};
  JtProtector<JtMover> rootB{b->root().demand()};
  std::vector<JtProtector<JtMover>> movers;
  JtProtector<JtPortalInstance> doorA = doorIn(rootA, 5, -1);
  JtProtector<JtPortalInstance> doorB = doorIn(rootB, 105, 1);
};

TEST_F(PortalCrossingTest, ATopLevelMoverTakesTheNeighboursCellAndTheTransformAndIsRecorded) {
  JtProtector<JtMover> walker = moverUnder(rootA, Vec(0, 0, 0));
  JtProtector<JtMover> child = moverUnder(walker, Vec(0, 1, 0));
  ASSERT_TRUE(walker->topLevel());
  step(*walker, Vec(0, 0, 0));
  step(*walker, Vec(4, 0, 0));
  EXPECT_TRUE(walker->cell() == a->self());
  const unsigned int before = transitionsOf(*walker);
  step(*walker, Vec(6, 0, 0));
  EXPECT_TRUE(walker->cell() == b->self());
  EXPECT_NEAR(walker->position().x, 106.0f, 1e-4f);
  Vec world;
  walker->getWorldPosition(world);
  EXPECT_NEAR(world.x, 106.0f, 1e-4f);
  EXPECT_TRUE(child->startUp());
  EXPECT_EQ(transitionsOf(*walker), before + 1);
}

TEST_F(PortalCrossingTest, StepsBelowTheThresholdAddUpBeforeThePortalIsTested) {
  JtProtector<JtMover> walker = moverUnder(rootA, Vec(0, 0, 0));
  step(*walker, Vec(4.995f, 0, 0));
  step(*walker, Vec(4.999f, 0, 0));
  step(*walker, Vec(5.003f, 0, 0));
  EXPECT_TRUE(walker->cell() == a->self());
  step(*walker, Vec(5.007f, 0, 0));
  EXPECT_TRUE(walker->cell() == b->self());
}

TEST_F(PortalCrossingTest, AMoverWithBodiesFilesThemInItsNewCellWithoutARecord) {
  JtProtector<JtMover> carrier = moverUnder(rootA, Vec(0, 0, 0));
  JtProtector<JtMover> holder = moverUnder(carrier, Vec(0, 0, 0));
  JtProtector<JtBody> body(new JtBody(holder->self(), cube->self()));
  step(*holder, Vec(0, 0, 0));
  ASSERT_TRUE(body->hostCell() == a->self());
  const unsigned int before = transitionsOf(*holder);
  step(*holder, Vec(6, 0, 0));
  EXPECT_TRUE(holder->cell() == b->self());
  EXPECT_EQ(transitionsOf(*holder), before);
  step(*holder, Vec(6.5f, 0, 0));
  EXPECT_TRUE(body->hostCell() == b->self());
}

// The way tested runs between the centres of the bodies' boxes, not the mover's origin: the origin stays short
// of the door while the bodies' centre passes it, for one body, a few and more than the update looks for
// among the entries after the mover's.
TEST_F(PortalCrossingTest, TheCentreOfTheBodiesCarriesAMoverThroughWhateverTheirNumber) {
  for (const unsigned int count : {1u, 3u, 6u}) {
    SCOPED_TRACE(count);
    JtProtector<JtMover> carrier = moverUnder(rootA, Vec(0, 0, 0));
    JtProtector<JtMover> holder = moverUnder(carrier, Vec(3.3f, 0, 0));
    std::vector<JtProtector<JtBody>> bodies;
    for (unsigned int i = 0; i < count; ++i) {
      bodies.emplace_back(new JtBody(holder->self(), cube->self()));
      const float offset = count == 1 ? 1.5f : 1.0f + static_cast<float>(i) / static_cast<float>(count - 1);
      EXPECT_EQ(bodies.back()->box(Maths::Box3f(offset - 0.1f, -0.1f, -0.1f, offset + 0.1f, 0.1f, 0.1f), false), 0u);
    }
    step(*holder, Vec(3.3f, 0, 0));
    step(*holder, Vec(3.4f, 0, 0));
    EXPECT_TRUE(holder->cell() == a->self());
    step(*holder, Vec(3.7f, 0, 0));
    EXPECT_TRUE(holder->cell() == b->self());
    EXPECT_LT(worldPosition(*holder).x, 5.0f);
    EXPECT_EQ(carrier->parent(kNone, false, false), 0u);
  }
}

TEST_F(PortalCrossingTest, AChildFindsItsCellAlongTheRayFromItsParentThroughAPortal) {
  JtProtector<JtMover> parent = moverUnder(rootA, Vec(0, 0, 0));
  JtProtector<JtMover> child = moverUnder(parent, Vec(8, 0, 0));
  JtProtector<JtBody> body(new JtBody(child->self(), cube->self()));
  child->updateCells();
  EXPECT_TRUE(child->cell() == b->self());
  child->position(kNone, Vec(3, 0, 0));
  child->updateCells();
  EXPECT_TRUE(child->cell() == a->self());
  EXPECT_NEAR(worldPosition(*child).x, 3.0f, 1e-5f);
}

}  // namespace
