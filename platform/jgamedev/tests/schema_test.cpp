// Schemas read from jnet file streams: their types, definitions, visuals and parts, the engine objects they
// name, bad lines reported with their kind and line while the rest is read, parents and types read twice, and
// types stored in a database that a fresh process finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedev_test_support.h"
#include "jgamedev/schema.h"
#include "jkit_testing/child_process.h"
#include "jkworld/media_assets.h"
#include "jkworld/media_geoms.h"
#include "jserver/concept.h"
#include "jserver/mesh.h"

namespace {

using GameDevTest::Report;
using J::Database;
using Listener = J::SchemaReaderListenerEd;

// Name of the environment variable that carries the path of the database to the child process.
constexpr char kChildDatabase[] = "JGAMEDEV_SCHEMA_DATABASE";

// Used by two tests. It covers both comment forms, one of them over two lines, a quoted name with
// a space, and a parent. The transform gives three numbers for the position, four for the
// orientation and three for the scale. In the animation line, "-" stands in the place of the clip
// and 3 is the segment.
const char kThreeTypes[] =
    "// doors and guards\n"
    "entity Door\n"
    "object front_door\n"
    "transform 1 2 3  0 0 0 1  2 2 2\n"
    "geometry door_mesh\n"
    "animation door_bundle open_anim - 3\n"
    "/* a guard stands\n"
    "   where it is placed */\n"
    "entity Guard\n"
    "entity \"Heavy Guard\" : Guard  // inherits nothing but its parent's parts\n"
    "geometry door_mesh\n";

class SchemaTest : public GameDevTest::GameDevFixture {
 protected:
  void SetUp() override {
    database_ = open("schema.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    listener_ = new GameDevTest::SchemaListener;
  }
  // A test that has released the schema itself must set schema_ to null, or it would be released
  // twice.
  void TearDown() override {
    if (schema_) schema_->release();
    listener_->release();
  }

  // Reads the text through the entities component, as the data shell does.
  void readThroughEntities(const std::string& text) {
    Net::ReadStream* stream = GameDevTest::readStreamOf(write("types.jgs", text));
    ASSERT_NE(stream, nullptr);
    auto* reader = GameDevTest::create<GameDev::SchemaReader>(GameDev::kEntitiesClassId);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->readSchema(stream, listener_, &schema_), Com::kOk);
    ASSERT_NE(schema_, nullptr);
    reader->release();
    stream->release();
  }

  // Reads the text into the schema object, as the viewer does.
  Com::Result readInto(GameDev::Schema* schema, const std::string& name, const std::string& text) {
    Net::ReadStream* stream = GameDevTest::readStreamOf(write(name, text));
    const Com::Result result = schema->read(stream, listener_, 0);
    stream->release();
    return result;
  }

  // Lists the types in the order of their index in schema_, which must be set. Each definition
  // comes with a reference that is dropped after its name is copied.
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (unsigned int i = 0; i < schema_->definitionCount(); ++i) {
      GameDev::EntityDefinition* definition = nullptr;
      EXPECT_EQ(schema_->definition(i, &definition), Com::kOk);
      found.emplace_back(definition->name());
      definition->release();
    }
    return found;
  }

  // Returns the scene visual with a reference of its own, so it outlives the definition released
  // here; the caller releases it.
  GameDev::Visual* visualOf(unsigned int index) {
    GameDev::EntityDefinition* definition = nullptr;
    EXPECT_EQ(schema_->definition(index, &definition), Com::kOk);
    GameDev::Visual* visual = nullptr;
    EXPECT_EQ(definition->visual(GameDev::EntityDefinition::kSceneVisual, &visual), Com::kOk);
    // Starts as a valid pointer so that the null check shows that the call for visual 2 clears its
    // output when it fails.
    GameDev::Visual* other = visual;
    EXPECT_NE(definition->visual(2, &other), Com::kOk);
    EXPECT_EQ(other, nullptr);
    definition->release();
    return visual;
  }

  Database database_;
  GameDevTest::SchemaListener* listener_ = nullptr;
  GameDev::Schema* schema_ = nullptr;
};

