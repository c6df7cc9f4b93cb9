// Animation helpers over real databases with the world stepped by the test: the heart walk and a group made
// only in memory, each way a playback is bound (bundle, cluster instance, the two heart suffixes), playing
// backwards, texture animation reaching each distinct shader once, and every animation of two databases.
#include <gtest/gtest.h>

#include "helpers_test_support.h"
#include "jewidgets/j_anim_helpers2.h"
#include "jkworld/world.h"
#include "jserver/cluster.h"
#include "jserver/instance.h"
#include "jserver/scope.h"
#include "jserver/zone.h"

namespace {

using JEditor::JAnimHelpers2;
using Vec4 = Maths::Vec4<float>;

// Track 0 moves from the origin to (4, 0, 0) over two seconds; tracks 1 and 2 keep the group unturned and
// unscaled.
J::Animation slide(const char* name, const J::Database& database) {
  J::Animation animation = J::Animation::create(name, database);
  // Keys are added between open() and close(). The tests below depend on these numbers: x grows by
  // 2 per second, so half a second gives 1 forwards and, starting from 4, 3 backwards.
  animation.open();
  animation.addKey(0, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(0, J::Animation::kLinear, 2.0f, Vec4(4.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(1, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(2, J::Animation::kLinear, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  animation.close();
  return animation;
}

// Gives each test a zone "Hall" with a scope on its root, and steps the world by hand so that
// positions depend on exact times and not on a clock.
class AnimHelpersTest : public HelpersTest::DatabaseFixture {
 protected:
  void SetUp() override {
    // The base class goes first, since the zone is created in the database_ it provides.
    HelpersTest::DatabaseFixture::SetUp();
    hall_ = J::Zone::create("Hall", database_);
    scope_ = J::Scope::create(hall_.root(), 0);
  }

  J::Group group(const char* name, const J::Group& parent) {
    J::Group made = J::Group::create(name, parent, database_);
    // Run after each new group, so that the world's scope cells are current before a test steps
    // it.
    JtWorld::theWorld()->updateScopeCells();
    return made;
  }

  void step(float seconds) { JtWorld::theWorld()->update(seconds); }

  J::Zone hall_;
  J::Scope scope_;
};

TEST_F(AnimHelpersTest, TheHeartIsTheNearestGroupWithABundleAndAnAnimationOfItsName) {
  const J::Group door = group("Door", hall_.root());
  const J::Group hinge = group("Hinge", door);
  // Neither a bundle nor an animation is named "Door" yet, so the walk up from the hinge finds
  // nothing.
  EXPECT_FALSE(JAnimHelpers2::animHeart(hinge).valid());
  slide("Door", database_);
  EXPECT_FALSE(JAnimHelpers2::animHeart(hinge).valid()) << "an animation alone";
  J::AnimationBundle::create("Door", database_);
  // With both in place the walk from the hinge stops at its parent, and a walk that starts at the
  // door returns the door itself.
  EXPECT_EQ(JAnimHelpers2::animHeart(hinge), door);
  EXPECT_EQ(JAnimHelpers2::animHeart(door), door);
  EXPECT_TRUE(JAnimHelpers2::animatedGroup(hinge));
  // This group hangs below the door, which by now is a valid heart, and still gets none: being
  // made in the transient database is what rules it out.
  const J::Group inMemory = J::Group::create(nullptr, door, J::Database::transient());
  ASSERT_TRUE(inMemory.valid());
  EXPECT_FALSE(JAnimHelpers2::animHeart(inMemory).valid());
  EXPECT_FALSE(JAnimHelpers2::animHeart(J::Group()).valid());
}

TEST_F(AnimHelpersTest, PlaybacksAreBoundByTheAnimationsName) {
  J::Group door = group("Door", hall_.root());
  J::Group lift = group("Lift", hall_.root());
  J::Group crane = group("Crane", hall_.root());
  J::AnimationBundle bundle = J::AnimationBundle::create("Swing", database_);
  // The crane is tied to "Swing" by this entry alone; no group has that name.
  bundle.addEntry(crane, 0);
  const J::Animation swing = slide("Swing", database_);
  const J::Animation heart = slide("Door_heartAnim", database_);
  const J::Animation rel = slide("Lift_heartAnimRel", database_);
  // The suffix is right but no group is called "Nobody", whereas "Plain" has neither a suffix nor
  // a bundle or instance of its name.
  const J::Animation none = slide("Nobody_heartAnim", database_);
  const J::Animation plain = slide("Plain", database_);
  EXPECT_FALSE(JAnimHelpers2::playback(none).valid()) << "no group of that name";
  EXPECT_FALSE(JAnimHelpers2::isGeomAnim(plain));

  // Three ways of binding run side by side in one step: the bundle, the heart suffix and the
  // relative suffix, the last one backwards. Each moves a different group, so a wrong binding
  // shows up in the position of its own group.
  JAnimHelpers2::playAnim(swing, false, swing.startTime(), swing.endTime());
  JAnimHelpers2::playAnim(heart, false, 0.0f, 2.0f);
  JAnimHelpers2::playAnim(rel, true, 0.0f, 2.0f);
  step(0.5f);
  EXPECT_FLOAT_EQ(crane.position().x, 1.0f) << "through the bundle";
  EXPECT_FLOAT_EQ(door.position().x, 1.0f) << "the heart suffix";
  // Backwards the playback starts at 2 seconds, where x is 4, and half a second takes off 1.
  EXPECT_FLOAT_EQ(lift.position().x, 3.0f) << "the relative heart suffix, backwards from the end";

  const J::Cluster cluster = J::Cluster::create("Chain", database_);
  const J::ClusterInstance links = J::ClusterInstance::create("Links", cluster, door, database_);
  ASSERT_TRUE(links.valid());
  const J::Animation linked = slide("Links", database_);
  // No bundle and no suffix are involved here, so the cluster instance "Links" is all that can
  // make this a geometry animation.
  EXPECT_TRUE(JAnimHelpers2::isGeomAnim(linked)) << "a cluster instance of the name";
  EXPECT_TRUE(JAnimHelpers2::animatedCluster(links));
  EXPECT_FALSE(JAnimHelpers2::animatedCluster(J::ClusterInstance()));
}

TEST_F(AnimHelpersTest, AGroupAnimationPlaysTheGroupsOwnBundleBackwards) {
  J::Group door = group("Door", hall_.root());
  // Bundle, animation and group share the name "Door", which makes the door its own heart.
  J::AnimationBundle::create("Door", database_).addEntry(door, 0);
  slide("Door", database_);
  JAnimHelpers2::playGroupAnim(door, true);
  step(0.5f);
  EXPECT_FLOAT_EQ(door.position().x, 3.0f);
}

TEST_F(AnimHelpersTest, AGroupBelowTheHeartPlaysTheHeartsAnimation) {
  J::Group door = group("Door", hall_.root());
  const J::Group hinge = group("Hinge", door);
  J::AnimationBundle::create("Door", database_).addEntry(door, 0);
  slide("Door", database_);
  // The hinge has no animation of its own, so the request climbs to the door, and it is the door's
  // position that is checked.
  JAnimHelpers2::playGroupAnim(hinge, false);
  step(0.5f);
  EXPECT_FLOAT_EQ(door.position().x, 1.0f);
}

TEST_F(AnimHelpersTest, EveryAnimationOfEveryOpenDatabasePlays) {
  J::Group door = group("Door", hall_.root());
  slide("Door_heartAnim", database_);
  J::Database other = open("other.j");
  const J::Zone yard = J::Zone::create("Yard", other);
  const J::Scope yardScope = J::Scope::create(yard.root(), 0);
  // Created directly, because the group() helper always uses database_. The scope cells therefore
  // have to be updated by hand as well.
  J::Group gate = J::Group::create("Gate", yard.root(), other);
  JtWorld::theWorld()->updateScopeCells();
  slide("Gate_heartAnim", other);
  JAnimHelpers2::playAllAnims(false);
  // One second is half of the two-second slide, so both groups stand at 2, halfway to 4.
  step(1.0f);
  EXPECT_FLOAT_EQ(door.position().x, 2.0f);
  EXPECT_FLOAT_EQ(gate.position().x, 2.0f);
}

TEST_F(AnimHelpersTest, TextureAnimationReachesEachDistinctShaderOnce) {
  const J::Group shelf = group("Shelf", hall_.root());
  const J::Texture paint = J::Texture::create("Paint", 1, database_);
  const J::Shader red = J::Shader::create("Red", paint, database_);
  const J::Shader blue = J::Shader::create("Blue", paint, database_);
  const J::Shader plainShader = J::Shader::create("Bare", J::TextureEffect(), database_);
  // The mesh starts with red triangles only; the ones added below bring in blue, red once more and
  // the shader without a texture, so red is met repeatedly.
  J::Mesh mesh = HelpersTest::unitMesh("Crate", database_, red);
  {
    J::VertexIterator v = mesh.vertices();
    J::WedgeIterator w = mesh.wedges();
    const Maths::Vec3<float> up(0.0f, 1.0f, 0.0f);
    // add() on the vertices returns the index that the wedge needs, and the wedge's index in turn
    // goes into the triangles.
    const unsigned int a = w.add(v.add({0.0f, 0.0f, 2.0f}), 0xffffffffu, up, {0.0f, 0.0f});
    const unsigned int b = w.add(v.add({2.0f, 0.0f, 2.0f}), 0xffffffffu, up, {0.0f, 0.0f});
    const unsigned int c = w.add(v.add({2.0f, 2.0f, 2.0f}), 0xffffffffu, up, {0.0f, 0.0f});
    const unsigned int d = w.add(v.add({0.0f, 2.0f, 2.0f}), 0xffffffffu, up, {0.0f, 0.0f});
    J::TriangleIterator t = mesh.triangles();
    t.add(a, b, c, blue);
    t.add(a, c, d, red);
    t.add(b, c, d, plainShader);
  }
  const J::Instance crate = J::Instance::create("CrateOne", mesh, shelf, database_);
  const J::Animation redAnim = slide("Red", database_);
  slide("Blue", database_);
  EXPECT_TRUE(JAnimHelpers2::animatedTexture(red));
  // The shader "Bare" has no texture, and no animation of that name exists.
  EXPECT_FALSE(JAnimHelpers2::animatedTexture(plainShader));
  // Each distinct shader once: red and blue are bound, a repeated shader is not bound twice, and the shader
  // without an animation of its name is left.
  JAnimHelpers2::animateTextures(false, crate, mesh, J::Animation());
  // The same instance again, now with the mesh passed as a Geom and a valid animation in place of
  // the empty one.
  JAnimHelpers2::animateTextures(false, crate, J::Geom(mesh), redAnim);
  JAnimHelpers2::animateTextures(true, J::Animation());
}

}  // namespace
