// Clusters: compressed transforms and their matrices, item matrices along parent chains, the geom map's
// slots and refusals, the packed tree over attachments, and ray queries against a brute-force test of every
// attachment.
#include "jkworld/cluster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "jkworld/light.h"
#include "cluster_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using ClusterTest::boxMesh;
using ClusterTest::expectNear;
using ClusterTest::still;
using ClusterTest::turn;
using ClusterTest::unitBox;
using ClusterTest::unitScale;
using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;

// Fixes the stored form of a transform: how quaternion components round to integers, and in which
// order scale, rotation and position act once they are turned into a matrix.
TEST(CompressedTransforms, QuaternionsTruncateTowardZeroAndMatricesScaleTheRotationRows) {
  // A component is stored in steps of 1/16384: 0.70710677 * 16384 is about 11585.2 and is kept as
  // 11585. Reading it back gives 11585 / 16384 = 0.70709228515625, which a float holds exactly, so
  // the check below can ask for equality.
  const CompressedQuat4f half(Maths::Quat4f(0.0f, 0.0f, 0.70710677f, 0.70710677f));
  EXPECT_EQ(half.components()[2], 11585);
  EXPECT_EQ(half.components()[3], 11585);
  EXPECT_EQ(half.quat().z, 0.70709228515625f);
  // A negative component tells truncation from rounding down: -11585.2 becomes -11585, where a
  // floor would give -11586.
  const CompressedQuat4f negative(Maths::Quat4f(-0.70710677f, 0.0f, 0.0f, 0.70710677f));
  EXPECT_EQ(negative.components()[0], -11585) << "toward zero, not down";

  CompressedTransform transform;
  transform.setValues(CompressedVec3f(Vec3(1, 2, 3)), CompressedVec3f(Vec3(2, 3, 4)),
                      CompressedQuat4f(turn(Vec3(0, 0, 1), float(M_PI) / 2)));
  const Maths::Matrix4f m = transform.matrix();
  EXPECT_EQ(m.getflags(), 11u);
  // Scale acts first, then the rotation, then the position. The x axis is stretched to (2, 0, 0),
  // turned a quarter about z to (0, 2, 0) and moved by (1, 2, 3) to (1, 4, 3). With the rotation
  // first, the factor 3 of y would apply and the result would be (1, 5, 3).
  expectNear(Vec3(1, 0, 0).transform(m), Vec3(1, 4, 3), 1e-3f);
  expectNear(Vec3(0, 1, 0).transform(m), Vec3(-2, 2, 3), 1e-3f);
  expectNear(Vec3(0, 0, 1).transform(m), Vec3(1, 2, 7), 1e-3f);
}

// Builds a chain 0, 1, 2 and a separate root 3, then compares each item matrix with a product
// worked out by hand from the items' own transforms.
TEST(Clusters, ItemMatricesAreTheProductsAlongTheParentChain) {
  JtProtector<JtCluster> cluster(new JtCluster);
  // 0xFFFF as the parent makes a root. The return value is the index of the new item, which later
  // items name as their parent.
  EXPECT_EQ(cluster->addItem(Vec3(1, 0, 0), unitScale(), still(), 0xFFFF), 0u);
  EXPECT_EQ(cluster->addItem(Vec3(0, 2, 0), Vec3(2, 1, 1), turn(Vec3(0, 0, 1), 0.5f), 0), 1u);
  EXPECT_EQ(cluster->addItem(Vec3(3, 0, 0), unitScale(), turn(Vec3(1, 0, 0), 1.0f), 1), 2u);
  EXPECT_EQ(cluster->addItem(Vec3(0, 0, 5), unitScale(), still(), 0xFFFF), 3u);
  EXPECT_NE(cluster->updateFlags() & JtCluster::kStaleItems, 0u);
  {
    LogCapture log;
    // Four items exist, so the new one would get index 4 and be its own parent. The add is turned
    // down with 0xFFFF and one logged error; since a parent has a lower index than its child, a
    // chain cannot form a loop.
    EXPECT_EQ(cluster->addItem(Vec3(0, 0, 0), unitScale(), still(), 4), 0xFFFFu) << "a parent must come first";
    EXPECT_EQ(log.errors->lines.size(), 1u);
  }
  cluster->box();
  const Maths::Matrix4f m0 = cluster->item(0)->transform().matrix();
  const Maths::Matrix4f m1 = cluster->item(1)->transform().matrix();
  const Maths::Matrix4f m2 = cluster->item(2)->transform().matrix();
  // Points are row vectors here, so an item's own matrix stands leftmost and its root's rightmost:
  // a point of item 2 passes through m2, then m1, then m0.
  expectNear(cluster->itemMatrix(0), m0);
  expectNear(cluster->itemMatrix(1), m1 * m0);
  expectNear(cluster->itemMatrix(2), m2 * m1 * m0);
  expectNear(cluster->itemMatrix(3), cluster->item(3)->transform().matrix());
  // The flag set by the adds has gone without an explicit update call: the queries above brought
  // the matrices up to date.
  EXPECT_EQ(cluster->updateFlags() & JtCluster::kStaleItems, 0u);
}