TEST_F(SchemaTest, ThreeTypesAreReadWithTheirPartsAndNameTheirEngineObjects) {
  // The group, the mesh and the bundle that the text names are stored under those names. The
  // animation "open_anim" is left out on purpose of the lookup below, which finds it invalid.
  ASSERT_TRUE(J::Group::create("front_door", database_).valid());
  GameDevTest::storeNamed<JtMesh>("door_mesh");
  GameDevTest::storeNamed<JtAnimationBundle>("door_bundle");
  readThroughEntities(kThreeTypes);
  EXPECT_TRUE(listener_->reports.empty()) << listener_->messages[0];
  EXPECT_EQ(names(), (std::vector<std::string>{"Door", "Guard", "Heavy Guard"}));
  // The listener hears of the types in the same order as the schema lists them.
  EXPECT_EQ(listener_->read, names());
  EXPECT_EQ(listener_->finishedWith, 3);

  GameDev::Visual* door = visualOf(0);
  GameDev::Transform* transform = nullptr;
  ASSERT_EQ(door->transform(&transform), Com::kOk);
  EXPECT_FALSE(transform->isIdentity());
  // The numbers come from the line "1 2 3  0 0 0 1  2 2 2": y is the second of the position, w the
  // last of the orientation, z the last of the scale.
  EXPECT_EQ(transform->position()->y, 2.0f);
  EXPECT_EQ(transform->orientation()->w, 1.0f);
  EXPECT_EQ(transform->scale()->z, 2.0f);
  transform->release();
  GameDev::GeometryPart* geometry = nullptr;
  // The parts are reached as further interfaces of the visual, each with a reference to release.
  ASSERT_EQ(door->queryInterface(GameDev::GeometryPart::iid, reinterpret_cast<void**>(&geometry)), Com::kOk);
  EXPECT_TRUE(geometry->geom() == J::Mesh::find("door_mesh"));
  geometry->release();
  GameDev::AnimationPart* animation = nullptr;
  ASSERT_EQ(door->queryInterface(GameDev::AnimationPart::iid, reinterpret_cast<void**>(&animation)), Com::kOk);
  EXPECT_TRUE(animation->animated() == J::AnimationBundle::find("door_bundle"));
  // No object named "open_anim" was stored and the clip was given as "-", so both are invalid. The
  // part exists all the same and keeps its segment.
  EXPECT_FALSE(animation->animation().valid());
  EXPECT_FALSE(animation->clip().valid());
  EXPECT_EQ(*animation->segment(), 3u);
  animation->release();
  door->release();

  GameDev::Visual* guard = visualOf(1);
  ASSERT_EQ(guard->transform(&transform), Com::kOk);
  // Guard has no transform line, and its visual still hands out a transform, which is the
  // identity.
  EXPECT_TRUE(transform->isIdentity());
  transform->release();
  // The variable holds its own address so that it is not null before the call. A part that the
  // text did not give must be answered with kNoInterface and a null pointer.
  void* part = &part;
  EXPECT_EQ(guard->queryInterface(GameDev::GeometryPart::iid, &part), Com::kNoInterface);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(guard->queryInterface(GameDev::AnimationPart::iid, &part), Com::kNoInterface);
  guard->release();

  // This component is made after the one that read the schema was released, and still finds the
  // types by name.
  auto* objects = GameDevTest::create<GameDev::EntityObjects>(GameDev::kEntitiesClassId);
  J::Object named;
  EXPECT_EQ(objects->engineObject("Door", named), Com::kOk);
  EXPECT_TRUE(named == J::Group::find("front_door"));
  // Guard is a known type without an object line, so there is nothing to return. The call must
  // also clear the group that the variable still holds from the lookup before.
  EXPECT_NE(objects->engineObject("Guard", named), Com::kOk);
  EXPECT_FALSE(named.valid());
  EXPECT_NE(objects->engineObject("Nobody", named), Com::kOk);
  objects->release();
}

