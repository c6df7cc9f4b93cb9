// The scope pass over a chain of cells: the scope cells within the radius, the neighbours one portal further
// seeded, portals closed to scopes, portals filed in a cell without a mover, cells that leave unplugged, clump
// assets purged at once or one pass later, the countdown, and scopes that leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "jkworld/client.h"
#include "jkworld/path_seed.h"
#include "jkworld/scope.h"
#include "jkworld/update_list.h"
#include "jkworld/world.h"
#include "store_test_support.h"
#include "world_chain.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using WorldTest::CellChain;

// Takes its list by value and returns the ordered copy, so the expectations compare which cells
// were found and not the order in which the pass listed them.
std::vector<int> sorted(std::vector<int> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// Each test places movers in the chain, hangs scopes on them and runs the pass on the one world of
// the process. That world outlives the fixture, so whatever a test leaves in it must be cleared by
// the destructor.
class ScopePassTest : public ::testing::Test {
 protected:
  // The loader queues without running, so that the requests hold their seeds.
  ScopePassTest() {
    world->add(&client);
    world->loadTask().started(true);
  }
  ~ScopePassTest() override {
    // The client goes first, so that the pass after it runs without its scopes; then the queued
    // requests are flushed and the loader's flag is put back. All of this happens in the
    // destructor's body because the client and the chain are members, destroyed only after it.
    world->remove(&client);
    world->updateScopeCells();
    world->loadTask().flush();
    world->loadTask().started(false);
  }

  std::vector<int> scopeCells() const { return sorted(chain.indexes(world->scopeCells())); }
  std::vector<int> seededCells() const { return sorted(chain.indexes(world->seededCells())); }

  JtWorld* world = JtWorld::theWorld();
  JtClient client{nullptr, nullptr, "here"};
  // Eight cells in a row, numbered 0 to 7, so 0 and 7 are the ends where a scope is cut short.
  CellChain chain{8};
};

// The seeded cells are the scope grown by one portal on each side and cut at the ends of the
// chain. Cell 4 with radius 1 has 3 to 5 in scope and 2 to 6 seeded, which makes five live seeds.
TEST_F(ScopePassTest, TheScopeHoldsTheCellsWithinItsRadiusAndSeedsOnePortalFurther) {
  struct Case {
    unsigned int cell;
    unsigned int radius;
    std::vector<int> scope;
    std::vector<int> seeded;
  };
  const Case cases[] = {
      {4, 0, {4}, {3, 4, 5}},
      {4, 1, {3, 4, 5}, {2, 3, 4, 5, 6}},
      {4, 2, {2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}},
      {0, 2, {0, 1, 2}, {0, 1, 2, 3}},
      {7, 1, {6, 7}, {5, 6, 7}},
  };
  for (const Case& c : cases) {
    // A cell that leaves the scope loses its portals, so the chain has to be filed anew before the
    // next case can walk it.
    chain.refile();
    JtProtector<JtMover> centre = chain.moverIn(c.cell);
    JtOIDRef<JtScope> scope = (new JtScope(centre->self(), c.radius))->self();
    world->updateScopeCells();
    EXPECT_EQ(scopeCells(), c.scope) << c.cell << " " << c.radius;
    EXPECT_EQ(seededCells(), c.seeded) << c.cell << " " << c.radius;
    EXPECT_EQ(JtActivePathSeed::activeCount(), c.seeded.size()) << "one live seed per seeded cell";
    EXPECT_TRUE(world->inScope(chain.cells[c.cell]->self()));
    for (unsigned int cell = 0; cell < chain.cells.size(); ++cell) {
      const bool seeded = std::count(c.seeded.begin(), c.seeded.end(), static_cast<int>(cell)) != 0;
      // Checked over the whole chain: a cell asks for path spawning exactly when it is not in the
      // seeded list.
      EXPECT_EQ(world->needsPathSpawning(&*chain.cells[cell]), !seeded) << cell;
    }
    // Without a parent the mover has no cell, and a scope whose mover has no cell contributes
    // nothing, so this case adds no cells to the next one.
    centre->parent(JtOIDRef<JtMover>(), false, false);
  }
}

// Radius 1 around cell 4 would hold 3, 4 and 5. With the portal from 4 to 5 closed, 5 drops out of
// both the scope and the seeds, while the open side still reaches 3 and seeds 2.
TEST_F(ScopePassTest, APortalClosedToScopesNeitherExtendsNorSeedsButTheLoadWalkGoesThrough) {
  chain.forwards[4]->noScopeConnection(true);
  JtProtector<JtMover> centre = chain.moverIn(4);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 1))->self();
  world->updateScopeCells();
  EXPECT_EQ(scopeCells(), (std::vector<int>{3, 4}));
  EXPECT_EQ(seededCells(), (std::vector<int>{2, 3, 4}));
  JtProtector<JtScope> pinned(scope.demand());
  // The load walk ignores the closed portal but stops at the radius, so it seeds 3, 4 and 5 and
  // not 2. The count is three and not four because the seed the pass had given cell 2 is gone by
  // then.
  world->seedScopeAndLoad(pinned);
  EXPECT_EQ(JtActivePathSeed::activeCount(), 3u) << "the walk of the load seeds 3, 4 and 5";
  EXPECT_TRUE(JtActivePathSeed::find(chain.cells[5]));
  EXPECT_FALSE(JtActivePathSeed::find(chain.cells[2])) << "every seed of the client expired first";
}

