// The object locator: the three keys of every type and their case rules, misses, and finding named objects,
// "$" in a name included.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/font.h"
#include "jserver/imesh.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/shader.h"
#include "jserver/texture.h"
#include "jserverhelpers/object_locator.h"

namespace {

using JServerHelpers::ObjectLocator;

// The expected answers for one object type. The class type is a number taken from the class itself
// at run time, so the table holds no copy of it that could go stale.
struct Row {
  const char* typeName;
  const char* kernelClass;
  unsigned int classType;
};

// In most rows the kernel class is "Jt" followed by the type name. Zone (JtCell), Shader
// (JtSurface), Instance (JtBody), Group (JtMover) and Camera (JtCameraInstance) differ, so neither
// name can be worked out from the other and a new type needs both written out.
const Row kRows[] = {
    {"Concept", "JtConcept", J::Concept::classType()},
    {"Font", "JtFont", J::Font::classType()},
    {"FxClassSequence", "JtFxClassSequence", J::FxClassSequence::classType()},
    {"FxClassParticle", "JtFxClassParticle", J::FxClassParticle::classType()},
    {"Clip", "JtClip", J::Clip::classType()},
    {"Bitmap", "JtBitmap", J::Bitmap::classType()},
    {"Environment", "JtEnvironment", J::Environment::classType()},
    {"Zone", "JtCell", J::Zone::classType()},
    {"LodHolder", "JtLodHolder", J::LodHolder::classType()},
    {"Transition", "JtTransition", J::Transition::classType()},
    {"Mesh", "JtMesh", J::Mesh::classType()},
    {"Skin", "JtSkin", J::Skin::classType()},
    {"Sound", "JtSound", J::Sound::classType()},
    {"Cluster", "JtCluster", J::Cluster::classType()},
    {"Texture", "JtTexture", J::Texture::classType()},
    {"FrameTexture", "JtFrameTexture", J::FrameTexture::classType()},
    {"CameraTexture", "JtCameraTexture", J::CameraTexture::classType()},
    {"Shader", "JtSurface", J::Shader::classType()},
    {"Instance", "JtBody", J::Instance::classType()},
    {"Group", "JtMover", J::Group::classType()},
    {"FxSourceCuboid", "JtFxSourceCuboid", J::FxSourceCuboid::classType()},
    {"FxInstance", "JtFxInstance", J::FxInstance::classType()},
    {"Camera", "JtCameraInstance", J::Camera::classType()},
    {"Microphone", "JtMicrophone", J::Microphone::classType()},
    {"Light", "JtLight", J::Light::classType()},
    {"ClusterInstance", "JtClusterInstance", J::ClusterInstance::classType()},
    {"TransitionInstance", "JtTransitionInstance", J::TransitionInstance::classType()},
    {"SoundInstance", "JtSoundInstance", J::SoundInstance::classType()},
    {"Portal", "JtPortal", J::Portal::classType()},
    {"PortalInstance", "JtPortalInstance", J::PortalInstance::classType()},
    {"Region", "JtRegion", J::Region::classType()},
    {"Animation", "JtAnimation", J::Animation::classType()},
    {"AnimationBundle", "JtAnimationBundle", J::AnimationBundle::classType()},
    {"SimpleSound", "JtSimpleSound", J::SimpleSound::classType()},
    {"AudioEffect", "JtAudioEffect", J::AudioEffect::classType()},
    {"IntersectionMesh", "JtIntersectionMesh", J::IntersectionMesh::classType()},
};

// Applies ::tolower or ::toupper to each character. The cast to unsigned char is needed because
// those functions are undefined for negative values other than EOF, which a plain char may hold.
std::string cased(const char* text, int (*convert)(int)) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  return out;
}

TEST(ObjectLocator, EveryRowConvertsBetweenItsThreeKeysWithTheCaseRules) {
  ObjectLocator* locator = ObjectLocator::instance();
  // Two calls must give the same object, as the locator is shared and not made anew for each
  // caller.
  ASSERT_EQ(locator, ObjectLocator::instance());
  for (const Row& row : kRows) {
    // Adds the type name to the message of a failure inside the loop, which otherwise would not
    // tell which row it came from.
    SCOPED_TRACE(row.typeName);
    EXPECT_EQ(std::string(locator->typeNameOfClassType(row.classType)), row.typeName);
    EXPECT_EQ(std::string(locator->kernelClassOfClassType(row.classType)), row.kernelClass);
    EXPECT_EQ(locator->classTypeOfKernelClass(row.kernelClass), row.classType);
    EXPECT_EQ(std::string(locator->typeNameOfKernelClass(row.kernelClass)), row.typeName);
    // Type names are looked up without regard to case: "Zone", "zone" and "ZONE" must all lead to
    // JtCell and to the same class type.
    for (const std::string& typeName :
         {std::string(row.typeName), cased(row.typeName, ::tolower), cased(row.typeName, ::toupper)}) {
      EXPECT_EQ(std::string(locator->kernelClassOfTypeName(typeName.c_str())), row.kernelClass);
      EXPECT_EQ(locator->classTypeOfTypeName(typeName.c_str()), row.classType);
    }
    // Kernel class names are matched exactly, unlike type names: "jtcell" must miss although
    // "zone" is found. A miss gives 0 for a class type and an empty string for a name.
    const std::string lowerKernel = cased(row.kernelClass, ::tolower);
    EXPECT_EQ(locator->classTypeOfKernelClass(lowerKernel.c_str()), 0u);
    EXPECT_EQ(std::string(locator->typeNameOfKernelClass(lowerKernel.c_str())), "");
  }
}

