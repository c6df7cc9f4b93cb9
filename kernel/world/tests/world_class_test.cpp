// The identity of every world class: brands and the three kind tests over them, class names, registration
// with a blank image and a description that agrees with the compiler, prototypes that own nothing, and
// copies that stand for the same stored object.
#include "jkworld/world_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkstore/class_descriptions.h"
#include "jkstore/class_factory.h"
#include "jkworld/body.h"
#include "jkworld/camera_instance.h"
#include "jkworld/cell.h"
#include "jkworld/clump.h"
#include "jkworld/light.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_bodies.h"
#include "jkworld/media_geoms.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/scope.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// How a class is registered: not at all (abstract), with a blank image and its description, with a blank
// image whose members the world media describe, or with a builder because it packs itself.
enum class Form { none, described, image, packed };

struct ClassRow {
  const char* name;
  unsigned int brand;
  String (*className)();
  unsigned int (*mybrand)();
  Form form;
};

// The type is written once and #T makes the row's name from it, so a row's name and its functions
// can't belong to different classes.
#define ROW(T, brand, form) \
  { #T, brand, &T::thisClassName, &T::mybrand, form }

// The table of world classes with the brands they must keep: stored files and kind tests rely on them.
const ClassRow kClasses[] = {
    ROW(JtGeom, 10, Form::none),
    ROW(JtBody, 15, Form::packed),
    ROW(JtLight, 110, Form::described),
    ROW(JtRegion, 130, Form::described),
    ROW(JtFxSource, 170, Form::none),
    ROW(JtMesh, 230, Form::packed),
    ROW(JtMover, 235, Form::packed),
    ROW(JtSurface, 265, Form::described),
    ROW(JtSkin, 290, Form::packed),
    ROW(JtBitmap, 305, Form::packed),
    ROW(JtTransition, 310, Form::packed),
    ROW(JtCell, 355, Form::described),
    ROW(JtLodHolder, 370, Form::packed),
    ROW(JtPortal, 410, Form::packed),
    ROW(JtSampleIterator, 415, Form::described),
    ROW(JtFxClass, 445, Form::none),
    ROW(JtFxClassSequence, 515, Form::packed),
    ROW(JtEnvironment, 545, Form::packed),
    ROW(JtTextureEffect, 565, Form::none),
    ROW(JtSound, 590, Form::packed),
    ROW(JtPortalInstance, 645, Form::packed),
    ROW(JtScope, 785, Form::described),
    ROW(JtAudioEffect, 835, Form::described),
    ROW(JtSimpleSound, 905, Form::described),
    ROW(JtSoundInstance, 1095, Form::packed),
    ROW(JtMicrophone, 1185, Form::packed),
    ROW(JtFont, 1355, Form::packed),
    ROW(JtAnimation, 1405, Form::packed),
    ROW(JtPlayback, 1415, Form::packed),
    ROW(JtAnimationBundle, 1465, Form::packed),
    ROW(JtClump, 1535, Form::packed),
    ROW(JtClumpTree, 1555, Form::packed),
    ROW(JtFxInstance, 2085, Form::packed),
    ROW(JtCameraInstance, 2235, Form::packed),
    ROW(JtTransitionInstance, 2265, Form::packed),
    ROW(JtCluster, 2690, Form::packed),
    ROW(JtFxSourceCuboid, 3230, Form::described),
    ROW(JtIntersectionMesh, 3310, Form::packed),
    ROW(JtClusterInstance, 4155, Form::packed),
    ROW(JtFxClassParticle, 43165, Form::described),
    ROW(JtTexture, 71755, Form::packed),
    ROW(JtFrameTexture, 74015, Form::packed),
    ROW(JtCameraTexture, 77405, Form::packed),
};

#undef ROW

// The list is written by hand so that the expectation doesn't come from the brands themselves. A
// new geom class must be added here too, or its even brand fails the comparison.
bool isGeomClass(const std::string& name) {
  static const std::vector<std::string> geoms = {
      "JtGeom",    "JtLight",          "JtRegion",          "JtFxSource", "JtMesh",
      "JtSkin",    "JtTransition",     "JtLodHolder",       "JtPortal",   "JtSound",
      "JtCluster", "JtFxSourceCuboid", "JtIntersectionMesh"};
  for (const std::string& geom : geoms) {
    if (geom == name) return true;
  }
  return false;
}

// Bodies are recognised by name: one that contains "Instance" counts, so a new class with such a
// name is expected to have a brand that divides by 3.
bool isBodyClass(const std::string& name) {
  return name == "JtBody" || name.find("Instance") != std::string::npos || name == "JtMicrophone";
}

TEST(WorldClasses, EveryClassHasTheBrandAndNameOfTheTable) {
  for (const ClassRow& row : kClasses) {
    EXPECT_EQ(row.mybrand(), row.brand) << row.name;
    EXPECT_STREQ(row.className(), row.name);
    // A brand carries the brands of its kinds as factors, so a kind test is a remainder. JtGeom is
    // 10 = 2 * 5 and JtBody 15 = 3 * 5; with the 5 checked here, the factor 2 marks a geom and the
    // factor 3 a body. JtMesh, 230 = 10 * 23, is a geom and no body; JtPortalInstance, 645 = 15 *
    // 43, is the reverse.
    EXPECT_EQ(row.brand % 5, 0u) << row.name;
    EXPECT_EQ(row.brand % 2 == 0, isGeomClass(row.name)) << row.name;
    EXPECT_EQ(row.brand % 3 == 0, isBodyClass(row.name)) << row.name;
  }
}

TEST(WorldClasses, KernelBrandsAndNamesTheWorldMeets) {
  JtLight light;
  // The qualified call goes past virtual dispatch to the base's own brand, 1, although a JtLight's
  // brand is 110.
  EXPECT_EQ(light.JtStorableBase::brand(), 1u);
  EXPECT_STREQ(JtKnowable<JtGeom>::thisClassName(), "JtGeom");
  EXPECT_STREQ(JtKnowable<JtBody>::thisClassName(), "JtBody");
  EXPECT_STREQ(static_cast<const JtKnowable<JtGeom>&>(light).JtKnowable<JtGeom>::className(), "JtGeom");
  JtFxSourceCuboid cuboid;
  EXPECT_STREQ(cuboid.className(), "JtFxSourceCuboid");
  // JtFxSource gives its own name only through the static thisClassName, as the table requires;
  // its className gives the name of JtGeom.
  EXPECT_STREQ(cuboid.JtFxSource::className(), "JtGeom");
}

TEST(WorldClasses, KindTestsOfTheThreeForms) {
  JtSkin skin;
  JtLodHolder holder;
  JtFrameTexture frame;
  JtFxSourceCuboid cuboid;
  JtMicrophone microphone;
  EXPECT_TRUE(jtIsExactly<JtSkin>(skin));
  EXPECT_FALSE(jtIsExactly<JtMesh>(skin));
  // 290 % 230 leaves 60, so a skin is no kind of mesh to the kind test; 370 % 310 leaves 60 as
  // well for a holder against a transition. Both brands still divide by 10, which makes them
  // geoms.
  EXPECT_FALSE(jtIsKindOf<JtMesh>(skin));
  EXPECT_EQ(JtSkin::mybrand() % JtMesh::mybrand(), 60u);
  EXPECT_FALSE(jtIsKindOf<JtTransition>(holder));
  EXPECT_EQ(JtLodHolder::mybrand() % JtTransition::mybrand(), 60u);
  EXPECT_TRUE(jtIsKindOf<JtGeom>(skin));
  EXPECT_TRUE(jtIsKindOf<JtGeom>(holder));
  EXPECT_TRUE(jtIsGeom(skin) && jtIsGeom(holder) && jtIsGeom(cuboid));
  EXPECT_FALSE(jtIsGeom(microphone) || jtIsGeom(frame));
  // 3230 = 170 * 19, so the cuboid is a kind of JtFxSource. 74015 = 565 * 131 makes the frame
  // texture a kind of JtTextureEffect, while 74015 % 71755 leaves 2260 and keeps it apart from
  // JtTexture.
  EXPECT_TRUE(jtIsKindOf<JtFxSource>(cuboid));
  EXPECT_TRUE(jtIsKindOf<JtTextureEffect>(frame));
  EXPECT_FALSE(jtIsKindOf<JtTexture>(frame));
  EXPECT_NE(JtCameraTexture::mybrand() % JtTexture::mybrand(), 0u);
  EXPECT_TRUE(jtIsKindOf<JtBody>(microphone));
  EXPECT_FALSE(jtIsExactly<JtBody>(microphone));
  // The form with two numbers takes the brand first and the kind second: 1185 = 5 * 237 passes,
  // and 1 % 5 leaves 1, so the base brand is not of kind 5.
  EXPECT_TRUE(jtIsKindOf(microphone.brand(), 5));
  EXPECT_FALSE(jtIsKindOf(1, 5));
}

TEST(WorldClasses, RegisteredClassesHaveTheirFormAndDescriptionsAgreeWithTheCompiler) {
  StoreTest::LogCapture log;
  ClassFactory& factory = *ClassFactory::theClassFactory();
  for (const ClassRow& row : kClasses) {
    // Both are reset for each row, so an image found for one class can't pass as the image of the
    // next.
    void* image = nullptr;
    unsigned int size = 0;
    const JtOIDRefBase& ref = factory.findWellKnownMeta(row.name, &image, &size);
    EXPECT_EQ(ref.valid(), row.form != Form::none) << row.name;
    if (row.form == Form::none) continue;
    JtStreamable* built = factory.build(ref.oid());
    if (row.form == Form::described) {
      EXPECT_NE(image, nullptr) << row.name;
      EXPECT_GT(size, 0u) << row.name;
      EXPECT_EQ(built, nullptr) << row.name;
      EXPECT_TRUE(JtClassDescriptions::theDescriptions().metaRef(String(row.name)).valid()) << row.name;
    } else if (row.form == Form::image) {
      EXPECT_NE(image, nullptr) << row.name;
      EXPECT_EQ(built, nullptr) << row.name;
    } else {
      ASSERT_NE(built, nullptr) << row.name;
      EXPECT_STREQ(built->className(), row.name);
      EXPECT_EQ(static_cast<JtStorableBase*>(built)->brand(), row.brand);
    }
    // The caller owns what build returns; without a builder it is null, and deleting null does
    // nothing.
    delete built;
  }
  EXPECT_EQ(JtClassDescriptions::theDescriptions().checkAll(), 0u);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

TEST(WorldClasses, ACopyStandsForTheSameStoredObject) {
  JtProtector<JtLight> light(new JtLight);
  JtLight copy(*light);
  EXPECT_TRUE(copy.JtStorableBase::self() == light->JtStorableBase::self());
  EXPECT_TRUE(copy.oid() == light->oid());
  JtProtector<JtLight> other(new JtLight);
  // Assignment carries the identity over as the copy constructor does: the copy stood for light
  // until here and stands for other afterwards.
  copy = *other;
  EXPECT_TRUE(copy.oid() == other->oid());
  EXPECT_TRUE(copy.self() == other->self());
}

}  // namespace