// Covers the two things a copy must get right, a matrix slot it does not share with its source and
// equality with it, and then the limits of that equality.
TEST(Clusters, AnItemCopyHasAStoredMatrixOfItsOwnAndItemsCompareWithinATolerance) {
  JtClusterItem item(Vec3(1, 2, 3), unitScale(), still(), 0xFFFF);
  Maths::Matrix4f m;
  // Asking for the matrix before copying means the source already holds a stored one, so a copy
  // that merely took over the handle would show up in the second check below.
  item.getMatrix(m);
  JtClusterItem copy(item);
  EXPECT_NE(copy.matrixHandle(), JtClusterItem::kNone);
  EXPECT_NE(copy.matrixHandle(), item.matrixHandle());
  Maths::Matrix4f copied;
  copy.getMatrix(copied);
  expectNear(copied, m);
  EXPECT_TRUE(copy == item);
  // A shift of 0.0005 in x still counts as equal and one of 0.01 does not. The parent index has no
  // such tolerance: 0 instead of 0xFFFF makes the items differ even with identical transforms.
  EXPECT_TRUE(JtClusterItem(Vec3(1.0005f, 2, 3), unitScale(), still(), 0xFFFF) == item);
  EXPECT_FALSE(JtClusterItem(Vec3(1.01f, 2, 3), unitScale(), still(), 0xFFFF) == item);
  EXPECT_FALSE(JtClusterItem(Vec3(1, 2, 3), unitScale(), still(), 0) == item);
}

// Follows one map through adds and removes, so each expectation depends on the steps before it and
// the order of the calls matters.
TEST(GeomMaps, SlotsAreReusedAndAttachmentsStaySortedByItemAndGeom) {
  JtProtector<JtCluster> cluster(new JtCluster);
  for (int i = 0; i < 3; ++i) cluster->addItem(Vec3(float(i), 0, 0), unitScale(), still(), 0xFFFF);
  const JtOIDRef<JtGeom> a = unitBox(), b = unitBox(), c = unitBox();
  // Slots go to geoms in order of first use, so a takes slot 0 and b slot 1, although b sits on
  // the lower item. An add gives 0 on success, not an index.
  EXPECT_EQ(cluster->add(2, a), 0u);
  EXPECT_EQ(cluster->add(0, b), 0u);
  EXPECT_EQ(cluster->add(0, a), 0u);
  EXPECT_EQ(cluster->add(0, a), JtCluster::kFailed) << "already attached";
  // The reference is taken once and read again after later adds and removes, so it must show the
  // live map and not a snapshot.
  const JtGeomMap& map = cluster->geomMap();
  EXPECT_EQ(map.geomCount(), 2u) << "one slot for a geom on two items";
  ASSERT_EQ(map.itemCount(), 3u);
  // The attachments were added as (2, a), (0, b), (0, a) but are listed as (item 0, slot 0), (item
  // 0, slot 1), (item 2, slot 0).
  EXPECT_EQ(map.item(0)->transform, 0u);
  EXPECT_EQ(map.item(0)->geom, 0u);
  EXPECT_EQ(map.item(1)->geom, 1u);
  EXPECT_EQ(map.item(2)->transform, 2u);
  EXPECT_EQ(map.item(0)->capsMarker, 1u);
  unsigned int first = 0, end = 0;
  // The range is half open: item 0 owns entries 0 and 1, so end is 2. Item 1 has no attachments
  // and gets an empty range, with first equal to end.
  map.getGeomItems(0, first, end);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(end, 2u);
  map.getGeomItems(1, first, end);
  EXPECT_EQ(first, end);

  EXPECT_EQ(cluster->remove(0, b), 0u);
  EXPECT_FALSE(map.geom(1).valid()) << "the last attachment of b gone, its slot is null";
  EXPECT_EQ(cluster->add(1, c), 0u);
  EXPECT_TRUE(map.geom(1) == c) << "the next new geom takes the free slot";
  EXPECT_EQ(cluster->remove(1, b), JtCluster::kFailed) << "b is not listed";
  // Only (0, a) is left on item 0 by now. The same call again finds nothing to remove and gives
  // kFailed, so an empty result is not reported as success.
  EXPECT_EQ(cluster->remove(0, JtOIDRef<JtGeom>()), 0u) << "a null geom removes every attachment of the item";
  EXPECT_EQ(cluster->remove(0, JtOIDRef<JtGeom>()), JtCluster::kFailed);
  EXPECT_EQ(map.itemCount(), 2u);
  EXPECT_TRUE(map.geom(0) == a) << "a is still on item 2";
}

