// Cells and portals: the frame's drain between the opening and closing of the index, the box of a cell out
// of scope, unplugging, bodies carried as imposters through transformed portals and back out, a cycle of
// rotated portals, rays that follow portals, and the portal instance's neighbour by reference or by name.
#include "jkworld/cell.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../kb/tests/kb_naming_support.h"
#include "jkflow/msg_sender.h"
#include "jkworld/body.h"
#include "jkworld/intersection.h"
#include "jkworld/media_bodies.h"
#include "jkworld/mover.h"
#include "jkworld/nbody.h"
#include "jkworld/portal.h"
#include "jkworld/update_list.h"
#include "cube_geom.h"
#include "portal_support.h"
#include "store_test_support.h"
#include "world_update_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;
using WorldTest::CubeGeom;
using WorldTest::rotationAboutZ;
using WorldTest::squarePortal;
using WorldTest::translation;
using WorldUpdateTest::flattenCell;

// An empty reference, passed to position() where a mover could be named.
const JtOIDRef<JtMover> kNone;
const unsigned int kPortalRay = JtCell::kFollowPortals;

// The keys of the body in the cell's index.
std::vector<Maths::Box3f> keysOf(const JtCell& cell, const JtBody& body) {
  // Walks the whole tree and compares addresses, so it finds a body in a cell that is not its host
  // just as well. The number of boxes tells how often the body is filed there, and an empty result
  // means that it is not in this index.
  Utils::Vector<JtNBTreeNode*> live;
  cell.nbody()->tree().postOrder(live);
  std::vector<Maths::Box3f> boxes;
  for (unsigned int i = 0; i < live.count(); ++i) {
    if (&*live[i]->key.body == &body) boxes.push_back(live[i]->key.box());
  }
  return boxes;
}

// Compares both corners on each axis with a small tolerance, since boxes that went through a
// transform carry rounding errors.
void expectBox(const Maths::Box3f& actual, const Maths::Box3f& expected) {
  for (int side = 0; side < 2; ++side) {
    for (unsigned int axis = 0; axis < 3; ++axis) EXPECT_NEAR(actual[side][axis], expected[side][axis], 1e-4f);
  }
}

bool same(const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Keeps whether its cell's index was open when it was updated.
class OpenWatcher : public JtBody {
 public:
  OpenWatcher(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtGeom>& geom) : JtBody(mover, geom) {}
  void update(JFastMaths::MatrixHandle handle, float elapsed, JtUpdateList* list, JtUpdateState& state) override {
    // Noted before the base class does its work, so it shows the state in which the cell called.
    // One entry is added per call, which makes the vector's size the number of updates.
    openWhenUpdated.push_back(state.cell->nbody()->isOpen());
    JtBody::update(handle, elapsed, list, state);
  }
  std::vector<bool> openWhenUpdated;
};

// Builds small worlds: a Place is a cell with its root, moverIn() hangs a mover under that root,
// and cubeIn() and doorIn() put bodies on such movers. Nothing is filed in an index until the cell
// is updated.
class CellTest : public ::testing::Test {
 protected:
  // The message sender is shared by the whole process, so messages still waiting are worked off
  // here and do not spill over into the next test.
  ~CellTest() override { JtMsgSender::theSender().pump(); }

  struct Place {
    // The order of the two members matters: root is initialised from cell, and it is released
    // first.
    JtProtector<JtCell> cell{new JtCell(0u)};
    JtProtector<JtMover> root{cell->root().demand()};
  };

  JtProtector<JtMover> moverIn(Place& place, const Vec& at) {
    JtProtector<JtMover> mover(new JtMover);
    EXPECT_EQ(mover->parent(place.root->self(), false, false), 0u);
    mover->position(kNone, at);
    // Without this the mover would go when the caller drops the returned protector, as cubeIn()
    // and doorIn() do.
    movers.push_back(mover);
    return mover;
  }
  JtProtector<JtBody> cubeIn(Place& place, const Vec& at) {
    return JtProtector<JtBody>(new JtBody(moverIn(place, at)->self(), cube->self()));
  }
  JtProtector<JtPortalInstance> doorIn(Place& place, const JtProtector<JtPortal>& portal) {
    // The door's mover stays at the origin, so the portal's own coordinates are also the cell's.
    return JtProtector<JtPortalInstance>(new JtPortalInstance(moverIn(place, Vec(0, 0, 0))->self(), portal->self()));
  }
  // Links one way. A passage in both directions needs a second call with the doors exchanged.
  static void link(JtPortalInstance& from, const JtPortalInstance& to) { EXPECT_EQ(from.neighbour(to.self()), 0u); }
  // Moves the body's mover, brings the cell's movers up to date and then updates the cell, in that
  // order. An update without the flattening would not be the full frame these tests mean to play.
  static void moveTo(Place& place, JtBody& body, const Vec& at) {
    JtProtector<JtMover> mover(body.mover().demand());
    mover->position(kNone, at);
    flattenCell(*place.cell, *place.root);
    place.cell->update(0.1f);
  }

  // A cube reaching 1 from its centre on each axis, shared by the bodies: at x = 3 it covers 2 to
  // 4.
  JtProtector<CubeGeom> cube{new CubeGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable)};
  // Movers live only while pinned: the fixture keeps those it made.
  std::vector<JtProtector<JtMover>> movers;
};

