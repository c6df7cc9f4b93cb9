// What travels in a file beside the geometry: property text, connectors, file properties, and glTF's cameras
// and lights as the file gives them.
#include <gtest/gtest.h>

#include <cmath>

#include "hostscene/read.h"
#include "small_scene.h"

namespace {

using namespace HostSceneTesting;
using HostScene::Property;

// A glTF file of nodes without geometry; `scene` is the default scene's object.
std::string gltf(const std::string& nodes, const std::string& scene, const std::string& more = "",
                 int defaultScene = 0) {
  // The text of `more` follows the node array directly, so it has to begin with its own comma.
  // `scene` may hold several scene objects separated by commas, in which case defaultScene picks
  // one by its index.
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":" + std::to_string(defaultScene) + ",\"scenes\":[" + scene +
         "],\"nodes\":[" + nodes + "]" + more + "}";
}

HostScene::Reading readText(const TemporaryFolder& folder, const std::string& name, const std::string& text) {
  folder.write(name, text);
  return HostScene::read(folder.file(name));
}

// Looks for a part of a warning, so tests depend on the names it mentions and not on its full
// wording.
bool hasWarning(const HostScene::Scene& scene, const std::string& words) {
  for (const std::string& warning : scene.warnings) {
    if (warning.find(words) != std::string::npos) return true;
  }
  return false;
}

TEST(Properties, PropertyTextArrivesVerbatimFromGltfAndFbx) {
  TemporaryFolder folder;
  // Both files are written before the first is read. They must give the same text, so one expected
  // value serves both formats.
  for (const std::string& path : {writeGltf(folder), writeFbx(folder)}) {
    HostScene::Reading reading = HostScene::read(path);
    ASSERT_TRUE(reading.scene) << reading.error;
    int plate = HostScene::findNode(*reading.scene, "Plate");
    ASSERT_GE(plate, 0);
    EXPECT_EQ(reading.scene->nodes[plate].propertyText, kPlateProperties) << path;
    EXPECT_EQ(reading.scene->nodes[HostScene::findNode(*reading.scene, "Roof")].propertyText, "") << path;
  }
}

// UserProperties becomes the property text and Connector the typed list, in the file's order.
// Colour is neither, and must cause a warning instead of vanishing silently.
TEST(Properties, GltfExtrasGiveTheConnectorAndWarnOfWhatIsNotRead) {
  TemporaryFolder folder;
  HostScene::Reading reading =
      readText(folder, "extras.gltf",
               gltf("{\"name\":\"Hook\",\"extras\":{\"UserProperties\":\"a=1\",\"Connector\":{\"kind\":\"standard\","
                    "\"length\":2.5,\"count\":3,\"open\":true},\"Colour\":\"red\"}},{\"name\":\"Plain\"}",
                    "{\"nodes\":[0,1]}"));
  ASSERT_TRUE(reading.scene) << reading.error;
  const HostScene::Scene& scene = *reading.scene;
  ASSERT_EQ(scene.topLevel.size(), 2u) << "the scene's several nodes are the top level";
  const HostScene::Node& hook = scene.nodes[HostScene::findNode(scene, "Hook")];
  EXPECT_EQ(hook.propertyText, "a=1");
  ASSERT_TRUE(hook.hasConnector);
  ASSERT_EQ(hook.connector.size(), 4u);
  EXPECT_EQ(hook.connector[0].name, "kind");
  EXPECT_EQ(hook.connector[0].text, "standard");
  // The type follows the way the number is written in the JSON: 2.5 arrives as Real, 3 as Integer.
  EXPECT_EQ(hook.connector[1].type, Property::Type::Real);
  EXPECT_DOUBLE_EQ(hook.connector[1].real, 2.5);
  EXPECT_EQ(hook.connector[2].type, Property::Type::Integer);
  EXPECT_EQ(hook.connector[2].integer, 3);
  EXPECT_EQ(hook.connector[3].type, Property::Type::Boolean);
  EXPECT_FALSE(scene.nodes[HostScene::findNode(scene, "Plain")].hasConnector);
  // With exactly one warning, the two checks below prove that the same text names both the node
  // and the key.
  ASSERT_EQ(scene.warnings.size(), 1u);
  EXPECT_TRUE(hasWarning(scene, "'Hook'"));
  EXPECT_TRUE(hasWarning(scene, "'Colour'"));
}

// Extras of the wrong type fail the whole reading instead of giving a warning, and the error names
// both the file and the word to look for.
TEST(Properties, ExtrasThatAreNoObjectRefuseTheFile) {
  TemporaryFolder folder;
  HostScene::Reading reading =
      readText(folder, "bad.gltf", gltf("{\"name\":\"A\",\"extras\":\"text\"}", "{\"nodes\":[0]}"));
  EXPECT_FALSE(reading.scene);
  EXPECT_NE(reading.error.find(folder.file("bad.gltf") + ": "), std::string::npos) << reading.error;
  EXPECT_NE(reading.error.find("extras"), std::string::npos) << reading.error;
}

// The default scene is index 1, behind an empty one, so a reader that always took the first scene
// would find neither the node nor the properties.
TEST(Properties, TheDefaultScenesExtrasAreTypedFileProperties) {
  TemporaryFolder folder;
  HostScene::Reading reading = readText(
      folder, "file.gltf",
      gltf("{\"name\":\"Only\"}",
           "{\"nodes\":[]},{\"nodes\":[0],\"extras\":{\"title\":\"Docks\",\"level\":7,\"gravity\":9.81,\"lit\":false,"
           "\"list\":[1]}}",
           "", 1));
  ASSERT_TRUE(reading.scene) << reading.error;
  const HostScene::Scene& scene = *reading.scene;
  ASSERT_EQ(scene.nodes.size(), 1u);
  EXPECT_EQ(scene.nodes[0].name, "Only") << "a scene of one node keeps it";
  const std::vector<Property>& properties = scene.fileProperties;
  // Five extras give four properties: the array has no matching type, so it is left out and warned
  // of at the end.
  ASSERT_EQ(properties.size(), 4u);
  EXPECT_EQ(properties[0].name, "title");
  EXPECT_EQ(properties[0].type, Property::Type::Text);
  EXPECT_EQ(properties[0].text, "Docks");
  EXPECT_EQ(properties[1].type, Property::Type::Integer);
  EXPECT_EQ(properties[1].integer, 7);
  EXPECT_EQ(properties[2].type, Property::Type::Real);
  EXPECT_DOUBLE_EQ(properties[2].real, 9.81);
  EXPECT_EQ(properties[3].type, Property::Type::Boolean);
  EXPECT_FALSE(properties[3].boolean);
  EXPECT_TRUE(hasWarning(scene, "'list'"));
}

TEST(Properties, GltfCamerasAndLightsAreAsTheFileGivesThem) {
  TemporaryFolder folder;
  HostScene::Reading reading = readText(
      folder, "view.gltf",
      gltf("{\"name\":\"Eye\",\"camera\":0,\"translation\":[0,1,0]},"
           "{\"name\":\"Lamp\",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}},"
           "{\"name\":\"Sun\",\"extensions\":{\"KHR_lights_punctual\":{\"light\":1}}}",
           "{\"nodes\":[0,1,2]}",
           ",\"extensionsUsed\":[\"KHR_lights_punctual\"],\"cameras\":[{\"type\":\"perspective\",\"perspective\":"
           "{\"yfov\":0.8,\"aspectRatio\":1.5,\"znear\":0.1,\"zfar\":100}}],\"extensions\":{\"KHR_lights_punctual\":"
           "{\"lights\":[{\"type\":\"spot\",\"color\":[1,0.5,0.25],\"intensity\":3,\"range\":9,\"spot\":"
           "{\"innerConeAngle\":0.2,\"outerConeAngle\":0.5}},{\"type\":\"directional\"}]}}"));
  ASSERT_TRUE(reading.scene) << reading.error;
  const HostScene::Scene& scene = *reading.scene;
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(scene.warnings.empty()) << scene.warnings.front();
  const HostScene::Node& eye = scene.nodes[HostScene::findNode(scene, "Eye")];
  ASSERT_EQ(eye.camera, 0);
  const HostScene::Camera& camera = scene.cameras[0];
  // The file gives the vertical angle, the model keeps the horizontal one. Half of 0.8 is 0.4, its
  // tangent 0.4228; times the aspect ratio 1.5 that is 0.6342, whose arctangent 0.5652 doubles to
  // about 1.130 radians.
  EXPECT_NEAR(camera.horizontalAngle, 2 * std::atan(1.5 * std::tan(0.4)), 1e-6);
  EXPECT_FLOAT_EQ(camera.nearClip, 0.1f);
  EXPECT_FLOAT_EQ(camera.farClip, 100.0f);
  EXPECT_FALSE(camera.orthographic);
  // In a unit quaternion w is the cosine of half the angle, so 1 means no rotation at all.
  EXPECT_NEAR(eye.objectOffset.rotation.w, 1.0f, 1e-6) << "a glTF camera looks down its node's -Z";
  // Lights are found through their node's index, so the test does not depend on the order in which
  // the scene stores them.
  const HostScene::Light& lamp = scene.lights.at(scene.nodes[HostScene::findNode(scene, "Lamp")].light);
  EXPECT_EQ(lamp.kind, HostScene::Light::Kind::Spot);
  EXPECT_FLOAT_EQ(lamp.colour.g, 0.5f);
  EXPECT_FLOAT_EQ(lamp.intensity, 3.0f);
  EXPECT_FLOAT_EQ(lamp.range, 9.0f);
  // glTF measures cone angles from the axis to the edge, the model across the whole cone: 0.2
  // becomes 0.4, and 0.5 becomes 1.0.
  EXPECT_FLOAT_EQ(lamp.innerCone, 0.4f);
  EXPECT_FLOAT_EQ(lamp.outerCone, 1.0f);
  const HostScene::Light& sun = scene.lights.at(scene.nodes[HostScene::findNode(scene, "Sun")].light);
  EXPECT_EQ(sun.kind, HostScene::Light::Kind::Directional);
  // The file gives the sun neither intensity nor range: a missing intensity reads as 1, a missing
  // range as 0.
  EXPECT_FLOAT_EQ(sun.intensity, 1.0f);
  EXPECT_FLOAT_EQ(sun.range, 0.0f);
}

TEST(Properties, UnnamedAndDuplicateNodesKeepTheNamesTheFileGives) {
  TemporaryFolder folder;
  HostScene::Reading reading =
      readText(folder, "names.gltf", gltf("{\"name\":\"Twin\"},{\"name\":\"Twin\"},{}", "{\"nodes\":[0,1,2]}"));
  ASSERT_TRUE(reading.scene) << reading.error;
  ASSERT_EQ(reading.scene->nodes.size(), 3u);
  EXPECT_EQ(reading.scene->nodes[0].name, "Twin");
  EXPECT_EQ(reading.scene->nodes[1].name, "Twin");
  // A node without a name is called after its place in the file's node array, here the third.
  EXPECT_EQ(reading.scene->nodes[2].name, "nodes[2]");
}

}  // namespace