// A refusal must leave the map as it was: the final count is exactly 256, so neither the light nor
// the geom for the absent item took up a slot.
TEST(GeomMaps, LightsMissingItemsAndA257thGeomAreRefused) {
  JtProtector<JtCluster> cluster(new JtCluster);
  cluster->addItem(Vec3(0, 0, 0), unitScale(), still(), 0xFFFF);
  JtProtector<JtLight> light(new JtLight);
  EXPECT_EQ(cluster->add(0, JtOIDRef<JtGeom>(light->JtStorableBase::self())), JtCluster::kRefused);
  EXPECT_EQ(cluster->add(1, unitBox()), JtCluster::kRefused) << "no item 1";
  // Each unitBox() is a geom of its own and needs its own slot, which fills indices 0 to 255. The
  // assertion stops at the first failure, since the refusal after the loop means nothing unless
  // the map is full.
  for (unsigned int i = 0; i < 256; ++i) ASSERT_EQ(cluster->add(0, unitBox()), 0u) << i;
  EXPECT_EQ(cluster->add(0, unitBox()), JtCluster::kRefused) << "an 8-bit index would wrap onto geom 0";
  EXPECT_EQ(cluster->geomMap().geomCount(), 256u);
}

// The packed tree's shape: every inner node's low child is the next node and its high child follows the
// whole low subtree; gives the depth.
unsigned int checkDepthFirst(const JtCluster& cluster, unsigned int node, unsigned int& next) {
  const JtPackedNode& packed = cluster.treeNodes()[node];
  // The caller starts next at 0. It counts the nodes visited so far, so after a subtree is done it
  // is also the index of the node stored right behind that subtree.
  ++next;
  if (packed.leaf()) return 0;
  EXPECT_EQ(packed.child(0), node + 1);
  const unsigned int low = checkDepthFirst(cluster, packed.child(0), next);
  // For a root with two leaves, next is 1 after the root and 2 after the low child, so the high
  // child has to be node 2. Comparing next with the node count at the end then shows that no node
  // is left unreached.
  EXPECT_EQ(packed.child(1), next) << "the high child follows the low subtree";
  const unsigned int high = checkDepthFirst(cluster, packed.child(1), next);
  return 1 + std::max(low, high);
}

TEST(ClusterTrees, ATreeWithoutAttachmentsIsOneEmptyLeafAndAnsweringNothing) {
  JtProtector<JtCluster> cluster(new JtCluster);
  EXPECT_FALSE(cluster->box().valid());
  cluster->addItem(Vec3(0, 0, 0), unitScale(), still(), 0xFFFF);
  // Switching off and on again makes the tree anew for a cluster that has an item but no
  // attachments, a case the rebuild must handle without producing zero nodes.
  cluster->setIntersectable(false);
  cluster->setIntersectable(true);
  ASSERT_EQ(cluster->treeNodes().count(), 1u);
  EXPECT_EQ(cluster->treeNodes()[0].word0, 1u);
  JtIntersection hit;
  EXPECT_FALSE(cluster->rayIntersect(Maths::Rayf(Vec3(0, 0, 5), Vec3(0, 0, -1)), true, 0, hit, 0, 100));
}