TEST_F(SchemaTest, EachBadLineIsReportedWithItsKindAndLineAndTheTypesAfterItAreRead) {
  const struct {
    const char* line;
    int kind;
  } cases[] = {
      {"jump Door", Listener::kWrongStatement},
      {"*/ stray", Listener::kUnmatchedComments},
      {"entity", Listener::kWrongEntityStatement},
      {"entity A B", Listener::kWrongEntityStatement},
      {"entity \"Open", Listener::kWrongEntityStatement},
      {"entity Child : Missing", Listener::kParentEntityNotFound},
      {"entity First", Listener::kDuplicateEntityTypeName},
      {"transform 1 2 3", Listener::kWrongTransformStatement},
      {"transform 1 2 3 0 0 0 1 1 1 x", Listener::kWrongTransformStatement},
      {"transform 1 2 3 0 0 0 1 1 1 nan", Listener::kWrongTransformStatement},
      {"geometry", Listener::kWrongGeometryStatement},
      {"geometry a b", Listener::kWrongGeometryStatement},
      {"animation", Listener::kWrongAssetStatement},
      {"animation bundle anim clip -1", Listener::kWrongAssetStatement},
      {"object", Listener::kWrongAssetStatement},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.line);
    GameDevTest::SchemaListener* listener = new GameDevTest::SchemaListener;
    // Puts a fresh listener in the fixture for this case and keeps the original in the local
    // variable. The end of the loop releases the fresh one and restores the original, which
    // TearDown then releases.
    std::swap(listener, listener_);
    readThroughEntities(std::string("entity First\n") + entry.line + "\nentity Last\n");
    EXPECT_EQ(listener_->reports, (std::vector<Report>{{entry.kind, 2}}));
    const std::vector<std::string> read = names();
    ASSERT_FALSE(read.empty());
    // The type before the bad line must survive it, and reading must go on to the type after it.
    EXPECT_EQ(read.front(), "First");
    EXPECT_EQ(read.back(), "Last");
    // The next case overwrites schema_, so this reference has to go now. The null keeps TearDown
    // from releasing it again if the next reading fails.
    schema_->release();
    schema_ = nullptr;
    listener_->release();
    listener_ = listener;
  }
}

