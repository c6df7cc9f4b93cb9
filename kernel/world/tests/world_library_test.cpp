// The load of the world library: the order of its steps, the reverse order of its unload heard by a child
// process as it exits, the store's container instances it names, the categories, and the registrations of
// the 39 world classes (an image of the class's size, no builder, the first registration kept).
#include "jkworld/world_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/btree.h"
#include "jkstore/btree_node.h"
#include "jkstore/class_factory.h"
#include "jkstore/interval_set.h"
#include "jkstore/oid_iref.h"
#include "jkstore/persistent_pointer.h"
#include "jkstore/persistent_vector.h"
#include "jkstore/volume_root_entry.h"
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
#include "jutils/log.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

// The parent hands the child the path of the file through this variable; where it isn't set, the
// child's test skips itself.
const char* const kUnloadFile = "JKWORLD_TEST_UNLOAD_FILE";

// The names are compared letter by letter, and a record's OID is generated from its name, so a
// space added after a comma would name a different container.
const std::vector<std::string> kContainersFirst = {
    "SIntervalSet<unsigned int>",
    "StreamableOrderedVector<VolumeRootEntry>",
    "StreamableOrderedVector<OID>",
    "StreamableVector<JtOIDiRef>",
    "StreamableVector<JtOIDRef<BTreeNode<OID,JtOIDiRef,0>>>",
    "BTreeNode<OID,JtOIDiRef,0>",
    "BTree<OID,JtOIDiRef,0>",
    "StreamableOrderedVector<JtOIDiRef>",
};

// These three follow the world's own step in the load, not the eight containers above.
const std::vector<std::string> kMetaRecordContainers = {
    "StreamableOrderedVector<POS<WNMInfo>>",
    "PS<WNMInfo>",
    "POS<WNMInfo>",
};

// The order matters twice: it is the order of the load's class steps, and the rows of the class
// test below are paired with it by index.
const std::vector<std::string> kClassesInOrder = {
    "JtTransition",      "JtTransitionInstance", "JtEnvironment",     "JtTexture",         "JtFrameTexture",
    "JtCameraTexture",   "JtSurface",            "JtSkin",            "JtScope",           "JtRegion",
    "JtPortal",          "JtPortalInstance",     "JtMover",           "JtMesh",            "JtCluster",
    "JtLodHolder",       "JtLight",              "JtFxSourceCuboid",  "JtFxInstance",      "JtFxClassParticle",
    "JtFxClassSequence", "JtCell",               "JtCameraInstance",  "JtBody",            "JtBitmap",
    "JtFont",            "JtClusterInstance",    "JtAnimation",       "JtPlayback",        "JtAnimationBundle",
    "JtSampleIterator",  "JtSound",              "JtSoundInstance",   "JtMicrophone",      "JtClump",
    "JtClumpTree",       "JtSimpleSound",        "JtAudioEffect",     "JtIntersectionMesh",
};

// The list has 8 containers, 3 sound categories, the seeds, the world category, the world, 3 more
// containers and 39 classes, 56 steps in all. The unload test turns the same list round, so a
// change here alters both expectations.
std::vector<std::string> expectedLoad() {
  std::vector<std::string> steps;
  for (const std::string& name : kContainersFirst) steps.push_back("+container " + name);
  for (int unit = 0; unit < 3; ++unit) steps.push_back("+category sound");
  steps.push_back("+list active path seeds");
  steps.push_back("+category world");
  steps.push_back("+world JtWorld");
  for (const std::string& name : kMetaRecordContainers) steps.push_back("+container " + name);
  for (const std::string& name : kClassesInOrder) steps.push_back("+class " + name);
  return steps;
}

TEST(WorldLibraryLoad, TheLoadFollowsTheFixedOrder) {
  const std::vector<std::string> expected = expectedLoad();
  const std::vector<std::string>& record = jtWorldLibraryRecord();
  // Only the start of the record is compared, so steps recorded after these are allowed. The size
  // is asserted first because begin() + expected.size() must not pass the end.
  ASSERT_GE(record.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + expected.size()), expected);
}

