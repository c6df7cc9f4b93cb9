// Clumps through the run time: built over a scope they stay out of the database; the mastering layout stores
// them with every asset placed where the database's index finds it, and a database mounted again brings its
// clump tree into the world.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/world.h"
#include "jserver/application.h"
#include "jserver/clump.h"
#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

using Vec3 = Maths::Vec3<float>;

class ClumpTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("world.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    J::Zone hall = J::Zone::create("hall", database_);
    J::Zone yard = J::Zone::create("yard", database_);
    // A square of side 2 in the plane x = 0. Its corners run counter-clockwise about +x, which
    // agrees with the normal passed to setPolygon.
    const Vec3 square[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}};
    J::Portal door = J::Portal::create("door", database_);
    ASSERT_EQ(door.setPolygon(4, square, Vec3(1.0f, 0.0f, 0.0f)), 0u);
    J::Group hallSide = J::Group::create("hallSide", hall.root(), database_);
    J::Group yardSide = J::Group::create("yardSide", yard.root(), database_);
    // The handle is dropped at once, yet the group stays in the database under hallSide; the first
    // test expects its name among the assets.
    J::Group::create("lamp", hallSide, database_);
    J::PortalInstance toYard = J::PortalInstance::create("toYard", door, hallSide, database_);
    J::PortalInstance toHall = J::PortalInstance::create("toHall", door, yardSide, database_);
    // Both portal instances share the one door, and each is told its neighbour by a call of its
    // own, so the way is open in both directions.
    ASSERT_EQ(toYard.setNeighbour(toHall), 0u);
    ASSERT_EQ(toHall.setNeighbour(toYard), 0u);
  }

  // The stored clumps, pinned.
  std::vector<JtProtector<JtClump>> storedClumps() {
    std::vector<JtProtector<JtClump>> clumps;
    JtVolume* volume = nullptr;
    const JtOIDRefBase meta = JtStoreState::theStoreState().queryMetaObject("JtClump", &volume);
    // Without a meta object for JtClump there is nothing to iterate, and the result is an empty
    // list rather than an error.
    if (!meta.valid()) return clumps;
    for (JtStoreIter stored(JtStoreState::theStoreState(), meta.oid()); stored.valid(); ++stored) {
      clumps.push_back(JtProtector<JtClump>((*stored).demand()));
    }
    return clumps;
  }

  J::Database database_;
};

TEST_F(ClumpTest, ClumpsBuiltOverAScopeNameTheirZoneAndAssetsAndAreNotStored) {
  ::testing::internal::CaptureStdout();
  // The scope starts at the hall's root group alone, so one clump is expected although the door
  // leads on to the yard.
  const J::List clumps = J::Clump::buildClumps(J::Scope::create(J::Zone::find("hall").root(), 0));
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(clumps.size(), 1u);
  const J::Clump own = J::Clump::cast(clumps.at(0));
  ASSERT_TRUE(own.valid());
  // A clump without a from zone is the zone's own; one for a crossing would name the zone it is
  // entered from.
  EXPECT_FALSE(own.fromZone().valid());
  EXPECT_EQ(std::string(own.toZone().name()), "hall");
  std::set<std::string> names;
  for (unsigned int i = 0; i < own.assets().size(); ++i) names.insert(std::string(own.assets().at(i).name()));
  // A set ignores order and folds all unnamed assets into the single "". The yard, its group and
  // toHall must be absent, as they lie beyond the door.
  EXPECT_EQ(names, (std::set<std::string>{"", "door", "hall", "hallSide", "lamp", "toYard"}));
  ASSERT_TRUE(own.knowledge().valid());
  EXPECT_GT(own.knowledge().nameCount(), 0u);
  EXPECT_GT(own.knowledge().factCount(), 0u);
  EXPECT_TRUE(storedClumps().empty());
  EXPECT_FALSE(database_.mastered());
  EXPECT_FALSE(J::Clump::cast(J::Zone::find("hall")).valid());
}

TEST_F(ClumpTest, TheMasteringLayoutPlacesEveryAssetWhereTheIndexFindsItAndAMountBringsTheTree) {
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(J::Application::app().createMasteringLayout(), 0u);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(database_.mastered());
  const std::vector<JtProtector<JtClump>> clumps = storedClumps();
  ASSERT_EQ(clumps.size(), 4u) << "two zones' own clumps and both crossings";
  for (const JtProtector<JtClump>& clump : clumps) {
    ASSERT_TRUE(clump->active());
    for (unsigned int i = 0; i < clump->assets().count(); ++i) {
      const JtClumpAsset& asset = clump->assets()[i];
      // Assets flagged as having no data are passed over, since there is no stored position to
      // compare.
      if (asset.flags & JtClumpAsset::kNoData) continue;
      JtOIDRefBase object;
      JtStoreState::theStoreState().queryObject(asset.oid, object, nullptr);
      ASSERT_TRUE(object.valid());
      // The position noted in the clump must be the one the database's own index gives for the
      // object, or a load through the clump would read the wrong bytes.
      EXPECT_EQ(object.info()->pPos(), asset.position);
      EXPECT_GE(asset.position, clump->start());
      // The end is exclusive: an asset whose last byte is the clump's last gives equality here.
      EXPECT_LE(asset.position + asset.length, clump->end());
    }
  }
  // The save has to come before the handle is dropped, because the reopened database must find the
  // layout in the file.
  ASSERT_EQ(database_.save(), 0u);
  // Assigning an empty handle lets go of the database and unmounts it, which the next check sees
  // in the world's list of clump trees.
  database_ = J::Database();
  EXPECT_EQ(JtWorld::theWorld()->clumpTrees().count(), 0u) << "unmounting takes the tree out";
  database_ = open("world.j", J::Database::kRead);
  ASSERT_TRUE(database_.mastered());
  JtOIDRef<JtCell> hall;
  JtKnowable<JtCell>::findByName("hall", hall);
  // A null from cell asks for the hall's own clump, not for the crossing from the yard.
  const JtClumpInfo* found = JtWorld::theWorld()->findClump(JtOIDRef<JtCell>(), hall);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(JtProtector<JtClump>(found->clump.demand())->toCell(), hall);
}

}  // namespace
