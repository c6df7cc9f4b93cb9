// The world media's classes as the world core knows them: default caps of every geom kind, geoms without
// geometry, and accessors that answer an index out of range (read from a volume) with the empty value.
#include <gtest/gtest.h>

#include "jkworld/camera_instance.h"
#include "jkworld/cluster_items.h"
#include "jkworld/intersection.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The caps are read from a new object on which nothing has been set, so the value is the one its
// constructor gave.
template <class G>
unsigned int capsOfNew() {
  JtProtector<G> geom(new G);
  return geom->caps();
}

TEST(MediaGeoms, EveryGeomKindStartsWithItsCaps) {
  EXPECT_EQ(capsOfNew<JtMesh>(), 0x7Eu);
  EXPECT_EQ(capsOfNew<JtSkin>(), 0x7Eu);
  EXPECT_EQ(capsOfNew<JtCluster>(), 0x7Eu);
  EXPECT_EQ(capsOfNew<JtTransition>(), 0x7Eu);
  EXPECT_EQ(capsOfNew<JtLodHolder>(), 0x7Eu);
  EXPECT_EQ(capsOfNew<JtIntersectionMesh>(), 0x4u);
  EXPECT_EQ(capsOfNew<JtSound>(), 0x200u);
  EXPECT_EQ(capsOfNew<JtRegion>(), 0x20u);
  EXPECT_EQ(capsOfNew<JtPortal>(), 0x106u);
  EXPECT_EQ(capsOfNew<JtFxSourceCuboid>(), 0x2u);
  EXPECT_EQ(capsOfNew<JtLight>(), 0x80u);
  // The constructor that takes a JtRegBlank pointer leaves the caps at 0 instead of giving the
  // kind's default, so code that uses it must not count on those defaults.
  EXPECT_EQ(JtMesh(static_cast<JtRegBlank*>(nullptr)).caps(), 0u);
  EXPECT_EQ(JtPortal(static_cast<JtRegBlank*>(nullptr)).caps(), 0u);
}