namespace {

// One glTF mesh of two primitives with a material each, and a mesh of one primitive without a material whose
// name ends as a piece's would.
// Accessor 0: the points of one triangle, carried in the file.
const std::string kTriangleData =
    "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],"
    "\"max\":[1,1,0]}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
    "\"buffers\":[{\"byteLength\":36,\"uri\":\"data:application/octet-stream;base64,"
    "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"}]";

TEST(Properties, AMeshOfSeveralPrimitivesIsOneMeshNamedAfterTheFilesMesh) {
  TemporaryFolder folder;
  const std::string primitive = "{\"attributes\":{\"POSITION\":0},\"material\":";
  const std::string more =
      ",\"meshes\":[{\"name\":\"Wheel\",\"primitives\":[" + primitive + "0}," + primitive + "1}]},"
      "{\"name\":\"Spoke-0\",\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],"
      "\"materials\":[{\"name\":\"Rubber\"},{\"name\":\"Chrome\"}]," + kTriangleData;
  HostScene::Reading reading =
      readText(folder, "wheel.gltf", gltf("{\"name\":\"W\",\"mesh\":0},{\"name\":\"S\",\"mesh\":1}",
                                          "{\"nodes\":[0,1]}", more));
  ASSERT_TRUE(reading.scene) << reading.error;
  const HostScene::Scene& scene = *reading.scene;
  const HostScene::Mesh& wheel = scene.meshes.at(scene.nodes.at(HostScene::findNode(scene, "W")).mesh);
  EXPECT_EQ(wheel.name, "Wheel");
  // Both primitives use the same three points, one triangle each, so two faces prove that the
  // pieces were joined.
  EXPECT_EQ(wheel.faces.size(), 2u);
  for (const HostScene::Face& face : wheel.faces) EXPECT_FALSE(scene.materials.at(face.material).madeUp);
  const HostScene::Mesh& spoke = scene.meshes.at(scene.nodes.at(HostScene::findNode(scene, "S")).mesh);
  EXPECT_EQ(spoke.name, "Spoke-0");
  EXPECT_TRUE(scene.materials.at(spoke.faces.at(0).material).madeUp) << "the file gives the spoke no material";
}