TEST_F(ScopePassTest, ClosingAPortalToScopesRecomputesTheCellsInScopeAtOnce) {
  JtProtector<JtMover> centre = chain.moverIn(4);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 1))->self();
  world->updateScopeCells();
  ASSERT_EQ(scopeCells(), (std::vector<int>{3, 4, 5}));
  // No pass is run between the setter and the expectation: the setter itself has to bring the list
  // up to date, in both directions.
  chain.forwards[4]->noScopeConnection(true);
  EXPECT_EQ(scopeCells(), (std::vector<int>{3, 4}));
  chain.forwards[4]->noScopeConnection(false);
  EXPECT_EQ(scopeCells(), (std::vector<int>{3, 4, 5}));
}

// Cell 2 is in scope and cells 1 and 3 are only seeded, so one move of the mover shows how each
// kind of cell is treated when it leaves.
TEST_F(ScopePassTest, CellsThatLeaveAreUnpluggedAndTheirAssetsPurgedAtOnceOrOnePassLater) {
  JtProtector<JtMover> centre = chain.moverIn(2);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 0))->self();
  world->updateScopeCells();
  ASSERT_EQ(seededCells(), (std::vector<int>{1, 2, 3}));
  // One asset goes to a cell that is only seeded and one to the scope cell, to tell the immediate
  // purge from the delayed one.
  for (int cell : {1, 2}) {
    world->checkToken(chain.cells[cell]->self());
    world->internAsset(chain.moverIn(7)->self(), chain.cells[cell]->self());
  }
  ASSERT_EQ(world->assetManager().tokenCount(), 2u);

  // Around cell 6 the seeds are 5, 6 and 7, which share nothing with 1, 2 and 3, so all the old
  // cells leave in a single pass.
  centre->parent(chain.cells[6]->root(), false, false);
  world->updateScopeCells();
  EXPECT_EQ(scopeCells(), (std::vector<int>{6}));
  EXPECT_EQ(chain.cells[2]->portals().count(), 0u) << "the cell that left the scope was unplugged";
  EXPECT_EQ(chain.cells[3]->portals().count(), 2u) << "a cell that was only seeded stays as it was";
  EXPECT_FALSE(world->assetManager().known(chain.cells[1]->self())) << "only seeded: purged at once";
  EXPECT_TRUE(world->assetManager().known(chain.cells[2]->self())) << "a scope cell: purged at the next pass";
  // The one cell still waiting is cell 2; the next pass purges it and empties the list.
  EXPECT_EQ(world->purgeCells().count(), 1u);
  EXPECT_FALSE(JtActivePathSeed::find(chain.cells[2])) << "the seeds of the cells that left expired";
  world->updateScopeCells();
  EXPECT_FALSE(world->assetManager().known(chain.cells[2]->self()));
  EXPECT_EQ(world->assetManager().assetCount(), 0u);
  EXPECT_EQ(world->purgeCells().count(), 0u);
}

