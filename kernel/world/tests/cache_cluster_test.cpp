// Cluster renderables over the recording driver: one draw per visible attachment under its item's matrix (an
// instance's transform for an instance), the joint palettes of a skin from the items that follow it (identity
// without an instance), rebuilds on the cluster's changed flag and on the instance's attachment counter, the
// instance's own attachments, joints past the last item, bodies going away, and the joint counts of geoms.
// A cluster instance with a skinned attachment is also drawn headless through the "DX8" driver and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d8/testing.h"
#include "jdraw/buffer.h"
#include "jdraw/driver_types.h"
#include "jkit_testing/front_buffer.h"
#include "jkit_testing/png_writer.h"
#include "jkworld/cache_cluster.h"
#include "jkworld/cache_transition.h"
#include "jkworld/cluster.h"
#include "jkworld/mover.h"
#include "jkworld/skin.h"
#include "jkworld/surface.h"
#include "jkworld/transition.h"
#include "jmaths/maths_manager.h"
#include "cluster_support.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using ClusterTest::expectNear;
using ClusterTest::still;
using ClusterTest::turn;
using ClusterTest::unitScale;
using RenderTest::RenderCacheFixture;
using Vec3 = Maths::Vec3<float>;

// Reads a matrix back through the maths manager. getMatrix takes no handle and returns what was
// loaded last, so the two calls must stay together in this order, and each use replaces the matrix
// loaded in the shared manager.
Maths::Matrix4f storedMatrix(uint16_t handle) {
  Maths::Matrix4f m;
  JFastMaths::MathsManager::theMathsManager()->loadMatrix(handle);
  JFastMaths::MathsManager::theMathsManager()->getMatrix(m);
  return m;
}

Maths::Matrix4f identity() {
  Maths::Matrix4f m;
  m.setIdentity();
  return m;
}

// A transform that only places: unit scale and no rotation. Used as an override it therefore also
// drops the turn that the item had at rest.
CompressedTransform at(const Vec3& position) {
  CompressedTransform t;
  t.setValues(CompressedVec3f(position), CompressedVec3f(unitScale()), CompressedQuat4f(still()));
  return t;
}

// What a probe saw when it was drawn.
struct Drawn {
  // The body is kept for its address, which the tests compare with the renderable they got from
  // the draw.
  CacheBody* body;
  // For an attachment of a cluster this is the index of the item it hangs on.
  unsigned int part;
  // A copy taken during the draw, since the renderer's model matrix is back at the identity once
  // the cluster has been drawn.
  Maths::Matrix4f model;
  // The number of joint matrices in force: 3 while a skin of three joints is drawn, 0 for an
  // attachment without joints.
  unsigned int renderOption;
};

// The renderable of a probe: it keeps what it was drawn with and which bodies went away.
class ProbeRenderable : public CacheGeom {
 public:
  // Both vectors belong to the geom and are held by reference, so the geom has to outlive this
  // renderable.
  ProbeRenderable(JtGeomCache* cache, const JtOIDRef<JtGeom>& geom, std::vector<Drawn>& drawn,
                  std::vector<CacheBody*>& removed)
      : CacheGeom(cache, geom), drawn_(drawn), removed_(removed) {}
  void render(CacheBody* body, unsigned int part, const JtFadeData*, bool) override {
    // Matrix and option are read from the renderer inside the call because they describe this one
    // draw and change with the next.
    Drawn seen{body, part, Maths::Matrix4f(), cache_->renderer()->renderOption()};
    cache_->renderer()->getMatrix(Draw::kModelMatrix, seen.model);
    drawn_.push_back(seen);
  }
  void bodyRemoved(CacheBody* body) override { removed_.push_back(body); }

 private:
  std::vector<Drawn>& drawn_;
  std::vector<CacheBody*>& removed_;
};

