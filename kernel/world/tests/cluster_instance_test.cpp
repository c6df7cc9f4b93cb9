// Cluster instances: a fresh instance boxes and hits like its cluster; overrides move a transform and its
// descendants in the box and in rays and never the cluster or another instance; removing an override; the
// refusal for animated transforms; playback tracks 3i to 3i + 2 once per world generation; clones; the
// light-source cap and the instance's own attachments kept out of the box and rays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jkworld/cell.h"
#include "jkworld/cluster.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/world.h"
#include "cluster_support.h"
#include "store_test_support.h"
#include "world_update_support.h"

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

// Only the position varies; scale and rotation are neutral. The position is relative to the parent
// item, so at (2, 5, 0) given to item 1 puts it at y = 5 because its parent, item 0, stands at the
// origin.
CompressedTransform at(const Vec3& position) {
  CompressedTransform t;
  t.setValues(CompressedVec3f(position), CompressedVec3f(unitScale()), CompressedQuat4f(still()));
  return t;
}

// A chain of three items along x (0 at the origin, 1 two further, 2 two further again) and a fourth on its
// own at y = 10, each carrying a unit box.
class InstanceTest : public ::testing::Test {
 protected:
  // The last argument names the parent, with 0xFFFF for none, and positions are relative to it:
  // item 2 ends at x = 2 + 2 = 4. With the unit boxes the cluster spans (-0.5, -0.5, -0.5) to
  // (4.5, 10.5, 0.5), the numbers the tests below rely on.
  InstanceTest() {
    cluster->addItem(Vec3(0, 0, 0), unitScale(), still(), 0xFFFF);
    cluster->addItem(Vec3(2, 0, 0), unitScale(), still(), 0);
    cluster->addItem(Vec3(2, 0, 0), unitScale(), still(), 1);
    cluster->addItem(Vec3(0, 10, 0), unitScale(), still(), 0xFFFF);
    // unitBox() makes a new mesh on each call, so the four attachments refer to four different
    // geoms. gtest's fatal ASSERT macros cannot be used in a constructor, so a failed add is
    // reported and the test body still runs.
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(cluster->add(i, unitBox()), 0u);
  }

  // Each call places the one fixture cluster again, which is how a test gets two instances whose
  // independence it can check.
  JtProtector<JtClusterInstance> instanceOn(const JtProtector<JtMover>& carrier) {
    return JtProtector<JtClusterInstance>(new JtClusterInstance(carrier->self(), cluster->self()));
  }
  // The mover goes under the cell's root because frame() flattens the cell starting from there.
  JtProtector<JtMover> newMover() {
    JtProtector<JtMover> child(new JtMover);
    EXPECT_EQ(child->parent(root->self(), false, false), 0u);
    return child;
  }
  // One frame of the cell: the bodies take their boxes and sweep boxes.
  void frame() {
    // The cell is flattened before its update list is drained; keep this order, since hitDistance
    // casts its ray right after.
    WorldUpdateTest::flattenCell(*cell, *root);
    WorldUpdateTest::drain(*cell->updateList(), &*cell, 0.0f);
  }
  // After a frame, the distance of the nearest hit along the ray, or -1.
  float hitDistance(const JtClusterInstance& instance, const Maths::Rayf& ray) {
    // Running a frame first lets a test change a transform and cast at once. The search starts at
    // 1e30, the far end of the range, and distances begin at 0, so -1 cannot be confused with a
    // hit.
    frame();
    JtIntersection hit;
    hit.dist(1e30f);
    return instance.rayIntersect(ray, true, 0, nullptr, hit, 0.0f, 1e30f) ? hit.dist() : -1.0f;
  }
  // From z = 10 straight down, a unit box centred on z = 0 is met at its top, z = 0.5, which gives
  // the distance 9.5 expected in many tests.
  static Maths::Rayf down(float x, float y) { return Maths::Rayf(Vec3(x, y, 10), Vec3(0, 0, -1)); }

  // Members are initialised in the order declared: root is taken from cell, and newMover() needs
  // root. Moving mover above root would use root before it exists. The constructor body, which
  // fills the cluster, runs after all four.
  JtProtector<JtCluster> cluster{new JtCluster};
  JtProtector<JtCell> cell{new JtCell(0u)};
  JtProtector<JtMover> root{cell->root().demand()};
  JtProtector<JtMover> mover = newMover();
};