TEST(MediaGeoms, AGeomWithoutGeometryIsNeverHit) {
  JtProtector<JtMesh> mesh(new JtMesh);
  JtIntersection hit;
  EXPECT_FALSE(mesh->box().valid());
  // The ray runs along the x axis through the origin, and the sphere below is centred there, so
  // both would meet a shape placed around the origin. The misses come from the mesh having no
  // geometry.
  const Maths::Rayf ray(Maths::Vec3<float>(-5.0f, 0.0f, 0.0f), Maths::Vec3<float>(1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(mesh->rayIntersect(ray, true, JtGeom::kFillWedge, hit, 0.0f, 100.0f));
  EXPECT_FALSE(mesh->sphereIntersect(Maths::Sphere3f(Maths::Vec3<float>(0.0f, 0.0f, 0.0f), 1.0f), hit));
  Utils::Vector<JtOIDRefBase> releasable;
  // The empty mesh has nothing to ask for, so its preload must get by with a null request.
  mesh->preLoad(nullptr);
  mesh->postLoad(releasable);
  EXPECT_EQ(releasable.count(), 0u);
}

TEST(MediaGeoms, RegionsAndPortalsSetTheirOwnDisabledBitOnly) {
  JtProtector<JtRegion> region(new JtRegion);
  JtProtector<JtPortal> portal(new JtPortal);
  JtProtector<JtBody> body(new JtBody);
  // With a body given, the call leaves the geom's own bit alone, as the geom may serve other
  // bodies too. Only the calls with a null body below set the bit on the geom itself.
  region->disabled(true, &*body);
  portal->disabled(true, &*body);
  EXPECT_FALSE(region->disabled() || portal->disabled());
  region->disabled(true, nullptr);
  portal->disabled(true, nullptr);
  EXPECT_TRUE(region->disabled() && portal->disabled());
  // A portal without a polygon answers with the zero box, unlike the empty mesh, whose box is not
  // valid.
  EXPECT_TRUE(portal->box() == Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(portal->polygon(), nullptr);
}

template <class B>
unsigned int capsOfBodyOn(const JtStorableBase& geom) {
  JtProtector<B> body(new B(JtOIDRef<JtGeom>(geom.JtStorableBase::self())));
  return body->caps();
}

// On a mesh the sound instance and the microphone drop 0x40 from the geom's 0x7E, leaving 0x3E,
// and add their own bit: 0x3E + 0x200 = 0x23E and 0x3E + 0x400 = 0x43E. On a sound, which has
// 0x200, the sound instance's bit is already there and the microphone gets 0x200 + 0x400 = 0x600.
TEST(MediaBodies, BodiesTakeTheirGeomsCapsWithTheirOwnRules) {
  JtProtector<JtMesh> mesh(new JtMesh);
  JtProtector<JtSound> sound(new JtSound);
  EXPECT_EQ(capsOfBodyOn<JtBody>(*mesh), 0x7Eu);
  EXPECT_EQ(capsOfBodyOn<JtSoundInstance>(*mesh), 0x23Eu);
  EXPECT_EQ(capsOfBodyOn<JtMicrophone>(*mesh), 0x43Eu);
  EXPECT_EQ(capsOfBodyOn<JtSoundInstance>(*sound), 0x200u);
  EXPECT_EQ(capsOfBodyOn<JtMicrophone>(*sound), 0x600u);
  // Without a geom only the body's own bit is left.
  EXPECT_EQ(JtProtector<JtSoundInstance>(new JtSoundInstance)->caps(), 0x200u);
  EXPECT_EQ(JtProtector<JtMicrophone>(new JtMicrophone)->caps(), 0x400u);
  EXPECT_EQ(JtSoundInstance(static_cast<JtRegBlank*>(nullptr)).caps(), 0u);
  EXPECT_EQ(JtMicrophone(static_cast<JtRegBlank*>(nullptr)).caps(), 0u);
}

TEST(MediaBodies, InitTakesTheGeomsBoxAndBrandOrTheZeroBox) {
  // A light is used because it has a brand and a box of its own to compare with. The sweep box is
  // not taken from the geom and stays invalid.
  JtProtector<JtLight> light(new JtLight);
  JtProtector<JtBody> lit(new JtBody(JtOIDRef<JtGeom>(light->JtStorableBase::self())));
  EXPECT_EQ(lit->geomBrand(), JtLight::mybrand());
  EXPECT_TRUE(lit->box() == light->box());
  EXPECT_FALSE(lit->sweepBox().valid());
  // An empty geom reference is accepted: brand and caps become 0, and the box is the zero box
  // rather than an invalid one.
  JtProtector<JtBody> bare(new JtBody(JtOIDRef<JtGeom>()));
  EXPECT_EQ(bare->geomBrand(), 0u);
  EXPECT_EQ(bare->caps(), 0u);
  EXPECT_TRUE(bare->box() == Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
}

// The objects are all empty, so even index 0 is out of range. Accessors that return references
// give an invalid one, those that return pointers give null.
TEST(MediaAccessors, IndexesOutOfRangeGiveTheEmptyValue) {
  JtProtector<JtTexture> texture(new JtTexture);
  EXPECT_FALSE(texture->mip(0).valid());
  JtProtector<JtCluster> cluster(new JtCluster);
  EXPECT_EQ(cluster->item(0), nullptr);
  EXPECT_EQ(cluster->geomMap().item(0), nullptr);
  EXPECT_FALSE(cluster->changedRenderable());
  cluster->clearChangedRenderable();
  JtProtector<JtClusterInstance> instance(new JtClusterInstance);
  EXPECT_EQ(instance->transform(0), nullptr);
  EXPECT_EQ(instance->transformCount(), 0u);
  EXPECT_EQ(instance->status(), 0u);
  JtGeomMap map;
  // The cast makes the call go through a const map, so this checks reading, not a call that could
  // change the map.
  EXPECT_EQ(static_cast<const JtGeomMap&>(map).item(7), nullptr);
}

TEST(MediaAccessors, ParticleSequencesHoldTheirUses) {
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  JtFxClassUse use;
  use.fxClass = particle->JtStorableBase::self();
  use.life = 9.0f;
  JtProtector<JtFxClassSequence> one(new JtFxClassSequence(use));
  ASSERT_EQ(one->size(), 1u);
  EXPECT_TRUE(one->at(0).fxClass == particle->JtStorableBase::self());
  EXPECT_EQ(one->at(0).life, 9.0f);
  // Index 1 is one past the only entry. The answer is a default use with no class and a life of 0,
  // not the last entry with its life of 9.
  EXPECT_FALSE(one->at(1).fxClass.valid());
  EXPECT_EQ(one->at(1).life, 0.0f);
  Utils::Vector<JtFxClassUse> uses;
  uses.add(use);
  // A use without a class still counts as an entry, so the size becomes 2.
  uses.add(JtFxClassUse());
  JtProtector<JtFxClassSequence> two(new JtFxClassSequence(uses));
  EXPECT_EQ(two->size(), 2u);
  EXPECT_FALSE(two->at(5).fxClass.valid());
  EXPECT_EQ(particle->origin().x, 0.0f);
}

TEST(MediaAccessors, SampleIteratorsStackTheirIndexes) {
  JtProtector<JtSound> sound(new JtSound);
  JtProtector<JtSampleIterator> iterator(new JtSampleIterator(sound->JtStorableBase::self()));
  EXPECT_EQ(iterator->size(), 0u);
  EXPECT_FALSE(iterator->valid());
  // With no samples, setIndex answers false even for 0. It still stores the index, as the values 5
  // and 3 that come back from the stack below show.
  EXPECT_FALSE(iterator->setIndex(0));
  EXPECT_EQ(iterator->index(), 0u);
  // Popping with nothing pushed leaves the index as it is. The last pop of the test does the same
  // at 3.
  iterator->pop();
  EXPECT_EQ(iterator->index(), 0u);
  // The stack holds 3 and then 5 while the current index moves on to 8. The first pop brings back
  // 5, the second 3, and the third finds the stack empty and keeps 3.
  iterator->setIndex(3);
  iterator->push();
  iterator->setIndex(5);
  iterator->push();
  iterator->setIndex(8);
  iterator->pop();
  EXPECT_EQ(iterator->index(), 5u);
  iterator->pop();
  EXPECT_EQ(iterator->index(), 3u);
  iterator->pop();
  EXPECT_EQ(iterator->index(), 3u);
}

TEST(MediaAccessors, SequenceAndCameraReferences) {
  JtProtector<JtFxClassSequence> sequence(new JtFxClassSequence);
  JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid(sequence->JtStorableBase::self()));
  EXPECT_TRUE(source->fxClassSequence() == sequence->JtStorableBase::self());
  // The mark is cleared first so that the check below shows what the setter did. Clearing the
  // sequence counts as a change and marks the source modified.
  source->modified(false);
  EXPECT_EQ(source->fxClassSequence(JtOIDRef<JtFxClassSequence>()), 0u);
  EXPECT_FALSE(source->fxClassSequence().valid());
  EXPECT_TRUE(source->modified());
  JtProtector<JtCameraInstance> camera(new JtCameraInstance);
  JtProtector<JtCameraTexture> texture(new JtCameraTexture);
  texture->modified(false);
  // Setting the camera does not mark the texture modified, unlike setting the sequence of the
  // source above.
  EXPECT_EQ(texture->camera(camera->JtStorableBase::self()), 0u);
  EXPECT_TRUE(texture->camera() == camera->JtStorableBase::self());
  EXPECT_FALSE(texture->modified());
  EXPECT_EQ(texture->cacheObject(), nullptr);
}

TEST(MediaAccessors, ClusterPartsStartEmpty) {
  JtClusterItem item;
  // A new item reads 0xFFFF and not 0 for its parent, so code must not test for an empty one with
  // zero. The matrix handle reads the same, even after loaded().
  EXPECT_EQ(item.parent(), 0xFFFFu);
  item.loaded();
  EXPECT_EQ(item.matrixHandle(), 0xFFFFu);
  JtClusterTransform transform;
  EXPECT_FALSE(transform.playback().valid());
  EXPECT_EQ(transform.binding(), nullptr);
  transform.flattenMatrixValue(12);
  // The copy must carry the flatten value along, 12 here, instead of starting again as a new
  // transform.
  JtClusterTransform copy = transform;
  EXPECT_EQ(copy.flattenMatrixValue(), 12u);
}

}  // namespace