// A geom that draws nothing and records instead. A test attaches it to items, draws a body and
// then reads the vectors. Passing capabilities without kVisible gives a geom that the cluster must
// leave out.
class ProbeGeom : public JtGeom {
 public:
  explicit ProbeGeom(unsigned int caps = kVisible | kIntersectable) : JtGeom(caps) {}
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override {
    return defaultRayIntersect(ray, nearest, mode, hit, near, far);
  }
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override {
    return defaultSphereIntersect(sphere, hit);
  }
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f); }
  void disabled(bool, JtBody*) override {}
  // The renderable writes into this geom's own vectors, so the draws from several items, and from
  // several bodies, all collect in one place in the order they happen.
  CacheGeom* createRenderable(JtGeomCache* cache) override {
    return new ProbeRenderable(cache, JtOIDRef<JtGeom>(JtStorableBase::self()), drawn, removed);
  }

  std::vector<Drawn> drawn;
  std::vector<CacheBody*> removed;
};

class ClusterRenderable : public RenderCacheFixture {
 protected:
  // The mover stands at x = 10 so that its world matrix differs from the identity. A draw that
  // left the mover out would then miss the expected model matrix.
  ClusterRenderable() {
    EXPECT_TRUE(cache->pushContext());
    renderer->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1.0f, 1000.0f);
    renderer->disable(Draw::kClipping);
    mover->position(JtOIDRef<JtMover>(), Vec3(10, 0, 0));
    mover->upToDate();
  }
  // Pops whatever contexts are left, so the depth reaches zero however many a test has pushed.
  // This runs before the base fixture is destroyed, while the cache is still there.
  ~ClusterRenderable() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  // The qualified call picks the base's self() even for a geom type that declares its own, and the
  // result is wrapped as a reference to a geom.
  JtOIDRef<JtGeom> ref(JtGeom& geom) { return JtOIDRef<JtGeom>(geom.JtStorableBase::self()); }
  // A chain of n items, each one along x from its parent and turned a little about z.
  void chainOf(unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) {
      // A parent of 0xFFFF marks a root, so three items get the parents 0xFFFF, 0 and 1. Offset
      // and turn differ from item to item: item 1 has y = 0.5 and a turn of 0.1, item 2 has y = 1
      // and 0.2. A matrix taken from the wrong item is thus noticed.
      cluster->addItem(Vec3(1, 0.5f * i, 0), unitScale(), turn(Vec3(0, 0, 1), 0.1f * i),
                       i == 0 ? 0xFFFF : static_cast<unsigned short>(i - 1));
    }
  }
  // A skin of one box whose wedges follow joints 0 to n - 1 in turn.
  JtProtector<JtSkin> skinOf(unsigned int n) {
    JtProtector<JtSkin> skin(new JtSkin(1));
    skin->addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), surface->self());
    // Each wedge follows a single joint with full weight. The highest index used is n - 1, which
    // makes the joint count n as long as the box has at least n wedges.
    for (unsigned int i = 0; i < skin->wedgeCount(); ++i) EXPECT_EQ(skin->weight(i, i % n, 1.0f), 0u);
    return skin;
  }
  // The cast is unchecked, so the body must have been made from a cluster or from an instance of
  // one.
  CacheCluster* clusterRenderable(CacheBody* body) { return static_cast<CacheCluster*>(body->geom()); }
  // One draw of the body as the world draws it.
  CacheBody* draw(JtBody& body) {
    // Creating comes before rendering on every call. Tests draw the same body repeatedly and keep
    // using the first pointer, so a rebuild has to happen within the existing cache body.
    body.createRenderable(cache);
    body.render(cache, false);
    return static_cast<CacheBody*>(body.cacheObject());
  }
  // The item's matrix applies first and the mover's second. Item 0 of a chain rests at (1, 0, 0),
  // so under the mover at x = 10 it is drawn at (11, 0, 0).
  Maths::Matrix4f placed(const Maths::Matrix4f& inCluster) const { return inCluster * mover->worldMatrix(); }

  JtProtector<JtCluster> cluster{new JtCluster};
  JtProtector<JtMover> mover = chain.moverIn(0);
  JtProtector<JtSurface> surface{new JtSurface};
};