TEST_F(ScopePassTest, TheCountdownRecomputesOncePerTenthOfASecondAndARemovedScopeAtOnce) {
  JtProtector<JtMover> centre = chain.moverIn(1);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 0))->self();
  EXPECT_EQ(world->scopeCountdown(), 0.0f) << "a new scope asks for the next pass";
  world->updateScope(0.0f);
  EXPECT_EQ(scopeCells(), std::vector<int>{1});
  EXPECT_FLOAT_EQ(world->scopeCountdown(), 0.1f);
  centre->parent(chain.cells[5]->root(), false, false);
  // Half of the tenth has passed, so the list still names cell 1 although the mover is already in
  // cell 5.
  world->updateScope(0.05f);
  EXPECT_EQ(scopeCells(), std::vector<int>{1});
  // Passing exactly what is left brings the countdown to zero without relying on how 0.1 less 0.05
  // is rounded.
  world->updateScope(world->scopeCountdown());
  EXPECT_EQ(scopeCells(), std::vector<int>{5}) << "at zero the pass runs";
  scope.invalidate();
  EXPECT_EQ(world->scopeCellCount(), 0u) << "removing a scope recomputes at once";
  EXPECT_FLOAT_EQ(world->scopeCountdown(), 0.1f);
  EXPECT_EQ(world->scopes().count(), 0u);
}

TEST_F(ScopePassTest, AScopeWhoseMoverHasNoCellContributesNothing) {
  JtProtector<JtMover> loose(new JtMover);
  JtOIDRef<JtScope> scope = (new JtScope(loose->self(), 3))->self();
  world->updateScopeCells();
  EXPECT_EQ(world->scopeCellCount(), 0u);
  Utils::Vector<JtProtector<JtCell>> cells;
  scope->cells(cells);
  EXPECT_EQ(cells.count(), 0u);
  JtProtector<JtMover> centre = chain.moverIn(3);
  JtOIDRef<JtScope> placed = (new JtScope(centre->self(), 1))->self();
  placed->cells(cells);
  EXPECT_EQ(sorted(chain.indexes(cells)), (std::vector<int>{2, 3, 4}));
}

TEST_F(ScopePassTest, APortalFiledInACellButOfNoMoverLeadsOnButRecordsNoCrossing) {
  JtProtector<JtMover> side = chain.moverIn(1);
  JtProtector<JtPortalInstance> door(new JtPortalInstance(side->self(), chain.portal->self()));
  JtProtector<JtPortalInstance> far(new JtPortalInstance(chain.cells[5]->root(), chain.portal->self()));
  // The two portals name each other, which makes a side door from cell 1 to cell 5 that skips the
  // cells between them.
  door->neighbour(far->self());
  far->neighbour(door->self());
  chain.refile();
  // This must follow the refiling: the door is filed in cell 1 while it still has its mover, and
  // keeps that place once the mover is cleared. The walk therefore finds it and reaches cell 5,
  // but has no cell to record the crossing from.
  door->mover(JtOIDRef<JtMover>());
  JtProtector<JtMover> centre = chain.moverIn(1);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 1))->self();
  world->updateScopeCells();
  EXPECT_EQ(scopeCells(), (std::vector<int>{0, 1, 2, 5}));
  EXPECT_FALSE(JtActivePathSeed::find(chain.cells[5])) << "no crossing from a portal of no cell";
  EXPECT_TRUE(JtActivePathSeed::find(chain.cells[2]));
  centre->parent(JtOIDRef<JtMover>(), false, false);
  side->parent(JtOIDRef<JtMover>(), false, false);
}

// Adds up both queues of the cell's update list, so a mover counts wherever it waits. The cell
// must have an update list.
unsigned int queuedIn(const JtCell& cell) {
  const JtUpdateList* list = cell.updateList();
  return list->queued(0) + list->queued(1);
}

TEST_F(ScopePassTest, AMoverMovedInACellInScopeIsQueuedOnce) {
  JtProtector<JtMover> centre = chain.moverIn(3);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 0))->self();
  world->updateScopeCells();
  // The baseline is read after an update, so the difference comes from the new mover alone. Two
  // calls of markDynamic still raise it by one.
  world->update(0.0f);
  const unsigned int before = queuedIn(*chain.cells[3]);
  JtProtector<JtMover> moved = chain.moverIn(3);
  moved->markDynamic(false, false);
  moved->markDynamic(false, false);
  EXPECT_EQ(queuedIn(*chain.cells[3]), before + 1);
  const unsigned int outsideBefore = queuedIn(*chain.cells[6]);
  JtProtector<JtMover> elsewhere = chain.moverIn(6);
  elsewhere->markDynamic(false, false);
  EXPECT_EQ(queuedIn(*chain.cells[6]), outsideBefore) << "a cell out of scope queues nothing";
}

}  // namespace