TEST(WorldLibraryLoad, TheCategoriesAreTheLogsOwn) {
  Utils::Log* log = Utils::Log::theLog();
  EXPECT_EQ(jtWorldLogCategory(), log->getCategory("world"));
  // getCategory works in both directions, from the name to the category and back; the three sound
  // units below share one category.
  EXPECT_STREQ(log->getCategory(jtWorldLogCategory()), "world");
  for (JtSoundUnit unit : {JtSoundUnit::kSoundInstances, JtSoundUnit::kSimpleSounds, JtSoundUnit::kSoundCache}) {
    EXPECT_EQ(jtSoundLogCategory(unit), log->getCategory("sound"));
  }
  EXPECT_EQ(jtActivePathSeeds().count(), 0u);
}

TEST(WorldLibraryUnload, TheUnloadReversesTheLoadAsTheProcessExits) {
  StoreTest::TempFolder folder;
  const std::string path = folder.file("unload.txt");
  // The unload runs while a process exits, too late for that process to judge it in a test. A
  // child therefore runs the one test that listens, and this process reads what it wrote.
  ASSERT_EQ(JkitTesting::runTestsInChild("WorldLibraryUnloadChild.*", {std::string(kUnloadFile) + "=" + path}), 0);
  std::vector<std::string> heard;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) heard.push_back(line);

  std::vector<std::string> expected;
  for (const std::string& step : expectedLoad()) {
    // The unload reports no step for a category, so the 4 category steps are left out and 52
    // remain. "+class JtMover" becomes "-class JtMover"; after the reversal the first line is
    // "-class JtIntersectionMesh" and the last "-container SIntervalSet<unsigned int>". The lists
    // are compared whole, so an extra step fails too.
    if (step.compare(0, 9, "+category") != 0) expected.push_back("-" + step.substr(1));
  }
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(heard, expected);
}

// A plain descriptor has no destructor, so it stays usable while static objects are being
// destroyed; a stream object in its place could be gone before the last step.
int unloadFile = -1;