TEST_F(ClusterRenderable, EachVisibleAttachmentDrawsOnceUnderItsItemsMatrix) {
  chainOf(3);
  JtProtector<ProbeGeom> a(new ProbeGeom), b(new ProbeGeom), hidden(new ProbeGeom(JtGeomCaps::kIntersectable));
  ASSERT_EQ(cluster->add(0, ref(*a)), 0u);
  // The same geom on a second item adds a draw but no further holder. The three geoms a, b and
  // hidden give a geom count of 3, and the three draws are a on item 0, b on item 1 and a on item
  // 2.
  ASSERT_EQ(cluster->add(2, ref(*a)), 0u);
  ASSERT_EQ(cluster->add(1, ref(*b)), 0u);
  ASSERT_EQ(cluster->add(1, ref(*hidden)), 0u);
  JtProtector<JtBody> body(new JtBody(mover->self(), JtOIDRef<JtGeom>(cluster->self())));
  CacheBody* renderable = draw(*body);
  ASSERT_NE(renderable, nullptr);
  EXPECT_FALSE(cluster->changedRenderable()) << "the build clears the flag";
  const ClusterDrawList& draws = clusterRenderable(renderable)->draws();
  ASSERT_EQ(draws.geomCount(), 3u);
  EXPECT_EQ(draws.holder(2), nullptr) << "an invisible geom has no holder";
  EXPECT_EQ(draws.count(), 3u);
  EXPECT_TRUE(clusterRenderable(renderable)->jointSlots().count() == 0u);

  ASSERT_EQ(a->drawn.size(), 2u);
  ASSERT_EQ(b->drawn.size(), 1u);
  EXPECT_TRUE(hidden->drawn.empty());
  EXPECT_EQ(a->drawn[0].part, 0u);
  EXPECT_EQ(a->drawn[1].part, 2u);
  EXPECT_EQ(b->drawn[0].part, 1u);
  EXPECT_EQ(a->drawn[0].body, renderable);
  expectNear(a->drawn[0].model, placed(cluster->itemMatrix(0)));
  expectNear(b->drawn[0].model, placed(cluster->itemMatrix(1)));
  expectNear(a->drawn[1].model, placed(cluster->itemMatrix(2)));
  // With a tolerance of zero this shows that the renderer's model matrix is the identity again
  // after the draw, so nothing drawn later inherits an item's matrix.
  Maths::Matrix4f top;
  renderer->getMatrix(Draw::kModelMatrix, top);
  expectNear(top, identity(), 0.0f);
}

