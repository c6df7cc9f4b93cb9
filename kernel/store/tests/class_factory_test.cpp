/*
 * Checks the class factory, which maps a well-known name, and the OID derived from it, to a
 * builder function, an object image or neither. Tests that register records by hand mostly do so
 * on a local ClassFactory, so their counts start from nothing. Those that need a class registered
 * by a macro or a plugin go through theClassFactory(), which other tests share. The plugin tests
 * steer importExternals() through PATH and the current folder, so their fixture has to restore
 * both, along with the report hooks.
 */
#include "jkstore/class_factory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/program_location.h"
#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_info.h"
#include "jsys/report.h"
#include "store_test_support.h"

// The stream holds values without field names, so pack and unpack must handle the fields in the
// same order, sides and then label. A field added to one has to be added to the other at the same
// place.
class FactoryTestShape : public JtStreamable {
 public:
  unsigned int pack(DStream& stream) const override {
    // The first non-zero code is returned at once, so label is not written after a failed sides.
    unsigned int code = stream.put(sides);
    return code ? code : stream.put(label);
  }
  unsigned int unpack(DStream& stream) override {
    unsigned int code = stream.get(sides);
    return code ? code : stream.get(label);
  }

  JT_STREAMABLE_MEMBERS(FactoryTestShape)

  int sides = 0;
  String label;
};

namespace {

// Counting the calls shows which of two builders a record kept, since both return the same kind of
// object.
int firstBuilds = 0;
int secondBuilds = 0;
JtStreamable* firstBuilder() {
  ++firstBuilds;
  return new JtStreamable;
}
JtStreamable* secondBuilder() {
  ++secondBuilds;
  return new JtStreamable;
}

}  // namespace

// No test registers FactoryTestShape with a call of its own. The tests that build it from a stream
// rely on this definition to make it known to theClassFactory().
JT_DEFINE_STREAMABLE(FactoryTestShape)

TEST(ClassFactoryTest, RegistrationKeepsTheFirstRecordOfAName) {
  ClassFactory factory;
  const char image[] = "blank";
  const JtOIDRefBase& first = factory.internWellKnownMeta("TwiceNamed", firstBuilder, nullptr, 0);
  char other[] = "other";
  // The second registration differs in builder and in image, so a record mixed from the two would
  // show: the builder in the call counts, the image in the lookups below.
  const JtOIDRefBase& second = factory.internWellKnownMeta("TwiceNamed", secondBuilder, other, sizeof other);
  EXPECT_EQ(&first, &second);
  ASSERT_TRUE(first.valid());
  EXPECT_TRUE(first.oid() == genWellKnownOid("TwiceNamed"));

  firstBuilds = secondBuilds = 0;
  delete factory.build(genWellKnownOid("TwiceNamed"));
  EXPECT_EQ(1, firstBuilds);
  EXPECT_EQ(0, secondBuilds);

  // Both outputs start with values that cannot be the answer, so null and 0 prove that a lookup of
  // a known name without an image overwrites them.
  void* found = const_cast<char*>(image);
  unsigned int size = 99;
  EXPECT_TRUE(factory.findWellKnownMeta("TwiceNamed", &found, &size) == first);
  EXPECT_EQ(nullptr, found);
  EXPECT_EQ(0u, size);
  // The two lookups differ for a class without an image: by name its reference is still found,
  // while asking for the image fails.
  EXPECT_FALSE(factory.findObjImage(genWellKnownOid("TwiceNamed"), &found, &size));
}