// The four boxes coincide, so no plane can separate them and dividing gains nothing. The build has
// to notice this and stop; the depth limit and the count in each leaf check that it does.
TEST(ClusterTrees, AttachmentsOverlappingEveryCandidateEndInLeavesWhenTheSplitRepeats) {
  JtProtector<JtCluster> cluster(new JtCluster);
  cluster->addItem(Vec3(0, 0, 0), unitScale(), still(), 0xFFFF);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(cluster->add(0, unitBox()), 0u);
  cluster->box();
  unsigned int next = 0;
  const unsigned int depth = checkDepthFirst(*cluster, 0, next);
  EXPECT_EQ(next, cluster->treeNodes().count());
  EXPECT_LE(depth, JtCluster::kMostDepth);
  for (unsigned int i = 0; i < cluster->treeNodes().count(); ++i) {
    const JtPackedNode& node = cluster->treeNodes()[i];
    if (node.leaf()) {
      EXPECT_EQ(node.count(), 4u) << "each leaf holds all four";
    }
  }
  EXPECT_GT(cluster->treeLeaves().count(), 0u) << "four entries go to the leaf list";
}

// A cluster of rotated, non-uniformly scaled boxes on a hierarchy of items.
JtProtector<JtCluster> scatteredCluster(unsigned int count, unsigned int seed) {
  // The fixed seed gives the same scene on each run of a build, so a failing ray index can be
  // looked at again.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> at(-6.0f, 6.0f);
  std::uniform_real_distribution<float> size(0.3f, 1.5f);
  std::uniform_real_distribution<float> angle(0.0f, 6.28f);
  JtProtector<JtCluster> cluster(new JtCluster);
  for (unsigned int i = 0; i < count; ++i) {
    // The remainder keeps the parent below i, as addItem demands. Item 0 is handled apart because
    // it has no earlier item and a remainder by 0 is undefined.
    const unsigned short parent = i == 0 ? 0xFFFF : static_cast<unsigned short>(random() % i);
    const Vec3 axis = Vec3(at(random), at(random), at(random) + 0.1f);
    // Children are offset by at most 1.8 per axis instead of 6, in their parent's space.
    cluster->addItem(Vec3(at(random), at(random), at(random)) * (parent == 0xFFFF ? 1.0f : 0.3f),
                     Vec3(size(random), size(random), size(random)), turn(axis, angle(random)), parent);
    EXPECT_EQ(cluster->add(i, unitBox()), 0u);
    // Every third item carries a second, off-centre box, so attachment indices and item indices
    // drift apart. With 40 items there are 14 such extras and 54 attachments in all.
    if (i % 3 == 0) {
      EXPECT_EQ(cluster->add(i, boxMesh(Maths::Box3f(0, 0, 0, 1, 0.2f, 2))), 0u);
    }
  }
  return cluster;
}

TEST(ClusterRays, RaysAgreeWithEveryAttachmentTestedAloneInWorldDistances) {
  JtProtector<JtCluster> cluster = scatteredCluster(40, 7);
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  unsigned int hits = 0;
  for (unsigned int i = 0; i < 400; ++i) {
    const Vec3 from(unit(random) * 15, unit(random) * 15, unit(random) * 15);
    // Aiming from a cube of half width 15 at a point within 4 of the centre makes hits frequent
    // while still leaving misses. Normalizing makes the ray parameter a world distance, which the
    // comparison below relies on.
    Vec3 direction = Vec3(unit(random) * 4, unit(random) * 4, unit(random) * 4) - from;
    direction.normalize();
    const Maths::Rayf ray(from, direction);
    // The reference walks the attachments without the tree and gives a negative value for a miss.
    const float expected =
        ClusterTest::bruteForce(*cluster, ray, [&](unsigned int item) { return cluster->itemMatrix(item); });
    JtIntersection hit;
    // The hit starts out at the far limit, so a distance left from construction cannot cut off the
    // search.
    hit.dist(1e30f);
    const bool met = cluster->rayIntersect(ray, true, JtGeom::kFillBody, hit, 0.0f, 1e30f);
    ASSERT_EQ(met, expected >= 0.0f) << i;
    if (!met) continue;
    ++hits;
    // The tolerance grows with the distance beyond 1: a hit at 20 may differ by 0.02.
    EXPECT_NEAR(hit.dist(), expected, 1e-3f * std::max(1.0f, expected)) << i;
    EXPECT_NEAR((hit.point() - from).modulus(), hit.dist(), 1e-3f) << "the point is the world point";
    // The index in the hit is a position in the attachment list, not an item number, so it goes
    // through the map to reach the geom.
    EXPECT_TRUE(hit.geom() == cluster->geomMap().geomOf(*cluster->geomMap().item(hit.index())));
  }
  // Guards against a test that passes because nearly all rays miss.
  EXPECT_GT(hits, 50u);
}

