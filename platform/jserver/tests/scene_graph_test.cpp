// The scene's structure: frames along a chain of groups, refused parent cycles, the order of children and
// instances, destroying a subtree, two zones joined by a pair of portals with a scope reaching through them,
// and environments shared by zones.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "jmaths/maths_manager.h"
#include "jmaths/matrix4f.h"
#include "jserver/kinds.h"
#include "jserver/object_iterator.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using Vec3 = Maths::Vec3<float>;

// Builds small graphs of groups, instances, portals and environments in a database and checks how
// they are linked. The fixture opens the database with one zone, hall, and its group helper adds
// named groups to it; the tests hang their own structure from there. Expected frames are worked
// out separately from localMatrix, multiplied from the child outwards, and compared within this
// tolerance because the products round. Lists are compared by name through namesOf, so their order
// counts too.
constexpr float kClose = 1e-4f;

void expectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kClose);
  EXPECT_NEAR(actual.y, expected.y, kClose);
  EXPECT_NEAR(actual.z, expected.z, kClose);
}

// Builds a frame from orientation and position alone. It has no scale, so it matches only groups
// whose scale was left as created.
Maths::Matrix4f localMatrix(const Vec3& position, const Maths::Quat4f& orientation) {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  matrix.setRotation(orientation);
  matrix.position(position);
  return matrix;
}

// Copies the names out in list order, so comparing the result with a vector checks order and count
// as well as membership.
std::vector<std::string> namesOf(const J::List& list) {
  std::vector<std::string> names;
  for (unsigned int i = 0; i < list.size(); ++i) names.push_back(std::string(list.at(i).name()));
  return names;
}

class SceneGraphTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("graph.j", Database::kReadModifyCreate);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely on a
    // valid database and hall.
    ASSERT_TRUE(database_.valid());
    hall_ = J::Zone::create("hall", database_);
    ASSERT_TRUE(hall_.valid());
  }

  J::Group group(const char* name, const J::Group& parent) {
    J::Group made = J::Group::create(name, parent, database_);
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot stand
    // in a function that returns a group.
    EXPECT_TRUE(made.valid()) << name;
    return made;
  }

  Database database_;
  J::Zone hall_;
};

TEST_F(SceneGraphTest, PositionsAndOrientationsInEveryFrameAgreeWithTheWorldMatrices) {
  J::Group grand = group("grand", hall_.root());
  J::Group parent = group("parent", grand);
  J::Group child = group("child", parent);
  const Vec3 positions[] = {{10.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {1.0f, 2.0f, 3.0f}};
  // Quarter turns about z and x, then a turn of about 74 degrees about y. With three different
  // axes, a product taken in the wrong order gives a different frame and fails.
  const Maths::Quat4f orientations[] = {
      {0.0f, 0.0f, 0.70710678f, 0.70710678f}, {0.70710678f, 0.0f, 0.0f, 0.70710678f}, {0.0f, 0.6f, 0.0f, 0.8f}};
  J::Group chain[] = {grand, parent, child};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(chain[i].setPosition(positions[i]), 0u);
    ASSERT_EQ(chain[i].setOrientation(orientations[i]), 0u);
  }
  const Maths::Matrix4f own = localMatrix(positions[2], orientations[2]);
  const Maths::Matrix4f inParent = own;
  // The child's own matrix stands on the left and each outer frame is multiplied on the right: own
  // times parent's is the child in grand, and that times grand's is the child in the zone root.
  const Maths::Matrix4f inGrand = own * localMatrix(positions[1], orientations[1]);
  const Maths::Matrix4f inWorld = inGrand * localMatrix(positions[0], orientations[0]);
  const Vec3 origin(0.0f, 0.0f, 0.0f);
  const Vec3 probe(0.3f, -0.7f, 1.1f);

  struct Frame {
    // An empty group as the frame stands for the parent, so the first two rows expect the same
    // matrix.
    const char* name;
    J::Group group;
    Maths::Matrix4f expected;
  } frames[] = {{"none", J::Group(), inParent}, {"parent", parent, inParent}, {"grandparent", grand, inGrand},
                {"zone root", hall_.root(), inWorld}};
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.name);
    expectNear(child.position(frame.group), origin.transform(frame.expected));
    // Rotations are compared by what they do to a probe, not by their components, since a
    // quaternion and its negative are the same turn.
    expectNear(probe.rotate(localMatrix(origin, child.orientation(frame.group))), probe.rotate(frame.expected));
  }
  expectNear(child.position(child), origin);
  EXPECT_TRUE(child.orientation(child).equal(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f), kClose));

  // Setting in the grandparent's frame lands at the same place in the world.
  const Vec3 target(4.0f, -3.0f, 2.0f);
  ASSERT_EQ(child.setPosition(target, grand), 0u);
  expectNear(child.position(grand), target);
  // Grand hangs directly below the root, so its own position and turn are the only step between
  // the two frames. The parent, which lies between grand and child, must not show in the result.
  expectNear(child.position(hall_.root()), target.transform(localMatrix(positions[0], orientations[0])));
}

