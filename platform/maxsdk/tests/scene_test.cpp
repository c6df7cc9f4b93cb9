// The host's scene as the plug-in reads it: the root, transforms along the hierarchy, the file properties by
// UTF-16 name in the user-defined set, the map directories, and top-level nodes linked under a new Dummy.
#include <gtest/gtest.h>
#include <signal.h>

#include "maxsdk/host_state.h"
#include "maxsdk/scene.h"
#include "maxsdk/unicode.h"

namespace {

// Fills a MaxHost::Scene through its setters and reads it back through SDK-style calls, with a new
// scene in each Scene test. `named` converts a UTF-8 name into the caller's buffer and returns a
// PROPSPEC that points into it, so the buffer must outlive the lookup and a later call on the same
// buffer renames earlier specs too. The frame rate and the interrupt handler reach beyond one
// scene object, so the order of steps matters in those tests.
PROPSPEC named(const char* name, WCHAR* buffer) {
  MultiByteToWideChar(CP_UTF8, 0, name, -1, buffer, 64);
  PROPSPEC propertyName;
  propertyName.ulKind = PRSPEC_LPWSTR;
  propertyName.lpwstr = buffer;
  return propertyName;
}

// Sets the translation alone, so it relies on a default-constructed Matrix3 being the identity.
Matrix3 translation(float x, float y, float z) {
  Matrix3 matrix;
  matrix.SetTrans(Point3(x, y, z));
  return matrix;
}

TEST(Scene, FilePropertiesKeepTheirTypesInTheUserDefinedSet) {
  MaxHost::Scene scene;
  scene.setTextProperty("JScale", "2.5");
  scene.setFloatProperty("Number", 3.5);
  scene.setIntProperty("Count", 7);
  scene.setBoolProperty("Flag", true);
  // Setting a name again replaces its value in place: "JScale" stays at index 0 and the count
  // below stays 4.
  scene.setTextProperty("JScale", "3");
  WCHAR buffer[64];
  PROPSPEC propertyName = named("JScale", buffer);
  ASSERT_EQ(scene.FindProperty(PROPSET_USERDEFINED, &propertyName), 0);
  EXPECT_EQ(scene.FindProperty(PROPSET_SUMMARYINFO, &propertyName), -1);
  const PROPVARIANT* value = scene.GetPropertyVariant(PROPSET_USERDEFINED, 0);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->vt, VT_LPSTR);
  EXPECT_STREQ(value->pszVal, "3");
  propertyName = named("Number", buffer);
  EXPECT_EQ(scene.GetPropertyVariant(PROPSET_USERDEFINED, scene.FindProperty(PROPSET_USERDEFINED, &propertyName))->vt, VT_R8);
  propertyName = named("Count", buffer);
  EXPECT_EQ(scene.GetPropertyVariant(PROPSET_USERDEFINED, scene.FindProperty(PROPSET_USERDEFINED, &propertyName))->lVal, 7);
  propertyName = named("Flag", buffer);
  EXPECT_EQ(scene.GetPropertyVariant(PROPSET_USERDEFINED, scene.FindProperty(PROPSET_USERDEFINED, &propertyName))->boolVal,
            VARIANT_TRUE);
  // Names match by case, so the lower-case spelling finds nothing.
  propertyName = named("jscale", buffer);
  EXPECT_EQ(scene.FindProperty(PROPSET_USERDEFINED, &propertyName), -1);
  EXPECT_EQ(scene.GetNumProperties(PROPSET_USERDEFINED), 4);
  // Four properties take indexes 0 to 3; the first index past them gives null.
  EXPECT_EQ(scene.GetPropertyVariant(PROPSET_USERDEFINED, 4), nullptr);
}

