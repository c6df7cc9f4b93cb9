// The kinds of a scene's structure, one row each: the setters' values read back by the getters in memory,
// and in a fresh process that reads the database once it was released.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/store_state.h"
#include "jkworld/media_assets.h"
#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using Vec3 = Maths::Vec3<float>;

// Walks a table of object kinds, each with a build that creates and sets an object and a check
// that finds it by name and reads it back. One test runs build and check row by row in one
// database, closes it and starts a child process that runs the checks alone on the same file. This
// environment variable carries the file's path to the child. Rows depend on earlier ones, which
// make the hall, the room, the lamp, the trigger and the door that later rows look up, so their
// order must be kept.
const char* const kChildDatabase = "JSERVER_SCENE_DATABASE";

// Compares exactly, without a tolerance, so a value checked here must come back from the file bit
// for bit.
void expectVec(const Vec3& actual, const Vec3& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

// The seven flags set to a pattern that differs from every default, and read back.
template <class Flagged>
void setFlags(Flagged& object) {
  // Disabled is not set here: the Light, Region and Instance rows set and check it themselves. A
  // value changed here must be changed in expectFlags too.
  EXPECT_EQ(object.setVisible(false), 0u);
  EXPECT_EQ(object.setIntersectable(true), 0u);
  EXPECT_EQ(object.setCollidee(true), 0u);
  EXPECT_EQ(object.setCollider(false), 0u);
  EXPECT_EQ(object.setBoundsEvent(true), 0u);
  EXPECT_EQ(object.setLightable(false), 0u);
}

template <class Flagged>
void expectFlags(const Flagged& object) {
  EXPECT_FALSE(object.visible());
  EXPECT_TRUE(object.intersectable());
  EXPECT_TRUE(object.collidee());
  EXPECT_FALSE(object.collider());
  EXPECT_TRUE(object.boundsEvent());
  EXPECT_FALSE(object.lightable());
}

// Asks for the facts that join the subject to the relation and wants exactly one with that text; a
// second fact, left by setting an association twice, would fail the last check.
void expectFact(const J::Object& subject, const char* relation, const char* value) {
  J::Query fact = J::Query::create(J::Concept(subject), J::Concept(relation));
  ASSERT_TRUE(fact.valid()) << relation;
  EXPECT_EQ(std::string(J::Concept::valueAsText(fact.current())), value);
  fact.next();
  EXPECT_FALSE(fact.valid()) << relation;
}

const Vec3 kSquare[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 2.0f}};
const Maths::Box3f kRegionBox(Vec3(-1.0f, -2.0f, -3.0f), Vec3(4.0f, 5.0f, 6.0f));

// Neither 0.6 nor 0.8 is a whole number of 1/16384 steps, so the Cluster row sees the rounding of
// stored orientations.
const Maths::Quat4f kTurn(0.0f, 0.6f, 0.0f, 0.8f);

J::Group roomGroup() { return J::Group::find("room"); }

std::vector<std::string> namesOf(const J::List& list) {
  std::vector<std::string> names;
  for (unsigned int i = 0; i < list.size(); ++i) names.push_back(std::string(list.at(i).name()));
  return names;
}

// Plain function pointers, so the lambdas below can capture nothing. A check takes no database and
// gets nothing from its build; it finds its objects by name, which is what lets the child process
// run it without the build.
struct KindCase {
  const char* kind;
  void (*build)(Database& database);
  void (*check)();
};

