// Movers: transforms in the frames of other movers, world matrices kept lazily, scale propagation, the tree
// and its cells, the update list a cell's tree is flattened into, the per-frame update with its velocities,
// and the binding to a playback's tracks.
#include "jkworld/mover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../../kb/tests/kb_naming_support.h"
#include "jkflow/msg_sender.h"
#include "jkstore/dstream.h"
#include "jkstore/oid.h"
#include "jkstore/store_state.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/playback.h"
#include "jkworld/portal.h"
#include "jkworld/update_list.h"
#include "store_test_support.h"
#include "world_update_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;
using StoreTest::LogCapture;
using WorldUpdateTest::drain;

const float kHalfPi = 1.5707963f;
// An empty reference plays two parts here. Passed as a frame it selects the mover's own parent, so
// position(kNone) equals position(parent->self()). Passed to parent() it takes the mover out of
// its tree.
const JtOIDRef<JtMover> kNone;

// The tolerance is absolute and applies to each axis. The checks are non-fatal, so a mismatch on x
// still lets y and z report.
void expectNearAt(const Vec& actual, const Vec& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Vectors agree to 1e-4 on each axis; a failure names the line of the check.
#define expectNear(actual, expected) \
  do {                                \
    SCOPED_TRACE(#actual);            \
    expectNearAt(actual, expected);   \
  } while (false)

// Compares entry by entry, and a failure prints row,column. The flags a matrix carries beside its
// entries are not compared.
void expectMatrixNear(const Maths::Matrix4f& actual, const Maths::Matrix4f& expected) {
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column) {
      EXPECT_NEAR(actual[row][column], expected[row][column], 1e-4f) << row << "," << column;
    }
  }
}

JtProtector<JtMover> newMover() { return JtProtector<JtMover>(new JtMover); }

// The link is made through parent(), where 0 means success. A new child goes to the front of its
// parent's list, so siblings made in the order first, middle, last read back as last, middle,
// first. Tests that compare child order rely on this.
JtProtector<JtMover> childOf(const JtProtector<JtMover>& parent) {
  JtProtector<JtMover> child = newMover();
  EXPECT_EQ(child->parent(parent->self(), false, false), 0u);
  return child;
}

JtProtector<JtMover> rootOf(const JtProtector<JtCell>& cell) { return JtProtector<JtMover>(cell->root().demand()); }

// A local change only marks the world matrix stale, so upToDate() has to run before the position
// is read. It also refreshes stale ancestors, which makes this helper change the state of the
// movers above.
Vec worldPosition(JtMover& mover) {
  mover.upToDate();
  Vec world;
  mover.getWorldPosition(world);
  return world;
}

// The children of a mover, first to last.
std::vector<JtMover*> childrenOf(const JtMover& mover) {
  // The pin covers a child only while its next link is read. The result holds plain pointers, so
  // the caller must keep the children alive for as long as it uses them. The walk ends at an empty
  // link, so it needs a sibling list without a loop.
  std::vector<JtMover*> children;
  for (JtOIDRef<JtMover> at = mover.firstChild(); at.valid();) {
    JtProtector<JtMover> pin(at.demand());
    children.push_back(&*pin);
    at = pin->nextSibling();
  }
  return children;
}

// Gives each test a fresh cell and its root, with no volume attached. Tests that need storage use
// the second fixture further down.
class MoverTest : public ::testing::Test {
 protected:
  // A child of the root carrying the body at the velocity, with the root's tree flattened into the list.
  JtProtector<JtMover> movingCarrier(const JtProtector<JtBody>& body, const Vec& velocity, JtUpdateList& list) {
    // The order matters: body and velocity are in place before flattening, so the list receives
    // the carrier already dynamic and its body with it. The list belongs to the test and not to
    // the cell, so its flattened mark is set by hand.
    JtProtector<JtMover> carrier = childOf(root);
    carrier->add(body->self());
    carrier->velocity(kNone, velocity);
    root->flatten(&list);
    list.flattened(true);
    return carrier;
  }

  // The cell must stay declared before the root, because members are initialised in declaration
  // order and the root is fetched from the cell.
  JtProtector<JtCell> cell{new JtCell(0u)};
  JtProtector<JtMover> root = rootOf(cell);
};

// A cell built with an argument owns a root and an update list that is not yet flattened. The root
// refers back to that cell. A default-built cell has no update list at all, so callers must allow
// for null.
TEST_F(MoverTest, ACellIsMadeReadyWithARootOfItsOwn) {
  ASSERT_TRUE(root.valid());
  EXPECT_TRUE(root->cellRoot());
  EXPECT_TRUE(root->cell() == cell->self());
  ASSERT_NE(cell->updateList(), nullptr);
  EXPECT_FALSE(cell->updateList()->flattened());
  EXPECT_EQ(JtCell().updateList(), nullptr);
}

