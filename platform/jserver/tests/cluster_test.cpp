// Clusters built through their transform iterator where the build is refused: parents that are not earlier
// transforms, geometries attached past the end, twice or as lights, the last transform index, and cluster
// instances without a cluster or a group.
#include <gtest/gtest.h>

#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using J::TransformIterator;
using Vec3 = Maths::Vec3<float>;

const Vec3 kOrigin(0.0f, 0.0f, 0.0f);
const Vec3 kUnit(1.0f, 1.0f, 1.0f);
const Maths::Quat4f kUnrotated(0.0f, 0.0f, 0.0f, 1.0f);

class ClusterTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("cluster.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    cluster_ = J::Cluster::create("frame", database_);
    ASSERT_TRUE(cluster_.valid());
  }

  Database database_;
  J::Cluster cluster_;
};

TEST_F(ClusterTest, RefusedTransformsAndAttachmentsChangeNothing) {
  TransformIterator transforms = cluster_.transforms();
  // A parent must already exist: with no transforms yet, even index 0 is refused.
  EXPECT_EQ(transforms.add(kOrigin, kUnit, kUnrotated, 0), TransformIterator::kRefused);
  ASSERT_EQ(transforms.add(kOrigin, kUnit, kUnrotated), 0u);
  // The new transform would itself get index 1, so this would make it its own parent.
  EXPECT_EQ(transforms.add(kOrigin, kUnit, kUnrotated, 1), TransformIterator::kRefused);
  // A parent index past 16 bits is refused, not taken as another index.
  EXPECT_EQ(transforms.add(kOrigin, kUnit, kUnrotated, 0x10000), TransformIterator::kRefused);
  // The refused calls leave no transform behind and do not move the iterator from the one that was
  // added.
  EXPECT_EQ(cluster_.transformCount(), 1u);
  EXPECT_EQ(transforms.index(), 0u);

  const J::Region trigger = J::Region::create("trigger", Maths::Box3f(kOrigin, kUnit), database_);
  // This overload attaches a geometry to the iterator's current transform and returns a result
  // code, whereas the overload for transforms returns the new index. The 0 here means success.
  EXPECT_EQ(transforms.add(trigger), 0u);
  EXPECT_NE(transforms.add(trigger) & 0x80000000u, 0u);
  EXPECT_NE(transforms.add(J::Light::create("lamp", database_)) & 0x80000000u, 0u);
  EXPECT_NE(transforms.add(J::Geom()) & 0x80000000u, 0u);
  EXPECT_EQ(transforms.geoms().size(), 1u);

  // A jump to a missing index reports false and keeps the current place.
  EXPECT_FALSE(transforms.index(1));
  EXPECT_EQ(transforms.index(), 0u);
  // Unlike the failed jump, stepping past the last transform does leave it: the index becomes
  // kRefused, attaching fails and the geometry list is empty until reset goes back to the first
  // transform.
  transforms.next();
  EXPECT_EQ(transforms.index(), TransformIterator::kRefused);
  EXPECT_NE(transforms.add(trigger) & 0x80000000u, 0u);
  EXPECT_EQ(transforms.geoms().size(), 0u);
  transforms.reset();
  EXPECT_EQ(transforms.geoms().size(), 1u);
}

TEST_F(ClusterTest, TransformIndicesStayBelowTheRootMarker) {
  TransformIterator transforms = cluster_.transforms();
  for (unsigned int i = 0; i < TransformIterator::kMostTransforms; ++i) {
    // Builds one long chain, each transform the child of the one before, so that parent indices
    // are used up to the top of the range.
    ASSERT_EQ(transforms.add(kOrigin, kUnit, kUnrotated, i == 0 ? TransformIterator::kNoParent : i - 1), i);
  }
  // No parent is given, so the refusal can only come from the number of transforms.
  EXPECT_EQ(transforms.add(kOrigin, kUnit, kUnrotated), TransformIterator::kRefused);
  unsigned int parent = 0;
  ASSERT_TRUE(transforms.index(TransformIterator::kMostTransforms - 1));
  ASSERT_TRUE(transforms.getParent(parent));
  // The last transform has index kMostTransforms - 1, and its parent just below must come back
  // unchanged.
  EXPECT_EQ(parent, TransformIterator::kMostTransforms - 2);
}

TEST_F(ClusterTest, AnInvalidHandleGivesAnEmptyIterator) {
  TransformIterator transforms = J::Cluster().transforms();
  EXPECT_FALSE(transforms.valid());
  EXPECT_EQ(transforms.add(kOrigin, kUnit, kUnrotated), TransformIterator::kRefused);
  EXPECT_EQ(J::Cluster().transformCount(), 0u);
  // A cast checks the kind of the geometry: a valid region does not become a cluster.
  EXPECT_FALSE(J::Cluster::cast(J::Region::create("trigger", Maths::Box3f(kOrigin, kUnit), database_)).valid());
}

TEST_F(ClusterTest, InstancesNeedAClusterAndAGroup) {
  const J::Zone hall = J::Zone::create("hall", database_);
  ASSERT_TRUE(hall.valid());
  EXPECT_FALSE(J::ClusterInstance::create("none", J::Cluster(), hall.root(), database_).valid());
  EXPECT_FALSE(J::ClusterInstance::create("none", cluster_, J::Group(), database_).valid());
  const J::ClusterInstance shown = J::ClusterInstance::create("shown", cluster_, hall.root(), database_);
  ASSERT_TRUE(shown.valid());
  EXPECT_TRUE(J::Cluster::cast(shown.geom()) == cluster_);
  // A count of one shows that the refused create without a cluster left no instance in this same
  // group.
  EXPECT_EQ(hall.root().instances().size(), 1u);
}

}  // namespace
