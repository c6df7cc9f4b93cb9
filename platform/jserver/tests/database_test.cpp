// Databases: each access mounts as it says, misses and corrupt files give invalid handles with a log line, a
// mounted file opens as the same database, a read-only file stays byte-identical whatever changes in memory,
// and what access 3 made is seen by a fresh process once the last handle was released.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "jkit_testing/child_process.h"
#include "jkstore/oid_ref.h"
#include "jkworld/mover.h"
#include "jmaths/maths_manager.h"
#include "jserver/clump.h"
#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

// Environment variable through which the parent test hands the path of the database file to the
// child process.
const char* const kChildDatabase = "JSERVER_TEST_DATABASE";

using J::Database;
using Vec3 = Maths::Vec3<float>;

// A maths engine of its own for one test, put back on leaving even through a failed assertion.
class OwnMathsEngine {
 public:
  // engine_ is already built when its address is given to exchange, because members are
  // initialised in the order of their declaration and engine_ stands before previous_.
  OwnMathsEngine() : previous_(JFastMaths::MathsManager::exchange(&engine_)) {}
  // The destructor body runs before the members are destroyed, so the earlier manager is back in
  // place by the time engine_ goes away.
  ~OwnMathsEngine() { JFastMaths::MathsManager::exchange(previous_); }
  // A copy would put previous_ back a second time on its own destruction, so copying is ruled out.
  OwnMathsEngine(const OwnMathsEngine&) = delete;
  OwnMathsEngine& operator=(const OwnMathsEngine&) = delete;

  // The free slots of the first page of stored matrices (handles are page x 256 + entry; each group keeps
  // its world matrix there).
  unsigned int freeSlotsOfTheFirstPage() {
    // Counts by filling: it takes matrices until a handle of 256 or more shows that the first page
    // has no slot left, then gives them all back. The count therefore leaves the engine with as
    // many free slots as before.
    std::vector<JFastMaths::MatrixHandle> taken;
    while (taken.empty() || taken.back() < 256) taken.push_back(engine_.allocMatrix());
    for (const JFastMaths::MatrixHandle handle : taken) engine_.freeMatrix(handle);
    // The last handle lies beyond the first page and is not counted. With 250 free slots, 251
    // handles are taken and 250 is returned; with none free, the first handle is already past the
    // page and the result is 0.
    return static_cast<unsigned int>(taken.size() - 1);
  }

 private:
  // Must stay declared before previous_, whose initialiser installs this engine.
  JFastMaths::GenericMathsManager engine_;
  JFastMaths::MathsManager* const previous_;
};

// Two zones behind a portal pair, with groups in both and an instance on one of them.
void buildTwoZones(const Database& database) {
  // The handles made here end with the function while the objects stay in the database, so callers
  // find them again by name. A failed ASSERT in here returns from this function alone, not from
  // the calling test.
  const J::Zone hall = J::Zone::create("hall", database);
  const J::Zone yard = J::Zone::create("yard", database);
  // The four corners lie in the plane x = 0, two units wide and two high, which fits the direction
  // (1, 0, 0) passed to setPolygon.
  const Vec3 square[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}};
  J::Portal door = J::Portal::create("door", database);
  ASSERT_EQ(door.setPolygon(4, square, Vec3(1.0f, 0.0f, 0.0f)), 0u);
  // Each group hangs under the root of its own zone, so the portal instances made on them below
  // stand on opposite sides of the door.
  const J::Group hallSide = J::Group::create("hallSide", hall.root(), database);
  const J::Group yardSide = J::Group::create("yardSide", yard.root(), database);
  const J::Group lamp = J::Group::create("lamp", hallSide, database);
  const J::Region trigger = J::Region::create("trigger", Maths::Box3f(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f)),
                                              database);
  ASSERT_TRUE(J::Instance::create("triggered", trigger, lamp, database).valid());
  J::PortalInstance toYard = J::PortalInstance::create("toYard", door, hallSide, database);
  J::PortalInstance toHall = J::PortalInstance::create("toHall", door, yardSide, database);
  // The link is set once in each direction. The two instances then refer to each other, which
  // gives the closing tests objects whose references form a ring.
  ASSERT_EQ(toYard.setNeighbour(toHall), 0u);
  ASSERT_EQ(toHall.setNeighbour(toYard), 0u);
}

class DatabaseTest : public JServerTest::DatabaseFixture {};