TEST_F(CellTest, TheFrameDrainsTheListWhileTheIndexIsOpenAndFilesABodyOnce) {
  Place place;
  JtProtector<OpenWatcher> body(new OpenWatcher(moverIn(place, Vec(3, 0, 0))->self(), cube->self()));
  EXPECT_FALSE(place.cell->updateList()->flattened());
  // The sender is shared, so the test counts from what was already waiting instead of expecting
  // zero.
  const unsigned int waiting = JtMsgSender::theSender().waiting();
  place.cell->update(0.1f);
  EXPECT_TRUE(place.cell->updateList()->flattened());
  // One entry, true: the body was updated once, while the index was open.
  EXPECT_EQ(body->openWhenUpdated, std::vector<bool>{true});
  EXPECT_FALSE(place.cell->nbody()->isOpen());
  EXPECT_TRUE(body->hostCell() == place.cell->self());
  ASSERT_EQ(keysOf(*place.cell, *body).size(), 1u);
  expectBox(keysOf(*place.cell, *body)[0], Maths::Box3f(2, -1, -1, 4, 1, 1));
  EXPECT_EQ(JtMsgSender::theSender().waiting(), waiting + 1);
  // Nothing has moved since, so this frame neither updates the body again nor posts another
  // message.
  place.cell->update(0.1f);
  EXPECT_EQ(body->openWhenUpdated.size(), 1u);
  EXPECT_EQ(JtMsgSender::theSender().waiting(), waiting + 1);
}

TEST_F(CellTest, TheBoxOfACellOutOfScopeUpdatesItOnceAndLeavesItsListEmpty) {
  Place place;
  // The returned protectors are dropped at once; the box below still has to cover both cubes.
  cubeIn(place, Vec(3, 0, 0));
  cubeIn(place, Vec(-2, 5, 1));
  ASSERT_FALSE(place.cell->inScope());
  // The first cube covers (2,-1,-1) to (4,1,1) and the second (-3,4,0) to (-1,6,2); together that
  // is (-3,-1,-1) to (4,6,2).
  expectBox(place.cell->box(), Maths::Box3f(-3, -1, -1, 4, 6, 2));
  EXPECT_FALSE(place.cell->updateList()->flattened());
  // Asking for the box did the pending update, and both queues are empty afterwards even though
  // the list was not flattened.
  EXPECT_EQ(place.cell->updateList()->queued(0) + place.cell->updateList()->queued(1), 0u);
  EXPECT_TRUE(JtCell().box() == Maths::Box3f(0, 0, 0, 0, 0, 0));
}

