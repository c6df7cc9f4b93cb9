// The scene-graph handlers: a scene of zones, groups, instances, a camera, lights, a region and a portal pair
// written and read back into another database, a level-of-detail holder and its levels likewise, the order in
// which zones and groups write what they hold, when instances and cluster instances are made again, what a
// version 1.0 zone implies, and the elements that fail.
#include <regex>
#include <string>
#include <vector>

#include "jserver/kinds.h"
#include "jserverhelpers/xml_document.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_test_support.h"

namespace {

using namespace JServerHelpers;
using XmlTest::LogCapture;
using Maths::Vec3f;

// The option lands on the handler registered for the type, which outlives the test that set it.
// The type must have a handler, because the pointer is used unchecked.
void setOption(const char* type, const char* key, const char* value) {
  JXmlRegistrar::instance()->handlerForTypeName(type)->setOption(key, value);
}

// Gives a test its own folder, an empty database in it and a capture of the log. A typical test
// builds objects or element text, sends them through packed() or unpack(), and then finds the
// results by name and looks at log_. Work on a second database goes through open(), which replaces
// the first.
class XmlSceneTest : public ::testing::Test {
 protected:
  XmlSceneTest() { open("scene.j"); }
  // Both options go back to "no" whether or not the test set them. A test that stops at a failed
  // ASSERT thus leaves nothing behind for the next one, which uses the same handlers.
  ~XmlSceneTest() override {
    setOption("Instance", "PackParents", "no");
    setOption("Group", "PackParents", "no");
  }

  void open(const char* file) {
    // The old handle is dropped before the next database is opened, so the two are not held side
    // by side. Lookups by name after open("copy.j") are expected not to find the objects of
    // "scene.j".
    database_ = J::Database();
    database_ = J::Database::open(folder_.file(file).c_str(), J::Database::kReadModifyCreate);
    // A failed ASSERT returns from this function alone. When the constructor made the call, gtest
    // then leaves out the test body; after a call in the middle of a test, the body carries on
    // with the next line.
    ASSERT_TRUE(database_.valid());
  }

  // The document of the objects, packed with what they refer to and hold; groups by their typed operation.
  std::string packed(const std::vector<J::Object>& objects) {
    JXmlPacker* packer = JXmlPacker::create();
    for (const J::Object& object : objects) {
      if (object.type() == J::Group::classType()) {
        packer->packGroup(J::Group::cast(object));
      } else {
        packer->pack(object);
      }
    }
    const std::string path = folder_.file("scene.jml");
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void, and the packer
    // below still has to be deleted. If writing fails, the text returned is whatever the file
    // holds, possibly nothing.
    EXPECT_TRUE(packer->writeFile(path.c_str()));
    delete packer;
    return XmlTest::textOf(path);
  }

  // The type and name of each element of the document, in order.
  std::vector<std::string> elementsOf(const std::string& text) {
    // The document class reads from a file, so the text takes a detour through one. It has its own
    // name so that the files of packed() and unpack() stay untouched.
    const std::string path = folder_.file("listed.jml");
    XmlTest::writeText(path, text);
    XmlWrap::XmlJObjectsDocument document = XmlWrap::XmlJObjectsDocument::createFromFile(path.c_str());
    std::vector<std::string> elements;
    for (XmlWrap::XmlNodeIterator children(document.docRoot()); children.current().valid(); children.next()) {
      Utils::String name;
      // Children without a name attribute are left out, so the list holds entries such as
      // "Light:bulb" only, made of the tag and the attribute.
      if (!children.current().getAttr("name", name)) continue;
      elements.push_back(std::string(children.current().getName()) + ":" + static_cast<const char*>(name));
    }
    // The content is released explicitly, after the iterator's last use. The names survive because
    // they were copied into std::string.
    document.deleteContent();
    return elements;
  }

  // Reads the text with a fresh unpacker and no filter. A document that cannot be opened is a
  // fatal failure, but it ends only this helper, not the calling test. Elements that fail show up
  // in log_, not in a return value.
  void unpack(const std::string& text) {
    const std::string path = folder_.file("read.jml");
    XmlTest::writeText(path, text);
    JXmlUnpacker* unpacker = JXmlUnpacker::create(path.c_str());
    ASSERT_NE(unpacker, nullptr);
    unpacker->unpack();
    delete unpacker;
  }