TEST_F(InstanceTest, AFreshInstanceSharesItsItemsMatricesAndBoxesAndHitsLikeItsCluster) {
  JtProtector<JtClusterInstance> instance = instanceOn(mover);
  ASSERT_EQ(instance->transformCount(), 4u);
  for (unsigned int i = 0; i < 4; ++i) {
    // Handles are compared, not matrix values: a fresh instance must point at the cluster's own
    // matrix rather than hold an equal copy.
    EXPECT_EQ(instance->transform(i)->flattenMatrixValue(), cluster->item(i)->matrixHandle()) << i;
    EXPECT_NE(instance->transform(i)->flags() & JtClusterTransform::kSetUp, 0u);
    EXPECT_NE(instance->transform(i)->flags() & JtClusterTransform::kCarriesGeoms, 0u);
  }
  expectNear(instance->computeBox(), cluster->box());
  // The boxes at x = 0, 2 and 4 are hit, while x = 6 lies past item 2's edge at 4.5, so the miss
  // is compared too.
  for (float x : {0.0f, 2.0f, 4.0f, 6.0f}) {
    JtIntersection clusterHit;
    clusterHit.dist(1e30f);
    const bool met = cluster->rayIntersect(down(x, 0), true, 0, clusterHit, 0.0f, 1e30f);
    EXPECT_EQ(hitDistance(*instance, down(x, 0)), met ? clusterHit.dist() : -1.0f) << x;
  }
}

TEST_F(InstanceTest, AnOverrideMovesTheTransformAndItsDescendantsButNotTheClusterOrAnotherInstance) {
  JtProtector<JtClusterInstance> moved = instanceOn(mover);
  JtProtector<JtMover> otherMover = newMover();
  JtProtector<JtClusterInstance> other = instanceOn(otherMover);
  // Held by value, so it still shows the box from before the override when the cluster is checked
  // at the end.
  const Maths::Box3f clusterBox = cluster->box();
  EXPECT_EQ(moved->transform(1, at(Vec3(2, 5, 0))), 0u);
  EXPECT_NE(moved->status() & JtClusterInstance::kTransformSet, 0u);
  EXPECT_TRUE(mover->dynamic()) << "a transform that carries geoms makes the mover dynamic";

  // Items 1 and 2 now stand at y = 5; item 0 and item 3 stay.
  expectNear(moved->computeBox(), Maths::Box3f(-0.5f, -0.5f, -0.5f, 4.5f, 10.5f, 0.5f));
  // Item 2 was not overridden itself. It needs its own matrix because its parent moved: (2, 5, 0)
  // plus its offset (2, 0, 0) gives (4, 5, 0).
  EXPECT_NE(moved->transform(2)->flattenMatrixValue(), cluster->item(2)->matrixHandle())
      << "the descendant has a matrix of its own";
  // Item 3 has no parent, so the override on item 1 does not reach it and it goes on sharing the
  // cluster's matrix.
  EXPECT_EQ(moved->transform(3)->flattenMatrixValue(), cluster->item(3)->matrixHandle());
  // Item 3's top at y = 10.5 bounds the box whether or not item 2 moves, so it takes rays to tell
  // the new place from the old one: a hit at y = 5 and a miss at y = 0.
  EXPECT_NEAR(hitDistance(*moved, down(4, 5)), 9.5f, 1e-4f) << "the descendant is hit where it is drawn";
  EXPECT_EQ(hitDistance(*moved, down(4, 0)), -1.0f);
  EXPECT_NEAR(hitDistance(*moved, down(0, 0)), 9.5f, 1e-4f);

  expectNear(cluster->box(), clusterBox);
  expectNear(other->computeBox(), clusterBox);
  EXPECT_NEAR(hitDistance(*other, down(4, 0)), 9.5f, 1e-4f);
  Maths::Matrix4f item2 = cluster->itemMatrix(2);
  expectNear(item2.position(), Vec3(4, 0, 0));
}

TEST_F(InstanceTest, RemovingAnOverrideSharesTheItemsMatrixAgainAndBringsTheDescendantsBack) {
  JtProtector<JtClusterInstance> instance = instanceOn(mover);
  JtProtector<JtMover> otherMover = newMover();
  JtProtector<JtClusterInstance> other = instanceOn(otherMover);
  instance->transform(1, at(Vec3(2, 5, 0)));
  // Computing the box here makes the first override take effect before the second is set, so the
  // second meets a transform that already has a matrix of its own.
  instance->computeBox();
  // Once the overridden transform owns its matrix, a second override must not reach the shared matrices.
  instance->transform(1, at(Vec3(2, 6, 0)));
  expectNear(instance->computeBox(), Maths::Box3f(-0.5f, -0.5f, -0.5f, 4.5f, 10.5f, 0.5f));
  EXPECT_NEAR(hitDistance(*instance, down(4, 6)), 9.5f, 1e-4f);
  expectNear(cluster->itemMatrix(2).position(), Vec3(4, 0, 0));

  // Removal is checked three ways: the matrix handle is the cluster's again, the override pointer
  // is null, and item 2, which only followed its parent, is hit at y = 0 and no longer at y = 6.
  EXPECT_EQ(instance->removeTransform(1), 0u);
  EXPECT_EQ(instance->transform(1)->flattenMatrixValue(), cluster->item(1)->matrixHandle());
  EXPECT_EQ(instance->transform(1)->transform(), nullptr);
  expectNear(instance->computeBox(), cluster->box());
  EXPECT_NEAR(hitDistance(*instance, down(4, 0)), 9.5f, 1e-4f);
  EXPECT_EQ(hitDistance(*instance, down(4, 6)), -1.0f);
  expectNear(other->computeBox(), cluster->box());
  expectNear(cluster->itemMatrix(1).position(), Vec3(2, 0, 0));
  expectNear(cluster->itemMatrix(2).position(), Vec3(4, 0, 0));
}