TEST_F(ClusterRenderable, AnInstanceDrawsItsOverriddenTransformsAndItsOwnAttachmentsButNoOwnSkin) {
  chainOf(3);
  JtProtector<ProbeGeom> probe(new ProbeGeom), own(new ProbeGeom);
  for (unsigned int i = 0; i < 3; ++i) ASSERT_EQ(cluster->add(i, ref(*probe)), 0u);
  JtProtector<JtClusterInstance> instance(new JtClusterInstance(mover->self(), cluster->self()));
  JtProtector<JtClusterInstance> other(new JtClusterInstance(mover->self(), cluster->self()));
  // The override is relative to the parent item. Item 0 rests at (1, 0, 0) without a turn, so item
  // 1 goes to (1, 7, 0), which is why a plain sum of positions is enough in the check below.
  ASSERT_EQ(instance->transform(1, at(Vec3(0, 7, 0))), 0u);
  ASSERT_EQ(instance->add(2, ref(*own)), 0u);
  JtProtector<JtSkin> skin = skinOf(1);
  // Adding a skin to an instance succeeds. It is at drawing time that the skin is passed over.
  ASSERT_EQ(instance->add(0, ref(*skin)), 0u);

  CacheBody* renderable = draw(*instance);
  // The static_cast to CacheClusterInstance further down relies on this check.
  ASSERT_NE(dynamic_cast<CacheClusterInstance*>(renderable), nullptr);
  ASSERT_EQ(probe->drawn.size(), 3u);
  Maths::Matrix4f moved;
  instance->transform(1)->getMatrix(moved);
  expectNear(moved.position(), cluster->itemMatrix(0).position() + Vec3(0, 7, 0));
  expectNear(probe->drawn[0].model, placed(cluster->itemMatrix(0)));
  expectNear(probe->drawn[1].model, placed(moved));
  Maths::Matrix4f descendant;
  instance->transform(2)->getMatrix(descendant);
  expectNear(probe->drawn[2].model, placed(descendant));
  // Item 2 has no override and follows its parent. Its rest matrix times the inverse of item 1's
  // gives its place relative to item 1, which is then carried along by the moved item 1. The wider
  // tolerance allows for the rounding of the inversion and the two products.
  expectNear(descendant, cluster->itemMatrix(2) * cluster->itemMatrix(1).invert() * moved, 1e-3f);

  ASSERT_EQ(own->drawn.size(), 1u) << "the own attachment; the own skin is not drawn";
  EXPECT_EQ(own->drawn[0].part, 2u);
  expectNear(own->drawn[0].model, placed(descendant));
  // The two entries are the instance's own attachments. The three draws of the probe come from the
  // cluster's list and are not counted here.
  EXPECT_EQ(static_cast<CacheClusterInstance*>(renderable)->draws().count(), 2u);

  // Both instances draw the same probe, so its record is emptied to leave only the draws of the
  // second. Those are at the rest matrices, which shows that an override stays with its own
  // instance.
  probe->drawn.clear();
  draw(*other);
  ASSERT_EQ(probe->drawn.size(), 3u);
  for (unsigned int i = 0; i < 3; ++i) expectNear(probe->drawn[i].model, placed(cluster->itemMatrix(i)));
}

TEST_F(ClusterRenderable, ASkinOnItemFiveTakesItsPaletteFromItemsFiveToSeven) {
  chainOf(8);
  JtProtector<JtSkin> skin = skinOf(3);
  ASSERT_EQ(skin->jointCount(), 3u);
  JtProtector<ProbeGeom> probe(new ProbeGeom);
  // Joint j of a skin is item 5 + j here, so three joints need items 5, 6 and 7. With eight items
  // the last joint just fits.
  ASSERT_EQ(cluster->add(5, ref(*skin)), 0u);
  ASSERT_EQ(cluster->add(1, ref(*probe)), 0u);
  JtProtector<JtBody> body(new JtBody(mover->self(), JtOIDRef<JtGeom>(cluster->self())));
  CacheCluster* renderable = clusterRenderable(draw(*body));
  const Utils::Vector<CacheCluster::JointSlot>& slots = renderable->jointSlots();
  // There is a slot for every item as soon as any attachment has joints, but only the items that
  // serve as joints get a palette handle.
  ASSERT_EQ(slots.count(), 8u);
  for (unsigned int i = 0; i < 8; ++i) {
    EXPECT_EQ(slots[i].palette != CacheCluster::kNone, i >= 5) << i;
    if (i < 5) continue;
    expectNear(storedMatrix(slots[i].restInverse) * cluster->itemMatrix(i), identity(), 1e-4f);
  }
  EXPECT_EQ(renderer->renderOption(), 3u);
  for (unsigned int j = 0; j < 3; ++j) {
    EXPECT_EQ(renderer->paletteMatrix(static_cast<unsigned char>(j)), slots[5 + j].palette) << j;
    // A palette matrix is the inverse of the item's rest matrix times its current matrix. Without
    // an instance the two cancel out, which leaves the skin where it was authored.
    expectNear(storedMatrix(slots[5 + j].palette), identity(), 1e-5f);
  }
  ASSERT_EQ(probe->drawn.size(), 1u);
  EXPECT_EQ(probe->drawn[0].renderOption, 0u) << "an attachment without joints takes no palette";

  JtProtector<JtClusterInstance> instance(new JtClusterInstance(mover->self(), cluster->self()));
  ASSERT_EQ(instance->transform(6, at(Vec3(0, 0, 3))), 0u);
  renderable = clusterRenderable(draw(*instance));
  for (unsigned int j = 0; j < 3; ++j) {
    const unsigned int item = 5 + j;
    Maths::Matrix4f posed;
    instance->transform(item)->getMatrix(posed);
    // `slots` still refers to the vector fetched from the first body. Only its rest inverses are
    // used, and these follow from the cluster's items and not from the pose of an instance.
    expectNear(storedMatrix(renderer->paletteMatrix(static_cast<unsigned char>(j))),
               storedMatrix(slots[item].restInverse) * posed, 1e-4f);
  }
  // Item 5 is not moved; item 6 is, and item 7 follows it.
  expectNear(storedMatrix(renderer->paletteMatrix(0)), identity(), 1e-4f);
  // The override puts item 6 at (0, 0, 3) from item 5, in place of its rest offset (1, 3, 0), so
  // this matrix can no longer be the identity.
  const Maths::Matrix4f moved = storedMatrix(renderer->paletteMatrix(1));
  EXPECT_GT((moved.position() - identity().position()).modulus(), 0.5f);
  // Item 7 keeps its place relative to item 6, so its own rest matrix cancels out of the product
  // and the motion of item 6 remains. Both joints therefore have equal palette matrices.
  expectNear(storedMatrix(renderer->paletteMatrix(2)), moved, 1e-4f);
}