TEST(Scene, ZoneLinksTheTopLevelKeepingWorldTransforms) {
  MaxHost::Scene scene;
  EXPECT_STREQ(scene.GetRootNode()->GetName(), "Scene Root");
  EXPECT_TRUE(scene.GetRootNode()->IsRootNode());
  MaxHost::SceneNode& a = scene.root().addChild("A");
  a.setLocalTransform(translation(1, 2, 3));
  MaxHost::SceneNode& b = a.addChild("B");
  b.setLocalTransform(translation(10, 0, 0));
  scene.root().addChild("C").setLocalTransform(translation(0, 0, 5));
  scene.linkTopLevelUnder("ZONE_Main");
  INode* root = scene.GetRootNode();
  ASSERT_EQ(root->NumberOfChildren(), 1);
  INode* zone = root->GetChildNode(0);
  EXPECT_STREQ(zone->GetName(), "ZONE_Main");
  EXPECT_EQ(zone->EvalWorldState(0).obj->SuperClassID(), HELPER_CLASS_ID);
  EXPECT_EQ(zone->EvalWorldState(0).obj->ClassID(), DUMMY_CLASS_ID);
  // B stays below A, so the new node gets two children, not three.
  ASSERT_EQ(zone->NumberOfChildren(), 2);
  EXPECT_STREQ(zone->GetChildNode(0)->GetName(), "A");
  EXPECT_STREQ(zone->GetChildNode(1)->GetName(), "C");
  EXPECT_EQ(zone->GetChildNode(0)->GetParentNode(), zone);
  // B's offset (10, 0, 0) plus A's (1, 2, 3) gives (11, 2, 3), so the inserted node adds nothing
  // to the world position.
  EXPECT_EQ(zone->GetChildNode(0)->GetChildNode(0)->GetNodeTM(0).GetTrans(), Point3(11, 2, 3));
  EXPECT_EQ(zone->GetChildNode(1)->GetNodeTM(0).GetTrans(), Point3(0, 0, 5));
  EXPECT_EQ(root->GetChildNode(1), nullptr);
}

TEST(Scene, MapDirectoriesAndFrameRate) {
  MaxHost::Scene scene;
  scene.addMapDirectory("/scenes");
  scene.addMapDirectory("/maps");
  ASSERT_EQ(scene.GetMapDirCount(0), 2);
  EXPECT_STREQ(scene.GetMapDir(1, 0), "/maps");
  EXPECT_EQ(scene.GetMapDir(2, 0), nullptr);
  // Read before this scene is made current; 160 ticks is 30 frames a second at the SDK's 4800
  // ticks a second.
  EXPECT_EQ(GetTicksPerFrame(), 160);
  scene.setFrameRate(25);
  scene.makeCurrent();
  EXPECT_EQ(GetFrameRate(), 25);
}

TEST(Scene, InterruptSetsTheCancelRequestUntilThePluginClearsIt) {
  MaxHost::Scene scene;
  // Must come before the raise, as the default action of SIGINT would end the test process.
  MaxHost::cancelOnInterrupt();
  EXPECT_FALSE(scene.GetCancel());
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_TRUE(scene.GetCancel());
  scene.SetCancel(FALSE);
  EXPECT_FALSE(scene.GetCancel());
  // Puts the default action back so that Ctrl-C can stop the tests that follow.
  signal(SIGINT, SIG_DFL);
}

TEST(Matrix3, InverseUndoesRotationScaleAndTranslation) {
  const Matrix3 m(Point3(0, 2, 0), Point3(-2, 0, 0), Point3(0, 0, 2), Point3(1, 2, 3));
  const Point3 p(0.5f, -1.5f, 4);
  // The point is a row vector, transformed from left to right: p * m is (3, 1, 8) + (1, 2, 3) =
  // (4, 3, 11), which the inverse takes back to p.
  const Point3 back = (p * m) * Inverse(m);
  EXPECT_NEAR(back.x, p.x, 1e-5);
  EXPECT_NEAR(back.y, p.y, 1e-5);
  EXPECT_NEAR(back.z, p.z, 1e-5);
  EXPECT_EQ(Point3(1, 0, 0) * translation(1, 2, 3) * translation(0, 0, 1), Point3(2, 2, 4));
}

}  // namespace
