// Names of world objects in a volume read back by a fresh process: an object is filed under its own class
// name, found by name under the class findByName is called on, and its stored members come back through its
// description. Also the labels that touch nothing, and destroying named and unnamed objects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "../../kb/tests/kb_naming_support.h"
#include "jkit_testing/child_process.h"
#include "jkworld/camera_instance.h"
#include "jkworld/light.h"
#include "jkworld/mover.h"

namespace {

// Environment variable that carries the volume's path from the parent test to the child process;
// the child test skips itself when it is unset.
const char* const kChildVolume = "JKWORLD_TEST_NAMED_VOLUME";

using KBNamingTest::inScope;

class WorldNamingTest : public KBNamingTest::KBFixture {};

TEST_F(WorldNamingTest, ANullOrEmptyLabelTouchesNothing) {
  JtProtector<JtLight> lamp(new JtLight);
  EXPECT_FALSE(lamp->name(nullptr));
  EXPECT_FALSE(lamp->name(""));
  // An empty label would leave just the class name and the separator as the key, so this checks
  // that no such entry was filed.
  EXPECT_FALSE(inScope(this->light(), "JtLight$").valid());
  EXPECT_EQ(std::string(lamp->name()), "");
}

TEST_F(WorldNamingTest, DestroyRemovesTheNameBeforeTheObject) {
  JtVolume* volume = attach("destroy.j");
  JtProtector<JtLight> named(new JtLight);
  JtProtector<JtLight> unnamed(new JtLight);
  ASSERT_TRUE(state_.intern(named->JtStorableBase::self(), volume));
  ASSERT_TRUE(state_.intern(unnamed->JtStorableBase::self(), volume));
  ASSERT_TRUE(named->name("doomed"));
  JtOIDRef<JtLight> found;
  JtKB::theKB().queryObject("doomed", "JtLight", found);
  ASSERT_TRUE(found.valid());
  EXPECT_EQ(named->destroy(), 0u);
  // The reference is still valid from the first query, so the check below passes only if a query
  // that finds nothing also clears it.
  JtKB::theKB().queryObject("doomed", "JtLight", found);
  EXPECT_FALSE(found.valid());
  // An object that was interned but never named has no entry to remove, and its destroy must still
  // return 0 and log no error.
  EXPECT_EQ(unnamed->destroy(), 0u);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(WorldNamingTest, AFreshProcessFindsTheNamesAndMembersOfAReattachedVolume) {
  const std::string path = file("named.j");
  {
    JtVolume* volume = attach("named.j");
    JtProtector<JtLight> lamp(new JtLight);
    lamp->radius(7.0f);
    lamp->spot(true);
    JtProtector<JtMover> root(new JtMover);
    JtProtector<JtCameraInstance> camera(new JtCameraInstance);
    camera->JtGeomCaps::setCaps(JtGeomCaps::kListener);
    ASSERT_TRUE(state_.intern(camera->JtStorableBase::self(), volume));
    ASSERT_TRUE(camera->name("eye"));
    ASSERT_TRUE(state_.intern(lamp->JtStorableBase::self(), volume));
    ASSERT_TRUE(state_.intern(root->JtStorableBase::self(), volume));
    ASSERT_TRUE(lamp->name("lamp"));
    ASSERT_TRUE(root->name("root"));
    // The child reads the volume from disk, so the objects and names are flushed before the scope
    // is removed and the volume detached.
    state_.flush();
    EXPECT_EQ(kb_.removeScope(volume), 0u);
    ASSERT_TRUE(state_.detatchVol(volume));
  }
  // Runs only after the parent has let go of the volume. The path goes along in the environment,
  // and 0 means that no check in the child failed.
  EXPECT_EQ(JkitTesting::runTestsInChild("WorldNamingChild.*", {std::string(kChildVolume) + "=" + path}), 0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(WorldNamingChild, TheNamesOfTheVolumeReadBack) {
  const char* path = getenv(kChildVolume);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  JtKB& kb = JtKB::theKB();
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  ASSERT_EQ(state.attachVol(path, 0, 1, 0, &volume), 0u);
  // The volume has to be a scope of the knowledge base before the name lookups below can reach its
  // entries.
  ASSERT_EQ(kb.addScope(volume), 0u);
  {
    JtOIDRef<JtMover> root;
    JtMover::findByName("root", root);
    ASSERT_TRUE(root.valid());
    JtProtector<JtMover> rootPin(root.demand());
    ASSERT_TRUE(rootPin.valid());
    // The parent test set neither flags nor scale on this mover, so these are the values a new one
    // was stored with.
    EXPECT_EQ(rootPin->flags(), 0x83u);
    EXPECT_EQ(rootPin->scaleVec().z, 1.0f);
    JtOIDRef<JtCameraInstance> eye;
    kb.queryObject("eye", "JtCameraInstance", eye);
    JtProtector<JtCameraInstance> eyePin(eye.demand());
    ASSERT_TRUE(eyePin.valid());
    EXPECT_EQ(eyePin->caps(), JtGeomCaps::kListener);
    EXPECT_EQ(eyePin->frustum().front, 0.3f);
    EXPECT_EQ(eyePin->brand(), JtCameraInstance::mybrand());
    JtOIDRef<JtGeom> byGeomName;
    // The lookup takes a JtGeom reference although it is called through JtLight, and it misses:
    // the lamp is filed under JtLight, where the query below finds it.
    JtLight::findByName("lamp", byGeomName);
    EXPECT_FALSE(byGeomName.valid());
    JtOIDRef<JtLight> lamp;
    kb.queryObject("lamp", "JtLight", lamp);
    ASSERT_TRUE(lamp.valid());
    JtProtector<JtLight> pinned(lamp.demand());
    ASSERT_TRUE(pinned.valid());
    EXPECT_EQ(pinned->radius(), 7.0f);
    EXPECT_TRUE(pinned->spot());
    EXPECT_EQ(pinned->generation(), 4);
    EXPECT_EQ(pinned->caps(), JtGeomCaps::kLightSource);
    // The 49 is the stored radius of 7 squared, so the expected value is 2 / 61.25, about 0.0327.
    // It comes out right only if the radius was read back.
    EXPECT_FLOAT_EQ(pinned->falloff3(), 2.0f / (2.5f * 0.5f * 49.0f));
    EXPECT_EQ(std::string(pinned->name()), "lamp");
  }
  // The references and protectors of the inner block are gone by now; the scope is then removed
  // before the volume is detached, as in the parent.
  EXPECT_EQ(kb.removeScope(volume), 0u);
  state.detatchVol(volume);
}

}  // namespace