TEST_F(ClusterRenderable, JointsPastTheLastItemAreRefusedWithALogLine) {
  chainOf(8);
  JtProtector<JtSkin> skin = skinOf(3);
  JtProtector<ProbeGeom> probe(new ProbeGeom);
  // From item 6 the three joints would be items 6, 7 and 8, but the last item is 7. The whole
  // attachment is refused, while the probe on item 7 is still drawn.
  ASSERT_EQ(cluster->add(6, ref(*skin)), 0u);
  ASSERT_EQ(cluster->add(7, ref(*probe)), 0u);
  // The capture has to exist before the draw, since it is the building of the renderable that logs
  // the refusal.
  StoreTest::LogCapture log;
  JtProtector<JtBody> body(new JtBody(mover->self(), JtOIDRef<JtGeom>(cluster->self())));
  CacheCluster* renderable = clusterRenderable(draw(*body));
  EXPECT_TRUE(log.errorMentions("joints of the geom on item 6 run past the last item"));
  ASSERT_EQ(renderable->draws().count(), 1u) << "only the probe";
  EXPECT_EQ(renderable->draws().entry(0).item, 7u);
  EXPECT_TRUE(renderable->jointSlots().count() == 0u);
  EXPECT_EQ(probe->drawn.size(), 1u);

  // A palette holds 256 matrices: a skin of 301 joints is refused even where its items exist.
  JtProtector<JtCluster> large(new JtCluster);
  // With 301 items, joints 0 to 300 all have an item, so the check against the last item passes
  // and only the size of the palette can refuse the skin.
  for (unsigned int i = 0; i < 301; ++i) large->addItem(Vec3(0, 0, 0), unitScale(), still(), 0xFFFF);
  JtProtector<JtSkin> wide(new JtSkin(1));
  wide->addBox(Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), surface->self());
  // One weight is enough to widen the skin: joint 300 makes the count 301, whichever joints below
  // it are used.
  ASSERT_EQ(wide->weight(0, 300, 1.0f), 0u);
  ASSERT_EQ(large->add(0, ref(*wide)), 0u);
  // This local hides the fixture's method of the same name for the rest of the test.
  JtProtector<JtBody> placed(new JtBody(mover->self(), JtOIDRef<JtGeom>(large->self())));
  EXPECT_EQ(clusterRenderable(draw(*placed))->draws().count(), 0u);
  EXPECT_TRUE(log.errorMentions("more joints than a palette holds"));
}

