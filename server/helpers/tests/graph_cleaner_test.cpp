// The graph cleaner: a chain of empty groups removed in one clean, groups kept by a stored animation bundle
// or by the caller, a group above a transient child, and the root kept as its zone's root or removed.
#include <gtest/gtest.h>

#include "jserver/database.h"
#include "jserver/playback.h"
#include "jserver/zone.h"
#include "jserverhelpers/graph_cleaner.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::GraphCleaner;

// Each test calls openDatabase() itself instead of relying on a constructor or SetUp, because one
// of them has to make a group before any database is open for writing.
class GraphCleanerTest : public ::testing::Test {
 protected:
  void openDatabase() {
    database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    zone_ = J::Zone::create("hall", database_);
    ASSERT_TRUE(zone_.valid());
  }

  // An invalid parent is not checked here, so openDatabase() must have run first: both the zone's
  // root and database_ come from it.
  J::Group group(const char* name, const J::Group& parent) { return J::Group::create(name, parent, database_); }

  XmlTest::TempFolder folder_;
  XmlTest::LogCapture log_;
  J::Database database_;
  J::Zone zone_;
};

TEST_F(GraphCleanerTest, AChainOfEmptyGroupsGoesInOneCleanAndTheZoneRootStays) {
  openDatabase();
  const J::Group root = zone_.root();
  // At the start just c has no children. b becomes empty when c goes, and a when b goes, so a
  // single pass over the groups that are empty at first would leave a and b behind.
  const J::Group a = group("a", root), b = group("b", a), c = group("c", b);
  const Utils::Ref<GraphCleaner> cleaner = GraphCleaner::create(root);
  ASSERT_TRUE(cleaner);
  EXPECT_TRUE(cleaner->root() == root);
  cleaner->clean();
  EXPECT_FALSE(a.valid() || b.valid() || c.valid());
  EXPECT_TRUE(root.valid());
  EXPECT_FALSE(GraphCleaner::create(J::Group()));
}

TEST_F(GraphCleanerTest, GroupsBoundInAStoredBundleOrKeptByTheCallerStay) {
  openDatabase();
  const J::Group top = group("top", zone_.root());
  const J::Group holder = group("holder", top), bound = group("bound", holder);
  const J::Group keeper = group("keeper", top), kept = group("kept", keeper);
  const J::Group loose = group("loose", top);
  // The entry refers to bound alone. holder has no entry of its own and stays because its child
  // stays, as keeper does above kept.
  J::AnimationBundle::create("bundle", database_).addEntry(bound, 0);
  const Utils::Ref<GraphCleaner> cleaner = GraphCleaner::create(top);
  EXPECT_TRUE(cleaner->keep(kept));
  // keep() answers true just for a group that it newly takes: a repeated group and an invalid one
  // both give false.
  EXPECT_FALSE(cleaner->keep(kept));
  EXPECT_FALSE(cleaner->keep(J::Group()));
  cleaner->clean();
  EXPECT_TRUE(top.valid() && holder.valid() && bound.valid() && keeper.valid() && kept.valid());
  // loose is as empty as bound and kept but has nothing to hold it, so its removal proves that the
  // clean really ran.
  EXPECT_FALSE(loose.valid());
}

TEST_F(GraphCleanerTest, AGroupAboveATransientChildStays) {
  // Made while no database is open for writing: in memory only.
  J::Group transient = J::Group::create("", J::Database());
  ASSERT_FALSE(transient.isPersistent());
  openDatabase();
  const J::Group parent = group("parent", zone_.root());
  // setParent() answers 0 on success. The parent is persistent and the child is not, so the stored
  // graph alone would make the parent look empty.
  ASSERT_EQ(transient.setParent(parent), 0u);
  GraphCleaner::create(zone_.root())->clean();
  EXPECT_TRUE(parent.valid());
  EXPECT_TRUE(transient.valid());
}

TEST_F(GraphCleanerTest, AnEmptyRootGoesUnlessItIsItsZonesRoot) {
  openDatabase();
  const J::Group zoneRoot = zone_.root();
  GraphCleaner::create(zoneRoot)->clean();
  EXPECT_TRUE(zoneRoot.valid());
  const J::Group lone = group("lone", zoneRoot);
  GraphCleaner::create(lone)->clean();
  EXPECT_FALSE(lone.valid());
  EXPECT_TRUE(zoneRoot.valid());
}

}  // namespace