TEST_F(CellTest, UnpluggingTakesTheCellsBodiesOutAndFreesItsIndex) {
  Place here;
  Place there;
  JtProtector<JtBody> own = cubeIn(here, Vec(0, 0, 0));
  JtProtector<JtBody> visitor = cubeIn(there, Vec(0, 0, 0));
  here.cell->update(0.1f);
  there.cell->update(0.1f);
  Maths::Box3f swept = visitor->sweepBox();
  Utils::Vector<JtBody*> l, e, s;
  // Files the visitor in a second cell by hand, as a portal would, while its host stays the other
  // cell.
  ASSERT_TRUE(here.cell->nbody()->update(&*visitor, nullptr, &swept, l, e, s));
  // Read before unplug(), so that the zero afterwards is known to be a reset and not a count that
  // never rose.
  const unsigned int changes = here.cell->nbody()->changes();
  here.cell->unplug();
  EXPECT_FALSE(here.cell->nbody()->hasData());
  EXPECT_EQ(here.cell->nbody()->flags(), 0u);
  EXPECT_EQ(here.cell->nbody()->changes(), 0u);
  EXPECT_NE(changes, 0u);
  EXPECT_FALSE(own->hostCell().valid());
  EXPECT_FALSE(own->sweepBox().valid());
  // Unplugging clears the host and the sweep box of the cell's own body. A visitor merely leaves
  // this index: its host and its key in the other cell stay.
  EXPECT_TRUE(visitor->hostCell() == there.cell->self());
  EXPECT_EQ(keysOf(*there.cell, *visitor).size(), 1u);
}

class PortalTest : public CellTest {
 protected:
  // Links the doors both ways with opposite shifts: a point at x = 5 in a is at x = 105 in b, and
  // back. Then both cells are updated once, so that the doors are filed before a test adds a body.
  PortalTest() {
    link(*doorA, *doorB);
    link(*doorB, *doorA);
    doorA->transform() = translation(Vec(100, 0, 0));
    doorB->transform() = translation(Vec(-100, 0, 0));
    b.cell->update(0.0f);
    a.cell->update(0.0f);
  }

  // The places are declared before the doors because members are initialised in that order and
  // doorIn() needs a place that exists.
  Place a;
  Place b;
  // In a at x = 5 facing back into a (x < 5); in b at x = 105 facing into b (x > 105).
  JtProtector<JtPortalInstance> doorA = doorIn(a, squarePortal(5, -1));
  JtProtector<JtPortalInstance> doorB = doorIn(b, squarePortal(105, 1));
};

TEST_F(PortalTest, AMovingBodyEntersTheNeighbourAsAnImposterThroughTheTransformAndLeavesIt) {
  ASSERT_TRUE(doorA->neighbourCell() == JtProtectorBase(&*b.cell));
  JtProtector<JtBody> body = cubeIn(a, Vec(0, 0, 0));
  // At the origin the cube reaches x = 1, short of the door at 5, so b must not know of it.
  a.cell->update(0.1f);
  EXPECT_TRUE(keysOf(*b.cell, *body).empty());
  // Now the cube reaches 4.5 + 1 = 5.5 and passes the door's plane. Its key in b is the sweep box
  // moved by 100, while its host remains a.
  moveTo(a, *body, Vec(4.5f, 0, 0));
  ASSERT_EQ(keysOf(*b.cell, *body).size(), 1u);
  EXPECT_GT(body->sweepBox().max.x, 5.0f);
  expectBox(keysOf(*b.cell, *body)[0], body->sweepBox().transform(translation(Vec(100, 0, 0))));
  EXPECT_TRUE(body->hostCell() == a.cell->self());
  // The cube moves while still at the door: its side is at 4 + 1 = 5. The key in b has to follow
  // the new sweep box, and there must still be just one.
  moveTo(a, *body, Vec(4.0f, 0.5f, 0));
  ASSERT_EQ(keysOf(*b.cell, *body).size(), 1u);
  expectBox(keysOf(*b.cell, *body)[0], body->sweepBox().transform(translation(Vec(100, 0, 0))));
  // Away from the door again, the imposter is taken out of b and the body's key in a stays.
  moveTo(a, *body, Vec(0, 0, 0));
  EXPECT_TRUE(keysOf(*b.cell, *body).empty());
  EXPECT_EQ(keysOf(*a.cell, *body).size(), 1u);
}