TEST(ClusterRays, AnyHitIsAHitOfTheBruteForceAndANonIntersectableClusterIsNeverHit) {
  JtProtector<JtCluster> cluster = scatteredCluster(20, 3);
  // Item 0 is a root with a unit box centred on its position, so a ray straight down through that
  // point is sure to meet something.
  const Vec3 centre = cluster->itemMatrix(0).position();
  const Maths::Rayf ray(Vec3(centre.x, centre.y, 20), Vec3(0, 0, -1));
  const float nearest =
      ClusterTest::bruteForce(*cluster, ray, [&](unsigned int item) { return cluster->itemMatrix(item); });
  ASSERT_GE(nearest, 0.0f) << "the ray passes through the cluster";
  JtIntersection any;
  any.dist(1e30f);
  EXPECT_TRUE(cluster->rayIntersect(ray, false, 0, any, 0.0f, 1e30f));
  // A query for any hit may stop at a farther attachment, but it can never report one nearer than
  // the nearest.
  EXPECT_GE(any.dist(), nearest - 1e-3f);
  cluster->setIntersectable(false);
  EXPECT_EQ(cluster->treeNodes().count(), 0u);
  JtIntersection none;
  none.dist(1e30f);
  EXPECT_FALSE(cluster->rayIntersect(ray, true, 0, none, 0.0f, 1e30f));
  // A miss leaves the caller's hit as it was.
  EXPECT_EQ(none.dist(), 1e30f);
}

// Queries keep what they derive from the items and attachments until either changes.
TEST(ClusterRays, AnAttachmentAddedOrRemovedAfterAQueryReachesTheNextQuery) {
  JtProtector<JtCluster> cluster = scatteredCluster(20, 3);
  const Vec3 centre = cluster->itemMatrix(0).position();
  // Starting at 40 leaves room to place a new box at height 30 in front of the others.
  const Maths::Rayf ray(Vec3(centre.x, centre.y, 40), Vec3(0, 0, -1));
  const auto nearest = [&] {
    JtIntersection hit;
    hit.dist(1e30f);
    return cluster->rayIntersect(ray, true, 0, hit, 0.0f, 1e30f) ? hit.dist() : -1.0f;
  };
  const float before = nearest();
  ASSERT_GT(before, 0.0f);
  const unsigned int item = cluster->addItem(Vec3(centre.x, centre.y, 30), unitScale(), still(), 0xFFFF);
  const JtOIDRef<JtGeom> box = unitBox();
  ASSERT_EQ(cluster->add(item, box), 0u);
  // The unit box reaches half a unit either side of its centre, so its top is at 30.5 and the
  // distance is 40 - 30.5 = 9.5. A tree kept from the first query would give the old distance
  // instead.
  EXPECT_NEAR(nearest(), 9.5f, 1e-4f);
  ASSERT_EQ(cluster->remove(item, box), 0u);
  // Exact equality is meant: with the box gone the same geometry is tested again. The item itself
  // stays, without attachments.
  EXPECT_EQ(nearest(), before);
}

TEST(ClusterRays, TheBoxHoldsEveryAttachmentPlacedByItsItem) {
  JtProtector<JtCluster> cluster(new JtCluster);
  cluster->addItem(Vec3(10, 0, 0), Vec3(2, 1, 1), still(), 0xFFFF);
  // The only attachment hangs on the child, so the box is right only if both matrices are applied.
  // The child's offset of 3 lifts y from [0, 1] to [3, 4]; doubling x gives [-4, 0], and adding 10
  // gives [6, 10].
  cluster->addItem(Vec3(0, 3, 0), unitScale(), turn(Vec3(0, 0, 1), float(M_PI) / 2), 0);
  cluster->add(1, boxMesh(Maths::Box3f(0, 0, 0, 1, 2, 1)));
  // Item 1 turns the box a quarter about z: x in [-2, 0], y in [0, 1]; item 0 then doubles x and moves it.
  expectNear(cluster->box(), Maths::Box3f(6, 3, 0, 10, 4, 1), 1e-3f);
}

}  // namespace