TEST(ClassFactoryTest, ImagesAreCopiedAndFoundByOidOrName) {
  ClassFactory factory;
  char image[] = {1, 2, 3, 4};
  factory.internWellKnownMeta("WithImage", nullptr, image, sizeof image);
  // Changed after registration, so a factory that kept the caller's pointer would give 9 below and
  // not 1.
  image[0] = 9;

  void* found = nullptr;
  unsigned int size = 0;
  ASSERT_TRUE(factory.findObjImage(genWellKnownOid("WithImage"), &found, &size));
  ASSERT_EQ(4u, size);
  EXPECT_NE(static_cast<void*>(image), found);
  EXPECT_EQ(1, static_cast<char*>(found)[0]);
  // A record with an image but no builder is found, yet building from it gives null.
  EXPECT_EQ(nullptr, factory.build(genWellKnownOid("WithImage")));

  // An unknown name leaves both outputs alone, unlike a known name without an image, which sets
  // them to null and 0.
  void* untouched = image;
  unsigned int untouchedSize = 7;
  EXPECT_FALSE(factory.findWellKnownMeta("NeverNamed", &untouched, &untouchedSize).valid());
  EXPECT_EQ(static_cast<void*>(image), untouched);
  EXPECT_EQ(7u, untouchedSize);
  EXPECT_FALSE(factory.findObjImage(genWellKnownOid("NeverNamed"), &untouched, &untouchedSize));
  EXPECT_EQ(static_cast<void*>(image), untouched);
}

TEST(ClassFactoryTest, HasBuilderTellsTheClassesThatBuildThemselves) {
  ClassFactory factory;
  char image[] = {1, 2, 3, 4};
  factory.internWellKnownMeta("ImageOnly", nullptr, image, sizeof image);
  factory.internWellKnownMeta("Built", firstBuilder, nullptr, 0);
  EXPECT_FALSE(factory.hasBuilder("ImageOnly"));
  EXPECT_TRUE(factory.hasBuilder("Built"));
  EXPECT_FALSE(factory.hasBuilder("NeverNamed"));
}