// Every group holds one of the process's 65,535 world matrices: with none left, a group made is invalid and the
// process goes on; once one is given back, groups are made again.
TEST_F(SceneGraphTest, AGroupMadeWhileTheMatrixPoolIsFullIsInvalid) {
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  std::vector<JFastMaths::MatrixHandle> taken;
  // Drains the pool: 0xFFFF is the answer when no matrix is left, and it ends the loop without
  // being kept as a handle.
  for (JFastMaths::MatrixHandle h = maths->allocMatrix(); h != 0xFFFF; h = maths->allocMatrix()) taken.push_back(h);
  EXPECT_FALSE(J::Group::create("crowded", database_).valid());
  // Gives back a single matrix, just enough for the next group. The handle is popped as well, or
  // the loop at the end would free it twice.
  maths->freeMatrix(taken.back());
  taken.pop_back();
  EXPECT_TRUE(J::Group::create("room", database_).valid());
  // The pool belongs to the process, not to this test, so later tests could make no groups if the
  // handles were kept.
  for (JFastMaths::MatrixHandle h : taken) maths->freeMatrix(h);
}

TEST_F(SceneGraphTest, AParentCycleIsRefusedAndChangesNothing) {
  J::Group top = group("top", hall_.root());
  J::Group middle = group("middle", top);
  J::Group bottom = group("bottom", middle);
  ASSERT_EQ(bottom.setPosition(Vec3(1.0f, 1.0f, 1.0f)), 0u);
  // The group itself, its child and its grandchild: each would close a cycle, the last one only
  // across two links.
  const J::Group refused[] = {top, middle, bottom};
  for (const J::Group& newParent : refused) {
    EXPECT_NE(top.setParent(newParent) & 0x80000000u, 0u) << newParent.name();
  }
  // The links are read from both ends, since a refusal that came too late could have cut the old
  // parent or left a stale child entry.
  EXPECT_TRUE(top.parent() == hall_.root());
  EXPECT_TRUE(middle.parent() == top);
  EXPECT_TRUE(bottom.parent() == middle);
  EXPECT_EQ(namesOf(top.children(0)), (std::vector<std::string>{"middle"}));
  expectNear(bottom.position(hall_.root()), Vec3(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(bottom.zone() == hall_);

  // Moving up past its parent makes no cycle. The moved group is put behind the children already
  // there.
  EXPECT_EQ(bottom.setParent(top), 0u);
  EXPECT_EQ(namesOf(top.children(0)), (std::vector<std::string>{"middle", "bottom"}));
  // An empty group as the new parent is allowed and detaches the group, unlike the cycles above.
  EXPECT_EQ(top.setParent(J::Group()), 0u);
  EXPECT_FALSE(top.parent().valid());
}

TEST_F(SceneGraphTest, ChildrenAndInstancesKeepTheOrderOfInsertion) {
  J::Group top = group("top", hall_.root());
  for (const char* name : {"c", "a", "d", "b"}) group(name, top);
  // Made after the four children but below a, so that the deeper listing can tell creation order
  // from tree order.
  group("a1", J::Group::find("a"));
  J::Light lamp = J::Light::create("lamp", database_);
  for (const char* name : {"z", "x", "y"}) ASSERT_TRUE(J::Instance::create(name, lamp, top, database_).valid());
  ASSERT_TRUE(J::Camera::create("eye", top, database_).valid());

  EXPECT_EQ(namesOf(top.children(0)), (std::vector<std::string>{"c", "a", "d", "b"}));
  // Depth 0 lists the direct children, depth 1 one level more, with a child's own children right
  // behind it: a1 comes after a and before d.
  EXPECT_EQ(namesOf(top.children(1)), (std::vector<std::string>{"c", "a", "a1", "d", "b"}));
  // The camera is listed among the instances, in its turn behind the three made before it.
  EXPECT_EQ(namesOf(top.instances()), (std::vector<std::string>{"z", "x", "y", "eye"}));
  EXPECT_TRUE(J::Camera::cast(top.instances().at(3)).valid());

  J::Instance x = J::Instance::find("x");
  // Moving x takes it out of the old group's list without disturbing the order of the rest, and
  // puts it in the new one's.
  EXPECT_EQ(x.setGroup(J::Group::find("b")), 0u);
  EXPECT_EQ(namesOf(top.instances()), (std::vector<std::string>{"z", "y", "eye"}));
  EXPECT_TRUE(x.group() == J::Group::find("b"));
  EXPECT_EQ(namesOf(J::Group::find("b").instances()), (std::vector<std::string>{"x"}));
}

TEST_F(SceneGraphTest, DestroyingAGroupTakesItsSubtreeAndLeavesNoReferenceInItsParent) {
  J::Group keep = group("keep", hall_.root());
  J::Group doomed = group("doomed", keep);
  J::Group inner = group("inner", doomed);
  group("deepest", inner);
  group("sibling", keep);
  J::Light lamp = J::Light::create("lamp", database_);
  J::Instance lit = J::Instance::create("lit", lamp, inner, database_);
  J::Camera eye = J::Camera::create("eye", doomed, database_);
  J::Instance stays = J::Instance::create("stays", lamp, keep, database_);
  ASSERT_TRUE(lit.valid() && eye.valid() && stays.valid());
  // A second handle to an object in the doomed subtree: it must turn invalid too, not just the
  // handle that create returned.
  J::Instance litAgain = J::Instance::find("lit");

  EXPECT_EQ(doomed.destroy(), 0u);
  EXPECT_FALSE(doomed.valid());
  EXPECT_FALSE(inner.valid());
  EXPECT_FALSE(lit.valid());
  EXPECT_FALSE(litAgain.valid());
  EXPECT_FALSE(eye.valid());
  for (const char* name : {"doomed", "inner", "deepest"}) EXPECT_FALSE(J::Group::find(name).valid()) << name;
  EXPECT_FALSE(J::Instance::find("lit").valid());
  EXPECT_FALSE(J::Camera::find("eye").valid());
  EXPECT_EQ(namesOf(keep.children(1)), (std::vector<std::string>{"sibling"}));
  EXPECT_EQ(namesOf(keep.instances()), (std::vector<std::string>{"stays"}));
  // The lamp is shared with the instance that stays; destroying an instance does not take the geom
  // it shows.
  EXPECT_TRUE(lamp.valid());

  std::set<std::string> groups;
  for (J::ObjectIterator it = J::ObjectIterator::create(J::Group::classType(), database_); it.valid(); it.next()) {
    groups.insert(std::string(it.current().name()));
  }
  // The empty name is that of hall's root group. None of the destroyed groups may turn up when the
  // database is walked by type.
  EXPECT_EQ(groups, (std::set<std::string>{"", "keep", "sibling"}));
  EXPECT_EQ(database_.save(), 0u);
}

TEST_F(SceneGraphTest, TwoZonesJoinedByAPortalPairAndAScopeThatReachesThroughIt) {
  J::Zone yard = J::Zone::create("yard", database_);
  J::Zone cellar = J::Zone::create("cellar", database_);
  ASSERT_TRUE(yard.valid() && cellar.valid());
  const Vec3 square[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}};
  J::Portal door = J::Portal::create("door", database_);
  ASSERT_EQ(door.setPolygon(4, square, Vec3(1.0f, 0.0f, 0.0f)), 0u);
  J::Group hallSide = group("hallSide", hall_.root());
  J::Group yardSide = group("yardSide", yard.root());
  J::Group cellarSide = group("cellarSide", yard.root());
  J::Group downstairs = group("downstairs", cellar.root());
  J::PortalInstance toYard = J::PortalInstance::create("toYard", door, hallSide, database_);
  J::PortalInstance toHall = J::PortalInstance::create("toHall", door, yardSide, database_);
  J::PortalInstance toCellar = J::PortalInstance::create("toCellar", door, cellarSide, database_);
  J::PortalInstance up = J::PortalInstance::create("up", door, downstairs, database_);
  ASSERT_TRUE(toYard.valid() && toHall.valid() && toCellar.valid() && up.valid());
  // A neighbour is set for one side only: toHall still has none after this call, so a two-way door
  // needs both calls.
  ASSERT_EQ(toYard.setNeighbour(toHall), 0u);
  EXPECT_FALSE(toHall.neighbour().valid());
  ASSERT_EQ(toHall.setNeighbour(toYard), 0u);
  // Linked by name instead of by handle. The neighbour of up is not set, so this door leads from
  // the yard to the cellar only.
  ASSERT_EQ(toCellar.setNeighbourName("up"), 0u);

  Vec3 corners[4];
  ASSERT_EQ(J::Portal::cast(toYard.geom()).getVertices(corners, 4), 4u);
  EXPECT_EQ(corners[2].y, 2.0f);
  EXPECT_EQ(corners[2].z, 2.0f);
  expectNear(door.normal(), Vec3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(toYard.neighbour() == toHall);
  EXPECT_TRUE(toHall.neighbour() == toYard);
  EXPECT_TRUE(toCellar.neighbour() == up);

  J::Group visitor = group("visitor", hallSide);
  struct Reach {
    unsigned int radius;
    // The radius counts portals passed: 0 stays in the hall, 1 goes through toYard, 2 also through
    // toCellar. A radius of 5 finds nothing further and must not list a zone twice, although the
    // hall and the yard lead back to each other.
    std::vector<std::string> zones;
  } reaches[] = {{0, {"hall"}}, {1, {"hall", "yard"}}, {2, {"hall", "yard", "cellar"}}, {5, {"hall", "yard", "cellar"}}};
  for (const Reach& reach : reaches) {
    J::Scope scope = J::Scope::create(visitor, reach.radius);
    ASSERT_TRUE(scope.valid());
    EXPECT_FALSE(scope.isPersistent());
    EXPECT_EQ(namesOf(scope.zones()), reach.zones) << reach.radius;
  }
  // With this portal closed to loading, radius 2 ends at the yard, the same reach as radius 1 had.
  ASSERT_EQ(toCellar.setLoadThrough(false), 0u);
  EXPECT_EQ(namesOf(J::Scope::create(visitor, 2).zones()), (std::vector<std::string>{"hall", "yard"}));
  // A scope around an empty handle is invalid, while one around a group that lies in no zone
  // simply lists no zones.
  EXPECT_FALSE(J::Scope::create(J::Group(), 2).valid());
  EXPECT_EQ(J::Scope::create(J::Group::create("", database_), 2).zones().size(), 0u);

  std::vector<std::string> zones;
  for (J::ObjectIterator it = database_.zones(); it.valid(); it.next()) zones.push_back(std::string(it.current().name()));
  // A multiset leaves the order open but still fails if a zone is listed twice, which a set would
  // hide.
  EXPECT_EQ(std::multiset<std::string>(zones.begin(), zones.end()),
            (std::multiset<std::string>{"hall", "yard", "cellar"}));
}

TEST_F(SceneGraphTest, APolygonWithoutAreaIsRefusedAndKeepsTheOldOne) {
  J::Portal door = J::Portal::create("door", database_);
  const Vec3 square[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}};
  const Vec3 line[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
  EXPECT_EQ(door.vertexCount(), 0u);
  expectNear(door.normal(), Vec3(0.0f, 0.0f, 0.0f));
  ASSERT_EQ(door.setPolygon(4, square, Vec3(1.0f, 0.0f, 0.0f)), 0u);
  // Three ways to fail: points on one line, only two points, and no array at all. The square set
  // before must outlast each of them.
  EXPECT_NE(door.setPolygon(3, line, Vec3(1.0f, 0.0f, 0.0f)) & 0x80000000u, 0u);
  EXPECT_NE(door.setPolygon(2, square, Vec3(1.0f, 0.0f, 0.0f)) & 0x80000000u, 0u);
  EXPECT_NE(door.setPolygon(4, nullptr, Vec3(1.0f, 0.0f, 0.0f)) & 0x80000000u, 0u);
  EXPECT_EQ(door.vertexCount(), 4u);
}

TEST_F(SceneGraphTest, OneEnvironmentSharedByTwoZonesAndItsLightsOutOfRange) {
  J::Zone yard = J::Zone::create("yard", database_);
  J::Environment dusk = J::Environment::create("dusk", database_);
  ASSERT_TRUE(dusk.valid());
  EXPECT_EQ(hall_.setEnvironment(dusk), 0u);
  EXPECT_EQ(yard.setEnvironment(dusk), 0u);
  EXPECT_EQ(dusk.setFogEnd(120.0f), 0u);
  EXPECT_TRUE(hall_.environment() == yard.environment());
  // The fog was set through dusk after both zones had it, so reading it through the yard shows one
  // shared object and not a copy.
  EXPECT_EQ(yard.environment().fogEnd(), 120.0f);

  EXPECT_EQ(dusk.lightCount(), 0u);
  expectNear(dusk.sceneAmbient(), Vec3(0.6f, 0.6f, 0.6f));
  // Lights must be counted before they are set: with a count of 0 even index 0 is refused.
  EXPECT_NE(dusk.setLight(0, Vec3(1.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f)) & 0x80000000u, 0u);
  ASSERT_EQ(dusk.setLightCount(3), 0u);
  ASSERT_EQ(dusk.setLight(2, Vec3(0.0f, 0.0f, -1.0f), Vec3(0.5f, 0.5f, 0.5f)), 0u);
  // Shrinking to one drops light 2, the only one given values. Light 0 stays, was not set, and
  // reads as zeros.
  ASSERT_EQ(dusk.setLightCount(1), 0u);
  EXPECT_EQ(dusk.lightCount(), 1u);
  expectNear(dusk.lightDirection(0), Vec3(0.0f, 0.0f, 0.0f));
  // Reading past the count gives zeros, where setting past it is an error.
  expectNear(dusk.lightColor(5), Vec3(0.0f, 0.0f, 0.0f));

  // An empty environment clears this zone's link only; the yard keeps dusk.
  EXPECT_EQ(hall_.setEnvironment(J::Environment()), 0u);
  EXPECT_FALSE(hall_.environment().valid());
  EXPECT_TRUE(yard.environment() == dusk);
  EXPECT_FALSE(dusk.ambientSound().valid());
}

}  // namespace