TEST_F(ClusterRenderable, RebuildsWhenTheClusterChangesAndWhenTheInstancesAttachmentsChange) {
  chainOf(3);
  JtProtector<ProbeGeom> probe(new ProbeGeom), later(new ProbeGeom), own(new ProbeGeom);
  ASSERT_EQ(cluster->add(0, ref(*probe)), 0u);
  JtProtector<JtClusterInstance> instance(new JtClusterInstance(mover->self(), cluster->self()));
  CacheBody* renderable = draw(*instance);
  EXPECT_EQ(clusterRenderable(renderable)->draws().count(), 1u);

  // Adding to the cluster raises its changed flag, and the next draw of the instance rebuilds the
  // list and clears the flag again.
  ASSERT_EQ(cluster->add(2, ref(*later)), 0u);
  EXPECT_TRUE(cluster->changedRenderable());
  draw(*instance);
  EXPECT_FALSE(cluster->changedRenderable());
  EXPECT_EQ(clusterRenderable(renderable)->draws().count(), 2u);
  ASSERT_EQ(later->drawn.size(), 1u);
  EXPECT_EQ(later->drawn[0].part, 2u);

  // Copied before the attachment is added, because the test compares the two values. Only a
  // difference matters: an unsigned char wraps round after 255, so a later value need not be
  // larger.
  const unsigned char counter = instance->attachmentCounter();
  ASSERT_EQ(instance->add(1, ref(*own)), 0u);
  EXPECT_NE(instance->attachmentCounter(), counter);
  draw(*instance);
  ASSERT_EQ(own->drawn.size(), 1u);
  EXPECT_EQ(own->drawn[0].part, 1u);
  ASSERT_EQ(instance->remove(1, ref(*own)), 0u);
  draw(*instance);
  EXPECT_EQ(own->drawn.size(), 1u) << "removed, no longer drawn";
  // The probe was drawn once in each of the four draws of this test, so neither kind of rebuild
  // lost or doubled the cluster's attachment.
  EXPECT_EQ(probe->drawn.size(), 4u);
}

TEST_F(ClusterRenderable, ABodyGoingAwayIsToldToEveryAttachedRenderableAndLevelsKeepAStatePerItem) {
  chainOf(2);
  JtProtector<ProbeGeom> probe(new ProbeGeom), own(new ProbeGeom), level(new ProbeGeom);
  JtProtector<JtTransition> transition(new JtTransition);
  ASSERT_EQ(transition->geom(0, ref(*level)), 0u);
  ASSERT_EQ(cluster->add(0, ref(*probe)), 0u);
  ASSERT_EQ(cluster->add(0, ref(*transition)), 0u);
  // The same transition hangs on both items and shares one holder, so its renderable has to tell
  // the two attachments apart by item as well as by body.
  ASSERT_EQ(cluster->add(1, ref(*transition)), 0u);
  JtProtector<JtClusterInstance> instance(new JtClusterInstance(mover->self(), cluster->self()));
  ASSERT_EQ(instance->add(1, ref(*own)), 0u);
  CacheBody* renderable = draw(*instance);
  draw(*instance);
  const ClusterDrawList& draws = clusterRenderable(renderable)->draws();
  // Holders are numbered in the order in which the geoms were first added: the probe is 0 and the
  // transition 1.
  auto* levels = static_cast<CacheTransition*>(draws.holder(1)->renderable());
  ASSERT_NE(levels, nullptr);
  EXPECT_NE(levels->state(renderable, 0), nullptr) << "a state for the attachment on item 0";
  EXPECT_NE(levels->state(renderable, 1), nullptr) << "and one for that on item 1";
  EXPECT_EQ(level->drawn.size(), 2u);

  // Removing the body leaves the renderables of the attached geoms in place, which is why `levels`
  // can still be asked afterwards. The test uses the body's pointer only as an address from here
  // on.
  cache->removeResource(renderable);
  EXPECT_EQ(instance->cacheObject(), nullptr);
  // Comparing whole vectors also fixes the number of calls: each probe is told exactly once.
  EXPECT_EQ(probe->removed, std::vector<CacheBody*>({renderable}));
  EXPECT_EQ(own->removed, std::vector<CacheBody*>({renderable}));
  EXPECT_EQ(levels->state(renderable, 0), nullptr);
  EXPECT_EQ(levels->state(renderable, 1), nullptr);
}