TEST(ObjectLocator, UnknownAndEmptyKeysMiss) {
  ObjectLocator* locator = ObjectLocator::instance();
  // 0 is what the lookups answer for a miss, so it must not be the class type of a row. Passing
  // such an answer on to the next lookup then misses again instead of finding some type.
  EXPECT_EQ(std::string(locator->typeNameOfClassType(0)), "");
  EXPECT_EQ(std::string(locator->kernelClassOfClassType(7)), "");
  EXPECT_EQ(locator->classTypeOfKernelClass("JtNothing"), 0u);
  EXPECT_EQ(locator->classTypeOfKernelClass(nullptr), 0u);
  EXPECT_EQ(locator->classTypeOfTypeName("Nothing"), 0u);
  EXPECT_EQ(locator->classTypeOfTypeName(nullptr), 0u);
  EXPECT_EQ(std::string(locator->kernelClassOfTypeName("")), "");
  // With a known type but an empty or null name, the find gives an invalid object. The calls after
  // it turn this round: the name is usable and the type key is null, empty or unknown.
  EXPECT_FALSE(locator->findByTypeName("Zone", "").valid());
  EXPECT_FALSE(locator->findByTypeName("Zone", nullptr).valid());
  EXPECT_FALSE(locator->findByKernelClass(nullptr, "root").valid());
  EXPECT_FALSE(locator->findByKernelClass("", "root").valid());
  EXPECT_FALSE(locator->findByTypeName("Nothing", "root").valid());
  EXPECT_FALSE(locator->findByClassType(0, "root").valid());
}

// Gives each test a folder of its own with a path for a database file. The test opens the database
// itself, so the fixture deals with nothing but the files.
class LocatorFindTest : public ::testing::Test {
 protected:
  LocatorFindTest() {
    // An empty TMPDIR counts as unset, since it would otherwise place the folder directly under
    // "/".
    const char* base = getenv("TMPDIR");
    folder_ = std::string(base && *base ? base : "/tmp") + "/jserverhelpers-XXXXXX";
    // mkdtemp() replaces the X characters in place with the name it chose, so it needs the
    // string's own writable buffer, and path_ can be put together only after it. On failure
    // folder_ is left empty.
    if (!mkdtemp(folder_.data())) folder_.clear();
    path_ = folder_ + "/found.j";
  }
  ~LocatorFindTest() override {
    // The file has to go first, because rmdir() removes empty folders only.
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }

  std::string folder_;
  std::string path_;
};

TEST_F(LocatorFindTest, NamedObjectsAreFoundByEveryKeyAndANameMayHoldADollar) {
  J::Database database = J::Database::open(path_.c_str(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  J::Group root = J::Group::create("root", database);
  // The "$" is an ordinary part of this name: the lookup below must match "cost$5" as a whole and
  // not stop or split at the sign.
  J::Group priced = J::Group::create("cost$5", database);
  ASSERT_TRUE(root.valid() && priced.valid());
  ObjectLocator* locator = ObjectLocator::instance();
  // The type name is in small letters here, which shows that the case rule of the conversions
  // holds for finding objects as well.
  EXPECT_TRUE(locator->findByTypeName("group", "root") == root);
  EXPECT_TRUE(locator->findByClassType(J::Group::classType(), "root") == root);
  EXPECT_TRUE(locator->findByKernelClass("JtMover", "root") == root);
  EXPECT_TRUE(locator->findByTypeName("Group", "cost$5") == priced);
  // An object called "root" exists, but it is a group. The type key limits the search, so a
  // matching name of another type is a miss.
  EXPECT_FALSE(locator->findByTypeName("Zone", "root").valid());
  EXPECT_FALSE(locator->findByTypeName("Group", "nobody").valid());
}

}  // namespace
