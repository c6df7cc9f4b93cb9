// Connector locators from the extras of a file's nodes: their four properties written through jgamedev and
// read back, a missing member refusing the connector, another plug-in type passed over, a second export
// finding the properties.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "heart_scene.h"
#include "jcom/factory_manager.h"
#include "jgamedev/library.h"
#include "jgamedev/property_values.h"
#include "jserver/concept.h"
#include "mayaapi/MFileIO.h"

namespace {

using MayaExportTesting::HeartTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::node;

// The value of the property as the knowledge base shows it, and its kind; empty and kNone when there is none.
std::pair<std::string, GameDev::ValueKind> readProperty(const char* object, const char* key) {
  // Stays null if the class cannot be made, which is then reported like a missing property.
  void* made = nullptr;
  Com::FactoryManager::createInstance(GameDev::kPropertyValuesClassId, nullptr, GameDev::PropertyValues::iid, &made,
                                      GameDev::kLibraryName);
  if (!made) return {"", GameDev::ValueKind::kNone};
  auto* values = static_cast<GameDev::PropertyValues*>(made);
  GameDev::Property* property = nullptr;
  // The property comes back with a reference of its own: it is still used after the values object
  // is released, and it needs its own release below.
  values->findProperty(J::Concept(object), J::Concept(key), &property);
  values->release();
  if (!property) return {"", GameDev::ValueKind::kNone};
  const GameDev::ValueKind kind = property->valueKind().kind;
  property->release();
  // The text is asked from the knowledge base and not from the property object, so it shows what
  // really arrived there.
  J::Query facts = J::Query::create(J::Concept(object), J::Concept(key));
  return {facts.valid() ? static_cast<const char*>(J::Concept::valueAsText(facts.current())) : "", kind};
}

class ConnectorTest : public HeartTest {
 protected:
  // The nodes with the connectors' extras (by node name) written as "scene.gltf" and opened.
  void openWithConnectors(const std::vector<MayaTesting::GltfNode>& nodes,
                          const std::map<std::string, nlohmann::json>& connectors) {
    // The file is written twice: first with the plain nodes, then again with the connectors put
    // into the parsed JSON under "extras".
    MayaTesting::writeGltf(path("scene.gltf"), nodes);
    nlohmann::json model = nlohmann::json::parse(MayaExportTesting::readFile(path("scene.gltf")));
    for (nlohmann::json& entry : model["nodes"]) {
      // A node without a name reads as the empty string and so matches none of the connectors.
      const auto found = connectors.find(entry.value("name", ""));
      if (found != connectors.end()) entry["extras"]["Connector"] = found->second;
    }
    writeFile(path("scene.gltf"), model.dump());
    ASSERT_TRUE(MFileIO::open(path("scene.gltf").c_str()));
    // Concerns only the fixture's own builder; a test with a local one sets the file itself if it
    // needs it.
    builder_.setMayaFile(path("scene.gltf").c_str());
  }
};

// A complete connector. "Class" becomes the property "connector", the other three become float
// properties.
const nlohmann::json kStud = {{"JointLength", 1.5}, {"KeyLength", 0.25}, {"KeyElevation", 30}, {"Class", "lego"}};

TEST_F(ConnectorTest, AConnectorsFourPropertiesAreWrittenInMetresAndDegreesWhateverTheUnit) {
  // The expected values are the same for both units: a length of 1.5 stays 1.5 and is not turned
  // into 150.
  for (const MDistance::Unit unit : {MDistance::kMeters, MDistance::kCentimeters}) {
    SCOPED_TRACE(unit);
    openWithConnectors({node("stud", -1, false)}, {{"stud", kStud}});
    JBuilder builder;
    builder.setMayaFile(path("scene.gltf").c_str());
    builder.distanceUnit = unit;
    const std::vector<std::string> said = exportLogged(builder);
    using Kind = GameDev::ValueKind;
    EXPECT_EQ(readProperty("stud", "joint_length"), std::make_pair(std::string("1.5"), Kind::kFloat));
    EXPECT_EQ(readProperty("stud", "key_length"), std::make_pair(std::string("0.25"), Kind::kFloat));
    EXPECT_EQ(readProperty("stud", "key_elevation"), std::make_pair(std::string("30"), Kind::kFloat));
    EXPECT_EQ(readProperty("stud", "connector"), std::make_pair(std::string("lego"), Kind::kText));
    EXPECT_EQ(linesWith(said, "error|"), 0u);
    if (unit == MDistance::kMeters) {
      // The log writes six decimals, whereas the knowledge base shows the same value as "1.5".
      EXPECT_EQ(linesWith(said, "info|exporter|Creating property stud,joint_length,1.500000"), 1u);
      EXPECT_EQ(linesWith(said, "info|exporter|Creating property stud,connector,lego"), 1u);
      EXPECT_EQ(linesWith(said, "info|exporter|Creating property END (valid=true)"), 4u);
    }
    MFileIO::newFile(true);
    // Without a new database the second round would find the first round's properties instead of
    // creating them, as the last test shows.
    freshDatabase();
  }
}

TEST_F(ConnectorTest, AMissingKeyLengthWritesNothingAndAnotherTypeIsPassedOverSilently) {
  nlohmann::json broken = kStud;
  // The other three members are still good. That not even joint_length is written shows that a
  // connector is written whole or not at all.
  broken.erase("KeyLength");
  openWithConnectors({node("stud", -1, false)}, {{"stud", broken}});
  const MObject other = MayaHost::createNode(MFn::kPluginDependNode, "otherLocator", MObject());
  // A locator of another plug-in type: it must cause no error and no line beyond the usual one.
  MayaHost::makePluginNode(other, 99, MPxNode::kLocatorNode);
  const std::vector<std::string> said = exportHearts();
  EXPECT_EQ(readProperty("stud", "joint_length").second, GameDev::ValueKind::kNone);
  EXPECT_EQ(readProperty("stud", "connector").second, GameDev::ValueKind::kNone);
  EXPECT_EQ(linesWith(said, "error|exporter|Couldn't get connector KeyLength attribute ("), 1u);
  EXPECT_EQ(linesWith(said, "error|exporter|Failed to export studConnector"), 1u);
  EXPECT_EQ(linesWith(said, "otherLocator"), 1u) << "its \"Exporting\" line only";
  // Both errors are the stud's, one for the missing member and one for the connector, so the other
  // locator adds none.
  EXPECT_EQ(linesWith(said, "error|"), 2u);
}

TEST_F(ConnectorTest, ASecondConversionFindsThePropertiesAndSetsThemAgain) {
  openWithConnectors({node("stud", -1, false)}, {{"stud", kStud}});
  exportHearts();
  // Clears the scene but leaves the database as it is, so the properties of the first pass are
  // still there.
  MFileIO::newFile(true);
  nlohmann::json longer = kStud;
  // A changed length tells a property that is set again from one that is merely found.
  longer["JointLength"] = 2.0;
  openWithConnectors({node("stud", -1, false)}, {{"stud", longer}});
  JBuilder second;
  const std::vector<std::string> said = exportLogged(second);
  EXPECT_EQ(linesWith(said, "info|exporter|Found property stud,joint_length,2.000000"), 1u);
  EXPECT_EQ(linesWith(said, "info|exporter|Found property END"), 4u);
  // All four are found and none is made a second time.
  EXPECT_EQ(linesWith(said, "Creating property"), 0u);
  EXPECT_EQ(readProperty("stud", "joint_length").first, "2");
}

}  // namespace