// write goes straight to the descriptor, so no buffer is left to flush at exit. The parent's
// getline splits on the line end added here.
void writeStep(const char* step) {
  const std::string line = std::string(step) + "\n";
  EXPECT_EQ(write(unloadFile, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

// Run by the test above in a child process: the steps are written while the child exits.
TEST(WorldLibraryUnloadChild, HearsTheUnload) {
  const char* path = getenv(kUnloadFile);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  unloadFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(unloadFile, 0);
  // The observer is set last, when the descriptor is known to be valid. The file is left open
  // because the steps arrive after this test has returned.
  jtWorldLibraryObserver(&writeStep);
}

struct ContainerRow {
  const char* name;
  String (*className)();
  const StreamableRegistrar* registrar;
};

// The name is passed in and not taken from T, so that the test can hold the literal text against
// what T::thisClassName returns.
template <class T>
ContainerRow container(const char* name) {
  return {name, &T::thisClassName, &T::reg_};
}

typedef BTreeNode<OID, JtOIDiRef, 0> IndexNode;

TEST(WorldLibraryContainers, TheElevenNamesAreLiteralAndResolveToTheStoresRecords) {
  const ContainerRow rows[] = {
      container<SIntervalSet<unsigned int>>("SIntervalSet<unsigned int>"),
      container<StreamableOrderedVector<VolumeRootEntry>>("StreamableOrderedVector<VolumeRootEntry>"),
      container<StreamableOrderedVector<OID>>("StreamableOrderedVector<OID>"),
      container<StreamableVector<JtOIDiRef>>("StreamableVector<JtOIDiRef>"),
      container<StreamableVector<JtOIDRef<IndexNode>>>("StreamableVector<JtOIDRef<BTreeNode<OID,JtOIDiRef,0>>>"),
      container<IndexNode>("BTreeNode<OID,JtOIDiRef,0>"),
      container<BTree<OID, JtOIDiRef, 0>>("BTree<OID,JtOIDiRef,0>"),
      container<StreamableOrderedVector<JtOIDiRef>>("StreamableOrderedVector<JtOIDiRef>"),
      container<StreamableOrderedVector<POS<WNMInfo>>>("StreamableOrderedVector<POS<WNMInfo>>"),
      container<PS<WNMInfo>>("PS<WNMInfo>"),
      container<POS<WNMInfo>>("POS<WNMInfo>"),
  };
  const std::vector<std::string>& record = jtWorldLibraryRecord();
  ClassFactory& factory = *ClassFactory::theClassFactory();
  for (const ContainerRow& row : rows) {
    EXPECT_STREQ(row.className(), row.name);
    EXPECT_NE(std::find(record.begin(), record.end(), std::string("+container ") + row.name), record.end())
        << row.name;
    void* image = nullptr;
    unsigned int size = 0;
    const JtOIDRefBase& filed = factory.findWellKnownMeta(row.name, &image, &size);
    ASSERT_TRUE(filed.valid()) << row.name;
    // Equal info means that the factory and the container's registrar refer to one record, and the
    // OID must follow from the name alone. A container has a builder and no image.
    EXPECT_EQ(filed.info(), row.registrar->ref().info()) << row.name;
    EXPECT_TRUE(filed.oid() == genWellKnownOid(String(row.name))) << row.name;
    EXPECT_EQ(image, nullptr) << row.name;
    JtStreamable* built = factory.build(filed.oid());
    ASSERT_NE(built, nullptr) << row.name;
    EXPECT_STREQ(built->className(), row.name);
    delete built;
  }
}

struct ClassRow {
  const char* name;
  unsigned int size;
  const void* vtable;
  bool packsItself;
};

// Classes that pack themselves register a builder; the others a blank image.
template <class T, class = void>
struct PacksItself : std::false_type {};
// This specialisation is chosen when &T::builderFn is a valid expression: its type then becomes
// void and matches the default argument. Otherwise substitution fails quietly and the primary
// template gives false. An inherited builderFn counts as well.
template <class T>
struct PacksItself<T, decltype(void(&T::builderFn))> : std::true_type {};

// The class's size and the first virtual-table pointer of a blank object of it.
template <class T>
ClassRow classRow(const char* name) {
  JtBlankImage<T> blank;
  const void* vtable = nullptr;
  // The virtual-table pointer is taken from the first bytes of the image, which holds where the
  // compiler places it at offset 0, as common C++ ABIs do. memcpy avoids reading the byte array
  // through a pointer of another type.
  memcpy(&vtable, blank.bytes, sizeof vtable);
  return {name, static_cast<unsigned int>(sizeof(T)), vtable, PacksItself<T>::value};
}

TEST(WorldLibraryClasses, EachClassHasAnImageOfItsSizeWithItsVirtualTableOrABuilderOfItsObjects) {
  const ClassRow rows[] = {
      classRow<JtTransition>("JtTransition"),
      classRow<JtTransitionInstance>("JtTransitionInstance"),
      classRow<JtEnvironment>("JtEnvironment"),
      classRow<JtTexture>("JtTexture"),
      classRow<JtFrameTexture>("JtFrameTexture"),
      classRow<JtCameraTexture>("JtCameraTexture"),
      classRow<JtSurface>("JtSurface"),
      classRow<JtSkin>("JtSkin"),
      classRow<JtScope>("JtScope"),
      classRow<JtRegion>("JtRegion"),
      classRow<JtPortal>("JtPortal"),
      classRow<JtPortalInstance>("JtPortalInstance"),
      classRow<JtMover>("JtMover"),
      classRow<JtMesh>("JtMesh"),
      classRow<JtCluster>("JtCluster"),
      classRow<JtLodHolder>("JtLodHolder"),
      classRow<JtLight>("JtLight"),
      classRow<JtFxSourceCuboid>("JtFxSourceCuboid"),
      classRow<JtFxInstance>("JtFxInstance"),
      classRow<JtFxClassParticle>("JtFxClassParticle"),
      classRow<JtFxClassSequence>("JtFxClassSequence"),
      classRow<JtCell>("JtCell"),
      classRow<JtCameraInstance>("JtCameraInstance"),
      classRow<JtBody>("JtBody"),
      classRow<JtBitmap>("JtBitmap"),
      classRow<JtFont>("JtFont"),
      classRow<JtClusterInstance>("JtClusterInstance"),
      classRow<JtAnimation>("JtAnimation"),
      classRow<JtPlayback>("JtPlayback"),
      classRow<JtAnimationBundle>("JtAnimationBundle"),
      classRow<JtSampleIterator>("JtSampleIterator"),
      classRow<JtSound>("JtSound"),
      classRow<JtSoundInstance>("JtSoundInstance"),
      classRow<JtMicrophone>("JtMicrophone"),
      classRow<JtClump>("JtClump"),
      classRow<JtClumpTree>("JtClumpTree"),
      classRow<JtSimpleSound>("JtSimpleSound"),
      classRow<JtAudioEffect>("JtAudioEffect"),
      classRow<JtIntersectionMesh>("JtIntersectionMesh"),
  };
  // Rows and names are paired by index, so their numbers must agree before the loop; the name
  // check inside it catches two rows that changed places.
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), kClassesInOrder.size());
  ClassFactory& factory = *ClassFactory::theClassFactory();
  for (size_t i = 0; i < kClassesInOrder.size(); ++i) {
    const ClassRow& row = rows[i];
    EXPECT_EQ(kClassesInOrder[i], row.name);
    void* image = nullptr;
    unsigned int size = 0;
    const JtOIDRefBase& filed = factory.findWellKnownMeta(row.name, &image, &size);
    ASSERT_TRUE(filed.valid()) << row.name;
    JtStreamable* built = factory.build(filed.oid());
    if (row.packsItself) {
      EXPECT_EQ(image, nullptr) << row.name;
      ASSERT_NE(built, nullptr) << row.name;
      // Equal pointers show that the builder made an object of this very class and not of a base.
      // The comparison reads from the JtStreamable pointer, so it needs that base at the start of
      // the object.
      EXPECT_EQ(memcmp(built, &row.vtable, sizeof row.vtable), 0) << row.name;
      delete built;
      continue;
    }
    EXPECT_EQ(size, row.size) << row.name;
    ASSERT_NE(image, nullptr) << row.name;
    EXPECT_EQ(memcmp(image, &row.vtable, sizeof row.vtable), 0) << row.name;
    EXPECT_EQ(built, nullptr) << row.name;
  }
  // These four are not registered, so looking them up by name gives an invalid reference.
  for (const char* abstract : {"JtGeom", "JtTextureEffect", "JtFxClass", "JtFxSource"}) {
    void* image = nullptr;
    unsigned int size = 0;
    EXPECT_FALSE(factory.findWellKnownMeta(abstract, &image, &size).valid()) << abstract;
  }
}

JtStreamable* buildNothing() { return nullptr; }

TEST(WorldLibraryClasses, ASecondRegistrationKeepsTheFirst) {
  ClassFactory& factory = *ClassFactory::theClassFactory();
  void* image = nullptr;
  unsigned int size = 0;
  const JtOIDRefBase& first = factory.findWellKnownMeta("JtLight", &image, &size);
  // The bytes are copied out before the second registration, so the later comparison doesn't
  // depend on the old image staying in place.
  const std::vector<unsigned char> before(static_cast<unsigned char*>(image),
                                          static_cast<unsigned char*>(image) + size);
  // The second image is 16 bytes longer and filled with one value, so a replacement of the first
  // would show both in the size and in the bytes.
  std::vector<unsigned char> other(size + 16, 0xA5);
  const StreamableRegistrar again(JtLight::thisClassName(), &buildNothing, other.data(),
                                  static_cast<unsigned int>(other.size()));
  EXPECT_EQ(again.ref().info(), first.info());
  void* imageAfter = nullptr;
  unsigned int sizeAfter = 0;
  factory.findWellKnownMeta("JtLight", &imageAfter, &sizeAfter);
  EXPECT_EQ(sizeAfter, static_cast<unsigned int>(sizeof(JtLight)));
  EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(imageAfter),
                                       static_cast<unsigned char*>(imageAfter) + sizeAfter),
            before);
  EXPECT_EQ(factory.build(first.oid()), nullptr);
}

}  // namespace
