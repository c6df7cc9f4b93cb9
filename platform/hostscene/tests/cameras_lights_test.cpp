// A camera and a light on nodes away from the origin, written as glTF, .glb, COLLADA (Z up, centimetres) and
// ASCII FBX (Z up, centimetres): the node's place and the object's offset together put each where the file
// does, looking along the file's direction. OBJ carries neither.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "hostscene/read.h"
#include "small_scene.h"

namespace {

using HostScene::Scene;
using HostScene::Vec3;
using namespace HostSceneTesting;

// In the model's frame (Y up, metres).
const Vec3 kEyeAt{1, 2, -5};
const Vec3 kLampAt{-3, 4, 2};

const char kGltf[] =
    "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":["
    "{\"name\":\"Eye\",\"camera\":0,\"translation\":[1,2,-5]},"
    "{\"name\":\"Lamp\",\"translation\":[-3,4,2],\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}],"
    "\"extensionsUsed\":[\"KHR_lights_punctual\"],\"cameras\":[{\"type\":\"perspective\",\"perspective\":"
    "{\"yfov\":0.8,\"aspectRatio\":1.5,\"znear\":0.1,\"zfar\":100}}],\"extensions\":{\"KHR_lights_punctual\":"
    "{\"lights\":[{\"type\":\"spot\",\"color\":[1,1,1],\"intensity\":2,\"spot\":{\"outerConeAngle\":0.5}}]}}}";

std::string writeGltfFile(const TemporaryFolder& folder) {
  folder.write("eye.gltf", kGltf);
  return folder.file("eye.gltf");
}

std::string writeGlbFile(const TemporaryFolder& folder) {
  std::string json = kGltf;
  while (json.size() % 4) json += ' ';
  auto word = [](uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  folder.write("eye.glb", "glTF" + word(2) + word(static_cast<uint32_t>(20 + json.size())) +
                              word(static_cast<uint32_t>(json.size())) + "JSON" + json);
  return folder.file("eye.glb");
}

// Z up, centimetres: the model's (x, y, z) is the file's (100 x, -100 z, 100 y).
std::string writeColladaFile(const TemporaryFolder& folder) {
  folder.write(
      "eye.dae",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
      "<asset><unit name=\"centimeter\" meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>"
      "<library_cameras><camera id=\"EyeCamera\"><optics><technique_common><perspective><yfov>45</yfov>"
      "<aspect_ratio>1.5</aspect_ratio><znear>10</znear><zfar>10000</zfar></perspective></technique_common>"
      "</optics></camera></library_cameras>"
      "<library_lights><light id=\"LampLight\"><technique_common><spot><color>1 1 1</color>"
      "<falloff_angle>30</falloff_angle></spot></technique_common></light></library_lights>"
      "<library_visual_scenes><visual_scene id=\"Scene\" name=\"Scene\">"
      "<node id=\"Eye\" name=\"Eye\" type=\"NODE\"><translate>100 500 200</translate>"
      "<instance_camera url=\"#EyeCamera\"/></node>"
      "<node id=\"Lamp\" name=\"Lamp\" type=\"NODE\"><translate>-300 -200 400</translate>"
      "<instance_light url=\"#LampLight\"/></node>"
      "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>\n");
  return folder.file("eye.dae");
}

// Z up, centimetres; the camera's attribute repeats its node's position, as exporters write it.
std::string writeFbxFile(const TemporaryFolder& folder) {
  folder.write(
      "eye.fbx",
      "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
      "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
      "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",2\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",-1\n"
      "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
      "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n\t}\n}\n"
      "Objects:  {\n"
      "\tNodeAttribute: 100, \"NodeAttribute::Eye\", \"Camera\" {\n\t\tProperties70:  {\n"
      "\t\t\tP: \"Position\", \"Vector\", \"\", \"A\",100,500,200\n"
      "\t\t\tP: \"InterestPosition\", \"Vector\", \"\", \"A\",200,500,200\n"
      "\t\t\tP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n"
      "\t\t}\n\t\tTypeFlags: \"Camera\"\n\t\tGeometryVersion: 124\n\t}\n"
      "\tNodeAttribute: 101, \"NodeAttribute::Lamp\", \"Light\" {\n\t\tProperties70:  {\n"
      "\t\t\tP: \"LightType\", \"enum\", \"\", \"\",2\n\t\t\tP: \"Color\", \"Color\", \"\", \"A\",1,1,1\n"
      "\t\t\tP: \"Intensity\", \"Number\", \"\", \"A\",100\n\t\t}\n\t\tTypeFlags: \"Light\"\n\t}\n"
      "\tModel: 200, \"Model::Eye\", \"Camera\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
      "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",100,500,200\n\t\t}\n\t}\n"
      "\tModel: 201, \"Model::Lamp\", \"Light\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n"
      "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",-300,-200,400\n\t\t}\n\t}\n"
      "}\nConnections:  {\n\tC: \"OO\",200,0\n\tC: \"OO\",201,0\n\tC: \"OO\",100,200\n\tC: \"OO\",101,201\n}\n");
  return folder.file("eye.fbx");
}

