// Property entries and connectors of an exported scene read back through jgamedev's property values: the
// typed "property" lines of a group and of a camera with the assets they file, and the properties of both
// connector classes from a glTF node's connector description, with their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jcom/factory_manager.h"
#include "jgamedev/library.h"
#include "jgamedev/property_values.h"
#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "walk_testing.h"

namespace {

using GameDev::ValueKind;
using WalkTesting::NodeSpec;
using WalkTesting::Shape;

// Exports small scenes of a few nodes and checks the properties that come out by two routes:
// jgamedev's property lookup gives the kind, and the fact stored for the same subject and key
// gives the value as text. The fixture opens the nodes, exports them, and opens the written
// database for the rest of the test. The lookups take only a subject and a key, with no database
// argument, so the tests make them after that export. Asset lists are checked apart from this, on
// the group and camera objects found in the database by name.
struct ReadBack {
  bool found = false;
  ValueKind kind = ValueKind::kNone;
  std::string value;  // the stored value as text
};

// The property of (subject, key) as jgamedev finds it, and the value the knowledge base holds for it.
ReadBack readProperty(const char* subject, const char* key) {
  ReadBack read;
  void* made = nullptr;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in a void
  // function. The null check below ends the lookup after a failure.
  EXPECT_EQ(Com::FactoryManager::createInstance(GameDev::kPropertyValuesClassId, nullptr, GameDev::PropertyValues::iid,
                                                &made, GameDev::kLibraryName),
            Com::kOk);
  if (!made) return read;
  auto* values = static_cast<GameDev::PropertyValues*>(made);
  GameDev::Property* property = nullptr;
  values->findProperty(J::Concept(subject), J::Concept(key), &property);
  // Released before the result is looked at, so that both the early return and the full path have
  // given it back.
  values->release();
  if (!property) return read;
  read.found = true;
  read.kind = property->valueKind().kind;
  // The property has a reference of its own to give back, once its kind has been copied out.
  property->release();
  J::Query facts = J::Query::create(J::Concept(subject), J::Concept(key));
  // Without a fact the value stays empty while found is already true, so a property lacking its
  // fact shows up as a text mismatch.
  if (facts.valid()) read.value = static_cast<const char*>(J::Concept::valueAsText(facts.current()));
  return read;
}

// One row of a table of properties. The value is compared as stored text, so a number is written
// here the way the knowledge base prints it: 31 for an entered 0x1F, 2 for a float of 2.
struct Expected {
  const char* subject;
  const char* key;
  ValueKind kind;
  const char* value;
};

// Checks the rows in order. A property that is not found ends this function, leaving later rows
// unchecked, but the calling test goes on.
void expectProperties(const std::vector<Expected>& cases) {
  for (const Expected& entry : cases) {
    // Names the subject and key in the failure output, as the checks below are shared by all rows.
    SCOPED_TRACE(std::string(entry.subject) + " " + entry.key);
    const ReadBack read = readProperty(entry.subject, entry.key);
    ASSERT_TRUE(read.found);
    EXPECT_EQ(read.kind, entry.kind);
    EXPECT_EQ(read.value, entry.value);
  }
}

// Compares objects with their own equality, one by one. An empty list gives false.
bool holds(const J::List& assets, const J::Object& object) {
  for (unsigned int i = 0; i < assets.size(); ++i) {
    if (assets.at(i) == object) return true;
  }
  return false;
}

class PropertyEntryTest : public WalkTesting::WalkTest {
 protected:
  // The ASSERTs here leave only this helper: after a failed export the test body still runs on,
  // with a database that was not opened.
  void exportNodes(const std::vector<NodeSpec>& nodes) {
    open(nodes);
    run_ = exportScene();
    ASSERT_EQ(run_.result, 1);
    database_ = J::Database::open(file("out.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database_.valid());
  }

  // Kept after the export so that a test can also read the lines logged during the walk.
  WalkTesting::Export run_;
  J::Database database_;
};

TEST_F(PropertyEntryTest, PropertyLinesMakeTypedPropertiesFiledWithTheGroupAndTheCamera) {
  // Door has five property lines but yields four properties, as the one without a value is
  // dropped. Health and Mask are written with capitals to show the change of case.
  exportNodes({NodeSpec("ZONE_Level"),
               NodeSpec("Door", 0, Shape::None,
                        "property = Health = 10\nproperty = speed = 1.5\nproperty = label = \"big door\"\n"
                        "property = nothing =\nproperty = Mask = 0x1F"),
               NodeSpec("Cam", 0, Shape::Camera, "property = zoom = 2.5"),
               NodeSpec("Omni", 0, Shape::PointLight)});
  // The kind follows from how the value is written: 10 is an integer, 1.5 a float, quoted text
  // loses its quotes, and 0x1F is 16 + 15 = 31.
  expectProperties({
      {"Door", "health", ValueKind::kInteger, "10"}, {"Door", "speed", ValueKind::kFloat, "1.5"},
      {"Door", "label", ValueKind::kText, "big door"}, {"Door", "mask", ValueKind::kInteger, "31"},
      {"Cam", "zoom", ValueKind::kFloat, "2.5"},
  });
  EXPECT_FALSE(readProperty("Door", "nothing").found) << "a name and an equals sign make no property";
  EXPECT_FALSE(readProperty("Door", "Health").found) << "keys are lower-cased";

  // The group's assets hold the subject's own concept as well as the keys of its properties.
  const J::List doorAssets = J::Group::find("Door", database_).assets();
  EXPECT_TRUE(holds(doorAssets, J::Concept("Door")));
  EXPECT_TRUE(holds(doorAssets, J::Concept("health")));
  EXPECT_TRUE(holds(doorAssets, J::Concept("label")));
  // A camera node gives two objects of one name, a group and a camera, and the property has to be
  // filed with both.
  for (const J::Object& owner : {J::Object(J::Group::find("Cam", database_)), J::Object(J::Camera::find("Cam", database_))}) {
    ASSERT_TRUE(owner.valid());
    EXPECT_TRUE(holds(owner.assets(), J::Concept("Cam")));
    EXPECT_TRUE(holds(owner.assets(), J::Concept("zoom")));
  }
}

TEST_F(PropertyEntryTest, ConnectorsCarryTheirClassAndParametersWithDefaultsForMissingOnes) {
  // Each connector leaves out some parameters, so that given values and defaults are both seen.
  // Plate also has a property line, which must survive beside its connector.
  exportNodes({NodeSpec("ZONE_Level"),
               NodeSpec("Joint", 0).withConnector("{\"Class\":\"standard\",\"JointLength\":2,\"KeyElevation\":90}"),
               NodeSpec("Stud", 0).withConnector("{\"Class\":\"lego\",\"RectLength\":3,\"RectWidth\":0.5}"),
               NodeSpec("Plate", 0, Shape::None, "property = colour = red")
                   .withConnector("{\"Class\":\"lego\",\"RectType\":\"2x4\"}"),
               NodeSpec("Odd", 0).withConnector("{\"Class\":\"hinge\"}"), NodeSpec("Cam", 0, Shape::Camera),
               NodeSpec("Omni", 0, Shape::PointLight)});
  // Parameter names turn from JointLength to joint_length. Left-out lengths read 1, as with
  // key_length of Joint and rect_length of Plate, and a left-out type reads <Unknown>.
  expectProperties({
      {"Joint", "connector", ValueKind::kText, "standard"}, {"Joint", "joint_length", ValueKind::kFloat, "2"},
      {"Joint", "key_length", ValueKind::kFloat, "1"},      {"Stud", "connector", ValueKind::kText, "lego"},
      {"Stud", "rect_length", ValueKind::kFloat, "3"},      {"Stud", "rect_width", ValueKind::kFloat, "0.5"},
      {"Stud", "rect_type", ValueKind::kText, "<Unknown>"}, {"Plate", "rect_length", ValueKind::kFloat, "1"},
      {"Plate", "rect_type", ValueKind::kText, "2x4"},      {"Plate", "colour", ValueKind::kText, "red"},
  });
  // 90 degrees of elevation, in radians.
  EXPECT_NEAR(std::stof(readProperty("Joint", "key_elevation").value), 1.5707963f, 1e-5);
  EXPECT_FALSE(readProperty("Odd", "connector").found) << "another class is a plain group";
  // An unknown class costs the node only its connector property; the node itself is still
  // exported.
  EXPECT_TRUE(J::Group::find("Odd", database_).valid());
  const J::Group joint = J::Group::find("Joint", database_);
  ASSERT_TRUE(joint.valid());
  EXPECT_TRUE(holds(joint.assets(), J::Concept("joint_length")));
  const std::vector<std::string> lines = walkLines(run_);
  const std::vector<std::string> expected = {"info|exporter|Exporting Connector Group for node 'Joint'",
                                             "info|exporter|Checking to export connector animation...",
                                             "info|exporter|Exporting property info"};
  // The search wants the three lines next to each other and in this order, so a line logged
  // between them fails the test too.
  EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
}

}  // namespace