// The parent stands at (10,0,0) with a quarter turn about z, while the other mover is only shifted
// by (0,5,0). A wrong frame or a wrong order of turn and shift therefore gives a visibly different
// result.
TEST_F(MoverTest, RelativeGettersAndSettersWorkInTheFrameOfTheMoverNamed) {
  JtProtector<JtMover> parent = childOf(root);
  parent->position(kNone, Vec(10.0f, 0.0f, 0.0f));
  parent->orientation(kNone, Maths::Quat4f(Vec(0.0f, 0.0f, 1.0f), kHalfPi));
  JtProtector<JtMover> child = childOf(parent);
  child->position(kNone, Vec(1.0f, 0.0f, 0.0f));
  JtProtector<JtMover> other = childOf(root);
  other->position(kNone, Vec(0.0f, 5.0f, 0.0f));

  expectNear(child->position(kNone), Vec(1.0f, 0.0f, 0.0f));
  expectNear(child->position(parent->self()), Vec(1.0f, 0.0f, 0.0f));
  // The child's local (1,0,0) is turned onto the y axis and then shifted, giving (10,±1,0). Taking
  // the absolute value leaves the direction of the turn open. The reading against the other mover
  // is then this point less (0,5,0).
  const Vec world = child->position(root->self());
  EXPECT_NEAR(world.x, 10.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(world.y), 1.0f, 1e-4f);
  expectNear(child->position(other->self()), world - Vec(0.0f, 5.0f, 0.0f));

  // Setting in another mover's frame must convert back into the parent's. Here (2,3,0) seen from
  // (0,5,0) is (2,8,0) under the root. Later, (10,0,5) under the root is (0,0,5) locally, since z
  // is the axis of the parent's turn and stays as it is.
  EXPECT_EQ(child->position(other->self(), Vec(2.0f, 3.0f, 0.0f)), 0u);
  expectNear(child->position(other->self()), Vec(2.0f, 3.0f, 0.0f));
  expectNear(child->position(root->self()), Vec(2.0f, 8.0f, 0.0f));
  child->position(root->self(), Vec(10.0f, 0.0f, 5.0f));
  expectNear(child->position(root->self()), Vec(10.0f, 0.0f, 5.0f));
  expectNear(child->position(kNone), Vec(0.0f, 0.0f, 5.0f));

  // The child has no turn of its own yet, so its orientation under the root is just its parent's.
  EXPECT_TRUE(child->orientation(root->self()).equal(parent->orientation(), 1e-4f));
  const Maths::Quat4f turn(Vec(1.0f, 0.0f, 0.0f), 0.5f);
  EXPECT_EQ(child->orientation(other->self(), turn), 0u);
  EXPECT_TRUE(child->orientation(other->self()).equal(turn, 1e-4f));
  child->orientation(root->self(), turn);
  EXPECT_TRUE(child->orientation(root->self()).equal(turn, 1e-4f));

  // Without any motion set, the getters still answer: zero velocity and the z axis for rotation.
  // The parent's turn is about z, so it leaves that default axis unchanged.
  expectNear(child->velocity(root->self()), Vec(0.0f, 0.0f, 0.0f));
  expectNear(child->rotationAxis(other->self()), Vec(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(child->velocity(root->self(), Vec(0.0f, 2.0f, 0.0f)), 0u);
  expectNear(child->velocity(root->self()), Vec(0.0f, 2.0f, 0.0f));
  expectNear(child->velocity(other->self()), Vec(0.0f, 2.0f, 0.0f));
  // In the parent's turned frame the velocity points along another axis, but a turn keeps its
  // length. The modulus is checked so the test need not fix the direction.
  EXPECT_NEAR(child->velocity(kNone).modulus(), 2.0f, 1e-4f);
  child->rotationAxis(other->self(), Vec(0.0f, 1.0f, 0.0f));
  expectNear(child->rotationAxis(root->self()), Vec(0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(child->dynamic());
}

// Matrices multiply from the leaf outwards: leaf, then middle, then top. Scale, two different turn
// axes and offsets are mixed so that a swapped order would show. Only the leaf is asked to update,
// yet top's world matrix must be right too, since the call refreshes stale ancestors.
TEST_F(MoverTest, AChildsWorldMatrixIsItsLocalMatrixTimesItsParents) {
  JtProtector<JtMover> top = childOf(root);
  top->position(kNone, Vec(1.0f, 2.0f, 3.0f));
  top->orientation(kNone, Maths::Quat4f(Vec(0.0f, 1.0f, 0.0f), 0.3f));
  top->scale(2.0f);
  JtProtector<JtMover> middle = childOf(top);
  middle->position(kNone, Vec(0.0f, 4.0f, 0.0f));
  middle->orientation(kNone, Maths::Quat4f(Vec(1.0f, 0.0f, 0.0f), 0.7f));
  JtProtector<JtMover> leaf = childOf(middle);
  leaf->position(kNone, Vec(0.5f, 0.0f, -1.0f));
  leaf->upToDate();
  expectMatrixNear(leaf->worldMatrix(), leaf->matrix() * middle->matrix() * top->matrix());
  expectMatrixNear(top->worldMatrix(), top->matrix());
  Vec world;
  leaf->getWorldPosition(world);
  expectNear(world, Vec(0.0f, 0.0f, 0.0f).transform(leaf->matrix() * middle->matrix() * top->matrix()));
}

// Laziness works with one stale flag per mover. Recomputing a mover clears its flag and sets it on
// its direct children only, so a deeper mover can be out of date while its own flag is clear.
// upToDate() therefore has to look at the ancestors, not just at its own flag.
TEST_F(MoverTest, OnlyStaleAncestorsAreRecomputedAndTheirDirectChildrenMarked) {
  JtProtector<JtMover> top = childOf(root);
  JtProtector<JtMover> middle = childOf(top);
  JtProtector<JtMover> leaf = childOf(middle);
  JtProtector<JtMover> sibling = childOf(middle);
  JtProtector<JtMover> below = childOf(leaf);
  below->upToDate();
  sibling->upToDate();
  for (JtMover* m : {&*top, &*middle, &*leaf, &*sibling, &*below}) EXPECT_FALSE(m->needsMatrixUpdate());

  // A scribble on the top mover's slot survives: only the stale middle mover is recomputed.
  float* topSlot = JFastMaths::MathsManager::theMathsManager()->matrixAt(top->worldMatrixValue());
  // Element 13 is the y translation, row 3 column 1. The write bypasses the flags, so top still
  // counts as current. Middle, placed at local y = 1, is computed from the altered matrix and
  // lands at 101.
  topSlot[13] = 100.0f;
  middle->position(kNone, Vec(0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(middle->needsMatrixUpdate());
  middle->upToDate();
  EXPECT_EQ(topSlot[13], 100.0f);
  EXPECT_FALSE(middle->needsMatrixUpdate());
  EXPECT_TRUE(leaf->needsMatrixUpdate());
  EXPECT_TRUE(sibling->needsMatrixUpdate());
  EXPECT_FALSE(below->needsMatrixUpdate());
  Vec world;
  middle->getWorldPosition(world);
  EXPECT_NEAR(world.y, 101.0f, 1e-4f);

  // This mover's own flag was clear, yet its parent was stale. The update still reaches the leaf,
  // which ends at 101 with its flag cleared.
  below->upToDate();
  EXPECT_FALSE(below->needsMatrixUpdate());
  EXPECT_NEAR(worldPosition(*leaf).y, 101.0f, 1e-4f);
  EXPECT_FALSE(leaf->needsMatrixUpdate());
}

// The copy reports 3 for an unscaled mover and 11 after an uneven scale, so scaling adds the bit
// of value 8. The child reports 11 without any scale of its own, because its parent's scale enters
// its world matrix.
TEST_F(MoverTest, TheWorldMatrixCopyCarriesTheKindOfItsMover) {
  JtProtector<JtMover> plain = childOf(root);
  Maths::Matrix4f copy;
  plain->getWorldMatrix(copy);
  EXPECT_EQ(copy.getflags(), 3u);
  JtProtector<JtMover> child = childOf(plain);
  plain->scale(Vec(1.0f, 2.0f, 1.0f));
  plain->upToDate();
  plain->getWorldMatrix(copy);
  EXPECT_EQ(copy.getflags(), 11u);
  EXPECT_EQ(child->worldMatrix().getflags(), 11u);
}

// Three questions are kept apart: reallyScaled() asks about the mover's own scale, parentScaled()
// about those above it, and scaled() is true for either.
TEST_F(MoverTest, ScaleThresholdsAndScaledAncestorsThroughASubtree) {
  struct Case {
    Vec scale;
    bool scaled;
  };
  // A scale within 0.0005 of one on each axis counts as none, while 1.002 on a single axis is
  // enough to count. The last case returns to one, which shows that the flag is cleared as well as
  // set.
  const Case cases[] = {{Vec(1.0005f, 1.0005f, 1.0005f), false},
                        {Vec(1.0f, 1.0f, 1.002f), true},
                        {Vec(2.0f, 2.0f, 2.0f), true},
                        {Vec(1.0f, 1.0f, 1.0f), false}};
  JtProtector<JtMover> top = childOf(root);
  for (const Case& c : cases) {
    top->scale(c.scale);
    EXPECT_EQ(top->reallyScaled(), c.scaled) << c.scale.z;
  }
  // The threshold affects the flag only. The value 1.0005 is stored and read back exactly as
  // given.
  top->scale(1.0005f);
  EXPECT_FALSE(top->scaled());
  EXPECT_EQ(top->scale(), 1.0005f);
  top->scale(1.002f);
  EXPECT_TRUE(top->scaled());

  JtProtector<JtMover> middle = childOf(top);
  JtProtector<JtMover> leaf = childOf(middle);
  EXPECT_TRUE(middle->parentScaled());
  EXPECT_TRUE(leaf->parentScaled());
  EXPECT_FALSE(leaf->reallyScaled());
  // Clearing top's scale must not clear the mark below middle, because middle is scaled itself.
  // The leaf loses its mark only once middle returns to one as well.
  middle->scale(3.0f);
  top->scale(1.0f);
  EXPECT_FALSE(top->scaled());
  EXPECT_FALSE(middle->parentScaled());
  EXPECT_TRUE(middle->scaled());
  EXPECT_TRUE(leaf->parentScaled());
  middle->scale(1.0f);
  EXPECT_FALSE(leaf->scaled());

  // Moved under a scaled mover, a subtree sees it.
  JtProtector<JtMover> loose = newMover();
  JtProtector<JtMover> looseChild = childOf(loose);
  EXPECT_FALSE(looseChild->scaled());
  // The leaf is not scaled itself but stands under a scaled mover. The loose pair must take over
  // the inherited mark, down to the grandchild, and lose it again when moved back under the
  // unscaled root.
  middle->scale(2.0f);
  ASSERT_EQ(loose->parent(leaf->self(), false, false), 0u);
  EXPECT_TRUE(loose->parentScaled());
  EXPECT_TRUE(looseChild->parentScaled());
  ASSERT_EQ(loose->parent(root->self(), false, false), 0u);
  EXPECT_FALSE(loose->scaled());
  EXPECT_FALSE(looseChild->scaled());
}

// cell() finds a mover's cell through its ancestors, while storedCell() gives only what the mover
// keeps itself. Movers directly under a root keep it, and so do movers with bodies. Others leave
// it empty and rely on the tree.
TEST_F(MoverTest, ReparentingUnlinksSetsTheTopLevelAndKeepsTheCellOnlyWhereItIsStored) {
  JtProtector<JtMover> parent = childOf(root);
  EXPECT_EQ(parent->flags(), 0x83u);
  EXPECT_TRUE(parent->topLevel());
  EXPECT_TRUE(parent->storedCell() == cell->self());
  JtProtector<JtMover> first = childOf(parent);
  JtProtector<JtMover> middle = childOf(parent);
  JtProtector<JtMover> last = childOf(parent);
  EXPECT_FALSE(first->topLevel());
  EXPECT_FALSE(first->storedCell().valid());
  EXPECT_TRUE(first->cell() == cell->self());
  EXPECT_EQ(childrenOf(*parent), (std::vector<JtMover*>{&*last, &*middle, &*first}));

  // With no parent the mover counts as top level but belongs to no cell. Its sibling link must be
  // cleared too, or a walk from it would run on into the old parent's list.
  ASSERT_EQ(middle->parent(kNone, false, false), 0u);
  EXPECT_EQ(childrenOf(*parent), (std::vector<JtMover*>{&*last, &*first}));
  EXPECT_TRUE(middle->topLevel());
  EXPECT_FALSE(middle->nextSibling().valid());
  EXPECT_FALSE(middle->cell().valid());
  ASSERT_EQ(last->parent(root->self(), false, false), 0u);
  EXPECT_EQ(childrenOf(*parent), (std::vector<JtMover*>{&*first}));
  EXPECT_TRUE(last->topLevel());
  EXPECT_TRUE(last->storedCell() == cell->self());

  // A top-level mover moved under an ordinary one drops its cell, unless it carries bodies.
  JtProtector<JtBody> body(new JtBody);
  ASSERT_TRUE(last->add(body->self()));
  ASSERT_EQ(last->parent(first->self(), false, false), 0u);
  EXPECT_TRUE(last->storedCell() == cell->self());
  ASSERT_EQ(middle->parent(root->self(), false, false), 0u);
  ASSERT_EQ(middle->parent(first->self(), false, false), 0u);
  EXPECT_FALSE(middle->storedCell().valid());

  // Naming the parent a mover already has is a success that changes nothing: the modified mark
  // stays clear and the flags keep their value, whatever the two other arguments say.
  first->modified(false);
  const uint16_t flags = first->flags();
  EXPECT_EQ(first->parent(parent->self(), true, true), 0u);
  EXPECT_FALSE(first->modified());
  EXPECT_EQ(first->flags(), flags);
}

// Every walk up or down the tree relies on it having no loop. parent() therefore refuses a
// descendant, and the mover itself, before it touches a link. Each refusal logs one error line,
// and the old parent and child lists stay as they were.
TEST_F(MoverTest, AMoverCannotBecomeItsOwnAncestor) {
  LogCapture log;
  JtProtector<JtMover> top = childOf(root);
  JtProtector<JtMover> middle = childOf(top);
  JtProtector<JtMover> leaf = childOf(middle);
  EXPECT_TRUE(leaf->ancestor(top->self()));
  EXPECT_FALSE(top->ancestor(leaf->self()));
  EXPECT_FALSE(top->ancestor(kNone));
  EXPECT_EQ(top->parent(leaf->self(), false, false), JtMover::kParentLoop);
  EXPECT_EQ(top->parent(top->self(), false, false), JtMover::kParentLoop);
  EXPECT_EQ(log.errors->lines.size(), 2u);
  EXPECT_TRUE(top->parent() == root->self());
  EXPECT_EQ(childrenOf(*top), (std::vector<JtMover*>{&*middle}));
  EXPECT_FALSE(leaf->firstChild().valid());
  // The tree is whole: matrices and flags still run through it.
  top->scale(2.0f);
  EXPECT_TRUE(leaf->parentScaled());
  EXPECT_EQ(middle->parent(root->self(), false, false), 0u);
}

// add() returns false for a body already there and remove() false for one that is not. An index
// past the end gives an empty reference. The record of bodies exists only while there is one to
// hold, so bodiesRecord() can be null and must be checked.
TEST_F(MoverTest, BodiesAreAddedOnceAndTheLastRemovalDropsTheRecordAndTheCellBelowTheTopLevel) {
  JtProtector<JtMover> top = childOf(root);
  JtProtector<JtMover> below = childOf(top);
  JtProtector<JtBody> body(new JtBody);
  EXPECT_EQ(below->bodyCount(), 0u);
  EXPECT_FALSE(below->body(0).valid());
  EXPECT_TRUE(below->add(body->self()));
  EXPECT_FALSE(below->add(body->self()));
  EXPECT_EQ(below->bodyCount(), 1u);
  EXPECT_TRUE(below->body(0) == body->self());
  EXPECT_TRUE(below->cell() == cell->self());
  EXPECT_TRUE(below->storedCell() == cell->self());
  EXPECT_TRUE(below->remove(body->self()));
  EXPECT_FALSE(below->remove(body->self()));
  EXPECT_EQ(below->bodiesRecord(), nullptr);
  EXPECT_FALSE(below->storedCell().valid());
  EXPECT_TRUE(top->add(body->self()));
  EXPECT_TRUE(top->remove(body->self()));
  // Top stands directly under the root, so its stored cell does not depend on having bodies and
  // outlives the last removal.
  EXPECT_TRUE(top->storedCell() == cell->self());
}

// Each mover is followed by its bodies and then by its children, newest first, so b comes before
// a. A parent thus precedes whatever hangs from it, which lets one pass over the list compute
// matrices from a parent's finished one.
TEST_F(MoverTest, FlattenGivesTheSubtreeInPreOrderWithEachParentsHandle) {
  JtProtector<JtMover> a = childOf(root);
  JtProtector<JtMover> b = childOf(root);
  JtProtector<JtMover> a1 = childOf(a);
  JtProtector<JtBody> onRoot(new JtBody);
  JtProtector<JtBody> onA(new JtBody);
  root->add(onRoot->self());
  a->add(onA->self());
  JtUpdateList list;
  root->flatten(&list);
  struct Entry {
    JFastMaths::MatrixHandle parent;
    JtStorableBase* object;
  };
  // The handle names the matrix slot of the mover an object hangs from: for a body, that is its
  // carrier. The root hangs from nothing and gets kNoMatrix.
  const std::vector<Entry> expected = {{JtMover::kNoMatrix, &*root},  {root->worldMatrixValue(), &*onRoot},
                                       {root->worldMatrixValue(), &*b}, {root->worldMatrixValue(), &*a},
                                       {a->worldMatrixValue(), &*onA},  {a->worldMatrixValue(), &*a1}};
  // Flattening fills the queue that is not being drained, so swap() must come before the first
  // front(). The six entries leave four pins in the list, as many as there are movers in the tree.
  EXPECT_EQ(list.queued(1), expected.size());
  EXPECT_EQ(list.queued(0), 0u);
  EXPECT_EQ(list.pins().count(), 4u);
  list.swap();
  for (const Entry& e : expected) {
    ASSERT_NE(list.front(), nullptr);
    EXPECT_EQ(list.front()->parent, e.parent);
    EXPECT_EQ(*list.front()->object, e.object);
    list.pop();
  }
  EXPECT_EQ(list.front(), nullptr);
  // Once the list is marked flattened, an added entry no longer adds to the list's own pins. After
  // the swap it goes into queue 0, the one to be drained next. empty() clears queue and pins and
  // also the mark, so the tree has to be flattened again.
  list.flattened(true);
  list.add(JtMover::kNoMatrix, &*a);
  EXPECT_EQ(list.pins().count(), 4u);
  EXPECT_EQ(list.queued(0), 1u);
  list.empty();
  EXPECT_EQ(list.queued(0), 0u);
  EXPECT_EQ(list.pins().count(), 0u);
  EXPECT_FALSE(list.flattened());
}

// Being dynamic passes down the tree: the rider has no velocity but must be updated because its
// parent moves. The still mover is handled in the first frame after flattening and does not queue
// itself again.
TEST_F(MoverTest, DynamicMoversQueueThemselvesAgainAndIntegrateTheirVelocity) {
  JtProtector<JtMover> still = childOf(root);
  JtProtector<JtMover> moving = childOf(root);
  JtProtector<JtMover> rider = childOf(moving);
  moving->velocity(kNone, Vec(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(moving->dynamic());
  EXPECT_TRUE(moving->hasVelocity());
  EXPECT_TRUE(rider->dynamic());
  EXPECT_FALSE(still->dynamic());
  JtUpdateList list;
  root->flatten(&list);
  list.flattened(true);
  // Half a second at speed 2 moves the mover to x = 1. Two entries, the mover and its rider, wait
  // for the next frame, which adds 0.25 times 2 and ends at 1.5.
  drain(list, &*cell, 0.5f);
  EXPECT_EQ(list.queued(1 - list.current()), 2u);
  expectNear(moving->position(), Vec(1.0f, 0.0f, 0.0f));
  drain(list, &*cell, 0.25f);
  expectNear(moving->position(), Vec(1.5f, 0.0f, 0.0f));
  Vec world;
  rider->getWorldPosition(world);
  expectNear(world, Vec(1.5f, 0.0f, 0.0f));
  EXPECT_FALSE(rider->needsMatrixUpdate());

  // A velocity within 0.001 of zero is none: the record goes, and with it `dynamic` where nothing else keeps it.
  moving->rotation(0.5f);
  // The limit holds for each component and includes 0.001 itself. The rotation speed lives in the
  // same record, so it goes as well and reads back as 0 although 0.5 was set just before.
  moving->velocity(kNone, Vec(0.0005f, -0.001f, 0.0f));
  EXPECT_EQ(moving->dynamicsRecord(), nullptr);
  EXPECT_FALSE(moving->hasVelocity());
  EXPECT_EQ(moving->rotation(), 0.0f);
  EXPECT_FALSE(moving->dynamic());
  EXPECT_FALSE(rider->dynamic());
  // Both movers are still queued from the frame before. They are drained once more and then stay
  // out, since neither is dynamic now.
  drain(list, &*cell, 0.5f);
  EXPECT_EQ(list.queued(1 - list.current()), 0u);

  // The rider gains and loses a velocity of its own while its parent keeps moving. Dropping its
  // record must not clear the dynamic mark it inherits.
  moving->velocity(kNone, Vec(0.0f, 1.0f, 0.0f));
  rider->velocity(kNone, Vec(1.0f, 0.0f, 0.0f));
  rider->velocity(kNone, Vec(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(rider->dynamic());
}

// The frame writes each world matrix in place: the local matrix under the cell's root, the local matrix
// times the parent's world matrix below a mover that is placed, turned or scaled.
TEST_F(MoverTest, TheFrameGivesEachMoverItsLocalMatrixTimesItsParentsWorldMatrix) {
  JtProtector<JtMover> top = childOf(root);
  top->position(kNone, Vec(1.0f, -2.0f, 3.0f));
  top->orientation(kNone, Maths::Quat4f(Vec(0.0f, 1.0f, 0.0f), 0.3f));
  top->velocity(kNone, Vec(0.5f, 0.0f, 0.0f));
  JtProtector<JtMover> turned = childOf(top);
  turned->position(kNone, Vec(0.0f, 4.0f, 0.0f));
  turned->orientation(kNone, Maths::Quat4f(Vec(1.0f, 0.0f, 0.0f), 0.7f));
  JtProtector<JtMover> scaled = childOf(turned);
  scaled->position(kNone, Vec(0.5f, 0.0f, -1.0f));
  scaled->scale(Vec(2.0f, 1.0f, 3.0f));
  JtUpdateList list;
  root->flatten(&list);
  list.flattened(true);
  drain(list, &*cell, 0.5f);

  // Compared exactly, not within a tolerance: directly under the root the local matrix is taken
  // over as it is, with no multiplication to round it. The movers further down go through products
  // and are compared nearly.
  const Maths::Matrix4f topWorld = top->worldMatrix();
  const Maths::Matrix4f local = top->matrix();
  for (unsigned int i = 0; i < 4; ++i) {
    for (unsigned int j = 0; j < 4; ++j) EXPECT_EQ(topWorld[i][j], local[i][j]) << i << "," << j;
  }
  expectMatrixNear(turned->worldMatrix(), turned->matrix() * top->matrix());
  expectMatrixNear(scaled->worldMatrix(), scaled->matrix() * turned->matrix() * top->matrix());
}

// A mover and body that queue themselves again take over the pin of the entry being drained: frame after frame
// each holds one pin of its entry, which emptying the list drops with the pins the flattening took.
TEST_F(MoverTest, EntriesQueuedAgainCarryTheirPinFromFrameToFrame) {
  JtProtector<JtBody> body(new JtBody);
  JtUpdateList list;
  JtProtector<JtMover> carrier = movingCarrier(body, Vec(1.0f, 0.0f, 0.0f), list);
  body->mover(carrier->self());
  // The counts are taken after the first drain, when the carrier and its body have queued
  // themselves for the first time. From then on they must not change, as a pin gained or lost per
  // frame would add up.
  drain(list, &*cell, 0.5f);
  const unsigned int moverPins = carrier->refCount();
  const unsigned int bodyPins = body->refCount();
  for (int frame = 0; frame < 3; ++frame) {
    drain(list, &*cell, 0.5f);
    ASSERT_EQ(list.queued(1 - list.current()), 2u);
    EXPECT_EQ(carrier->refCount(), moverPins);
    EXPECT_EQ(body->refCount(), bodyPins);
  }
  // Four frames of half a second at speed 1 give x = 2.
  expectNear(carrier->position(), Vec(2.0f, 0.0f, 0.0f));
  list.empty();
  // The carrier loses two pins, one from the flattening and one from its waiting entry. The body
  // loses only the one of its entry.
  EXPECT_EQ(carrier->refCount(), moverPins - 2);
  EXPECT_EQ(body->refCount(), bodyPins - 1);
}

// The figures fit a running mean that keeps seven eighths of the old value and adds one eighth of
// the speed just measured. The first frame has no earlier position to measure from and gives 0.
// The second moves 8 units in one second and gives 0 + 8/8 = 1.
TEST_F(MoverTest, TheEffectiveVelocityOfAMoverWithBodiesIsSmoothed) {
  JtProtector<JtBody> body(new JtBody);
  JtUpdateList list;
  JtProtector<JtMover> carrier = movingCarrier(body, Vec(8.0f, 0.0f, 0.0f), list);
  JtUpdateState state(nullptr);
  drain(list, &*cell, 1.0f, &state);
  EXPECT_EQ(state.mover, &*carrier);
  EXPECT_EQ(state.cell, &*cell);
  expectNear(carrier->effectiveVelocity(), Vec(0.0f, 0.0f, 0.0f));
  expectNear(carrier->lastPosition(), Vec(8.0f, 0.0f, 0.0f));
  drain(list, &*cell, 1.0f, &state);
  expectNear(carrier->effectiveVelocity(), Vec(1.0f, 0.0f, 0.0f));
  expectNear(state.velocity, Vec(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(carrier->bodiesRecord()->cell == cell->self());
  // A frame of no length must not divide by zero. It counts as a speed of 0, so the value only
  // decays, from 1 to 7/8 = 0.875.
  drain(list, &*cell, 0.0f, &state);
  expectNear(carrier->effectiveVelocity(), Vec(0.875f, 0.0f, 0.0f));
  expectNear(carrier->lastPosition(), Vec(16.0f, 0.0f, 0.0f));
}

// The last position follows only when the mover has gone far enough from it, so a slow mover is
// not lost: at x = 0.008 and 0.012 it still stays behind, and at 0.016 it catches up in one step.
TEST_F(MoverTest, SmallStepsAddUpBeforeTheLastPositionMoves) {
  JtProtector<JtMover> walker = childOf(root);
  walker->velocity(kNone, Vec(0.004f, 0.0f, 0.0f));
  JtUpdateList list;
  root->flatten(&list);
  list.flattened(true);
  drain(list, &*cell, 1.0f);
  const Vec start = walker->lastPosition();
  drain(list, &*cell, 1.0f);
  drain(list, &*cell, 1.0f);
  expectNear(walker->lastPosition(), start);
  drain(list, &*cell, 1.0f);
  expectNear(walker->lastPosition(), Vec(0.016f, 0.0f, 0.0f));
}

// A binding takes three tracks in a row from the offset: position, orientation, scale. With offset
// 3 these are tracks 3, 4 and 5. New tracks start from the mover's current values, so binding
// alone does not make it jump.
TEST_F(MoverTest, APlaybackBindsThreeTracksAndARebindTakesTheirValuesFirst) {
  JtProtector<JtMover> puppet = childOf(root);
  puppet->position(kNone, Vec(1.0f, 2.0f, 3.0f));
  puppet->scale(2.0f);
  JtProtector<JtPlayback> first(new JtPlayback);
  JtProtector<JtPlayback> second(new JtPlayback);
  EXPECT_EQ(puppet->setPlayback(first->self(), 3), 0u);
  EXPECT_TRUE(puppet->dynamic());
  EXPECT_EQ(puppet->playback(), &*first);
  EXPECT_EQ(puppet->playbackTrackOffset(), 3u);
  ASSERT_EQ(first->trackCount(), 3u);
  ASSERT_NE(first->track(5), nullptr);
  EXPECT_EQ(first->track(3)->value.w, 1.0f);
  expectNear(first->track(3)->value.vec3(), Vec(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(first->track(4)->value.w, 1.0f);
  expectNear(first->track(5)->value.vec3(), Vec(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(first->track(5)->value.w, 1.0f);

  // Another mover on the same tracks shares them.
  JtProtector<JtMover> twin = childOf(root);
  twin->setPlayback(first->self(), 3);
  EXPECT_EQ(first->track(3)->useCount, 2u);
  // An empty reference releases the tracks but leaves the binding record, so playbackBinding() can
  // be non-null while playback() is null. The mover also stays dynamic.
  twin->setPlayback(JtOIDRef<JtPlayback>(), 0);
  EXPECT_EQ(first->track(3)->useCount, 1u);
  EXPECT_EQ(twin->playback(), nullptr);
  EXPECT_NE(twin->playbackBinding(), nullptr);
  EXPECT_TRUE(twin->dynamic());

  first->track(3)->value = Maths::Vec4<float>(4.0f, 5.0f, 6.0f, 1.0f);
  // This quaternion has length 2. The mover normalises what it takes from the track, so its z must
  // come out as exactly 1.
  first->track(4)->value = Maths::Vec4<float>(0.0f, 0.0f, 2.0f, 0.0f);
  // Order inside the rebind matters: the old tracks' values go into the mover, the old tracks are
  // released, and the new ones start from the mover. Otherwise the second playback would start
  // from the stale (1,2,3).
  EXPECT_EQ(puppet->setPlayback(second->self(), 0), 0u);
  expectNear(puppet->position(), Vec(4.0f, 5.0f, 6.0f));
  EXPECT_EQ(puppet->orientation().z, 1.0f);
  EXPECT_TRUE(puppet->needsMatrixUpdate());
  EXPECT_EQ(first->trackCount(), 0u);
  ASSERT_EQ(second->trackCount(), 3u);
  expectNear(second->track(0)->value.vec3(), Vec(4.0f, 5.0f, 6.0f));

  second->track(0)->value = Maths::Vec4<float>(7.0f, 8.0f, 9.0f, 1.0f);
  JtUpdateList list;
  root->flatten(&list);
  list.flattened(true);
  drain(list, &*cell, 0.1f);
  Vec world;
  puppet->getWorldPosition(world);
  expectNear(world, Vec(7.0f, 8.0f, 9.0f));
  // Naming the playback already bound is accepted but does not move the binding, so the offset
  // stays 0 and not 6.
  EXPECT_EQ(puppet->setPlayback(second->self(), 6), 0u);
  EXPECT_EQ(puppet->playbackTrackOffset(), 0u);
}

// The carrier stores a cell although it is not at the top level, because it has a body. Moving it
// into another cell's tree must replace that stored value, or its body would still be counted in
// the old cell.
TEST_F(MoverTest, AMoverWithBodiesTakesItsNewParentsCellAndPortalsAreFoundBelowAMover) {
  JtProtector<JtCell> otherCell(new JtCell(0u));
  JtProtector<JtMover> otherRoot = rootOf(otherCell);
  JtProtector<JtMover> here = childOf(root);
  JtProtector<JtMover> there = childOf(otherRoot);
  JtProtector<JtMover> carrier = childOf(here);
  JtProtector<JtBody> body(new JtBody(carrier->self(), JtOIDRef<JtGeom>()));
  EXPECT_TRUE(carrier->storedCell() == cell->self());
  ASSERT_EQ(carrier->parent(there->self(), true, false), 0u);
  EXPECT_TRUE(carrier->cell() == otherCell->self());
  EXPECT_FALSE(carrier->needsCellUpdate());
  EXPECT_TRUE(carrier->storedCell() == otherCell->self());

  // The portal hangs two levels below the mover that was moved, so the search from the other
  // cell's root has to go through the whole subtree and through the link just made.
  JtProtector<JtPortalInstance> door(new JtPortalInstance);
  door->JtGeomCaps::setCaps(JtGeomCaps::kPortal);
  JtProtector<JtMover> deep = childOf(carrier);
  ASSERT_EQ(door->mover(deep->self()), 0u);
  Utils::Vector<JtProtector<JtPortalInstance>> found;
  otherRoot->portals(found);
  ASSERT_EQ(found.count(), 1u);
  EXPECT_TRUE(found[0] == JtProtectorBase(&*door));
}

// A body enters its host cell during an update, so the cell is flattened and drained first.
// Unplugging the top must reach the body on the mover below, and sets startUp() again on both
// movers so that a later update begins afresh.
TEST_F(MoverTest, UnpluggingAMoverTakesItsSubtreesBodiesOutOfTheTrees) {
  JtProtector<JtMover> top = childOf(root);
  JtProtector<JtMover> below = childOf(top);
  JtProtector<JtBody> body(new JtBody(below->self(), JtOIDRef<JtGeom>()));
  WorldUpdateTest::flattenCell(*cell, *root);
  drain(*cell->updateList(), &*cell, 0.1f);
  ASSERT_TRUE(body->hostCell() == cell->self());
  EXPECT_FALSE(below->startUp());
  top->unplug();
  EXPECT_FALSE(body->hostCell().valid());
  EXPECT_FALSE(body->sweepBox().valid());
  EXPECT_TRUE(top->startUp());
  EXPECT_TRUE(below->startUp());
  // The sender is shared by the whole process. Waiting messages are delivered while the movers and
  // the body still exist.
  JtMsgSender::theSender().pump();
}

TEST_F(MoverTest, LoadedMoversTakeASlotAndRestartTheirState) {
  // The cast picks the constructor used for objects about to be filled from storage. Such a mover
  // depends on loaded() for its matrix slot and for the two marks that force a first computation.
  JtMover blank(static_cast<JtRegBlank*>(nullptr));
  blank.loaded();
  EXPECT_NE(blank.worldMatrixValue(), JtMover::kNoMatrix);
  EXPECT_EQ(blank.flags() & (JtMover::kNeedsMatrixUpdate | JtMover::kStartUp), 3u);
}


// Crafts the links of a mover as its stored image would carry them: the image its unpack reads, with no motion,
// no bodies and no binding.
void craftLinks(JtMover& mover, const JtOIDRef<JtMover>& parent, const JtOIDRef<JtMover>& firstChild,
                const JtOIDRef<JtMover>& nextSibling) {
  // The order and types of these puts must follow what unpack() reads, so a change to the stored
  // layout has to be made here too. Unpacking sets the links directly and skips the checks of
  // parent(), which is how a looped tree can be built.
  DStream image;
  image.put(mover.flags());
  image.put(static_cast<unsigned char>(0));
  image.put(0u);
  image.put(mover.storedCell());
  image.put(parent);
  image.put(firstChild);
  image.put(nextSibling);
  // Ten floats in the order position, orientation, scale: three zeros, then (0,0,0,1) for no turn,
  // then a scale of one on each axis.
  for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f}) image.put(v);
  image.put(static_cast<unsigned char>(0));
  // The stream is rewound because reading starts at the current position, which is the end after
  // writing. The modified mark then makes the next flush store the crafted links.
  image.pos(0);
  ASSERT_EQ(mover.unpack(image), 0u);
  mover.modified(true);
}

std::string oidText(const JtStorableBase& object) { return std::string(object.self().oid().asText()); }

// The query's own result is dropped, so the caller has to check the object it gets from demand().
JtOIDRefBase stored(const std::string& text) {
  JtOIDRefBase ref;
  JtStoreState::theStoreState().queryObject(OID(text.c_str()), ref, nullptr);
  return ref;
}

class MoverVolumeTest : public KBNamingTest::KBFixture {};

// Only two of the movers have names, and the body hangs in the middle. The call on the top must
// therefore reach every level. The protectors keep the objects in memory, so their state can still
// be read after they have left the volume.
TEST_F(MoverVolumeTest, DestroyingANamedSubtreeRemovesItsNamesAndObjects) {
  JtVolume* volume = attach("movers.j");
  JtProtector<JtMover> top = newMover();
  JtProtector<JtMover> child = childOf(top);
  JtProtector<JtMover> grandchild = childOf(child);
  JtProtector<JtBody> body(new JtBody);
  ASSERT_EQ(body->mover(child->self()), 0u);
  for (JtStorableBase* object : {static_cast<JtStorableBase*>(&*top), static_cast<JtStorableBase*>(&*child),
                                 static_cast<JtStorableBase*>(&*grandchild), static_cast<JtStorableBase*>(&*body)}) {
    ASSERT_TRUE(state_.intern(object->self(), volume));
  }
  ASSERT_TRUE(top->name("top"));
  ASSERT_TRUE(grandchild->name("leaf"));
  EXPECT_EQ(top->destroy(), 0u);
  JtOIDRef<JtMover> found;
  JtMover::findByName("top", found);
  EXPECT_FALSE(found.valid());
  JtMover::findByName("leaf", found);
  EXPECT_FALSE(found.valid());
  for (JtStorableBase* object : {static_cast<JtStorableBase*>(&*top), static_cast<JtStorableBase*>(&*child),
                                 static_cast<JtStorableBase*>(&*grandchild), static_cast<JtStorableBase*>(&*body)}) {
    EXPECT_FALSE(object->self().isInterned());
  }
  EXPECT_EQ(child->bodyCount(), 0u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Only the top is stored, and its children exist in memory alone. When the top leaves memory they
// can no longer reach a resident parent, so they are cut loose and marked dead, including the
// grandchild.
TEST_F(MoverVolumeTest, APersistentMoverLeavingMemorySetsItsTransientChildrenLooseAndDead) {
  JtVolume* volume = attach("loose.j");
  JtOIDRef<JtMover> stored;
  JtProtector<JtMover> transient;
  JtProtector<JtMover> below;
  {
    JtProtector<JtMover> top = newMover();
    ASSERT_TRUE(state_.intern(top->self(), volume));
    transient = childOf(top);
    below = childOf(transient);
    stored = top->self();
    // A copy is a second handle on the same mover: its end leaves the tree alone.
    { JtMover copy(*top); }
    EXPECT_TRUE(transient->parent() == stored);
    EXPECT_FALSE(transient->dead());
  }
  // Displacing works only after the block has ended, since the protector on top would otherwise
  // keep it in memory.
  ASSERT_TRUE(stored.displace());
  EXPECT_FALSE(stored.resident());
  EXPECT_FALSE(transient->parent().valid());
  EXPECT_FALSE(transient->storedCell().valid());
  EXPECT_TRUE(transient->dead());
  EXPECT_TRUE(below->dead());
}

TEST_F(MoverVolumeTest, AMoverLoadedAgainBindsItsStoredPlaybackAtOnce) {
  JtVolume* volume = attach("bound.j");
  JtOIDRef<JtMover> stored;
  JtOIDRef<JtPlayback> clock;
  {
    JtProtector<JtMover> puppet = newMover();
    JtProtector<JtPlayback> playback(new JtPlayback);
    ASSERT_TRUE(state_.intern(puppet->self(), volume));
    ASSERT_TRUE(state_.intern(playback->self(), volume));
    puppet->setPlayback(playback->self(), 3);
    stored = puppet->self();
    clock = playback->self();
  }
  // The playback is pinned while the mover leaves and returns, so the same object can be compared
  // before and after. Leaving memory gives up the mover's three tracks, and loading takes them
  // again without a call to setPlayback().
  JtProtector<JtPlayback> playback(clock.demand());
  ASSERT_TRUE(stored.displace());
  EXPECT_EQ(playback->trackCount(), 0u);
  JtProtector<JtMover> loaded(stored.demand());
  ASSERT_TRUE(loaded.valid());
  ASSERT_NE(loaded->playbackBinding(), nullptr);
  EXPECT_TRUE(loaded->playbackBinding()->playback == clock);
  EXPECT_EQ(loaded->playback(), &*playback);
  EXPECT_EQ(playback->trackCount(), 3u);
  EXPECT_TRUE(loaded->dynamic());
  EXPECT_NE(loaded->worldMatrixValue(), JtMover::kNoMatrix);
  EXPECT_EQ(loaded->setPlayback(clock, 3), 0u) << "binding it again changes nothing";
  EXPECT_EQ(loaded->playback(), &*playback);
  EXPECT_EQ(playback->trackCount(), 3u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A cell's root with an aside mover and a chain a, b, c below it, stored with crafted links and read back after
// the volume is mounted again: the mover whose links loop or leave the tree is refused with a log line and dead,
// the others load, and the cell's updates and the walks over the tree return.
TEST_F(MoverVolumeTest, CraftedLinksAreRefusedAtLoadAndTheCellsUpdatesReturn) {
  // The cases break the walks in different directions: along the siblings, down through the
  // children, and up through the parents, where a leads to c, c to b and b back to a.
  enum Craft { kSelfSibling, kRootAsChild, kParentCycle };
  for (Craft craft : {kSelfSibling, kRootAsChild, kParentCycle}) {
    const std::string name = "crafted" + std::to_string(craft) + ".j";
    JtVolume* volume = attach(name);
    std::vector<std::string> oids;
    std::string cellOid;
    {
      JtProtector<JtCell> cell(new JtCell(0u));
      JtProtector<JtMover> root(cell->root().demand());
      JtProtector<JtMover> aside = childOf(root);
      JtProtector<JtMover> a = childOf(root);
      JtProtector<JtMover> b = childOf(a);
      JtProtector<JtMover> c = childOf(b);
      // The order fixes the indices used later: oids[1] is the aside mover. Identifiers are kept
      // as text because the objects are gone once the volume is detached.
      for (JtMover* mover : {&*root, &*aside, &*a, &*b, &*c}) {
        ASSERT_TRUE(state_.intern(mover->self(), volume)) << oids.size();
        oids.push_back(oidText(*mover));
      }
      ASSERT_TRUE(state_.intern(cell->self(), volume));
      cellOid = oidText(*cell);
      if (craft == kSelfSibling) craftLinks(*a, root->self(), b->self(), a->self());
      if (craft == kRootAsChild) craftLinks(*c, b->self(), root->self(), kNone);
      if (craft == kParentCycle) craftLinks(*a, c->self(), b->self(), aside->self());
      state_.flush();
    }
    ASSERT_TRUE(state_.detatchVol(volume));
    // Only lines logged from here on are counted, so the refusals compared below come from
    // loading.
    log_.errors->lines.clear();
    attach(name);
    JtProtector<JtCell> cell(stored(cellOid).demand());
    ASSERT_TRUE(cell.valid()) << craft;
    // The first check is simply that these calls return: a loop left in the links would hang the
    // test here or in the walks that follow.
    for (int frame = 0; frame < 3; ++frame) cell->update(0.1f);
    JtProtector<JtMover> root(cell->root().demand());
    ASSERT_TRUE(root.valid()) << craft;
    root->setFlagRecursive(JtMover::kScope, true);
    root->testDynamic();
    root->updateCells();
    root->unplug();
    unsigned int dead = 0;
    for (const std::string& oid : oids) {
      JtProtector<JtMover> mover(stored(oid).demand());
      ASSERT_TRUE(mover.valid()) << craft;
      // A refused mover can still be fetched and is a valid object, but dead. Callers must ask
      // dead() and not rely on a null result.
      if (mover->dead()) ++dead;
      mover->setFlagRecursive(JtMover::kScope, true);
      mover->unplug();
    }
    EXPECT_GE(dead, 1u) << craft;
    // Of the five movers at most three may be dead, so a bad link costs part of the tree and not
    // the whole of it.
    EXPECT_LT(dead, oids.size() - 1) << craft;
    std::set<std::string> refusals;
    for (const std::string& line : log_.errors->lines) {
      if (line.find("refused") == std::string::npos) continue;
      EXPECT_TRUE(refusals.insert(line).second)
          << craft << ": a mover is refused once, however often it loads: " << line;
    }
    EXPECT_EQ(refusals.size(), dead) << craft;
    JtProtector<JtMover> aside(stored(oids[1]).demand());
    EXPECT_FALSE(aside->dead()) << craft;
    EXPECT_TRUE(aside->parent() == root->self()) << craft;
    aside->scope(false);
    root->setFlagRecursive(JtMover::kScope, true);
    // The newest child comes first, so the root reached the aside mover through a's sibling link.
    // The self-sibling case overwrites that link with a itself, so the root's walk has no way to
    // the aside mover and nothing is checked.
    if (craft != kSelfSibling) {
      EXPECT_TRUE(aside->scope()) << craft << ": the root's walk passes over the refused mover to the aside one";
    }
    for (int frame = 0; frame < 2; ++frame) cell->update(0.1f);
    log_.errors->lines.clear();
  }
}

// The pool holds 65,535 matrices, shared by every mover, cluster and renderer of the process: with every one
// taken, a mover made is null and a stored one fails to load, each with a log line, until one is given back.
TEST_F(MoverVolumeTest, MoversMadeOrLoadedWhileTheMatrixPoolIsFullAreRefusedWithALogLine) {
  JtVolume* volume = attach("full.j");
  JtOIDRef<JtMover> kept;
  {
    JtProtector<JtMover> mover = newMover();
    ASSERT_TRUE(state_.intern(mover->self(), volume));
    kept = mover->self();
  }
  state_.flush();
  // The stored mover must leave memory before the pool is filled, so that fetching it later really
  // is a load that needs a matrix.
  ASSERT_TRUE(kept.displace());
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  std::vector<JFastMaths::MatrixHandle> taken;
  for (JFastMaths::MatrixHandle h = maths->allocMatrix(); h != JtMover::kNoMatrix; h = maths->allocMatrix()) {
    taken.push_back(h);
  }
  // The bound is loose because other users in the process may already hold some of the matrices.
  EXPECT_GT(taken.size(), 60000u);
  EXPECT_EQ(JtMover::make(), nullptr);
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, "a new mover: the pool of 65,535 is full"));
  EXPECT_FALSE(JtProtector<JtMover>(kept.demand()).valid());
  EXPECT_TRUE(LogCapture::mentions(log_.errors->lines, "a stored mover: the pool of 65,535 is full"));
  // One free matrix is enough for one load, and that load uses it up. The rest must be given back
  // before the last mover is made.
  maths->freeMatrix(taken.back());
  taken.pop_back();
  {
    JtProtector<JtMover> loaded(kept.demand());
    ASSERT_TRUE(loaded.valid()) << "a matrix given back lets it load";
    EXPECT_NE(loaded->worldMatrixValue(), JtMover::kNoMatrix);
  }
  for (JFastMaths::MatrixHandle h : taken) maths->freeMatrix(h);
  JtProtector<JtMover> made(JtMover::make());
  EXPECT_TRUE(made.valid());
  log_.errors->lines.clear();
}

// A portal instance stored while its neighbour is in no volume: the flush warns, naming both, since the reference
// would resolve to nothing when read again; once the neighbour is stored too, the flush says nothing.
TEST_F(MoverVolumeTest, AFlushThatStoresAReferenceToAnObjectInNoVolumeWarnsNamingBoth) {
  JtVolume* volume = attach("neighbours.j");
  JtProtector<JtMover> mover = newMover();
  JtProtector<JtPortal> door(new JtPortal);
  JtProtector<JtPortalInstance> here(new JtPortalInstance(mover->self(), door->self()));
  JtProtector<JtPortalInstance> there(new JtPortalInstance(mover->self(), door->self()));
  // Only this link leads out of the volume: the mover and the door are stored along with the
  // instance, the neighbour is not.
  here->neighbour(there->self());
  for (JtStorableBase* object : {static_cast<JtStorableBase*>(&*mover), static_cast<JtStorableBase*>(&*door),
                                 static_cast<JtStorableBase*>(&*here)}) {
    ASSERT_TRUE(state_.intern(object->self(), volume));
  }
  state_.flush();
  // Both identifiers must be in the same line, and the neighbour's must be followed by its type.
  // Two separate warnings would not count.
  bool named = false;
  for (const std::string& line : log_.warnings->lines) {
    named = named || (line.find(oidText(*here)) != std::string::npos &&
                      line.find(oidText(*there) + " (JtPortalInstance)") != std::string::npos);
  }
  EXPECT_TRUE(named) << (log_.warnings->lines.empty() ? "no warning" : log_.warnings->lines.back());
  log_.warnings->lines.clear();
  ASSERT_TRUE(state_.intern(there->JtStorableBase::self(), volume));
  // The instance was stored by the first flush, so it is marked modified to have it written again.
  // Otherwise the silence of the second flush would prove nothing.
  here->modified(true);
  state_.flush();
  EXPECT_FALSE(LogCapture::mentions(log_.warnings->lines, "in no volume"));
}

}  // namespace