// A failed ASSERT leaves only its own lambda. The row's check and the rows after it still run, so
// one broken kind can bring failures in those that look its objects up.
const KindCase kKinds[] = {
    {"Zone",
     [](Database& database) {
       J::Zone hall = J::Zone::create("hall", database);
       ASSERT_TRUE(hall.valid());
       // The environment is made here but gets its values in the last row, since its sky box needs
       // the room and the room needs the hall.
       J::Environment mist = J::Environment::create("mist", database);
       EXPECT_EQ(hall.setEnvironment(mist), 0u);
     },
     [] {
       J::Zone hall = J::Zone::find("hall");
       ASSERT_TRUE(hall.valid());
       EXPECT_TRUE(hall.environment() == J::Environment::find("mist"));
       J::Group root = hall.root();
       ASSERT_TRUE(root.valid());
       // A zone's root is a group with an empty name and no parent, yet it knows its zone.
       EXPECT_EQ(std::string(root.name()), "");
       EXPECT_FALSE(root.parent().valid());
       EXPECT_TRUE(root.zone() == hall);
     }},
    {"Group",
     [](Database& database) {
       J::Group room = J::Group::create("room", J::Zone::find("hall").root(), database);
       ASSERT_TRUE(room.valid());
       EXPECT_EQ(room.setPosition(Vec3(1.0f, 2.0f, 3.0f)), 0u);
       EXPECT_EQ(room.setOrientation(Maths::Quat4f(0.0f, 0.6f, 0.0f, 0.8f)), 0u);
       EXPECT_EQ(room.setScale(Vec3(2.0f, 2.0f, 2.0f)), 0u);
       EXPECT_EQ(room.setVelocity(Vec3(0.5f, 0.0f, -0.5f)), 0u);
       EXPECT_EQ(room.setRotationAxis(Vec3(0.0f, 1.0f, 0.0f)), 0u);
       EXPECT_EQ(room.setRotation(0.25f), 0u);
     },
     [] {
       J::Group room = roomGroup();
       ASSERT_TRUE(room.valid());
       EXPECT_TRUE(room.parent() == J::Zone::find("hall").root());
       EXPECT_TRUE(room.zone() == J::Zone::find("hall"));
       expectVec(room.position(), Vec3(1.0f, 2.0f, 3.0f));
       // The orientation is compared within a small tolerance, while position, scale and velocity
       // must match exactly.
       EXPECT_TRUE(room.orientation().equal(Maths::Quat4f(0.0f, 0.6f, 0.0f, 0.8f), 1e-6f));
       expectVec(room.scaleVec(), Vec3(2.0f, 2.0f, 2.0f));
       expectVec(room.velocity(), Vec3(0.5f, 0.0f, -0.5f));
       expectVec(room.rotationAxis(), Vec3(0.0f, 1.0f, 0.0f));
       EXPECT_EQ(room.rotation(), 0.25f);
     }},
    {"Light",
     [](Database& database) {
       J::Light lamp = J::Light::create("lamp", database);
       ASSERT_TRUE(lamp.valid());
       setFlags(lamp);
       EXPECT_EQ(lamp.setColor(Vec3(0.25f, 0.5f, 0.75f)), 0u);
       EXPECT_EQ(lamp.setRadius(40.0f), 0u);
       EXPECT_EQ(lamp.setIntensityR(3.0f), 0u);
       EXPECT_EQ(lamp.setIntensityO(0.5f), 0u);
       EXPECT_EQ(lamp.setMinAngle(0.2f), 0u);
       EXPECT_EQ(lamp.setMaxAngle(0.4f), 0u);
       // A disabled light lights nothing but keeps what was stored, so that writing it out loses nothing.
       EXPECT_EQ(lamp.setDisabled(true), 0u);
     },
     [] {
       J::Light lamp = J::Light::find("lamp");
       ASSERT_TRUE(lamp.valid());
       expectFlags(lamp);
       EXPECT_TRUE(lamp.disabled());
       expectVec(lamp.color(), Vec3(0.25f, 0.5f, 0.75f));
       EXPECT_EQ(lamp.radius(), 40.0f);
       EXPECT_EQ(lamp.intensityR(), 3.0f);
       EXPECT_EQ(lamp.intensityO(), 0.5f);
       EXPECT_EQ(lamp.minAngle(), 0.2f);
       EXPECT_EQ(lamp.maxAngle(), 0.4f);
     }},
    {"Region",
     [](Database& database) {
       // Created with a default box, so the box read back can only come from the later setBox.
       J::Region zoneBox = J::Region::create("trigger", Maths::Box3f(), database);
       ASSERT_TRUE(zoneBox.valid());
       setFlags(zoneBox);
       EXPECT_EQ(zoneBox.setDisabled(true), 0u);
       EXPECT_EQ(zoneBox.setBox(kRegionBox), 0u);
     },
     [] {
       J::Region trigger = J::Region::find("trigger");
       ASSERT_TRUE(trigger.valid());
       expectFlags(trigger);
       EXPECT_TRUE(trigger.disabled());
       EXPECT_TRUE(trigger.box() == kRegionBox);
     }},
    {"Instance",
     [](Database& database) {
       // Shows the lamp of an earlier row in the room; the check compares both links with objects
       // found afresh by name.
       J::Instance lit = J::Instance::create("lit", J::Light::find("lamp"), roomGroup(), database);
       ASSERT_TRUE(lit.valid());
       setFlags(lit);
       EXPECT_EQ(lit.setDisabled(true), 0u);
     },
     [] {
       J::Instance lit = J::Instance::find("lit");
       ASSERT_TRUE(lit.valid());
       EXPECT_TRUE(lit.geom() == J::Light::find("lamp"));
       EXPECT_TRUE(lit.group() == roomGroup());
       expectFlags(lit);
       EXPECT_TRUE(lit.disabled());
       EXPECT_TRUE(lit.box() == J::Light::find("lamp").box());
     }},
    {"Camera",
     [](Database& database) {
       J::Camera eye = J::Camera::create("eye", roomGroup(), database);
       ASSERT_TRUE(eye.valid());
       EXPECT_EQ(eye.setFrustumScreen(Maths::Box2<float>(-0.5f, -0.25f, 0.5f, 0.25f)), 0u);
       EXPECT_EQ(eye.setFrontClip(0.75f), 0u);
       EXPECT_EQ(eye.setFarClip(900.0f), 0u);
     },
     [] {
       J::Camera eye = J::Camera::find("eye");
       ASSERT_TRUE(eye.valid());
       EXPECT_TRUE(eye.group() == roomGroup());
       // A camera sits in a group as an instance does, but shows no geom.
       EXPECT_FALSE(eye.geom().valid());
       const Maths::Box2<float> screen = eye.frustumScreen();
       EXPECT_EQ(screen.x0, -0.5f);
       EXPECT_EQ(screen.y0, -0.25f);
       EXPECT_EQ(screen.x1, 0.5f);
       EXPECT_EQ(screen.y1, 0.25f);
       EXPECT_EQ(eye.frontClip(), 0.75f);
       EXPECT_EQ(eye.farClip(), 900.0f);
     }},
    {"Portal",
     [](Database& database) {
       J::Portal door = J::Portal::create("door", database);
       ASSERT_TRUE(door.valid());
       EXPECT_EQ(door.setPolygon(4, kSquare, Vec3(1.0f, 0.0f, 0.0f)), 0u);
     },
     [] {
       J::Portal door = J::Portal::find("door");
       ASSERT_TRUE(door.valid());
       ASSERT_EQ(door.vertexCount(), 4u);
       // One slot more than there are corners: the return value must be the number of corners, 4,
       // and not the room given.
       Vec3 corners[5];
       EXPECT_EQ(door.getVertices(corners, 5), 4u);
       for (unsigned int i = 0; i < 4; ++i) expectVec(corners[i], kSquare[i]);
       expectVec(door.normal(), Vec3(1.0f, 0.0f, 0.0f));
     }},
    {"PortalInstance",
     [](Database& database) {
       J::PortalInstance near = J::PortalInstance::create("near", J::Portal::find("door"), roomGroup(), database);
       J::PortalInstance far = J::PortalInstance::create("far", J::Portal::find("door"), roomGroup(), database);
       ASSERT_TRUE(near.valid() && far.valid());
       // The defaults are read before they are changed. The far side keeps them, so the check can
       // tell a stored false from a flag that is simply false everywhere.
       EXPECT_TRUE(near.loadThrough());
       EXPECT_TRUE(near.active());
       EXPECT_EQ(near.setNeighbour(far), 0u);
       EXPECT_EQ(near.setLoadThrough(false), 0u);
       EXPECT_EQ(near.setActive(false), 0u);
       // No portal instance has this name. The name must be kept and read back, while the
       // neighbour it should lead to is invalid.
       EXPECT_EQ(far.setNeighbourName("elsewhere"), 0u);
     },
     [] {
       J::PortalInstance near = J::PortalInstance::find("near");
       J::PortalInstance far = J::PortalInstance::find("far");
       ASSERT_TRUE(near.valid() && far.valid());
       EXPECT_TRUE(near.geom() == J::Portal::find("door"));
       EXPECT_TRUE(near.neighbour() == far);
       EXPECT_FALSE(near.loadThrough());
       EXPECT_FALSE(near.active());
       EXPECT_TRUE(far.loadThrough());
       EXPECT_TRUE(far.active());
       EXPECT_EQ(std::string(far.neighbourName()), "elsewhere");
       EXPECT_FALSE(far.neighbour().valid());
     }},
    {"Cluster",
     [](Database& database) {
       J::Cluster frame = J::Cluster::create("frame", database);
       ASSERT_TRUE(frame.valid());
       J::TransformIterator transforms = frame.transforms();
       EXPECT_FALSE(transforms.valid());
       // Adding a transform returns its index, here 0, then 1 and 2 below.
       EXPECT_EQ(transforms.add(Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 1.0f, 1.0f), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f)), 0u);
       // A geom goes to the transform added last, so the order of these calls decides where it
       // lands: the trigger on 0, the door and the trigger again on 1. Zero is a success code here
       // and not an index, as the adds to transform 1 return it too.
       EXPECT_EQ(transforms.add(J::Region::find("trigger")), 0u);
       // The last argument names transform 0 as the parent. Leaving it out, as the first and third
       // transforms do, makes one without a parent.
       EXPECT_EQ(transforms.add(Vec3(0.0f, 0.0f, 4.0f), Vec3(2.0f, 2.0f, 2.0f), kTurn, 0), 1u);
       EXPECT_EQ(transforms.add(J::Portal::find("door")), 0u);
       EXPECT_EQ(transforms.add(J::Region::find("trigger")), 0u);
       EXPECT_EQ(transforms.add(Vec3(-5.0f, 0.0f, 0.0f), Vec3(1.0f, 0.5f, 1.0f), kTurn), 2u);
     },
     [] {
       J::Cluster frame = J::Cluster::find("frame");
       ASSERT_TRUE(frame.valid());
       ASSERT_EQ(frame.transformCount(), 3u);
       J::TransformIterator transforms = frame.transforms();
       // Starts at 7, which is no index in this cluster, so the 0 read for the second transform
       // must have been written by getParent.
       unsigned int parent = 7;
       ASSERT_TRUE(transforms.valid());
       EXPECT_EQ(transforms.index(), 0u);
       EXPECT_FALSE(transforms.getParent(parent));
       expectVec(transforms.position(), Vec3(1.0f, 2.0f, 3.0f));
       expectVec(transforms.scale(), Vec3(1.0f, 1.0f, 1.0f));
       EXPECT_TRUE(transforms.orientation().equal(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f), 1e-6f));
       EXPECT_EQ(namesOf(transforms.geoms()), (std::vector<std::string>{"trigger"}));
       transforms.next();
       EXPECT_EQ(transforms.index(), 1u);
       ASSERT_TRUE(transforms.getParent(parent));
       EXPECT_EQ(parent, 0u);
       expectVec(transforms.position(), Vec3(0.0f, 0.0f, 4.0f));
       expectVec(transforms.scale(), Vec3(2.0f, 2.0f, 2.0f));
       // Orientations are kept to 1/16384 per component.
       const Maths::Quat4f turn = transforms.orientation();
       // 0.6 times 16384 is 9830.4, which cannot be kept exactly; one step of 1/16384 leaves room
       // for the rounding.
       EXPECT_NEAR(turn.x, kTurn.x, 1.0f / 16384.0f);
       EXPECT_NEAR(turn.y, kTurn.y, 1.0f / 16384.0f);
       EXPECT_NEAR(turn.z, kTurn.z, 1.0f / 16384.0f);
       EXPECT_NEAR(turn.w, kTurn.w, 1.0f / 16384.0f);
       // The trigger also hangs on transform 0, so one geom may be used by several transforms. The
       // list gives it before the door although it was added after it.
       EXPECT_EQ(namesOf(transforms.geoms()), (std::vector<std::string>{"trigger", "door"}));
       transforms.next();
       EXPECT_FALSE(transforms.getParent(parent));
       expectVec(transforms.scale(), Vec3(1.0f, 0.5f, 1.0f));
       // No geom was added after the third transform, so it is stored with an empty list rather
       // than dropped.
       EXPECT_EQ(transforms.geoms().size(), 0u);
       transforms.next();
       EXPECT_FALSE(transforms.valid());
     }},
    {"LodHolder",
     [](Database& database) {
       J::LodHolder detail = J::LodHolder::create("detail", database);
       ASSERT_TRUE(detail.valid());
       EXPECT_EQ(detail.lodCount(), 0u);
       EXPECT_EQ(detail.lodRange(), 0.0f);
       // Adding at index 2 to an empty holder grows it to three levels and leaves 0 and 1 empty.
       EXPECT_EQ(detail.addLod(2, J::Portal::find("door")), 0u);
       EXPECT_EQ(detail.lodCount(), 3u);
       EXPECT_FALSE(detail.lod(1).valid());
       EXPECT_EQ(detail.addLod(0, J::Region::find("trigger")), 0u);
       // An empty geom is refused, and so is the index kMostLods, which makes the last usable
       // index one less. Neither attempt may change the count.
       EXPECT_NE(detail.addLod(1, J::Geom()), 0u);
       EXPECT_NE(detail.addLod(J::LodHolder::kMostLods, J::Region::find("trigger")), 0u);
       EXPECT_EQ(detail.lodCount(), 3u);
       EXPECT_EQ(detail.setLodRange(25.0f), 0u);
       EXPECT_EQ(detail.setLodTransitionTime(0.75f), 0u);
       setFlags(detail);
     },
     [] {
       J::LodHolder detail = J::LodHolder::find("detail");
       ASSERT_TRUE(detail.valid());
       EXPECT_TRUE(J::Geom::cast(detail) == detail);
       EXPECT_EQ(detail.lodRange(), 25.0f);
       EXPECT_EQ(detail.lodTransitionTime(), 0.75f);
       ASSERT_EQ(detail.lodCount(), 3u);
       EXPECT_TRUE(detail.lod(0) == J::Region::find("trigger"));
       // The gap at level 1 must survive storing; if it were closed up, the door would move from 2
       // to 1.
       EXPECT_FALSE(detail.lod(1).valid());
       EXPECT_TRUE(detail.lod(2) == J::Portal::find("door"));
       // Asking past the last level gives an invalid geom instead of failing.
       EXPECT_FALSE(detail.lod(3).valid());
       expectFlags(detail);
     }},
    {"ClusterInstance",
     [](Database& database) {
       J::ClusterInstance shown =
           J::ClusterInstance::create("frameShown", J::Cluster::find("frame"), roomGroup(), database);
       ASSERT_TRUE(shown.valid());
       setFlags(shown);
     },
     [] {
       J::ClusterInstance shown = J::ClusterInstance::find("frameShown");
       ASSERT_TRUE(shown.valid());
       EXPECT_TRUE(J::Instance::cast(shown) == shown);
       EXPECT_TRUE(shown.geom() == J::Cluster::find("frame"));
       EXPECT_TRUE(shown.group() == roomGroup());
       expectFlags(shown);
       const Maths::Box3f box = shown.box();
       EXPECT_TRUE(box.valid());
       // The room is moved, turned and scaled by 2, yet the boxes are equal: an instance answers
       // with its geom's own box, not with one placed in the room.
       EXPECT_TRUE(box == J::Cluster::find("frame").box());
     }},
    {"Environment",
     [](Database& database) {
       // Finds the environment that the Zone row made, instead of creating a second one of the
       // same name.
       J::Environment mist = J::Environment::find("mist", database);
       ASSERT_TRUE(mist.valid());
       // The sound and the effect are made directly as stored objects: each is interned in volume
       // 1 and then named, and the setters below find them by those names.
       JtProtector<JtSimpleSound> hum(new JtSimpleSound);
       ASSERT_TRUE(JtStoreState::theStoreState().intern(hum->JtStorableBase::self(), JtStoreState::theStoreState().findVolume(1)));
       ASSERT_TRUE(hum->name("hum"));
       JtProtector<JtAudioEffect> echo(new JtAudioEffect);
       ASSERT_TRUE(JtStoreState::theStoreState().intern(echo->JtStorableBase::self(), JtStoreState::theStoreState().findVolume(1)));
       ASSERT_TRUE(echo->name("echo"));
       EXPECT_EQ(mist.setSkyBox(roomGroup()), 0u);
       EXPECT_EQ(mist.setSkyBoxLighting(true), 0u);
       EXPECT_EQ(mist.setFogStart(5.0f), 0u);
       EXPECT_EQ(mist.setFogEnd(50.0f), 0u);
       EXPECT_EQ(mist.setFogColor(Maths::Color4b(10, 20, 30, 40)), 0u);
       EXPECT_EQ(mist.setFogging(true), 0u);
       EXPECT_EQ(mist.setSceneAmbient(Vec3(0.125f, 0.25f, 0.375f)), 0u);
       EXPECT_EQ(mist.setAmbientSound(J::SimpleSound::find("hum")), 0u);
       EXPECT_EQ(mist.setAudioEffect(J::AudioEffect::find("echo")), 0u);
       // Checked apart from the comparison below, which alone would not show that the sound was
       // really found.
       EXPECT_TRUE(mist.ambientSound().valid());
       EXPECT_TRUE(mist.ambientSound() == J::SimpleSound::find("hum"));
       EXPECT_TRUE(mist.audioEffect() == J::AudioEffect::find("echo"));
       // The count has to come first, since a light can be set only at an index below it.
       EXPECT_EQ(mist.setLightCount(2), 0u);
       EXPECT_EQ(mist.setLight(0, Vec3(0.0f, -1.0f, 0.0f), Vec3(1.0f, 0.5f, 0.25f)), 0u);
       EXPECT_EQ(mist.setLight(1, Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)), 0u);
     },
     [] {
       J::Environment mist = J::Environment::find("mist");
       ASSERT_TRUE(mist.valid());
       EXPECT_TRUE(mist.skyBox() == roomGroup());
       EXPECT_TRUE(mist.skyBoxLighting());
       EXPECT_EQ(mist.fogStart(), 5.0f);
       EXPECT_EQ(mist.fogEnd(), 50.0f);
       EXPECT_EQ(mist.fogColor().value(), Maths::Color4b(10, 20, 30, 40).value());
       EXPECT_TRUE(mist.fogging());
       expectVec(mist.sceneAmbient(), Vec3(0.125f, 0.25f, 0.375f));
       // The associations are facts of the environment's concept that name the sound's and the effect's.
       expectFact(mist, "__AmbientSound", "JtSimpleSound$hum");
       expectFact(mist, "__AudioEffectSound", "JtAudioEffect$echo");
       ASSERT_EQ(mist.lightCount(), 2u);
       expectVec(mist.lightDirection(0), Vec3(0.0f, -1.0f, 0.0f));
       expectVec(mist.lightColor(0), Vec3(1.0f, 0.5f, 0.25f));
       expectVec(mist.lightDirection(1), Vec3(1.0f, 0.0f, 0.0f));
       expectVec(mist.lightColor(1), Vec3(0.0f, 0.0f, 1.0f));
     }},
};