TEST_F(DatabaseTest, EachAccessOpensAsStated) {
  {
    // Each access has a block of its own, so its handle is released before the next open. With a
    // handle still held, the next open would return the mounted database with its first access.
    Database created = open("made.j", Database::kReadModifyCreate);
    ASSERT_TRUE(created.valid());
    EXPECT_EQ(created.access(), Database::kReadModifyCreate);
    EXPECT_EQ(std::string(created.name()), file("made.j"));
    EXPECT_EQ(created.save(), 0u);
    // Made after save, so finding root in the next block shows that releasing the last handle also
    // writes what changed since.
    EXPECT_TRUE(J::Group::create("root", created).valid());
  }
  {
    Database modified = open("made.j", Database::kReadModify);
    ASSERT_TRUE(modified.valid());
    EXPECT_EQ(modified.access(), Database::kReadModify);
    EXPECT_TRUE(J::Group::find("root", modified).valid());
  }
  Database read = open("made.j", Database::kRead);
  ASSERT_TRUE(read.valid());
  EXPECT_EQ(read.access(), Database::kRead);
  // A read-only mount refuses both saving and creating, yet look-ups still work, even without
  // naming the database.
  EXPECT_NE(read.save() & 0x80000000u, 0u);
  EXPECT_FALSE(J::Group::create("another", read).valid());
  EXPECT_TRUE(J::Group::find("root").valid());
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(DatabaseTest, AMountedFileOpensAsTheSameDatabase) {
  Database first = open("twice.j", Database::kReadModifyCreate);
  Database second = open("twice.j", Database::kRead);
  ASSERT_TRUE(first.valid());
  EXPECT_TRUE(first == second);
  // The second open asks for kRead but joins the existing mount, which keeps the access it was
  // opened with.
  EXPECT_EQ(second.access(), Database::kReadModifyCreate);
}

TEST_F(DatabaseTest, MissesAndCorruptFilesGiveInvalidHandlesAndALogLine) {
  {
    // The stream closes at the end of this block, so all 4096 bytes are in the file before the
    // database tries to read it.
    std::ofstream garbage(file("corrupt.j"), std::ios::binary);
    garbage << std::string(4096, 'x');
  }
  // Name and access of each open that has to fail: files that do not exist, a file of plain x
  // characters, and the accesses 0 and 4, which are not accepted for any name.
  struct Case {
    const char* name;
    unsigned int access;
  } cases[] = {{"missing.j", Database::kReadModify}, {"missing.j", Database::kRead},
               {"corrupt.j", Database::kRead}, {"corrupt.j", Database::kReadModify},
               {"any.j", 0}, {"any.j", 4}};
  for (const Case& c : cases) {
    // Cleared for each case, so the expected line cannot be one left over from the case before.
    log_.errors->lines.clear();
    EXPECT_FALSE(open(c.name, c.access).valid()) << c.name << " " << c.access;
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "Cannot open database " + file(c.name)))
        << c.name << " " << c.access;
  }
  EXPECT_FALSE(Database::open(nullptr, Database::kRead).valid());
  // The failed opens must not have left a file behind under that name.
  std::ifstream missing(file("missing.j"));
  EXPECT_FALSE(missing.good());
}

TEST_F(DatabaseTest, ReleasingTheLastHandleUnmountsAndItsObjectsAnswerInvalid) {
  // Declared outside the block so that it outlives the database handle. An object handle does not
  // keep its database mounted.
  J::Group kept;
  {
    Database database = open("gone.j", Database::kReadModifyCreate);
    kept = J::Group::create("root", database);
    ASSERT_TRUE(kept.valid());
    EXPECT_TRUE(kept.database() == database);
  }
  EXPECT_FALSE(kept.valid());
  // The handle can still be called after the unmount: it answers with an empty name and does not
  // reach for the object that is gone.
  EXPECT_EQ(std::string(kept.name()), "");
  EXPECT_FALSE(J::Group::find("root").valid());
  // The group was written on release although the test did not call save.
  Database again = open("gone.j", Database::kRead);
  EXPECT_TRUE(J::Group::find("root", again).valid());
}

TEST_F(DatabaseTest, ClosingADatabaseFreesItsZonesGroupsAndInstances) {
  // Installed before the database is opened, so the world matrices of its groups come from this
  // engine and its free slots tell whether they were returned.
  OwnMathsEngine engine;
  const unsigned int before = engine.freeSlotsOfTheFirstPage();
  {
    const Database made = open("zones.j", Database::kReadModifyCreate);
    buildTwoZones(made);
    // Shows that the mounted groups do occupy slots. Without this, the equality after closing
    // would also hold if no matrix had come from this engine.
    EXPECT_LT(engine.freeSlotsOfTheFirstPage(), before);
  }
  EXPECT_EQ(engine.freeSlotsOfTheFirstPage(), before) << "the world matrices of the groups are given back";
  {
    const Database loaded = open("zones.j", Database::kReadModify);
    // The same comparison is now made for objects that come from the file instead of being created
    // in memory.
    const J::Group lamp = J::Group::find("lamp", loaded);
    ASSERT_TRUE(lamp.valid());
    // The link between the portal instances has to survive the file too, as it is read here
    // through objects found by name.
    EXPECT_TRUE(J::PortalInstance::find("toYard", loaded).neighbour() == J::PortalInstance::find("toHall", loaded));
  }
  EXPECT_EQ(engine.freeSlotsOfTheFirstPage(), before) << "and so are those of the groups loaded again";
}