TEST_F(InstanceTest, PlaybackTracksDriveTheirTransformOncePerWorldGenerationAndCannotBeRemoved) {
  JtProtector<JtClusterInstance> instance = instanceOn(mover);
  JtProtector<JtPlayback> playback(new JtPlayback);
  EXPECT_EQ(instance->setPlayback(2, playback->self()), 0u);
  EXPECT_TRUE(instance->animated());
  EXPECT_TRUE(instance->playback(2) == playback->self());
  EXPECT_FALSE(instance->playback(1).valid());
  // This pointer is kept across the world updates below, and the test poses the transform by
  // writing track values through it.
  const JtTransformPlayback* binding = instance->transform(2)->binding();
  ASSERT_NE(binding, nullptr);
  // Transform i uses tracks 3i, 3i + 1 and 3i + 2 for position, orientation and scale, so
  // transform 2 gets 6, 7 and 8.
  EXPECT_EQ(binding->position->index, 6u);
  EXPECT_EQ(binding->orientation->index, 7u);
  EXPECT_EQ(binding->scale->index, 8u);
  // The value is 2 and not 4 because the track holds the position relative to item 1.
  EXPECT_NEAR(binding->position->value.x, 2.0f, 1e-6f) << "the tracks hold the item's own transform";

  binding->position->value = Maths::Vec4<float>(2, 0, 3, 1);
  JtWorld* world = JtWorld::theWorld();
  world->update(0.0f);
  EXPECT_NEAR(instance->computeBox().max.z, 3.5f, 1e-4f) << "item 2 at z = 3 under item 1";
  // Without a world update the new value is not picked up: the box stays at 3 + 0.5 = 3.5. After
  // the next update it reaches 7 + 0.5 = 7.5.
  binding->position->value = Maths::Vec4<float>(2, 0, 7, 1);
  EXPECT_NEAR(instance->computeBox().max.z, 3.5f, 1e-4f) << "once per generation";
  world->update(0.0f);
  EXPECT_NEAR(instance->computeBox().max.z, 7.5f, 1e-4f);
  // The ray starts at z = 20 and meets the top at 7.5, hence 12.5.
  EXPECT_NEAR(hitDistance(*instance, Maths::Rayf(Vec3(4, 0, 20), Vec3(0, 0, -1))), 12.5f, 1e-4f);

  LogCapture log;
  EXPECT_EQ(instance->removeTransform(2), JtCluster::kFailed);
  // Fatal, because the next line reads the first captured error.
  ASSERT_FALSE(log.errors->lines.empty());
  EXPECT_NE(log.errors->lines[0].find("Transform is animated"), std::string::npos) << log.errors->lines[0];
  EXPECT_NE(instance->transform(2)->binding(), nullptr);
}

TEST_F(InstanceTest, AnAllTransformsBindingUsesThreeTracksPerTransform) {
  JtProtector<JtClusterInstance> instance = instanceOn(mover);
  JtProtector<JtPlayback> playback(new JtPlayback);
  // Without an index the playback binds all the transforms, so the four here use tracks 0 to 11.
  instance->setPlayback(playback->self());
  for (unsigned int i = 0; i < instance->transformCount(); ++i) {
    ASSERT_NE(instance->transform(i)->binding(), nullptr);
    EXPECT_EQ(instance->transform(i)->binding()->position->index, 3 * i);
    EXPECT_NE(instance->transform(i)->transform(), nullptr) << "every bound transform has an override";
  }
  JtWorld::theWorld()->update(0.0f);
  // The held values are the items' own pose.
  expectNear(instance->computeBox(), cluster->box());
}

