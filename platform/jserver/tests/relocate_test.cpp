// Moving stored objects between databases, and an instance taking its geometry's box again.
#include <gtest/gtest.h>

#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/region.h"
#include "jserver/shader.h"
#include "jserver/zone.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

class RelocateTest : public JServerTest::DatabaseFixture {};

TEST_F(RelocateTest, AMovedObjectLivesInTheTargetAfterBothAreSavedAndReopened) {
  {
    // The inner block ends the life of both databases and of every handle into them, so what is
    // checked after it comes from the files.
    Database first = open("first.j", Database::kReadModifyCreate);
    Database second = open("second.j", Database::kReadModifyCreate);
    J::Environment air = J::Environment::create("air", first);
    ASSERT_TRUE(air.valid());
    ASSERT_EQ(air.setFogStart(3.0f), 0u);
    J::Shader shader = J::Shader::create("paint", J::TextureEffect(), first);
    ASSERT_TRUE(shader.valid());
    EXPECT_EQ(shader.relocate(second), 0u);
    // A second handle to the same object, taken before the move, to show that the move changes the
    // object and not just the handle it is called on.
    const J::Environment other = J::Environment::find("air");
    EXPECT_EQ(air.relocate(second), 0u);
    EXPECT_TRUE(Database::find(air) == second);
    EXPECT_TRUE(Database::find(other) == second) << "every handle of it follows";
    EXPECT_EQ(std::string(air.name()), "air");
    EXPECT_TRUE(J::Environment::find("air", second).valid());
    EXPECT_FALSE(J::Object::find("air", J::Environment::classType(), first).valid());
    // Moving an object to the database it is already in succeeds and is not treated as a clash of
    // names.
    EXPECT_EQ(air.relocate(second), 0u) << "already there";
    EXPECT_EQ(first.save(), 0u);
    EXPECT_EQ(second.save(), 0u);
  }
  Database first = open("first.j", Database::kRead);
  Database second = open("second.j", Database::kRead);
  EXPECT_FALSE(J::Object::find("air", J::Environment::classType(), first).valid());
  const J::Environment again = J::Environment::cast(J::Object::find("air", J::Environment::classType(), second));
  ASSERT_TRUE(again.valid());
  // The fog start was set before the move, so the value went along with the object into the second
  // file.
  EXPECT_FLOAT_EQ(again.fogStart(), 3.0f);
  EXPECT_TRUE(J::Shader::find("paint", second).valid());
  EXPECT_FALSE(J::Shader::find("paint", first).valid());
}

// Handles can serve as keys in a hash table while their object moves between databases. Once the
// object is destroyed the hash becomes 0, so such an entry has to be taken out before that.
TEST_F(RelocateTest, AHandleKeepsItsHashThroughTheMoveAndLosesItWithItsObject) {
  Database first = open("first.j", Database::kReadModifyCreate);
  Database second = open("second.j", Database::kReadModifyCreate);
  J::Environment air = J::Environment::create("air", first);
  const J::Environment wind = J::Environment::create("wind", first);
  ASSERT_TRUE(air.valid() && wind.valid());
  const J::Environment other = J::Environment::find("air");
  const std::size_t before = air.hash();
  EXPECT_EQ(other.hash(), before) << "equal handles hash alike";
  EXPECT_NE(wind.hash(), before);

  ASSERT_EQ(air.relocate(second), 0u);
  EXPECT_EQ(air.hash(), before);
  EXPECT_EQ(other.hash(), before);

  EXPECT_EQ(J::Environment().hash(), 0u);
  ASSERT_EQ(air.destroy(), 0u);
  EXPECT_EQ(other.hash(), 0u) << "a destroyed object's handles hash as invalid ones";
}

TEST_F(RelocateTest, InvalidTransientAndReadOnlyTargetsAreRefused) {
  { open("locked.j", Database::kReadModifyCreate); }
  // The block above created locked.j and closed it again, since opening for reading needs a file
  // that is there.
  Database first = open("first.j", Database::kReadModifyCreate);
  Database locked = open("locked.j", Database::kRead);
  J::Environment air = J::Environment::create("air", first);
  J::Environment unnamed = J::Environment::create(nullptr, Database::transient());
  // Failures have the high bit set, so the checks test that bit and not just for a result other
  // than 0.
  const unsigned int failure = 0x80000000u;
  EXPECT_NE(air.relocate(Database()) & failure, 0u);
  EXPECT_NE(air.relocate(locked) & failure, 0u);
  EXPECT_NE(air.relocate(Database::transient()) & failure, 0u);
  // The other direction is refused too: an unnamed object of the transient database cannot be
  // moved into a stored one.
  EXPECT_NE(unnamed.relocate(first) & failure, 0u);
  EXPECT_NE(J::Environment().relocate(first) & failure, 0u);
  // None of the refused moves took the object out of its database.
  EXPECT_TRUE(Database::find(air) == first);
}

// The name is checked against the target before anything changes: after the refusal both objects
// are still found under "air", each in its own database.
TEST_F(RelocateTest, AMoveIntoADatabaseThatHasTheNameAlreadyIsRefusedAndLeavesTheObjectWhereItWas) {
  Database first = open("first.j", Database::kReadModifyCreate);
  Database second = open("second.j", Database::kReadModifyCreate);
  J::Environment air = J::Environment::create("air", first);
  const J::Environment resident = J::Environment::create("air", second);
  ASSERT_TRUE(air.valid());
  ASSERT_TRUE(resident.valid());
  EXPECT_NE(air.relocate(second) & 0x80000000u, 0u);
  EXPECT_TRUE(Database::find(air) == first);
  EXPECT_EQ(std::string(air.name()), "air");
  EXPECT_TRUE(J::Environment::find("air", first) == air);
  EXPECT_TRUE(J::Environment::find("air", second) == resident) << "each database finds its own of the name";
}

TEST_F(RelocateTest, AnInstanceTakesItsGeometrysNewBoxOnlyWhenReset) {
  Database database = open("boxes.j", Database::kReadModifyCreate);
  const J::Zone zone = J::Zone::create("zone", database);
  // The instance takes this unit box when it is created. setBox() then changes the region alone,
  // and the instance follows at resetBox().
  J::Region region = J::Region::create("region", Maths::Box3f(0, 0, 0, 1, 1, 1), database);
  J::Instance instance = J::Instance::create("instance", region, zone.root(), database);
  ASSERT_TRUE(instance.valid());
  const Maths::Box3f grown(-2, -2, -2, 2, 2, 2);
  ASSERT_EQ(region.setBox(grown), 0u);
  // A tolerance of 0 asks for exact equality: the instance still has a maximum of 1 on each axis,
  // and the region now has 2.
  EXPECT_FALSE(instance.box().max.equals(grown.max, 0.0f)) << "the body keeps the box it took";
  EXPECT_EQ(instance.resetBox(), 0u);
  EXPECT_TRUE(instance.box().min.equals(grown.min, 0.0f));
  EXPECT_TRUE(instance.box().max.equals(grown.max, 0.0f));
  EXPECT_NE(J::Instance().resetBox() & 0x80000000u, 0u);
}

}  // namespace