TEST(ClusterJoints, AGeomsJointCountIsASkinsOwnOrTheLargestOfItsLevels) {
  JtProtector<JtSkin> small(new JtSkin(1)), large(new JtSkin(1));
  // The joint count is the highest weighted index plus one, so joint 2 gives 3 and joint 6 gives
  // 7, although a single weight is set.
  EXPECT_EQ(small->weight(0, 2, 1.0f), 0u);
  EXPECT_EQ(large->weight(0, 6, 1.0f), 0u);
  JtProtector<JtMesh> mesh(new JtMesh);
  JtProtector<JtLodHolder> holder(new JtLodHolder);
  JtProtector<JtTransition> transition(new JtTransition);
  auto ref = [](JtGeom& geom) { return JtOIDRef<JtGeom>(geom.JtStorableBase::self()); };
  ASSERT_EQ(holder->geom(0, ref(*small)), 0u);
  ASSERT_EQ(holder->geom(1, ref(*large)), 0u);
  ASSERT_EQ(transition->geom(0, ref(*mesh)), 0u);
  // The holder is nested within the transition, so the count has to be found through two layers:
  // the larger of 0 for the mesh and 7 for the holder, itself the larger of 3 and 7.
  ASSERT_EQ(transition->geom(1, ref(*holder)), 0u);
  struct Case {
    const JtGeom* geom;
    unsigned int joints;
  };
  for (const Case& c : {Case{&*small, 3u}, Case{&*large, 7u}, Case{&*mesh, 0u}, Case{&*holder, 7u},
                        Case{&*transition, 7u}}) {
    EXPECT_EQ(jtJointCount(*c.geom), c.joints) << c.geom->brand();
  }
}

// Drawn headless through "DX8": an instance on a mover 10 ahead of the camera, with a box on item 0 at x = -2,
// a box on item 1 (x = 2) moved down to y = -2 by an override, and a skinned box authored at item 2's rest place
// (0, 2) whose one joint, item 2, the instance moves to (0, -2).
class HeadlessClusterRenderable : public RenderCacheFixture {
 protected:
  // The alpha byte is 0xFF because pixel() forces it to that value, which lets the two be compared
  // directly.
  static constexpr unsigned int kBackground = 0xFF102030;

