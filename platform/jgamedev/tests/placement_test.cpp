// Placements read into a database: instances placed on their groups with their types, bad lines reported
// with their kind and line while the rest is placed, the listener's say on each instance, and a fresh process
// that finds what was placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedev_test_support.h"
#include "jgamedev/placement.h"
#include "jgamedev/schema.h"
#include "jkit_testing/child_process.h"
#include "jserver/concept.h"

namespace {

using GameDevTest::Report;
using J::Concept;
using J::Database;
using Listener = J::PlacementReaderListenerEd;

// Name of the environment variable that hands the path of the database to the child process. When
// it is not set, the child test skips itself.
constexpr char kChildDatabase[] = "JGAMEDEV_PLACEMENT_DATABASE";

class PlacementTest : public GameDevTest::GameDevFixture {
 protected:
  // The groups and the two types must exist before a test places anything, because an instance
  // line that names an unknown type or group is a data error. Each test starts with the groups
  // "hall" and "yard" and the types Guard and Crate.
  void SetUp() override {
    database_ = open("placed.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    ASSERT_TRUE(J::Group::create("hall", database_).valid());
    ASSERT_TRUE(J::Group::create("yard", database_).valid());
    listener_ = new GameDevTest::PlacementListener;
    readSchema("entity Guard\nentity Crate\n");
  }
  void TearDown() override { listener_->release(); }

  // The schema is released at once, yet the placements below find its types without being given a
  // schema. No listener is passed, so a bad line in the text would not be recorded in listener_.
  void readSchema(const std::string& text) {
    Net::ReadStream* stream = GameDevTest::readStreamOf(write("types.jgs", text));
    auto* reader = GameDevTest::create<GameDev::SchemaReader>(GameDev::kEntitiesClassId);
    GameDev::Schema* schema = nullptr;
    ASSERT_EQ(reader->readSchema(stream, nullptr, &schema), Com::kOk);
    schema->release();
    reader->release();
    stream->release();
  }

  // Passes no schema and an empty database handle, so the types come from what SetUp read. The
  // instances go where their groups are: the first test finds guard1 in database_.
  void place(const std::string& text) {
    Net::ReadStream* stream = GameDevTest::readStreamOf(write("level.jgp", text));
    ASSERT_NE(stream, nullptr);
    auto* placement = GameDevTest::create<GameDev::Placement>(GameDev::kPlacementClassId);
    // Bad lines do not change the result. They reach the listener only, so this holds for the
    // texts with errors too.
    EXPECT_EQ(placement->read(stream, nullptr, Database(), listener_), Com::kOk);
    placement->release();
    stream->release();
  }

  Database database_;
  GameDevTest::PlacementListener* listener_ = nullptr;
};

// Where the instance stands, as the concept of its group's name; empty when it is not placed.
std::string groupOf(const char* instance) {
  // An instance is a concept named by a fixed prefix and its own name: guard1 is looked up as
  // "_GameDev_EntityInstance$guard1".
  const Concept placed((std::string("_GameDev_EntityInstance$") + instance).c_str());
  J::Query facts = J::Query::create(placed, Concept("_GameDev_Group"));
  return facts.valid() ? std::string(facts.current().asConcept().object().name()) : std::string();
}

// Called in the test process and again in the child, so that both check the same facts.
void expectTheGuardsPlaced() {
  EXPECT_EQ(groupOf("guard1"), "hall");
  EXPECT_EQ(groupOf("guard2"), "yard");
  EXPECT_TRUE(Concept("_GameDev_EntityInstance$guard1").isa(Concept("_GameDev_EntityType$Guard")));
  EXPECT_TRUE(Concept("_GameDev_EntityType$Guard").isa(Concept("_GameDev_EntityType")));
}

TEST_F(PlacementTest, InstancesArePlacedOnTheirGroupsAndReadBackInAFreshProcess) {
  // The comment line is skipped, and a quoted group name means the same as a plain one.
  place("// the guards\ninstance guard1 Guard hall\ninstance guard2 Guard \"yard\"\n");
  EXPECT_TRUE(listener_->reports.empty());
  EXPECT_EQ(listener_->placedCount, 2);
  expectTheGuardsPlaced();
  EXPECT_TRUE(Database::find(Concept("_GameDev_EntityInstance$guard1")) == database_);
  // Gives up the fixture's handle before the child opens the same file. A result of 0 from the
  // child run is what counts as success.
  database_ = Database();
  EXPECT_EQ(JkitTesting::runTestsInChild("PlacementChild.*", {std::string(kChildDatabase) + "=" + file("placed.j")}),
            0);
}

// Run by the test above in a fresh process.
TEST(PlacementChild, ThePlacedInstancesReadBack) {
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  expectTheGuardsPlaced();
}

TEST_F(PlacementTest, EachBadLineIsReportedWithItsKindAndLineAndTheLinesAfterItArePlaced) {
  // A parse error is a line of the wrong form: too few or too many words, an unknown first word,
  // an open quote, a stray comment end. A data error is a well-formed line whose content does not
  // fit: an unknown type, an unknown group, or an instance name already used in the same text.
  const struct {
    const char* line;
    int kind;
  } cases[] = {
      {"instance crate1 Crate", Listener::kParseError},
      {"instance crate1 Crate hall extra", Listener::kParseError},
      {"place crate1 Crate hall", Listener::kParseError},
      {"instance \"crate1 Crate hall", Listener::kParseError},
      {"*/", Listener::kParseError},
      {"instance crate1 Barrel hall", Listener::kDataError},
      {"instance crate1 Crate cellar", Listener::kDataError},
      {"instance first Crate yard", Listener::kDataError},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.line);
    // The listener serves all the cases, so the reports of the case before must go. The placed
    // count needs no reset, as each finished call overwrites it.
    listener_->reports.clear();
    listener_->messages.clear();
    place(std::string("instance first Crate hall\n") + entry.line + "\ninstance last Crate yard\n");
    EXPECT_EQ(listener_->reports, (std::vector<Report>{{entry.kind, 2}})) << listener_->messages[0];
    EXPECT_EQ(listener_->placedCount, 2);
    EXPECT_EQ(groupOf("first"), "hall");
    EXPECT_EQ(groupOf("last"), "yard");
  }
}

TEST_F(PlacementTest, TheListenerMayLeaveAnInstanceOutAndAPlacementReadAgainChangesAnInstance) {
  // The refused instance is neither counted nor placed, so the count is 1 of 2 and its group reads
  // as empty.
  listener_->refused = "guard2";
  place("instance guard1 Guard hall\ninstance guard2 Guard yard\n");
  EXPECT_EQ(listener_->placedCount, 1);
  EXPECT_EQ(groupOf("guard2"), "");
  listener_->refused.clear();
  // A name used in an earlier text is no duplicate. The instance moves from the hall to the yard,
  // and its old type is withdrawn rather than kept beside the new one.
  place("instance guard1 Crate yard\n");
  EXPECT_EQ(groupOf("guard1"), "yard");
  EXPECT_TRUE(Concept("_GameDev_EntityInstance$guard1").isa(Concept("_GameDev_EntityType$Crate")));
  EXPECT_FALSE(Concept("_GameDev_EntityInstance$guard1").isa(Concept("_GameDev_EntityType$Guard")));
}

TEST_F(PlacementTest, ASchemaGivenIsTheOnlySourceOfTypes) {
  auto* schema = GameDevTest::create<GameDev::Schema>(GameDev::kSchemaClassId);
  Net::ReadStream* types = GameDevTest::readStreamOf(write("crates.jgs", "entity Crate\n"));
  ASSERT_EQ(schema->read(types, nullptr, 0), Com::kOk);
  types->release();
  Net::ReadStream* stream =
      GameDevTest::readStreamOf(write("level.jgp", "instance c1 Crate hall\ninstance g1 Guard hall\n"));
  auto* placement = GameDevTest::create<GameDev::Placement>(GameDev::kPlacementClassId);
  EXPECT_EQ(placement->read(stream, schema, Database(), listener_), Com::kOk);
  EXPECT_EQ(listener_->reports, (std::vector<Report>{{Listener::kDataError, 2}}));
  EXPECT_EQ(listener_->placedCount, 1);
  EXPECT_EQ(groupOf("c1"), "hall");
  placement->release();
  stream->release();
  schema->release();
}

TEST_F(PlacementTest, AStreamThatCannotBeReadFailsAndPlacesNothing) {
  auto* placement = GameDevTest::create<GameDev::Placement>(GameDev::kPlacementClassId);
  EXPECT_NE(placement->read(nullptr, nullptr, Database(), listener_), Com::kOk);
  // The count still has its first value, so finished was not called for the failed reading.
  EXPECT_EQ(listener_->placedCount, -1);
  placement->release();
}

}  // namespace