TEST(ClassFactoryTest, IndexIsSortedGreatestFirstAndNamesAreFound) {
  ClassFactory factory;
  const char* names[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"};
  for (const char* name : names) factory.internWellKnownMeta(name, firstBuilder, nullptr, 0);
  ASSERT_EQ(7u, factory.index().count());

  ClassFactoryIter iter(factory);
  const WNMInfo* previous = *iter;
  // The first entry is taken before the loop, so the count starts at 1 and six further steps bring
  // it to 7. The iterator yields null past the last entry, which ends the loop.
  unsigned int seen = 1;
  for (++iter; *iter; ++iter, ++seen) {
    EXPECT_EQ(-1, previous->oid().compare((*iter)->oid()));
    previous = *iter;
  }
  EXPECT_EQ(7u, seen);
  // After running off the end, reset has to lead back to entry 0 of the index.
  iter.reset();
  EXPECT_EQ(factory.index()[0], *iter);

  for (const char* name : names) {
    EXPECT_STREQ(name, factory.nameOf(genWellKnownOid(name)));
    EXPECT_TRUE(factory.findRef(genWellKnownOid(name)).oid() == genWellKnownOid(name));
  }
  // An unknown OID gives an empty string, not null, so a caller can print the name without a
  // check.
  EXPECT_STREQ("", factory.nameOf(genWellKnownOid("Theta")));
  EXPECT_FALSE(factory.findRef(genWellKnownOid("Theta")).valid());
}

TEST(ClassFactoryTest, CountersAreClearedButTheSharedDummyIsNot) {
  ClassFactory factory;
  factory.internWellKnownMeta("Counted", firstBuilder, nullptr, 0);
  factory.countFor(genWellKnownOid("Counted")) = 5;
  // OIDs without a record share one counter, which is why the address for a second unknown OID is
  // the same. clearCounts resets the counters of records and leaves this one at 3.
  unsigned int& dummy = factory.countFor(genWellKnownOid("Uncounted"));
  dummy = 3;
  EXPECT_EQ(&dummy, &factory.countFor(genWellKnownOid("AlsoUncounted")));
  factory.clearCounts();
  EXPECT_EQ(0u, factory.countFor(genWellKnownOid("Counted")));
  EXPECT_EQ(3u, factory.countFor(genWellKnownOid("Uncounted")));
  // Put back by hand, because clearCounts does not do it.
  dummy = 0;
}

TEST(ClassFactoryTest, StreamableRoundTripsThroughTheFactory) {
  FactoryTestShape shape;
  shape.sides = 6;
  shape.label = "hexagon";
  DStream stream;
  // The meta OID goes ahead of the payload, because the reader needs it to have the factory build
  // an empty object that can then unpack the rest.
  ASSERT_EQ(0u, stream.put(shape.knownMeta().oid()));
  ASSERT_EQ(0u, shape.pack(stream));

  stream.restart();
  OID meta;
  ASSERT_EQ(0u, stream.get(meta));
  EXPECT_STREQ("FactoryTestShape", ClassFactory::theClassFactory()->nameOf(meta));
  JtStreamable* built = ClassFactory::theClassFactory()->build(meta);
  ASSERT_NE(nullptr, built);
  ASSERT_EQ(0u, built->unpack(stream));
  FactoryTestShape* copy = dynamic_cast<FactoryTestShape*>(built);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(6, copy->sides);
  EXPECT_STREQ("hexagon", copy->label);
  delete built;
}

TEST(ClassFactoryTest, UnknownMetaOidBuildsNothingAndLogsNothing) {
  StoreTest::LogCapture log;
  EXPECT_EQ(nullptr, ClassFactory::theClassFactory()->build(genWellKnownOid("NoSuchClass")));
  // The null OID is looked up like an unknown one: null comes back and neither errors nor warnings
  // are logged.
  EXPECT_EQ(nullptr, ClassFactory::theClassFactory()->build(OID::nullOID()));
  EXPECT_TRUE(log.errors->lines.empty());
  EXPECT_TRUE(log.warnings->lines.empty());
}

namespace {

// The hooks are plain function pointers and cannot carry a fixture, so the recorded lines live
// outside it.
std::vector<std::string> reports;
void recordReport(const char* text) { reports.push_back(text); }

// Sets PATH and the current folder for one test, records what jsys reports, and puts everything back.
class PluginSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = getenv("PATH");
    // An unset PATH and an empty one are different states, and TearDown has to restore the right
    // one. The text is copied because a later setenv can invalidate what getenv returned.
    hadPath_ = path != nullptr;
    if (path) savedPath_ = path;
    ASSERT_NE(nullptr, getcwd(savedDir_, sizeof savedDir_));
    // mkdtemp writes the final name into its argument, so this must be a writable array and not a
    // literal.
    char scratch[] = "/tmp/jxfactoryXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(scratch));
    scratch_ = scratch;
    reports.clear();
    previousHook_ = JIF_SetReportHook(recordReport);
    previousDetailHook_ = JIF_SetDetailHook(recordReport);
  }
  void TearDown() override {
    JIF_SetReportHook(previousHook_);
    JIF_SetDetailHook(previousDetailHook_);
    if (hadPath_) {
      setenv("PATH", savedPath_.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
    ASSERT_EQ(0, chdir(savedDir_));
    // rmdir removes only empty folders, so the copied files have to go first.
    for (const std::string& file : created_) unlink(file.c_str());
    rmdir(scratch_.c_str());
  }

  // Copies the test plugin into the scratch folder under a name of its own, which lets a report
  // about this copy be told from one about the plugin in its usual folder. The target is noted for
  // removal in TearDown.
  void copyPlugin(const std::string& name) {
    std::ifstream in(std::string(JKSTORE_TEST_PLUGIN_DIR) + "/jxtestclasses.so", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string target = scratch_ + "/" + name;
    std::ofstream out(target, std::ios::binary);
    out << in.rdbuf();
    created_.push_back(target);
  }

  static bool reported(const std::string& text) {
    for (const std::string& line : reports) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string scratch_;

 private:
  bool hadPath_ = false;
  std::string savedPath_;
  char savedDir_[PATH_MAX];
  std::vector<std::string> created_;
  JIF_ReportHook previousHook_ = nullptr;
  JIF_ReportHook previousDetailHook_ = nullptr;
};

}  // namespace

TEST_F(PluginSearch, PluginOnPathLoadsAndRegistersItsClass) {
  ClassFactory& factory = *ClassFactory::theClassFactory();
  // The shared factory may already hold externals, so the test expects one more than before and
  // finds the new one at index `before`.
  const unsigned int before = factory.externals().count();
  // The path mixes empty entries at both ends, a folder without plugins and a folder with a
  // trailing slash. None of these may stop the search or load the plugin twice.
  const std::string path = std::string("::") + scratch_ + ":" + JKSTORE_TEST_PLUGIN_DIR + "/:";
  setenv("PATH", path.c_str(), 1);
  factory.importExternals();

  ASSERT_EQ(before + 1, factory.externals().count());
  const std::string loaded = static_cast<const char*>(factory.externals()[before].name());
  EXPECT_NE(std::string::npos, loaded.find("jxtestclasses.so"));
  EXPECT_EQ('/', loaded[0]);
  EXPECT_TRUE(reported("jxtestclasses.so"));
  EXPECT_STREQ("JxTestPoint", factory.nameOf(genWellKnownOid("JxTestPoint")));
  JtStreamable* point = factory.build(genWellKnownOid("JxTestPoint"));
  ASSERT_NE(nullptr, point);
  EXPECT_STREQ("JxTestPoint", point->className());
  delete point;
}

TEST_F(PluginSearch, PluginInTheCurrentFolderOnlyIsNotLoaded) {
  copyPlugin("jxcurrentfolder.so");
  ASSERT_EQ(0, chdir(scratch_.c_str()));
  const std::string emptyFolder = scratch_ + "/empty";
  ASSERT_EQ(0, mkdir(emptyFolder.c_str(), 0700));
  ClassFactory factory;
  // By shell custom an empty PATH entry means the current folder, which holds a plugin here. Each
  // of these values is empty or has an empty entry, and the factory must not search the current
  // folder for it.
  for (const char* path : {"", ":", "::", "/nonexistent-folder::"}) {
    setenv("PATH", path, 1);
    factory.importExternals();
  }
  setenv("PATH", emptyFolder.c_str(), 1);
  factory.importExternals();
  // Removed here because TearDown deletes only the files in created_, and a folder left inside
  // would keep the scratch folder from being removed.
  rmdir(emptyFolder.c_str());
  unsetenv("PATH");
  factory.importExternals();

  EXPECT_EQ(0u, factory.externals().count());
  EXPECT_FALSE(reported("jxcurrentfolder.so"));
}

TEST(ClassFactoryTest, StreamsBuildObjectsOfRegisteredClassesOnly) {
  FactoryTestShape shape;
  shape.sides = 3;
  shape.label = "triangle";
  DStream stream;
  // Putting the object itself writes what reading needs to choose the class, so no separate meta
  // OID is put here.
  ASSERT_EQ(0u, stream.put(shape));
  stream.restart();
  JtStreamable* built = nullptr;
  ASSERT_EQ(0u, stream.get(built));
  FactoryTestShape* copy = dynamic_cast<FactoryTestShape*>(built);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(3, copy->sides);
  EXPECT_STREQ("triangle", copy->label);
  delete built;

  DStream unknown;
  ASSERT_EQ(0u, unknown.put(genWellKnownOid("NoSuchClass")));
  ASSERT_EQ(0u, unknown.put(7));
  unknown.restart();
  // Starts non-null so that the null below is seen to come from get. An unregistered class is not
  // an error for the stream: the result is 0 and there is simply no object.
  built = &shape;
  EXPECT_EQ(0u, unknown.get(built));
  EXPECT_EQ(nullptr, built);
}
