// The entity service with a factory of the test's: asked once for every engine object that a type read in the
// process names, its entities shown at once standing in the object's group and hidden when the service is
// given another factory or released; and the animation targets keeping what they are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedev_test_support.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/entity_service.h"
#include "jgamedev/schema.h"
#include "jkworld/media_geoms.h"

namespace {

using J::Database;

// One log for the entities and the factory together, so the tests can compare the order of calls
// across objects. It outlives a test and is cleared in SetUp.
std::vector<std::string> events;

// Writes down what the service does to it. The destructor writes too, which makes the moment when
// the last reference goes visible in the log.
class RecordingEntity : public Com::ComObject<J::Entity> {
 public:
  explicit RecordingEntity(const std::string& name) : name_(name) {}
  ~RecordingEntity() override { events.push_back("freed " + name_); }

  void attach(GameDev::EntityInstance* instance) override {
    events.push_back("attached " + name_ + " as " + instance->typeName());
  }
  bool show(GameDev::EntityInstance* instance) override {
    J::Object group;
    // A failed call is an expected outcome here, for an object that stands in no group; the
    // group's name is read only after success.
    const bool standing = !Com::failed(instance->group(group));
    events.push_back("shown " + name_ + (standing ? " in " + std::string(group.name()) : " in no group"));
    return true;
  }
  void hide(GameDev::EntityInstance*) override { events.push_back("hidden " + name_); }
  // Moves and property changes leave no event, so these tests would not notice them.
  void move(GameDev::EntityInstance*, const Maths::Vec3<float>&, const Maths::Quat4f&) override {}
  void propertyChanged(GameDev::EntityInstance*, const char*, const char*) override {}

 private:
  std::string name_;
};

// Hands out a new entity for an object and keeps no pointer to it, so a "freed" event shows that
// the service gave up its reference.
class RecordingFactory : public Com::ComObject<J::EntityFactory> {
 public:
  Com::Result createEntity(const J::Object& object, J::Entity** entity) override {
    const std::string name(object.name());
    // Logged before the decision, so a refused object still shows up as asked.
    events.push_back("asked " + name);
    *entity = name == refused ? nullptr : new RecordingEntity(name);
    return *entity ? Com::kOk : static_cast<Com::Result>(0x80000000u);
  }
  Com::Result entityDropped(const J::Object& object) override {
    events.push_back("dropped " + std::string(object.name()));
    return Com::kOk;
  }

  // The object name to refuse. It has to be set before the service gets the factory, because the
  // asking happens inside setEntityFactory.
  std::string refused;
};

class EntityServiceTest : public GameDevTest::GameDevFixture {
 protected:
  void SetUp() override {
    events.clear();
    database_ = open("scene.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  // Reads the types through a real schema object and releases it at once; the service must still
  // find them afterwards. The tests call this before they set a factory.
  void readSchema(const std::string& text) {
    Net::ReadStream* stream = GameDevTest::readStreamOf(write("types.jgs", text));
    auto* schema = GameDevTest::create<GameDev::Schema>(GameDev::kSchemaClassId);
    ASSERT_EQ(schema->read(stream, nullptr, 0), Com::kOk);
    schema->release();
    stream->release();
  }

  Database database_;
};

// Five types name four objects. "tower" is named twice but asked for once, under its first type
// Sentry, so Bowman brings no event. "nowhere" was not created and is not asked for.
TEST_F(EntityServiceTest, TheFactoryIsAskedOncePerNamedObjectAndItsEntitiesAreShownAndHidden) {
  ASSERT_TRUE(J::Group::create("gate", database_).valid());
  ASSERT_TRUE(J::Group::create("tower", database_).valid());
  // A stored mesh rather than a group: the service finds it by name, but its entity is shown in no
  // group.
  GameDevTest::storeNamed<JtMesh>("rock");
  readSchema("entity Gate\nobject gate\nentity Sentry\nobject tower\nentity Bowman\nobject tower\n"
             "entity Rock\nobject rock\nentity Ghost\nobject nowhere\n");
  auto* service = GameDevTest::create<GameDev::EntityService>(GameDev::kEntityServiceClassId);
  ASSERT_NE(service, nullptr);
  auto* factory = new RecordingFactory;
  ASSERT_EQ(service->setEntityFactory(factory), Com::kOk);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "asked gate", "attached gate as Gate", "shown gate in gate",
                        "asked tower", "attached tower as Sentry", "shown tower in tower",
                        "asked rock", "attached rock as Rock", "shown rock in no group"}));
  // From here on the log holds just what releasing the service causes.
  events.clear();
  EXPECT_EQ(service->release(), 0u);
  // One object is hidden, freed and dropped before the next is touched, in the order in which they
  // were shown.
  EXPECT_EQ(events, (std::vector<std::string>{"hidden gate", "freed gate", "dropped gate",
                                              "hidden tower", "freed tower", "dropped tower",
                                              "hidden rock", "freed rock", "dropped rock"}));
  // The test's own reference is the last one, so the service has let go of the factory.
  EXPECT_EQ(factory->release(), 0u);
}