TEST_F(InstanceTest, AClonePlacesTheSameClusterWithoutOverridesAttachmentsOrBindings) {
  JtProtector<JtClusterInstance> instance = instanceOn(mover);
  // The caps are changed before cloning and the copy must report the changed value, unlike the
  // override, attachment and binding set next, which must not follow.
  instance->setCaps(instance->caps() & ~JtGeomCaps::kCollider);
  instance->transform(0, at(Vec3(0, 0, 9)));
  instance->add(0, unitBox());
  JtProtector<JtPlayback> playback(new JtPlayback);
  instance->setPlayback(3, playback->self());
  JtProtector<JtMover> elsewhere = newMover();
  JtProtector<JtClusterInstance> copy(instance->clone(elsewhere->self()).demand());
  ASSERT_TRUE(copy.valid());
  EXPECT_TRUE(copy->mover() == elsewhere->self());
  EXPECT_EQ(copy->caps(), instance->caps());
  // Addresses are compared: the copy refers to the same cluster object, not to a duplicate.
  EXPECT_TRUE(copy->cluster() == &*cluster);
  EXPECT_EQ(copy->geomMap().itemCount(), 0u);
  EXPECT_FALSE(copy->animated());
  for (unsigned int i = 0; i < copy->transformCount(); ++i) {
    EXPECT_EQ(copy->transform(i)->transform(), nullptr);
    EXPECT_EQ(copy->transform(i)->binding(), nullptr);
  }
  // Had the override on transform 0 been copied, the box would reach z = 9.5 instead of 0.5.
  expectNear(copy->computeBox(), cluster->box());
}

TEST_F(InstanceTest, LightSourcesStayOutOfTheBoxAndOwnAttachmentsOutOfBoxAndRays) {
  // On item 3 this box would stand at (20, 30, 20) to (21, 31, 21) and push the instance's maximum
  // x from 4.5 to 21 if it were counted.
  JtOIDRef<JtGeom> far = boxMesh(Maths::Box3f(20, 20, 20, 21, 21, 21));
  {
    JtProtector<JtGeom> pinned(far.demand());
    pinned->setCaps(pinned->caps() | JtGeomCaps::kLightSource);
  }
  ASSERT_EQ(cluster->add(3, far), 0u);
  JtProtector<JtClusterInstance> instance = instanceOn(mover);
  EXPECT_NEAR(instance->computeBox().max.x, 4.5f, 1e-4f) << "the light source's box is left out";

  const unsigned char counter = instance->attachmentCounter();
  EXPECT_EQ(instance->add(0, boxMesh(Maths::Box3f(-1, -1, -30, 1, 1, -29))), 0u);
  EXPECT_EQ(instance->attachmentCounter(), counter + 1);
  EXPECT_NEAR(instance->computeBox().min.z, -0.5f, 1e-4f);
  // The own box spans z = -30 to -29 and would be met after 10. The expected 39.5 runs from -40 to
  // the underside of item 0's box at -0.5.
  EXPECT_NEAR(hitDistance(*instance, Maths::Rayf(Vec3(0, 0, -40), Vec3(0, 0, 1))), 39.5f, 1e-4f)
      << "the own box below is not hit: item 0's box is";
  JtProtector<JtLight> light(new JtLight);
  EXPECT_EQ(instance->add(0, JtOIDRef<JtGeom>(light->JtStorableBase::self())), JtCluster::kRefused);
  // The instance has no attachment of its own on transform 1. The box there belongs to the
  // cluster, so there is nothing to remove.
  EXPECT_EQ(instance->remove(1, unitBox()), JtCluster::kFailed);
  // An empty reference names no particular geom and removes the one attachment on transform 0,
  // leaving the map empty.
  EXPECT_EQ(instance->remove(0, JtOIDRef<JtGeom>()), 0u);
  EXPECT_EQ(instance->geomMap().itemCount(), 0u);
}

TEST_F(InstanceTest, AMovedMoverCarriesTheRaysIntoTheInstancesSpace) {
  mover->position(JtOIDRef<JtMover>(), Vec3(100, 0, 0));
  mover->scale(2.0f);
  // Called after both changes and before the instance is made, so the instance starts on a mover
  // that is already up to date.
  mover->upToDate();
  JtProtector<JtClusterInstance> instance = instanceOn(mover);

  // Item 2 lands at 100 + 2 * 4 = 108 and its top at 2 * 0.5 = 1, so the distance from z = 10 is
  // 9. The result is in world units; in the instance's own space it would be 4.5.
  EXPECT_NEAR(hitDistance(*instance, Maths::Rayf(Vec3(108, 0, 10), Vec3(0, 0, -1))), 9.0f, 1e-3f)
      << "item 2 at x = 4 scaled by two, its top at z = 1";
}

}  // namespace