TEST_F(PortalTest, RaysFollowAPortalThroughItsTransformAndFindNothingBehindAPortalIntoTheSameCell) {
  JtProtector<JtBody> far = cubeIn(b, Vec(110, 0, 0));
  b.cell->update(0.1f);
  const Maths::Rayf ray(Vec(-10, 0, 0), Vec(1, 0, 0));
  JtIntersection hit;
  hit.dist(1000.0f);
  ASSERT_TRUE(a.cell->intersect(ray, true, kPortalRay, nullptr, hit));
  EXPECT_TRUE(hit.body() == far->self());
  // The distance runs on through the door: 15 from x = -10 to the door at 5, then 4 from x = 105
  // to the cube's near side at 109, which makes 19.
  EXPECT_FLOAT_EQ(hit.dist(), 19.0f);
  JtIntersection door;
  door.dist(1000.0f);
  // Without the flag to follow portals the same ray stops at the door itself, after 15.
  ASSERT_TRUE(a.cell->intersect(ray, true, JtGeom::kFillBody, nullptr, door));
  EXPECT_TRUE(door.body() == doorA->self());
  EXPECT_FLOAT_EQ(door.dist(), 15.0f);

  // The door on the far side is disabled, not the one the ray meets first, and that is enough to
  // close the passage.
  ASSERT_EQ(doorB->setDisabled(true), 0u);
  JtIntersection none;
  none.dist(1000.0f);
  EXPECT_FALSE(a.cell->intersect(ray, true, kPortalRay, nullptr, none));
  // Enabled again, so that the next miss can have no cause but the new link.
  ASSERT_EQ(doorB->setDisabled(false), 0u);

  JtProtector<JtPortalInstance> mirror = doorIn(a, squarePortal(-5, 1));
  // Links doorA to a door in its own cell. The ray is not carried on through such a link, so the
  // cube in b is out of reach.
  link(*doorA, *mirror);
  EXPECT_FALSE(a.cell->intersect(ray, true, kPortalRay, nullptr, none));
}

// Each cell's door leads to the other cell's door, facing the same way, so a ray goes from one to the other for
// as long as it is let.
TEST_F(CellTest, ARayBetweenTwoFacingPortalsEndsWithoutAHit) {
  Place a;
  Place b;
  // Both doors share one portal and have no transform set, so a ray leaving one cell at x = 5
  // meets the other cell's door at the same place.
  JtProtector<JtPortal> portal = squarePortal(5, -1);
  JtProtector<JtPortalInstance> doorA = doorIn(a, portal);
  JtProtector<JtPortalInstance> doorB = doorIn(b, portal);
  link(*doorA, *doorB);
  link(*doorB, *doorA);
  a.cell->update(0.0f);
  b.cell->update(0.0f);
  JtIntersection hit;
  hit.dist(1000.0f);
  // What matters is that the call returns at all; with no solid body in either cell the answer has
  // to be a miss.
  EXPECT_FALSE(a.cell->intersect(Maths::Rayf(Vec(-10, 0, 0), Vec(1, 0, 0)), true, kPortalRay, nullptr, hit));
}

// A sound is carried through every portal it reaches; round a cycle of three cells whose portals each turn it
// a little its box never comes back the same, and the carrying stops at the cell it started from.
TEST_F(CellTest, ASoundCarriedRoundACycleOfRotatedPortalsStopsWhereItStarted) {
  Place cells[3];
  JtProtector<JtSoundInstance> sound(new JtSoundInstance(cube->self()));
  ASSERT_EQ(sound->mover(moverIn(cells[0], Vec(0, 0, 0))->self()), 0u);
  // The portal lies in the plane x = 0, where the sound's cube, reaching from -1 to 1, crosses it
  // from the start.
  JtProtector<JtPortal> portal = squarePortal(0, -1, 10.0f);
  JtProtector<JtPortalInstance> doors[3];
  // All doors are made before any is linked, because the last one leads back to the first: (2 + 1)
  // % 3 = 0.
  for (int i = 0; i < 3; ++i) doors[i] = doorIn(cells[i], portal);
  for (int i = 0; i < 3; ++i) {
    link(*doors[i], *doors[(i + 1) % 3]);
    // One round turns the box by 3 * 0.3 = 0.9 radians, so a check for a box already seen would
    // not end the carrying.
    doors[i]->transform() = rotationAboutZ(0.3f);
  }
  // The neighbours go first, so that their doors are in place when the last update carries the
  // sound out of cell 0.
  cells[1].cell->update(0.0f);
  cells[2].cell->update(0.0f);
  cells[0].cell->update(0.0f);
  // One key in each cell: the sound went all the way round and was not filed a second time where
  // it began.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keysOf(*cells[i].cell, *sound).size(), 1u) << i;
  const Maths::Box3f start = keysOf(*cells[0].cell, *sound)[0];
  expectBox(keysOf(*cells[1].cell, *sound)[0], start.transform(rotationAboutZ(0.3f)));
}