// The first factory refuses "mill", so the change of factory must hide and drop "well" alone, and
// the second factory must still be asked for both.
TEST_F(EntityServiceTest, AnotherFactoryHidesTheEntitiesOfTheFirstAndARefusedObjectHasNone) {
  ASSERT_TRUE(J::Group::create("well", database_).valid());
  ASSERT_TRUE(J::Group::create("mill", database_).valid());
  readSchema("entity Well\nobject well\nentity Mill\nobject mill\n");
  auto* service = GameDevTest::create<GameDev::EntityService>(GameDev::kEntityServiceClassId);
  auto* first = new RecordingFactory;
  first->refused = "mill";
  service->setEntityFactory(first);
  auto* second = new RecordingFactory;
  // Clears what the first factory logged, including its refusal of "mill".
  events.clear();
  service->setEntityFactory(second);
  // The first factory's entity is gone completely before the second is asked for anything.
  EXPECT_EQ(events, (std::vector<std::string>{"hidden well", "freed well", "dropped well",
                                              "asked well", "attached well as Well", "shown well in well",
                                              "asked mill", "attached mill as Mill", "shown mill in mill"}));
  EXPECT_EQ(first->release(), 0u);
  events.clear();
  // Null is a valid argument: it takes the entities down and puts none in their place.
  service->setEntityFactory(nullptr);
  // Hidden, freed and dropped for "well" and for "mill" make six.
  EXPECT_EQ(events.size(), 6u);
  EXPECT_EQ(second->release(), 0u);
  EXPECT_EQ(service->release(), 0u);
}

TEST_F(EntityServiceTest, TheAnimationTargetsKeepWhatTheyAreGiven) {
  J::Group door = J::Group::create("door", database_);
  J::Group hinge = J::Group::create("hinge", database_);
  auto* marker = GameDevTest::create<GameDev::MarkerAnimationTarget>(GameDev::kMarkerAnimationTargetClassId);
  J::Object animated;
  // Before setUp there is nothing to give back, so the call has to fail.
  EXPECT_NE(marker->animated(animated), Com::kOk);
  EXPECT_NE(marker->setUp(J::Object(), J::Object(), J::Clip()), Com::kOk);
  // An object to animate is required, as the line above shows, but an empty clip is accepted and
  // comes back as an invalid one.
  EXPECT_EQ(marker->setUp(door, hinge, J::Clip()), Com::kOk);
  EXPECT_EQ(marker->playSegment(2), Com::kOk);
  EXPECT_EQ(marker->animated(animated), Com::kOk);
  EXPECT_TRUE(animated == door);
  EXPECT_TRUE(marker->animation() == hinge);
  EXPECT_FALSE(marker->clip().valid());
  EXPECT_EQ(marker->segment(), 2u);
  marker->release();

  auto* heart = GameDevTest::create<GameDev::HeartAnimationTarget>(GameDev::kHeartAnimationTargetClassId);
  EXPECT_FALSE(heart->attachedTo().valid());
  EXPECT_NE(heart->attach(J::Object()), Com::kOk);
  EXPECT_EQ(heart->attach(door), Com::kOk);
  EXPECT_EQ(heart->addMarkup("hand", 4), Com::kOk);
  // Markups keep the order in which they were added and count from 0: index 1 below is "foot" with
  // 7, and index 2 is past the end and gives false.
  EXPECT_EQ(heart->addMarkup("foot", 7), Com::kOk);
  EXPECT_TRUE(heart->attachedTo() == door);
  ASSERT_EQ(heart->markupCount(), 2u);
  const char* name = nullptr;
  int index = 0;
  EXPECT_TRUE(heart->markup(1, &name, &index));
  EXPECT_STREQ(name, "foot");
  EXPECT_EQ(index, 7);
  EXPECT_FALSE(heart->markup(2, &name, &index));
  heart->release();
}

}  // namespace