  // The version must have the form "1.2" with single digits: characters 0 and 2 are taken, giving
  // majorVer="1" and minorVer="2". Name and content go in unescaped, so content may hold nested
  // elements, and a name must not contain quotes or markup.
  static std::string element(const char* type, const char* name, const char* version, const std::string& content) {
    return std::string("<") + type + " name=\"" + name + "\" majorVer=\"" + version[0] + "\" minorVer=\"" +
           version[2] + "\">" + content + "</" + type + ">";
  }

  static std::string document(const std::string& elements) {
    return "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">" + elements + "</JObjects>\n";
  }

  // For example, ("geomRef", "lamp", "Light") gives
  // <geomRef><name>lamp</name><type>Light</type></geomRef>. The type is part of the lookup, so a
  // wrong one finds nothing.
  static std::string reference(const char* child, const char* name, const char* type) {
    return std::string("<") + child + "><name>" + name + "</name><type>" + type + "</type></" + child + ">";
  }

  // The order of these members matters: they are destroyed from last to first, so the database
  // handle and the log capture go before the folder that holds the files.
  XmlTest::TempFolder folder_;
  LogCapture log_;
  J::Database database_;
};

// Two zones joined by a portal pair; in the hall a moving group holds a camera, a trigger region and a
// lamp post with a light, and the hall's root group holds a light of its own.
void buildScene(const J::Database& database) {
  // The handles here are local, but the objects stay in the database; callers get them back with
  // find() and the names given here.
  const J::Zone hall = J::Zone::create("hall", database);
  const J::Zone yard = J::Zone::create("yard", database);
  J::Group entrance = J::Group::create("entrance", hall.root(), database);
  entrance.setPosition(Vec3f(1, 2, 3));
  // A unit quaternion: 0.6 * 0.6 + 0.8 * 0.8 = 0.36 + 0.64 = 1.
  entrance.setOrientation(Maths::Quat4f(0, 0.6f, 0, 0.8f));
  entrance.setScale(Vec3f(2, 2, 0.5f));
  entrance.setVelocity(Vec3f(0, 0, -1.5f));
  entrance.setRotationAxis(Vec3f(0, 1, 0));
  entrance.setRotation(0.25f);
  J::Group post = J::Group::create("lamp post", entrance, database);
  post.setPosition(Vec3f(0, 4, 0));
  const J::Group garden = J::Group::create("garden", yard.root(), database);

  // One light serves two instances, "glow" in the lamp post and "hall glow" in the hall's root.
  // The packed document must still hold it only once.
  J::Light bulb = J::Light::create("bulb", database);
  bulb.setColor(Vec3f(1, 0.5f, 0.25f));
  bulb.setRadius(12);
  bulb.setIntensityR(0.5f);
  bulb.setIntensityO(0.75f);
  bulb.setMinAngle(0.2f);
  bulb.setMaxAngle(0.9f);
  bulb.setCollider(true);
  J::Instance glow = J::Instance::create("glow", bulb, post, database);
  glow.setLightable(false);
  J::Instance::create("hall glow", bulb, hall.root(), database).setVisible(false);
  const J::Region trigger = J::Region::create("trigger", Maths::Box3f(-1, -1, -1, 1, 2, 3), database);
  J::Instance::create("trigger body", trigger, entrance, database);
  J::Camera eye = J::Camera::create("eye", entrance, database);
  eye.setFrustumScreen(Maths::Box2<float>(-0.5f, -0.25f, 0.5f, 0.25f));
  eye.setFrontClip(0.5f);
  eye.setFarClip(800);

  J::Portal door = J::Portal::create("door", database);
  const Vec3f corners[] = {Vec3f(0, 0, 0), Vec3f(2, 0, 0), Vec3f(2, 3, 0), Vec3f(0, 3, 0)};
  door.setPolygon(4, corners, Vec3f(0, 0, 1));
  J::PortalInstance hallDoor = J::PortalInstance::create("hall door", door, entrance, database);
  J::PortalInstance yardDoor = J::PortalInstance::create("yard door", door, garden, database);
  // The link is set from both sides, and only once both instances exist. This makes a circular
  // reference: whichever instance is written first names one that comes later in the document.
  hallDoor.setNeighbour(yardDoor);
  yardDoor.setNeighbour(hallDoor);
  yardDoor.setLoadThrough(false);
}

// The document without the creator packages that reading records for the objects it makes.
std::string withoutCreatorPackages(const std::string& text) {
  // The leading space is removed with the attribute, so the tag matches one that never had it. Any
  // other package name stays in and would make the comparison fail.
  return std::regex_replace(text, std::regex(" creatorPackage=\"JXmlUnpacker\""), "");
}

TEST_F(XmlSceneTest, ASceneComesBackWholeInAnotherDatabaseAndReadingItAgainChangesNothing) {
  buildScene(database_);
  setOption("Instance", "PackParents", "yes");
  setOption("Group", "PackParents", "yes");
  const std::string written = packed({J::Zone::find("hall"), J::Zone::find("yard")});
  // What an instance refers to comes before it, since a reference is resolved while reading. A
  // shared object is written at its first use only: "bulb" precedes "hall glow" and is not
  // repeated for "glow", and "door" precedes "hall door" and is not repeated for "yard door".
  EXPECT_EQ(elementsOf(written),
            (std::vector<std::string>{"Zone:hall", "Light:bulb", "Instance:hall glow", "Group:entrance",
                                      "Region:trigger", "Instance:trigger body", "Camera:eye", "Group:lamp post",
                                      "Instance:glow", "Portal:door", "PortalInstance:hall door", "Zone:yard",
                                      "Group:garden", "PortalInstance:yard door"}));
  open("copy.j");
  // If the old hall could still be found, reading would update the existing objects and show
  // nothing about making new ones.
  ASSERT_FALSE(J::Zone::find("hall").valid());
  unpack(written);
  EXPECT_TRUE(log_.errors->lines.empty());

  const J::PortalInstance hallDoor = J::PortalInstance::find("hall door");
  const J::PortalInstance yardDoor = J::PortalInstance::find("yard door");
  ASSERT_TRUE(hallDoor.valid() && yardDoor.valid());
  // In the document "hall door" stands before "yard door", so its neighbour does not exist yet
  // when it is read. Both directions have to hold all the same.
  EXPECT_TRUE(hallDoor.neighbour() == yardDoor);
  EXPECT_TRUE(yardDoor.neighbour() == hallDoor);
  EXPECT_TRUE(J::Group::find("entrance").zone() == J::Zone::find("hall"));
  EXPECT_TRUE(J::Group::find("garden").parent() == J::Zone::find("yard").root());
  EXPECT_TRUE(J::Instance::find("hall glow").group() == J::Zone::find("hall").root());
  // Comparing the whole text covers the values without a check of their own, such as the light's
  // angles, the camera's clip distances and the group's rotation.
  EXPECT_EQ(withoutCreatorPackages(packed({J::Zone::find("hall"), J::Zone::find("yard")})), written);

  // This handle is taken before the second reading. If the instance were deleted and made again
  // under the same name, the handle would turn invalid, so it tells an update in place from a
  // replacement.
  const J::Instance glow = J::Instance::find("glow");
  log_.clear();
  unpack(written);
  EXPECT_TRUE(glow.valid() && glow == J::Instance::find("glow"));
  EXPECT_TRUE(hallDoor.valid() && yardDoor.valid());
  EXPECT_TRUE(log_.errors->lines.empty());
  EXPECT_EQ(withoutCreatorPackages(packed({J::Zone::find("hall"), J::Zone::find("yard")})), written);
}

TEST_F(XmlSceneTest, ZonesWriteTheirGroupsInListOrderAndGroupsWhatTheyHoldInConceptNameOrder) {
  const J::Zone zone = J::Zone::create("court", database_);
  const J::Group second = J::Group::create("second", zone.root(), database_);
  J::Group::create("first", zone.root(), database_);
  J::Group::create("b", second, database_);
  J::Group::create("a", second, database_);
  J::Instance::create("c", J::Light::create("lamp", database_), second, database_);
  // The zone keeps the order of creation, "second" before "first". Inside "second" that order does
  // not count: "b" was made before "a" but follows it. Nor is it the order of the bare names,
  // because instance "c" comes ahead of group "a", with its light directly before it.
  EXPECT_EQ(elementsOf(packed({zone})),
            (std::vector<std::string>{"Zone:court", "Group:second", "Light:lamp", "Instance:c", "Group:a",
                                      "Group:b", "Group:first"}));
  // The zone's root group has no element of its own; like any group it writes what it holds in concept-name
  // order.
  EXPECT_EQ(elementsOf(packed({zone.root()})), (std::vector<std::string>{"Group:first", "Group:second",
                                                                         "Light:lamp", "Instance:c", "Group:a",
                                                                         "Group:b"}));
}

// Group and geometry are fixed when an instance is made, so a change of either replaces the object
// and old handles turn invalid. A flag is set on the object that exists. Each reading below
// changes exactly one of the three values, so the outcome can be put down to it.
TEST_F(XmlSceneTest, AnInstanceIsMadeAgainForAnotherGeometryOrGroupAndOnlySetForAFlag) {
  const J::Group hall = J::Group::create("hall", database_);
  const J::Group yard = J::Group::create("yard", database_);
  J::Light::create("lamp", database_);
  J::Light::create("torch", database_);
  auto instance = [&](const char* group, const char* geom, const char* visible) {
    return document(element("Instance", "glow", "1.2",
                            reference("groupRef", group, "Group") + reference("geomRef", geom, "Light") +
                                "<visible>" + visible + "</visible>"));
  };
  unpack(instance("hall", "lamp", "true"));
  const J::Instance first = J::Instance::find("glow");
  ASSERT_TRUE(first.valid());
  unpack(instance("hall", "lamp", "false"));
  EXPECT_TRUE(first.valid());
  EXPECT_FALSE(first.visible());
  // Only the geometry differs from the reading before; visible stays false.
  unpack(instance("hall", "torch", "false"));
  EXPECT_FALSE(first.valid());
  const J::Instance second = J::Instance::find("glow");
  EXPECT_TRUE(second.geom() == J::Light::find("torch"));
  unpack(instance("yard", "torch", "false"));
  EXPECT_FALSE(second.valid());
  EXPECT_TRUE(J::Instance::find("glow").group() == yard);
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_F(XmlSceneTest, InstanceKindsWithoutTheirGroupOrGeometryAreRefused) {
  J::Group::create("hall", database_);
  J::Light::create("lamp", database_);
  // This nested part has a good group, but its geometry is a light where a portal instance needs a
  // portal. It carries no name, which belongs to the outer element.
  const std::string part = "<Instance majorVer=\"1\" minorVer=\"2\">" + reference("groupRef", "hall", "Group") +
                           reference("geomRef", "lamp", "Light") + "</Instance>";
  // Three ways to fail: "eye" has a null group, "door" has geometry of the wrong kind, and "gap"
  // has no Instance part at all, so it lacks both group and portal.
  unpack(document(element("Camera", "eye", "1.1", "<Instance><groupRef><null/></groupRef></Instance>") +
                  element("PortalInstance", "door", "1.0", part) +
                  element("PortalInstance", "gap", "1.0", "<loadThrough>false</loadThrough>")));
  EXPECT_TRUE(log_.errorMentions("Can't create Camera - invalid Group"));
  EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'Camera:eye'"));
  EXPECT_TRUE(log_.errorMentions("Invalid geomRef for PortalInstance 'door'"));
  EXPECT_TRUE(log_.errorMentions("Can't create PortalInstance - invalid Portal"));
  EXPECT_FALSE(J::Camera::find("eye").valid());
  EXPECT_FALSE(J::PortalInstance::find("door").valid());
  EXPECT_FALSE(J::PortalInstance::find("gap").valid());
}

TEST_F(XmlSceneTest, AClusterInstanceIsMadeForAClusterOnlyAndKeptWhileItsClusterAndGroupStay) {
  const J::Group hall = J::Group::create("hall", database_);
  J::Cluster frame = J::Cluster::create("frame", database_);
  J::TransformIterator transforms = frame.transforms();
  // The 0 expected here is a success code, not an index, as both adds must return it.
  ASSERT_EQ(transforms.add(Vec3f(0, 0, 0), Vec3f(1, 1, 1), Maths::Quat4f(0, 0, 0, 1)), 0u);
  ASSERT_EQ(transforms.add(J::Region::create("trigger", Maths::Box3f(-1, -1, -1, 1, 1, 1), database_)), 0u);
  J::Cluster::create("other frame", database_);
  J::Light::create("lamp", database_);
  auto shown = [&](const char* group, const char* geom, const char* type, const char* visible) {
    return element("ClusterInstance", "shown", "1.0",
                   "<Instance majorVer=\"1\" minorVer=\"2\">" + reference("groupRef", group, "Group") +
                       reference("geomRef", geom, type) + "<visible>" + visible + "</visible></Instance>");
  };
  unpack(document(shown("hall", "frame", "Cluster", "true")));
  const J::ClusterInstance first = J::ClusterInstance::find("shown");
  ASSERT_TRUE(first.valid());
  EXPECT_TRUE(first.geom() == frame && first.group() == hall);
  // A cluster has no handler: the instance is written alone.
  EXPECT_EQ(elementsOf(packed({first})), (std::vector<std::string>{"ClusterInstance:shown"}));
  // Only the flag changes, so the handle must stay valid. The next document names another cluster,
  // and there the handle must turn invalid.
  unpack(document(shown("hall", "frame", "Cluster", "false")));
  EXPECT_TRUE(first.valid());
  EXPECT_FALSE(first.visible());
  unpack(document(shown("hall", "other frame", "Cluster", "false")));
  EXPECT_FALSE(first.valid());
  EXPECT_TRUE(J::ClusterInstance::find("shown").geom() == J::Cluster::find("other frame"));
  // Checked before the next document, whose errors are intended and would land in the same log.
  EXPECT_TRUE(log_.errors->lines.empty());

  // Both elements bear the name of the instance made above for "other frame". After the two
  // refusals no "shown" is left, not even that earlier one.
  unpack(document(shown("hall", "lamp", "Light", "true") + shown("nowhere", "frame", "Cluster", "true")));
  EXPECT_TRUE(log_.errorMentions("Invalid geomRef for ClusterInstance 'shown'"));
  EXPECT_TRUE(log_.errorMentions("Can't create ClusterInstance - invalid Group"));
  EXPECT_FALSE(J::ClusterInstance::find("shown").valid());
}

TEST_F(XmlSceneTest, AVersionOneZeroZoneImpliesTheEnvironmentOfItsName) {
  // Both zones get the same content, so the version alone decides whether an environment is made.
  const std::string fog = "<farClip>500</farClip><fogStart>20</fogStart><fogColor><red>255</red></fogColor>";
  unpack(document(element("Zone", "Hall", "1.0", fog) + element("Zone", "Yard", "1.1", fog)));
  const J::Environment implied = J::Environment::find("Hall");
  ASSERT_TRUE(implied.valid());
  EXPECT_TRUE(J::Zone::find("Hall").environment() == implied);
  // The text has no element for the fog's end; the value 500 is that of farClip.
  EXPECT_FLOAT_EQ(implied.fogEnd(), 500);
  EXPECT_FLOAT_EQ(implied.fogStart(), 20);
  // Only red is given, and the missing channels count as 0: 255 shifted left by 16 bits is
  // 0x00FF0000.
  EXPECT_EQ(implied.fogColor().value(), 0x00FF0000u);
  EXPECT_TRUE(J::Zone::find("Yard").valid());
  EXPECT_FALSE(J::Zone::find("Yard").environment().valid());
  EXPECT_FALSE(J::Environment::find("Yard").valid());
}

TEST_F(XmlSceneTest, APortalCornerIndexOutsideItsListLeavesThePortalAsItWas) {
  J::Portal door = J::Portal::create("door", database_);
  const Vec3f corners[] = {Vec3f(0, 0, 0), Vec3f(2, 0, 0), Vec3f(0, 3, 0)};
  ASSERT_EQ(door.setPolygon(3, corners, Vec3f(0, 0, 1)), 0u);
  // The current flag is read instead of assumed, so that the documents below can ask for its
  // opposite. Were a refused element applied in part, the flag would flip.
  const bool visible = door.visible();
  auto vertex = [](const char* index, const char* x, const char* y) {
    return std::string("<vertex><index>") + index + "</index><position><x>" + x + "</x><y>" + y +
           "</y></position></vertex>";
  };
  // With three corners the valid indices are 0 to 2, so 3 is the first one outside. 4294967295 is
  // the largest 32-bit unsigned value, where index + 1 wraps to 0 and could slip past a check
  // written that way.
  for (const char* index : {"3", "4294967295", "1000000000"}) {
    SCOPED_TRACE(index);
    log_.clear();
    // The bad index stands after the flag and between two good corners, so refusing it only on
    // arrival would be too late to leave the portal unchanged.
    unpack(document(element("Portal", "door", "1.0",
                            std::string("<Geom><visible>") + (visible ? "false" : "true") + "</visible></Geom><vertices>" +
                                vertex("0", "5", "0") + vertex(index, "6", "1") + vertex("1", "7", "4") +
                                "</vertices>")));
    EXPECT_TRUE(log_.errorMentions("Failed to unpack object 'Portal:door'"));
    EXPECT_TRUE(log_.errorMentions(std::string("Vertex index ") + index + " out of range for Portal 'door'"));
    EXPECT_EQ(door.vertexCount(), 3u);
    EXPECT_EQ(door.visible(), visible);
  }
  log_.clear();
  // The corners arrive in the order 2, 0, 1 and must be placed by index: read[0].x is 6 from the
  // second vertex element, and read[2] is (5, 1) from the first.
  unpack(document(element("Portal", "door", "1.0",
                          "<vertices>" + vertex("2", "5", "1") + vertex("0", "6", "0") + vertex("1", "7", "4") +
                              "</vertices>")));
  EXPECT_TRUE(log_.errors->lines.empty());
  Vec3f read[3];
  ASSERT_EQ(door.getVertices(read, 3), 3u);
  EXPECT_FLOAT_EQ(read[0].x, 6);
  EXPECT_FLOAT_EQ(read[2].x, 5);
  EXPECT_FLOAT_EQ(read[2].y, 1);
}

TEST_F(XmlSceneTest, ALevelOfDetailHolderComesBackWithItsLevelsAfterThem) {
  J::LodHolder detail = J::LodHolder::create("detail", database_);
  ASSERT_EQ(detail.addLod(0, J::Region::create("near box", Maths::Box3f(-1, -1, -1, 1, 1, 1), database_)), 0u);
  // Level 1 is skipped on purpose. The holder then counts three levels, with an empty one in the
  // middle, which is written as a null reference so that level 2 keeps its position.
  ASSERT_EQ(detail.addLod(2, J::Light::create("far glow", database_)), 0u);
  detail.setLodRange(40);
  detail.setLodTransitionTime(0.5f);
  detail.setCollider(true);
  const std::string written = packed({detail});
  // The levels' geometries precede the holder, because its references are resolved while it is
  // read.
  EXPECT_EQ(elementsOf(written),
            (std::vector<std::string>{"Region:near box", "Light:far glow", "LodHolder:detail"}));
  EXPECT_TRUE(std::regex_search(written, std::regex("<position>1</position>\\s*<lodRef>\\s*<null/>\\s*</lodRef>")))
      << written;

  open("copy.j");
  unpack(written);
  EXPECT_TRUE(log_.errors->lines.empty());
  const J::LodHolder copy = J::LodHolder::find("detail");
  ASSERT_TRUE(copy.valid());
  EXPECT_FLOAT_EQ(copy.lodRange(), 40);
  EXPECT_FLOAT_EQ(copy.lodTransitionTime(), 0.5f);
  EXPECT_TRUE(copy.collider());
  ASSERT_EQ(copy.lodCount(), 3u);
  EXPECT_TRUE(copy.lod(0) == J::Region::find("near box"));
  EXPECT_FALSE(copy.lod(1).valid());
  EXPECT_TRUE(copy.lod(2) == J::Light::find("far glow"));
  EXPECT_EQ(withoutCreatorPackages(packed({copy})), written);
}

TEST_F(XmlSceneTest, ALevelWithoutPositionOrGeometryIsSkippedAndAnOverLargeOneRefused) {
  J::LodHolder detail = J::LodHolder::create("detail", database_);
  J::Light::create("glow", database_);
  const std::string glow = reference("lodRef", "glow", "Light");
  // In turn: a null reference, no position, a name that no object has, and the largest 32-bit
  // position, for which position + 1 wraps to 0. The range beside the level must still be applied,
  // so a bad level does not fail its holder.
  for (const char* lod : {"<lod><lodRef><null/></lodRef><position>0</position></lod>",
                          "<lod><lodRef><name>glow</name><type>Light</type></lodRef></lod>",
                          "<lod><lodRef><name>gone</name><type>Light</type></lodRef><position>0</position></lod>",
                          "<lod><lodRef><name>glow</name><type>Light</type></lodRef>"
                          "<position>4294967295</position></lod>"}) {
    SCOPED_TRACE(lod);
    unpack(document(element("LodHolder", "detail", "1.0", std::string("<range>7</range>") + lod)));
    EXPECT_FLOAT_EQ(detail.lodRange(), 7);
    EXPECT_EQ(detail.lodCount(), 0u);
  }
  // The log is not cleared within the loop, so the message from the last document is still there.
  EXPECT_TRUE(log_.errorMentions("Level 4294967295 out of range for LodHolder 'detail'"));
  // Putting geometry at position 1 of an empty holder makes two levels, with level 0 left empty.
  unpack(document(element("LodHolder", "detail", "1.0", "<lod><position>1</position>" + glow + "</lod>")));
  ASSERT_EQ(detail.lodCount(), 2u);
  EXPECT_TRUE(detail.lod(1) == J::Light::find("glow"));
}

}  // namespace