  HeadlessClusterRenderable() : RenderCacheFixture(1, "DX8") {
    EXPECT_TRUE(cache->pushContext());
    renderer->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1.0f, 1000.0f);
    renderer->disable(Draw::kClipping);
    mover->position(JtOIDRef<JtMover>(), Vec3(0, 0, 10));
    mover->upToDate();
    cluster->addItem(Vec3(-2, 0, 0), unitScale(), still(), 0xFFFF);
    cluster->addItem(Vec3(2, 0, 0), unitScale(), still(), 0xFFFF);
    cluster->addItem(Vec3(0, 2, 0), unitScale(), still(), 0xFFFF);
    const JtOIDRef<JtGeom> box = ClusterTest::unitBox();
    EXPECT_EQ(cluster->add(0, box), 0u);
    EXPECT_EQ(cluster->add(1, box), 0u);
    // The box is authored in the cluster's space, centred on item 2's rest place. The rest inverse
    // takes its centre from y = 2 to 0, and the overridden item then takes it to -2.
    skin->addBox(Maths::Box3f(-0.5f, 1.5f, -0.5f, 0.5f, 2.5f, 0.5f), surface->self());
    // The skin hangs on item 2, so its joint 0 is that item. Being the last one, it leaves room
    // for one joint only.
    for (unsigned int i = 0; i < skin->wedgeCount(); ++i) EXPECT_EQ(skin->weight(i, 0, 1.0f), 0u);
    EXPECT_EQ(cluster->add(2, JtOIDRef<JtGeom>(skin->JtStorableBase::self())), 0u);
    instance = JtProtector<JtClusterInstance>(new JtClusterInstance(mover->self(), cluster->self()));
    // Items 1 and 2 have no parent, so the overrides are positions in the cluster's own space.
    EXPECT_EQ(instance->transform(1, at(Vec3(2, -2, 0))), 0u);
    EXPECT_EQ(instance->transform(2, at(Vec3(0, -2, 0))), 0u);
    instance->createRenderable(cache);
  }
  ~HeadlessClusterRenderable() override {
    while (cache->contextDepth() > 0) cache->popContext();
  }

  // The clear colour must be set before the clear that uses it, and the swap must come before the
  // read because the pixels are taken from the front buffer.
  std::vector<unsigned char> drawFrame() {
    renderer->windowBuffer()->setClearColor(kBackground);
    renderer->clear(Draw::kClearTarget | Draw::kClearDepth);
    instance->render(cache, false);
    renderer->flush();
    renderer->swap();
    return JkitTesting::readFrontBuffer(D3D8Test::newestDevice(), kWidth, kHeight);
  }
  static unsigned int pixel(const std::vector<unsigned char>& frame, unsigned int x, unsigned int y) {
    // Four bytes a pixel, with blue first and red third: the bytes 0x30, 0x20, 0x10 become
    // 0xFF102030. x must be below kWidth and y below kHeight.
    const unsigned char* p = &frame[(y * kWidth + x) * 4];
    return 0xFF000000u | unsigned(p[2]) << 16 | unsigned(p[1]) << 8 | p[0];
  }

  JtProtector<JtMover> mover = chain.moverIn(0);
  JtProtector<JtCluster> cluster{new JtCluster};
  JtProtector<JtSurface> surface{new JtSurface};
  JtProtector<JtSkin> skin{new JtSkin(1)};
  // Starts empty and is filled in the constructor's body, once the cluster has all its items and
  // attachments.
  JtProtector<JtClusterInstance> instance;
};

TEST_F(HeadlessClusterRenderable, TheBoxesStandWhereTheInstancePlacesThemAndTheSkinFollowsItsJoint) {
  ASSERT_NE(D3D8Test::newestDevice(), nullptr) << "the renderer opened the DX8 driver";
  const std::vector<unsigned char> frame = drawFrame();
  ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);
  // Written before the pixel checks, so the picture is there to look at when one of them fails.
  JkitTesting::writePng("world_cluster_instance.png", frame, kWidth, kHeight);
  // x = 320 + 32 x, y = 240 - 32 y on the plane 10 ahead.
  EXPECT_NE(pixel(frame, 256, 240), kBackground) << "the box on item 0";
  // Item 1 was moved to (2, -2), which gives 320 + 64 = 384 and 240 + 64 = 304.
  EXPECT_NE(pixel(frame, 384, 304), kBackground) << "the box on item 1, moved down";
  EXPECT_EQ(pixel(frame, 384, 240), kBackground) << "nothing where item 1 rests";
  // The skin and item 1 share the height y = -2, so both are sampled in row 304. The authored
  // place at y = 2 would be row 240 - 64 = 176.
  EXPECT_NE(pixel(frame, 320, 304), kBackground) << "the skin under its moved joint";
  EXPECT_EQ(pixel(frame, 320, 176), kBackground) << "nothing where the skin was authored";
  // The middle of the picture and a point near its corner stay clear, which rules out a frame that
  // is simply covered all over.
  EXPECT_EQ(pixel(frame, 320, 240), kBackground);
  EXPECT_EQ(pixel(frame, 40, 40), kBackground);
}

}  // namespace