struct Format {
  const char* name;
  std::function<std::string(const TemporaryFolder&)> write;
  Vec3 eyeLooks;    // the camera's -Z in the model: the direction it looks along in the file
  Vec3 lampShines;  // the light's -Z likewise
};

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The model point and the model direction the object's own origin and -Z land on.
void expectPlaced(const Scene& scene, const std::string& name, const Vec3& at, const Vec3& along,
                  const std::string& what) {
  int node = HostScene::findNode(scene, name);
  ASSERT_GE(node, 0) << what;
  HostScene::Matrix place = HostScene::worldMatrix(scene, node) * HostScene::matrixOf(scene.nodes[node].objectOffset);
  Vec3 origin = HostScene::transformPoint(place, {0, 0, 0});
  Vec3 ahead = minus(HostScene::transformPoint(place, {0, 0, -1}), origin);
  float length = std::sqrt(ahead.x * ahead.x + ahead.y * ahead.y + ahead.z * ahead.z);
  ASSERT_GT(length, 0.0f) << what;
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(origin.x, at.x, kTolerance) << what << " position";
  EXPECT_NEAR(origin.y, at.y, kTolerance) << what << " position";
  EXPECT_NEAR(origin.z, at.z, kTolerance) << what << " position";
  EXPECT_NEAR(ahead.x / length, along.x, kTolerance) << what << " direction";
  EXPECT_NEAR(ahead.y / length, along.y, kTolerance) << what << " direction";
  EXPECT_NEAR(ahead.z / length, along.z, kTolerance) << what << " direction";
}

TEST(CamerasAndLights, StandWhereTheFilePutsThemInEveryFormat) {
  const Format formats[] = {
      {"glTF", writeGltfFile, {0, 0, -1}, {0, 0, -1}},
      {".glb", writeGlbFile, {0, 0, -1}, {0, 0, -1}},
      // A COLLADA camera and light look down the file's -Z, the model's -Y here.
      {"COLLADA", writeColladaFile, {0, -1, 0}, {0, -1, 0}},
      // An FBX camera looks down the file's +X, a light down its -Y, the model's +Z here.
      {"FBX", writeFbxFile, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Format& format : formats) {
    TemporaryFolder folder;
    HostScene::Reading reading = HostScene::read(format.write(folder));
    ASSERT_TRUE(reading.scene) << format.name << ": " << reading.error;
    const Scene& scene = *reading.scene;
    ASSERT_EQ(scene.cameras.size(), 1u) << format.name;
    ASSERT_EQ(scene.lights.size(), 1u) << format.name;
    expectPlaced(scene, "Eye", kEyeAt, format.eyeLooks, std::string(format.name) + " camera");
    expectPlaced(scene, "Lamp", kLampAt, format.lampShines, std::string(format.name) + " light");
  }
}

}  // namespace
