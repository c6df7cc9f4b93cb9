// Entity markers through the jgamedev library: schema files read into the schema object, the map from the
// engine objects that types name to their visuals, the factory's refusal of objects without a type, and the
// groups, instances and animation copies that showing a marker makes and hiding destroys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "jkit_testing/config_environment.h"
#include "jserver/animation.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "jserver/playback.h"
#include "jserver/region.h"
#include "jserver/zone.h"
#include "jserver_test_support.h"
#include "jview/entity_marker.h"
#include "jview/entity_types.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using JServerHelpers::EntityMarker;
using Vec3 = Maths::Vec3<float>;

// Four cases: Gate has every part, Ghost names an object that is not in the database, Post has
// only a transform, and Stone has only its object. A transform line gives the position, then the
// rotation as a quaternion, then the scale.
constexpr char kSchema[] = R"(// The yard's entities.
entity Gate
object front
transform 1 2 3  0 0 0 1  2 2 2
geometry crate
animation gate_bundle swing

entity Ghost
object nowhere

entity Post
object bare_post
transform 0 1 0  0 0 0 1  1 1 1

entity Stone
object plain_post
)";

void expectEqual(const Vec3& actual, const Vec3& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// An entity standing in a group.
class Standing : public Com::ComObject<GameDev::EntityInstance> {
 public:
  explicit Standing(J::Object group) : group_(std::move(group)) {}
  const char* typeName() override { return "test"; }
  Com::Result group(J::Object& group) override {
    group = group_;
    return Com::kOk;
  }

 private:
  J::Object group_;
};

class EntityMarkerTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("yard.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    const J::Zone yard = J::Zone::create("yard", database_);
    front_ = J::Group::create("front", yard.root(), database_);
    // The hinge is the front's only child before a marker is shown, so the front's child counts
    // start from 1.
    hinge_ = J::Group::create("hinge", front_, database_);
    barePost_ = J::Group::create("bare_post", yard.root(), database_);
    plainPost_ = J::Group::create("plain_post", yard.root(), database_);
    crate_ = J::Region::create("crate", Maths::Box3f(-1, -1, -1, 1, 1, 1), database_);
    swing_ = J::Animation::create("swing", database_);
    bundle_ = J::AnimationBundle::create("gate_bundle", database_);
    // The stored entry, the hinge from track 0 on, is what the copy made for a marker must repeat.
    bundle_.addEntry(hinge_, 0);
    ASSERT_EQ(JServerHelpers::readSchemaFile(write("yard.jgs", kSchema).c_str(), schema_), Com::kOk);
    ASSERT_NE(schema_, nullptr);
    // Comes after the objects have been created, because a type is mapped only if the object it
    // names exists.
    JServerHelpers::visualiseSchema(*schema_);
  }
  void TearDown() override {
    // The types are freed before the schema they were made from. The schema can still be null
    // here, since the tear-down also runs when an assertion in the set-up has failed.
    JServerHelpers::freeEntityTypes();
    if (schema_) schema_->release();
  }

  std::string write(const std::string& name, const char* text) {
    const std::string path = file(name);
    // The temporary stream is closed at the end of this statement, so the file is complete when it
    // is read.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A marker made by the factory for the object.
  EntityMarker* markerOf(const J::Object& object) {
    // Stays null if the factory refuses the object. Otherwise the marker comes with a reference
    // that the test has to release.
    J::Entity* entity = nullptr;
    EXPECT_EQ(factory_.createEntity(object, &entity), Com::kOk);
    return static_cast<EntityMarker*>(entity);
  }

  GameDev::Schema* schema_ = nullptr;
  JServerHelpers::MyEntityFactory factory_;
  J::Database database_;
  J::Group front_;
  J::Group hinge_;
  J::Group barePost_;
  J::Group plainPost_;
  J::Region crate_;
  J::Animation swing_;
  J::AnimationBundle bundle_;
};

TEST_F(EntityMarkerTest, TypesNamingObjectsAreMappedAndTheFactoryRefusesTheRest) {
  // Front, bare_post and plain_post are mapped.
  EXPECT_EQ(JServerHelpers::entityTypeCount(), 3u) << "Ghost names nothing";
  EXPECT_NE(JServerHelpers::entityVisual(front_), nullptr);
  J::Entity* entity = nullptr;
  // The hinge is in the scene but no type names it; it is refused with the same code as an empty
  // object.
  EXPECT_EQ(factory_.createEntity(hinge_, &entity), static_cast<Com::Result>(0x80000000u));
  EXPECT_EQ(entity, nullptr);
  EXPECT_EQ(factory_.createEntity(J::Object(), &entity), static_cast<Com::Result>(0x80000000u));

  EntityMarker* marker = markerOf(front_);
  ASSERT_NE(marker, nullptr);
  void* asked = nullptr;
  EXPECT_EQ(marker->queryInterface(J::Entity::iid, &asked), Com::kOk);
  // The query took a second reference, so one is left after this release.
  EXPECT_EQ(marker->release(), 1u);
  // asked still holds the marker from the first query, so the null below shows that a refused
  // query clears it.
  EXPECT_EQ(marker->queryInterface(J::EntityFactory::iid, &asked), Com::kNoInterface);
  EXPECT_EQ(asked, nullptr);
  marker->release();

  JServerHelpers::freeEntityTypes();
  EXPECT_EQ(JServerHelpers::entityTypeCount(), 0u);
  // The front had a type before; with the map empty, the factory refuses it as well.
  EXPECT_EQ(factory_.createEntity(front_, &entity), static_cast<Com::Result>(0x80000000u));
}

TEST_F(EntityMarkerTest, ShowingMakesAGroupAnInstanceAndACopyOfTheBundleThatHidingDestroys) {
  EntityMarker* marker = markerOf(front_);
  ASSERT_NE(marker, nullptr);
  auto* standing = new Standing(front_);
  ASSERT_TRUE(marker->show(standing));

  const J::Group group = J::Group::cast(marker->group());
  ASSERT_TRUE(group.valid());
  EXPECT_TRUE(group.parent() == front_);
  expectEqual(group.position(), Vec3(1.0f, 2.0f, 3.0f));
  expectEqual(group.scaleVec(), Vec3(2.0f, 2.0f, 2.0f));
  const J::Instance instance = J::Instance::cast(marker->instance());
  EXPECT_TRUE(instance.geom() == crate_);
  EXPECT_TRUE(instance.group() == group);
  ASSERT_NE(marker->animationTarget(), nullptr);
  J::Object animated;
  ASSERT_EQ(marker->animationTarget()->animated(animated), Com::kOk);
  const J::AnimationBundle copy = J::AnimationBundle::cast(animated);
  ASSERT_TRUE(copy.valid());
  // The marker animates a bundle of its own, with the same entries as the stored one.
  EXPECT_FALSE(copy == bundle_);
  J::Group entryGroup;
  // Starts at 1, so the 0 expected below must have been written by getEntry.
  unsigned int firstTrack = 1;
  ASSERT_EQ(copy.getEntry(0, entryGroup, firstTrack), 0u);
  EXPECT_TRUE(entryGroup == hinge_);
  EXPECT_EQ(firstTrack, 0u);
  // Only the bundle is copied; the animation is the stored one.
  EXPECT_TRUE(marker->animationTarget()->animation() == swing_);

  marker->hide(standing);
  // The handles are still held here, so they turn invalid because hiding destroys the objects, not
  // because a last reference went.
  EXPECT_FALSE(copy.valid());
  EXPECT_FALSE(instance.valid());
  EXPECT_FALSE(group.valid());
  EXPECT_EQ(front_.children().size(), 1u) << "only the hinge";
  EXPECT_TRUE(bundle_.valid()) << "the stored bundle stays";
  EXPECT_EQ(marker->animationTarget(), nullptr);
  marker->release();
  standing->release();
}

TEST_F(EntityMarkerTest, AVisualWithoutPartsMakesOnlyTheGroupThatItsTransformAsksFor) {
  for (const J::Group& post : {barePost_, plainPost_}) {
    EntityMarker* marker = markerOf(post);
    ASSERT_NE(marker, nullptr);
    auto* standing = new Standing(post);
    ASSERT_TRUE(marker->show(standing));
    EXPECT_FALSE(marker->instance().valid());
    EXPECT_EQ(marker->animationTarget(), nullptr);
    // Only bare_post has a transform line. For plain_post the marker makes nothing, so the post
    // stays without children.
    const bool ownGroup = post == barePost_;
    EXPECT_EQ(marker->group().valid(), ownGroup) << post.name();
    EXPECT_EQ(post.children().size(), ownGroup ? 1u : 0u) << post.name();
    marker->hide(standing);
    EXPECT_EQ(post.children().size(), 0u) << post.name();
    marker->release();
    standing->release();
  }
}

TEST_F(EntityMarkerTest, ALaterTypeNamingTheSameObjectReplacesTheEarlier) {
  // Read into the same schema, so the earlier types stay in it beside the new one.
  ASSERT_EQ(JServerHelpers::readSchemaFile(write("more.jgs", "entity Gatepost\nobject front\n").c_str(), schema_),
            Com::kOk);
  JServerHelpers::visualiseSchema(*schema_);
  // Still three, because Gatepost takes Gate's place for the front and the other two objects keep
  // their types.
  EXPECT_EQ(JServerHelpers::entityTypeCount(), 3u);
  EntityMarker* marker = markerOf(front_);
  auto* standing = new Standing(front_);
  marker->show(standing);
  // Gate would have shown the crate here.
  EXPECT_FALSE(marker->instance().valid()) << "the later type shows no geometry";
  marker->hide(standing);
  marker->release();
  standing->release();
}

TEST_F(EntityMarkerTest, TheEntityServiceShowsMarkersWhileTheRegistrationLasts) {
  {
    const JServerHelpers::EntityFactoryRegistration registration;
    ASSERT_TRUE(registration.registered());
    // No marker is asked for in this test: the registration alone shows them for objects that were
    // there before it.
    ASSERT_EQ(front_.children().size(), 2u) << "the hinge and the marker's group";
    // The hinge was added first, so the marker's group is at index 1.
    const J::Group shown = J::Group::cast(front_.children().at(1));
    EXPECT_EQ(shown.instances().size(), 1u);
    EXPECT_EQ(barePost_.children().size(), 1u);
  }
  // The end of the block destroyed the registration, and the markers' groups went with it.
  EXPECT_EQ(front_.children().size(), 1u);
  EXPECT_EQ(barePost_.children().size(), 0u);
  EXPECT_TRUE(bundle_.valid());
}

TEST_F(EntityMarkerTest, ASchemaFileThatCannotBeOpenedFails) {
  const unsigned int types = schema_->definitionCount();
  EXPECT_TRUE(Com::failed(JServerHelpers::readSchemaFile(file("missing.jgs").c_str(), schema_)));
  // The failed read added no types to the schema.
  EXPECT_EQ(schema_->definitionCount(), types);
}

}  // namespace
