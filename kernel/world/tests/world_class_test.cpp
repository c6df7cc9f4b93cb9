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
#include "jkworld/portal.h"
#include "jkworld/region.h"
#include "jkworld/scope.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

struct ClassRow {
  const char* name;
  unsigned int brand;
  String (*className)();
  bool registered;
};

#define ROW(T, brand, registered) \
  { #T, brand, &T::thisClassName, registered }

// The table of world classes with the brands they must keep: stored files and kind tests rely on them.
const ClassRow kClasses[] = {
    ROW(JtGeom, 10, false),
    ROW(JtBody, 15, true),
    ROW(JtLight, 110, true),
    ROW(JtRegion, 130, true),
    ROW(JtFxSource, 170, false),
    ROW(JtMesh, 230, true),
    ROW(JtMover, 235, true),
    ROW(JtSurface, 265, true),
    ROW(JtSkin, 290, true),
    ROW(JtBitmap, 305, true),
    ROW(JtTransition, 310, true),
    ROW(JtCell, 355, true),
    ROW(JtLodHolder, 370, true),
    ROW(JtPortal, 410, true),
    ROW(JtSampleIterator, 415, true),
    ROW(JtFxClass, 445, false),
    ROW(JtFxClassSequence, 515, true),
    ROW(JtEnvironment, 545, true),
    ROW(JtTextureEffect, 565, false),
    ROW(JtSound, 590, true),
    ROW(JtPortalInstance, 645, true),
    ROW(JtScope, 785, true),
    ROW(JtAudioEffect, 835, true),
    ROW(JtSimpleSound, 905, true),
    ROW(JtSoundInstance, 1095, true),
    ROW(JtMicrophone, 1185, true),
    ROW(JtFont, 1355, true),
    ROW(JtAnimation, 1405, true),
    ROW(JtPlayback, 1415, true),
    ROW(JtAnimationBundle, 1465, true),
    ROW(JtClump, 1535, true),
    ROW(JtClumpTree, 1555, true),
    ROW(JtFxInstance, 2085, true),
    ROW(JtCameraInstance, 2235, true),
    ROW(JtTransitionInstance, 2265, true),
    ROW(JtCluster, 2690, true),
    ROW(JtFxSourceCuboid, 3230, true),
    ROW(JtIntersectionMesh, 3310, true),
    ROW(JtClusterInstance, 4155, true),
    ROW(JtFxClassParticle, 43165, true),
    ROW(JtTexture, 71755, true),
    ROW(JtFrameTexture, 74015, true),
    ROW(JtCameraTexture, 77405, true),
};

#undef ROW

template <class T>
unsigned int brandOf() {
  return T::mybrand();
}

const unsigned int kStaticBrands[] = {
    brandOf<JtGeom>(), brandOf<JtBody>(), brandOf<JtLight>(), brandOf<JtRegion>(), brandOf<JtFxSource>(),
    brandOf<JtMesh>(), brandOf<JtMover>(), brandOf<JtSurface>(), brandOf<JtSkin>(), brandOf<JtBitmap>(),
    brandOf<JtTransition>(), brandOf<JtCell>(), brandOf<JtLodHolder>(), brandOf<JtPortal>(),
    brandOf<JtSampleIterator>(), brandOf<JtFxClass>(), brandOf<JtFxClassSequence>(), brandOf<JtEnvironment>(),
    brandOf<JtTextureEffect>(), brandOf<JtSound>(), brandOf<JtPortalInstance>(), brandOf<JtScope>(),
    brandOf<JtAudioEffect>(), brandOf<JtSimpleSound>(), brandOf<JtSoundInstance>(), brandOf<JtMicrophone>(),
    brandOf<JtFont>(), brandOf<JtAnimation>(), brandOf<JtPlayback>(), brandOf<JtAnimationBundle>(),
    brandOf<JtClump>(), brandOf<JtClumpTree>(), brandOf<JtFxInstance>(), brandOf<JtCameraInstance>(),
    brandOf<JtTransitionInstance>(), brandOf<JtCluster>(), brandOf<JtFxSourceCuboid>(),
    brandOf<JtIntersectionMesh>(), brandOf<JtClusterInstance>(), brandOf<JtFxClassParticle>(),
    brandOf<JtTexture>(), brandOf<JtFrameTexture>(), brandOf<JtCameraTexture>(),
};

static_assert(sizeof(kStaticBrands) / sizeof(kStaticBrands[0]) == sizeof(kClasses) / sizeof(kClasses[0]),
              "one brand per class of the table");

bool isGeomClass(const std::string& name) {
  static const std::vector<std::string> geoms = {
      "JtGeom",     "JtLight", "JtRegion", "JtFxSource", "JtMesh",    "JtSkin",           "JtTransition",
      "JtLodHolder", "JtPortal", "JtSound", "JtCluster", "JtFxSourceCuboid", "JtIntersectionMesh"};
  for (const std::string& geom : geoms) {
    if (geom == name) return true;
  }
  return false;
}

bool isBodyClass(const std::string& name) {
  return name == "JtBody" || name.find("Instance") != std::string::npos || name == "JtMicrophone";
}

TEST(WorldClasses, EveryClassHasTheBrandAndNameOfTheTable) {
  for (size_t i = 0; i < sizeof(kClasses) / sizeof(kClasses[0]); ++i) {
    const ClassRow& row = kClasses[i];
    EXPECT_EQ(kStaticBrands[i], row.brand) << row.name;
    EXPECT_STREQ(row.className(), row.name);
    EXPECT_EQ(row.brand % 5, 0u) << row.name;
    EXPECT_EQ(row.brand % 2 == 0, isGeomClass(row.name)) << row.name;
    EXPECT_EQ(row.brand % 3 == 0, isBodyClass(row.name)) << row.name;
  }
}

TEST(WorldClasses, KernelBrandsAndNamesTheWorldMeets) {
  JtLight light;
  EXPECT_EQ(light.JtStorableBase::brand(), 1u);
  EXPECT_STREQ(JtKnowable<JtGeom>::thisClassName(), "JtGeom");
  EXPECT_STREQ(JtKnowable<JtBody>::thisClassName(), "JtBody");
  EXPECT_STREQ(static_cast<const JtKnowable<JtGeom>&>(light).JtKnowable<JtGeom>::className(), "JtGeom");
  JtFxSourceCuboid cuboid;
  EXPECT_STREQ(cuboid.className(), "JtFxSourceCuboid");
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
  EXPECT_FALSE(jtIsKindOf<JtMesh>(skin));
  EXPECT_EQ(JtSkin::mybrand() % JtMesh::mybrand(), 60u);
  EXPECT_FALSE(jtIsKindOf<JtTransition>(holder));
  EXPECT_EQ(JtLodHolder::mybrand() % JtTransition::mybrand(), 60u);
  EXPECT_TRUE(jtIsKindOf<JtGeom>(skin));
  EXPECT_TRUE(jtIsKindOf<JtGeom>(holder));
  EXPECT_TRUE(jtIsGeom(skin) && jtIsGeom(holder) && jtIsGeom(cuboid));
  EXPECT_FALSE(jtIsGeom(microphone) || jtIsGeom(frame));
  EXPECT_TRUE(jtIsKindOf<JtFxSource>(cuboid));
  EXPECT_TRUE(jtIsKindOf<JtTextureEffect>(frame));
  EXPECT_FALSE(jtIsKindOf<JtTexture>(frame));
  EXPECT_NE(JtCameraTexture::mybrand() % JtTexture::mybrand(), 0u);
  EXPECT_TRUE(jtIsKindOf<JtBody>(microphone));
  EXPECT_FALSE(jtIsExactly<JtBody>(microphone));
  EXPECT_TRUE(jtIsKindOf(microphone.brand(), 5));
  EXPECT_FALSE(jtIsKindOf(1, 5));
}

TEST(WorldClasses, RegisteredClassesHaveAnImageAndADescriptionThatAgreesWithTheCompiler) {
  StoreTest::LogCapture log;
  ClassFactory& factory = *ClassFactory::theClassFactory();
  for (const ClassRow& row : kClasses) {
    void* image = nullptr;
    unsigned int size = 0;
    const JtOIDRefBase& ref = factory.findWellKnownMeta(row.name, &image, &size);
    EXPECT_EQ(ref.valid(), row.registered) << row.name;
    if (!row.registered) continue;
    EXPECT_NE(image, nullptr) << row.name;
    EXPECT_GT(size, 0u) << row.name;
    EXPECT_EQ(factory.build(ref.oid()), nullptr) << row.name;
    EXPECT_TRUE(JtClassDescriptions::theDescriptions().metaRef(String(row.name)).valid()) << row.name;
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

TEST(WorldClasses, ACopyStandsForTheSameStoredObject) {
  JtProtector<JtLight> light(new JtLight);
  JtLight copy(*light);
  EXPECT_TRUE(copy.JtStorableBase::self() == light->JtStorableBase::self());
  EXPECT_TRUE(copy.oid() == light->oid());
  JtProtector<JtLight> other(new JtLight);
  copy = *other;
  EXPECT_TRUE(copy.oid() == other->oid());
  EXPECT_TRUE(copy.self() == other->self());
}

}  // namespace