TEST_F(DatabaseTest, ClosingADatabaseFreesTheZonesThatTheWorldHadInScope) {
  OwnMathsEngine engine;
  const unsigned int before = engine.freeSlotsOfTheFirstPage();
  {
    const Database made = open("zones.j", Database::kReadModifyCreate);
    buildTwoZones(made);
    ::testing::internal::CaptureStdout();
    // clumps is declared after made and so is released first. What is printed while they are built
    // is captured and thrown away.
    const J::List clumps = J::Clump::buildClumps(J::Scope::create(J::Zone::find("hall", made).root(), 1));
    ::testing::internal::GetCapturedStdout();
    // A build that found nothing would leave nothing in scope, and the check after closing would
    // prove little.
    EXPECT_GT(clumps.size(), 0u);
  }
  EXPECT_EQ(engine.freeSlotsOfTheFirstPage(), before);
}

TEST_F(DatabaseTest, ChangesToAReadOnlyDatabaseNeverReachItsFile) {
  {
    Database database = open("viewed.j", Database::kReadModifyCreate);
    ASSERT_TRUE(J::Group::create("root", database).valid());
  }
  // Read after the block above has released its handle, so these are the bytes as the first mount
  // left them.
  const std::vector<char> before = JServerTest::bytesOf(file("viewed.j"));
  {
    Database database = open("viewed.j", Database::kRead);
    J::Group root = J::Group::find("root", database);
    ASSERT_TRUE(root.valid());
    // Goes past the handle to the world's own object of that name. The protector holds it while
    // the test works on it.
    JtOIDRef<JtMover> mover;
    JtMover::findByName("root", mover);
    JtProtector<JtMover> pinned(mover.demand());
    ASSERT_TRUE(pinned.valid());
    // Marks the object as changed, so there is something that closing the database could write
    // back.
    pinned->modified(true);
    // Renaming works in memory under read access, whereas creating an object and saving are
    // refused.
    EXPECT_EQ(root.rename("moved"), 0u);
    EXPECT_TRUE(J::Group::find("moved") == root);
    EXPECT_FALSE(J::Concept::create("fresh", J::Concept(), database).valid());
    EXPECT_NE(database.save() & 0x80000000u, 0u);
  }
  EXPECT_EQ(JServerTest::bytesOf(file("viewed.j")), before);
}

TEST_F(DatabaseTest, AFreshProcessSeesWhatAccess3MadeOnceTheLastHandleWasReleased) {
  {
    Database database = open("kept.j", Database::kReadModifyCreate);
    J::Group root = J::Group::create("root", database);
    ASSERT_TRUE(root.valid());
    J::Concept speed = J::Concept::create("speed", J::Concept(), database);
    ASSERT_TRUE(speed.valid());
    // The fact hangs on the concept of the group and not on the group handle, and the child
    // process asks for it the same way.
    EXPECT_EQ(J::Concept(root).let(speed, J::ConceptValue(12)), 0u);
  }
  // The block above must have ended first: the file is complete only once the last handle is
  // released. The result 0 means that the child's test run succeeded.
  EXPECT_EQ(JkitTesting::runTestsInChild("DatabaseChild.*", {std::string(kChildDatabase) + "=" + file("kept.j")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(DatabaseChild, TheObjectsAndFactsReadBack) {
  const char* path = getenv(kChildDatabase);
  // In an ordinary run of all tests the variable is not set, and there is no file to read.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  J::Group root = J::Group::find("root", database);
  ASSERT_TRUE(root.valid());
  EXPECT_EQ(root.type(), J::Group::classType());
  EXPECT_TRUE(root.isPersistent());
  // Only the path came across from the parent, so both the group and the key of the fact are
  // looked up again by name.
  J::Query speed = J::Query::create(J::Concept(root), J::Concept::find("speed"));
  ASSERT_TRUE(speed.valid());
  EXPECT_EQ(speed.current().kind(), J::ConceptValue::kInt);
  EXPECT_EQ(speed.current().asInt(), 12);
}

}  // namespace