// A map named by a path relative to the scene file is found from the scene's folder, whatever the working
// folder, with Windows separators, a leading backslash or another case of its names; one that is not there
// keeps the name the file gives.
TEST(Properties, MapsByRelativePathsAreFoundFromTheScenesFolderInAnyCase) {
  TemporaryFolder folder;
  // The content is no image: the test depends on the file being there, not on what it holds.
  folder.write("maps/tile.png", "not read here");
  // The expected path is the scene's folder with the relative path appended, and its ".." is not
  // resolved.
  const std::string found = folder.file("scenes/../maps/tile.png");
  // Four backslashes here are two in the JSON and one in the name. The third case drops the
  // leading one and matches whatever the case, yet its result keeps the file's spelling,
  // Maps/TILE.png, not the one on disk.
  const struct {
    const char* uri;
    std::string map;
  } cases[] = {
      {"../maps/tile.png", found},
      {"..\\\\maps\\\\tile.png", found},
      {"\\\\..\\\\Maps\\\\TILE.png", folder.file("scenes/../Maps/TILE.png")},
      {"../maps/none.png", "../maps/none.png"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.uri);
    // The map is reached in steps: the material's baseColorTexture picks texture 0, whose source
    // picks image 0, whose uri is the path under test.
    const std::string more =
        ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}],"
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0}}}],"
        "\"textures\":[{\"source\":0}],\"images\":[{\"uri\":\"" + std::string(test.uri) + "\"}]," + kTriangleData;
    HostScene::Reading reading =
        readText(folder, "scenes/tiled.gltf", gltf("{\"name\":\"A\",\"mesh\":0}", "{\"nodes\":[0]}", more));
    ASSERT_TRUE(reading.scene) << reading.error;
    ASSERT_FALSE(reading.scene->materials.empty());
    EXPECT_EQ(reading.scene->materials[0].diffuseMap, test.map);
  }
}

}  // namespace
