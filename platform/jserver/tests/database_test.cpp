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
#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

const char* const kChildDatabase = "JSERVER_TEST_DATABASE";

using J::Database;

class DatabaseTest : public JServerTest::DatabaseFixture {};

TEST_F(DatabaseTest, EachAccessOpensAsStated) {
  {
    Database created = open("made.j", Database::kReadModifyCreate);
    ASSERT_TRUE(created.valid());
    EXPECT_EQ(created.access(), Database::kReadModifyCreate);
    EXPECT_EQ(std::string(created.name()), file("made.j"));
    EXPECT_EQ(created.save(), 0u);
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
  EXPECT_EQ(second.access(), Database::kReadModifyCreate);
}

TEST_F(DatabaseTest, MissesAndCorruptFilesGiveInvalidHandlesAndALogLine) {
  {
    std::ofstream garbage(file("corrupt.j"), std::ios::binary);
    garbage << std::string(4096, 'x');
  }
  struct Case {
    const char* name;
    unsigned int access;
  } cases[] = {{"missing.j", Database::kReadModify}, {"missing.j", Database::kRead},
               {"corrupt.j", Database::kRead}, {"corrupt.j", Database::kReadModify},
               {"any.j", 0}, {"any.j", 4}};
  for (const Case& c : cases) {
    log_.errors->lines.clear();
    EXPECT_FALSE(open(c.name, c.access).valid()) << c.name << " " << c.access;
    EXPECT_TRUE(StoreTest::LogCapture::mentions(log_.errors->lines, "Cannot open database " + file(c.name)))
        << c.name << " " << c.access;
  }
  EXPECT_FALSE(Database::open(nullptr, Database::kRead).valid());
  std::ifstream missing(file("missing.j"));
  EXPECT_FALSE(missing.good());
}

TEST_F(DatabaseTest, ReleasingTheLastHandleUnmountsAndItsObjectsAnswerInvalid) {
  J::Group kept;
  {
    Database database = open("gone.j", Database::kReadModifyCreate);
    kept = J::Group::create("root", database);
    ASSERT_TRUE(kept.valid());
    EXPECT_TRUE(kept.database() == database);
  }
  EXPECT_FALSE(kept.valid());
  EXPECT_EQ(std::string(kept.name()), "");
  EXPECT_FALSE(J::Group::find("root").valid());
  Database again = open("gone.j", Database::kRead);
  EXPECT_TRUE(J::Group::find("root", again).valid());
}

TEST_F(DatabaseTest, ChangesToAReadOnlyDatabaseNeverReachItsFile) {
  {
    Database database = open("viewed.j", Database::kReadModifyCreate);
    ASSERT_TRUE(J::Group::create("root", database).valid());
  }
  const std::vector<char> before = JServerTest::bytesOf(file("viewed.j"));
  {
    Database database = open("viewed.j", Database::kRead);
    J::Group root = J::Group::find("root", database);
    ASSERT_TRUE(root.valid());
    JtOIDRef<JtMover> mover;
    JtMover::findByName("root", mover);
    JtProtector<JtMover> pinned(mover.demand());
    ASSERT_TRUE(pinned.valid());
    pinned->modified(true);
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
    EXPECT_EQ(J::Concept(root).let(speed, J::ConceptValue(12)), 0u);
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("DatabaseChild.*", {std::string(kChildDatabase) + "=" + file("kept.j")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(DatabaseChild, TheObjectsAndFactsReadBack) {
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  J::Group root = J::Group::find("root", database);
  ASSERT_TRUE(root.valid());
  EXPECT_EQ(root.type(), J::Group::classType());
  EXPECT_TRUE(root.isPersistent());
  J::Query speed = J::Query::create(J::Concept(root), J::Concept::find("speed"));
  ASSERT_TRUE(speed.valid());
  EXPECT_EQ(speed.current().kind(), J::ConceptValue::kInt);
  EXPECT_EQ(speed.current().asInt(), 12);
}

}  // namespace