class PortalNamingTest : public KBNamingTest::KBFixture {};

TEST_F(PortalNamingTest, ANeighbourGivenByNameIsFoundAndANewNameDropsTheOneFound) {
  JtVolume* volume = attach("doors.j");
  JtProtector<JtPortalInstance> door(new JtPortalInstance);
  JtProtector<JtPortalInstance> other(new JtPortalInstance);
  // The other door has to belong to a volume and have a name before a search by name can find it.
  ASSERT_TRUE(state_.intern(other->JtStorableBase::self(), volume));
  ASSERT_TRUE(other->name("far door"));
  door->modified(false);
  // Setting the name looks up the door at once and marks this one as modified.
  ASSERT_EQ(door->neighbourName(String("far door")), 0u);
  EXPECT_TRUE(door->modified());
  EXPECT_TRUE(door->neighbour() == other->self());
  door->modified(false);
  // The same name again changes nothing, so the modified flag stays clear and the neighbour found
  // before is kept.
  ASSERT_EQ(door->neighbourName(String("far door")), 0u);
  EXPECT_FALSE(door->modified());
  EXPECT_TRUE(door->neighbour() == other->self());
  // An unknown name is accepted without an error, but the neighbour found under the old name is
  // dropped.
  ASSERT_EQ(door->neighbourName(String("nowhere")), 0u);
  EXPECT_FALSE(door->neighbour().valid());
  // A neighbour given by reference replaces the name, which becomes empty; the two ways of naming
  // a neighbour exclude each other.
  ASSERT_EQ(door->neighbour(other->self()), 0u);
  EXPECT_TRUE(door->neighbourName() == "");
  EXPECT_FALSE(door->transformValid());
  // The transform is worked out when first asked for, which turns transformValid() true. loaded()
  // throws it away again, so the next request works it out anew.
  EXPECT_TRUE(door->transform().isIdentity());
  EXPECT_TRUE(door->transformValid());
  door->loaded();
  EXPECT_FALSE(door->transformValid());
  EXPECT_EQ(other->destroy(), 0u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(CellTest, APortalTellsInsideFromOutsideAndGivesItsDistinctVertices) {
  JtProtector<JtPortal> portal = squarePortal(5, -1);
  EXPECT_EQ(portal->caps(), 0x106u);
  expectBox(portal->box(), Maths::Box3f(5, -2, -2, 5, 2, 2));
  EXPECT_TRUE(portal->testInside(Vec(4.9f, 0, 0)));
  // A point 0.0005 before the plane counts as outside, although it lies on the inner side, while
  // one 0.1 before it is inside: a thin margin at the plane belongs to the outside.
  EXPECT_FALSE(portal->testInside(Vec(4.9995f, 0, 0)));
  EXPECT_FALSE(portal->testInside(Vec(6, 0, 0)));

  JtPolygon* polygon = new JtPolygon;
  // The second point is 0.0005 from the first and the fifth 0.0001 from the fourth, both below the
  // tolerance of 0.001 used below, so three distinct places remain.
  for (const Vec& v : {Vec(0, 0, 0), Vec(0.0005f, 0, 0), Vec(1, 0, 0), Vec(1, 1, 0), Vec(1, 1, 0.0001f)}) {
    polygon->add(v);
  }
  ASSERT_EQ(portal->polygon(polygon), 0u);
  Vec out[5];
  // Forwards, the first point of each close pair is kept: points 1, 3 and 4.
  ASSERT_EQ(portal->getDistinctVertices(5, out, 0.001f, true), 3u);
  EXPECT_TRUE(same(out[1], Vec(1, 0, 0)));
  // Backwards, the list starts from the last point and the other one of each pair is kept: points
  // 5, 3 and 2.
  ASSERT_EQ(portal->getDistinctVertices(5, out, 0.001f, false), 3u);
  EXPECT_TRUE(same(out[0], Vec(1, 1, 0.0001f)));
  EXPECT_TRUE(same(out[2], Vec(0.0005f, 0, 0)));
  // With room for two, it stops at two even though a third distinct point exists.
  EXPECT_EQ(portal->getDistinctVertices(2, out, 0.001f, true), 2u);
}

}  // namespace