class SceneKindsTest : public JServerTest::DriverlessDatabaseFixture {};

TEST_F(SceneKindsTest, EachSetterIsReadBackInMemoryAndByAFreshProcess) {
  {
    // The inner block ends the handle before the child opens the file. No save is called, so the
    // child finds the values only if letting go of the database writes them.
    Database database = open("scene.j", Database::kReadModifyCreate);
    for (const KindCase& kind : kKinds) {
      SCOPED_TRACE(kind.kind);
      kind.build(database);
      // Runs right after its own build, before later rows exist, so a check may rely only on its
      // own row and those above it.
      kind.check();
    }
  }
  // The filter picks only the child suite, and the path is handed over as a name=value entry for
  // the child's environment.
  EXPECT_EQ(JkitTesting::runTestsInChild("SceneKindsChild.*", {std::string(kChildDatabase) + "=" + file("scene.j")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(SceneKindsChild, EveryValueReadsBack) {
  const char* path = getenv(kChildDatabase);
  // In a normal run of the whole program the variable is not set, so this test skips itself rather
  // than fail for want of a file.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  // Opened for reading only, so the checks in the table must not change an object.
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    // Nothing is built in this process, so the values found can come only from the file.
    kind.check();
  }
}

}  // namespace

TEST_F(SceneKindsTest, CollideableSetsColliderAndCollideeTogether) {
  Database database = open("collide.j", Database::kReadModifyCreate);
  J::Region region = J::Region::create("wall", kRegionBox, database);
  // Switched on and then off, so that neither result can be just a default left as it was. The
  // table rows set collider and collidee to different values and do not cover this joint setter.
  EXPECT_EQ(region.setCollideable(true), 0u);
  EXPECT_TRUE(region.collider());
  EXPECT_TRUE(region.collidee());
  EXPECT_EQ(region.setCollideable(false), 0u);
  EXPECT_FALSE(region.collider());
  EXPECT_FALSE(region.collidee());
  EXPECT_NE(J::Geom().setCollideable(true) & 0x80000000u, 0u);
}