TEST_F(SchemaTest, AStatementOutsideAnEntityAndAnUnclosedCommentAreReported) {
  readThroughEntities("geometry g\nentity Kept\n\n/* never closed\nentity Lost\n");
  EXPECT_EQ(listener_->reports,
            (std::vector<Report>{{Listener::kWrongStatement, 1}, {Listener::kUnmatchedComments, 4}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Kept"}));
}

TEST_F(SchemaTest, ATextWithAByteOrderMarkAndWindowsLineEndsReadsClean) {
  // The literal is split after the byte order mark because the "e" of "entity" is a hexadecimal
  // digit and would otherwise be read as part of the last escape.
  readThroughEntities("\xEF\xBB\xBF" "entity Tree\r\ngeometry \"oak tree\"\r\n\r\nentity Bush\r\n");
  EXPECT_TRUE(listener_->reports.empty());
  EXPECT_EQ(names(), (std::vector<std::string>{"Tree", "Bush"}));
}

TEST_F(SchemaTest, ALineAfterABadEntityBelongsToNothing) {
  readThroughEntities("entity Broken : Missing\ngeometry g\nentity Whole\ngeometry h\n");
  EXPECT_EQ(listener_->reports, (std::vector<Report>{{Listener::kParentEntityNotFound, 1}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"Whole"}));
}

TEST_F(SchemaTest, AChildTakesItsParentsPartsAndNamesItsOwnObject) {
  GameDevTest::storeNamed<JtMesh>("base_mesh");
  ASSERT_TRUE(J::Group::create("child_group", database_).valid());
  // The child has no transform or geometry line, so the position z of 5 and the mesh found below
  // can only come from Base. The object line is its own.
  readThroughEntities("entity Base\ntransform 0 0 5 0 0 0 1 1 1 1\ngeometry base_mesh\n"
                      "entity Child : Base\nobject child_group\n");
  ASSERT_EQ(names(), (std::vector<std::string>{"Base", "Child"}));
  GameDev::Visual* child = visualOf(1);
  GameDev::Transform* transform = nullptr;
  ASSERT_EQ(child->transform(&transform), Com::kOk);
  EXPECT_EQ(transform->position()->z, 5.0f);
  transform->release();
  GameDev::GeometryPart* geometry = nullptr;
  ASSERT_EQ(child->queryInterface(GameDev::GeometryPart::iid, reinterpret_cast<void**>(&geometry)), Com::kOk);
  EXPECT_TRUE(geometry->geom() == J::Mesh::find("base_mesh"));
  geometry->release();
  child->release();
  auto* objects = GameDevTest::create<GameDev::EntityObjects>(GameDev::kEntitiesClassId);
  J::Object named;
  EXPECT_EQ(objects->engineObject("Child", named), Com::kOk);
  EXPECT_TRUE(named == J::Group::find("child_group"));
  objects->release();
}

// One schema takes three texts in turn. The name Crate comes up again in the second text, where
// the listener refuses, and in the third, where it agrees.
TEST_F(SchemaTest, ATypeReadBeforeIsReplacedOnlyWhenTheListenerSaysSo) {
  schema_ = GameDevTest::create<GameDev::Schema>(GameDev::kSchemaClassId);
  ASSERT_EQ(readInto(schema_, "first.jgs", "entity Crate\ngeometry small\n"), Com::kOk);
  ASSERT_EQ(readInto(schema_, "second.jgs", "entity Barrel\n\nentity Crate\ngeometry large\n"), Com::kOk);
  EXPECT_EQ(listener_->asked, (std::vector<std::string>{"Crate"}));
  EXPECT_EQ(listener_->reports, (std::vector<Report>{{Listener::kDuplicateEntityTypeName, 3}}));
  EXPECT_EQ(listener_->finishedWith, 2);
  listener_->replace = true;
  ASSERT_EQ(readInto(schema_, "third.jgs", "entity Crate\ngeometry huge\n"), Com::kOk);
  // The replaced type keeps its place at index 0, and the agreed replacement adds no report to the
  // one from before.
  EXPECT_EQ(names(), (std::vector<std::string>{"Crate", "Barrel"}));
  EXPECT_EQ(listener_->reports.size(), 1u);
  EXPECT_NE(schema_->read(nullptr, listener_, 0), Com::kOk);
  GameDev::EntityDefinition* beyond = nullptr;
  // The schema holds two types, so index 2 is the first one past the end.
  EXPECT_NE(schema_->definition(2, &beyond), Com::kOk);
  EXPECT_EQ(beyond, nullptr);
}

TEST_F(SchemaTest, StoredTypesAreFoundByAFreshProcess) {
  ASSERT_TRUE(J::Group::create("front_door", database_).valid());
  readThroughEntities(kThreeTypes);
  // Given an empty database handle, the types go to database_, as the lookup of the Door concept
  // below shows. A result of 0 is success.
  EXPECT_EQ(schema_->store(Database()), 0u);
  const J::Concept door("_GameDev_EntityType$Door");
  ASSERT_TRUE(door.valid());
  EXPECT_TRUE(Database::find(door) == database_);
  EXPECT_TRUE(door.isa(J::Concept("_GameDev_EntityType")));
  // Storing twice must not pile up facts: the query below may find only one definition for Door.
  EXPECT_EQ(schema_->store(Database()), 0u);
  J::Query definitions = J::Query::create(door, J::Concept("_GameDev_Definition"));
  ASSERT_TRUE(definitions.valid());
  definitions.next();
  EXPECT_FALSE(definitions.valid()) << "a type stored again replaces its definition";
  // The schema and the database handle are both dropped before the child opens the file, so the
  // child works from the stored types alone.
  schema_->release();
  schema_ = nullptr;
  database_ = Database();
  EXPECT_EQ(JkitTesting::runTestsInChild("SchemaChild.*", {std::string(kChildDatabase) + "=" + file("schema.j")}), 0);
}

// Run by the test above in a fresh process, which has read no schema.
TEST(SchemaChild, TheStoredTypesNameTheirObjects) {
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  // No schema is read in this process, so Door and the group it names can only come from the
  // opened database.
  auto* objects = GameDevTest::create<GameDev::EntityObjects>(GameDev::kEntitiesClassId);
  J::Object named;
  EXPECT_EQ(objects->engineObject("Door", named), Com::kOk);
  EXPECT_TRUE(named == J::Group::find("front_door"));
  // The name with a space is stored as it was written, without its quotes.
  EXPECT_TRUE(J::Concept("_GameDev_EntityType$Heavy Guard").valid());
  objects->release();
}

}  // namespace
