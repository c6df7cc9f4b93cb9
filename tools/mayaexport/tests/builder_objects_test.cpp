// The builder's engine objects, shaders, cameras, lights and export pass over scenes built in code: objects
// replaced by a second conversion, bone markers, creator tags, textures and transparency, camera frustums and
// the switches, the zone, hidden subtrees, joints, the current time and empty groups.
#include <gtest/gtest.h>

#include <math.h>

#include "builder_scene.h"
#include "jkit_testing/png_writer.h"
#include "jserver/camera.h"
#include "jserver/cluster_instance.h"
#include "jserver/concept.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "jserver/list.h"
#include "jserver/zone.h"
#include "mayaapi/MAnimControl.h"

namespace {

using MayaExportTesting::AllLines;
using MayaExportTesting::BuilderTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::quad;
using MayaExportTesting::setPlug;

// Each test builds a scene in the host, runs the export pass into the database that the base
// fixture opened, and then looks the results up by name with find(). The objects outlive the
// JBuilder that made them, because they belong to the database; a test can therefore run several
// builders over one database and see what a later pass does to the earlier results. The two
// helpers check the creator tag and put a small image on disk for the texture tests.
class BuilderObjects : public BuilderTest {
 protected:
  // Holds only when the object has the tag with the exporter's own value; a tag with another value
  // does not count.
  bool taggedByUs(const J::Object& object) {
    return J::Query::affirm(J::Concept(object), J::Concept("_Tools_CreatorPackage"),
                            J::ConceptValue(J::Concept("JMayaExporter")));
  }
  // 64 bytes are 4 x 4 pixels of four bytes each. The file lands in the test's directory, where
  // the texture tests point the builder.
  void writeMap(const std::string& name) {
    std::vector<unsigned char> grey(4 * 4 * 4, 128);
    JkitTesting::writePng(path(name).c_str(), grey, 4, 4);
  }
};

// Meshes, lights, cameras and instances are replaced, but groups are not: each one that already
// exists is reported as an error, while the pass as a whole still succeeds.
TEST_F(BuilderObjects, ASecondConversionReplacesItsObjectsAndReportsTheDuplicateGroups) {
  meshIn("box", material("paint"), quad());
  const MObject lamp = transform("lamp");
  MayaHost::createNode(MFn::kPointLight, "lampShape", lamp);
  MayaHost::createNode(MFn::kCamera, "eyeShape", transform("eye"));
  {
    // The inner scope ends the first builder before the second one starts, so nothing but the
    // database carries over.
    JBuilder first;
    ASSERT_TRUE(exportScene(first));
  }
  // Names come from different nodes: the mesh and the camera take the transform's name, the light
  // and the mesh's instance the shape's. These handles are kept to show below that they go
  // invalid, which a new find() by name could not tell.
  const J::Mesh mesh = J::Mesh::find("box");
  const J::Light light = J::Light::find("lampShape");
  const J::Camera camera = J::Camera::find("eye");
  const J::Instance instance = J::Instance::find("boxShape");
  ASSERT_TRUE(mesh.valid() && light.valid() && camera.valid() && instance.valid());
  // Begun after the first pass, so that only the second pass's lines are counted.
  const AllLines lines;
  JBuilder second;
  ASSERT_TRUE(exportScene(second));
  // The negated "or" demands that all four old handles are invalid; one survivor fails it.
  EXPECT_FALSE(mesh.valid() || light.valid() || camera.valid() || instance.valid()) << "the first ones are gone";
  EXPECT_TRUE(J::Mesh::find("box").valid() && J::Light::find("lampShape").valid() && J::Camera::find("eye").valid());
  const std::vector<std::string> said = lines.exporter();
  for (const char* group : {"box", "lamp", "eye"}) {
    EXPECT_EQ(linesWith(said, std::string("error|exporter|Duplicate Group name '") + group +
                                  "' - can't export joint/transform."),
              1u)
        << group;
  }
}

TEST_F(BuilderObjects, BoneMarkersAreARodPerChildJointAndTheSharedCubeAndEverythingIsTagged) {
  const MObject hip = MayaHost::createNode(MFn::kJoint, "hip");
  const MObject knee = MayaHost::createNode(MFn::kJoint, "knee", hip);
  // The plug counts in centimetres and the engine in metres: -50 puts the knee at y = -0.5, which
  // is where the rod from the hip must end.
  setPlug(knee, "translateY", -50.0);
  JBuilder builder;
  builder.buildJointBones = true;
  ASSERT_TRUE(exportScene(builder));
  const J::Instance rod = J::Instance::find("hip_knee");
  ASSERT_TRUE(rod.valid());
  const Maths::Box3f rodBox = J::Mesh::find("hip_knee").box();
  EXPECT_NEAR(rodBox.min.y, -0.5f, 1e-5);
  EXPECT_NEAR(rodBox.max.x - rodBox.min.x, 0.006f, 1e-5);
  const J::Mesh cube = J::Mesh::find("vesk_cube");
  ASSERT_TRUE(cube.valid());
  // Six faces of two triangles each.
  EXPECT_EQ(cube.triangleCount(), 12u);
  // The markers are instances under the joints' own names. They also give the joints' groups some
  // content; a bare joint's group is removed as empty, as the hidden subtree test shows.
  EXPECT_TRUE(J::Instance::find("hip").valid() && J::Instance::find("knee").valid());
  EXPECT_TRUE(J::Mesh::find("hip_knee").triangles().shader() == J::Shader::find("nip"));
  // One object of each kind the pass makes here, since each kind must carry the tag.
  for (const J::Object& object : {J::Object(rod), J::Object(cube), J::Object(J::Shader::find("nip")),
                                 J::Object(J::Group::find("hip")), J::Object(J::Zone::find("tempZone"))}) {
    EXPECT_TRUE(taggedByUs(object)) << static_cast<const char*>(object.name());
  }
}

TEST_F(BuilderObjects, ShadersTakeTheirColoursMapsAndTransparencyAndMeshesShareThem) {
  writeMap("wood.png");
  const MObject paint = material("paint", MFn::kPhong);
  fileTexture("wood.png", shaderOf(paint), "color");
  // Transparency becomes its complement in the diffuse alpha: 1 - 0.25 = 0.75.
  setPlug(shaderOf(paint), "transparencyR", 0.25);
  setPlug(shaderOf(paint), "cosinePower", 30.0);
  meshIn("one", paint, quad());
  meshIn("two", paint, quad());
  const MObject faint = material("faint");
  // Close enough to zero to count as opaque: the alpha must come out as 1, not as 0.9995, which
  // the float comparison below would refuse.
  setPlug(shaderOf(faint), "transparencyR", 0.0005);
  setPlug(shaderOf(faint), "ambientColorG", 0.5);
  meshIn("three", faint, quad());
  const AllLines lines;
  JBuilder builder;
  // The texture is named without a folder, so it is found through the search folder "." together
  // with this working directory.
  builder.workingDirectory = dir_.c_str();
  MStringArray folders;
  folders.append(".");
  builder.setTextureDirectories(folders);
  ASSERT_TRUE(exportScene(builder));
  const J::Shader shader = J::Shader::find("paint");
  ASSERT_TRUE(shader.valid());
  EXPECT_TRUE(shader.diffuseMap().valid());
  EXPECT_FALSE(shader.specularMap().valid()) << "wood_s.jpg is not there and no default is taken";
  EXPECT_FLOAT_EQ(shader.diffuseColor().w, 0.75f);
  EXPECT_FLOAT_EQ(shader.shininess(), 30.0f);
  // Both meshes are in the set of "paint" and must refer to one shader, not to a copy each.
  EXPECT_TRUE(J::Mesh::find("one").triangles().shader() == J::Mesh::find("two").triangles().shader());
  const J::Shader faintShader = J::Shader::find("faint");
  EXPECT_FLOAT_EQ(faintShader.diffuseColor().w, 1.0f);
  EXPECT_FLOAT_EQ(faintShader.ambientColor().y, 0.5f);
  // The specular name is derived from the colour map's, "wood.png" giving "wood_s.jpg". One line
  // for two meshes shows that the material is worked out once.
  EXPECT_EQ(linesWith(lines.exporter(), "info|exporter|Trying specular map texture name 'wood_s.jpg'"), 1u);
}

TEST_F(BuilderObjects, WithoutTexturesNoShaderGetsAMapAndNoTextureIsMade) {
  writeMap("wood.png");
  const MObject paint = material("paint");
  fileTexture("wood.png", shaderOf(paint), "color");
  meshIn("one", paint, quad());
  JBuilder builder;
  // The image exists and the folders are set as in the test above, so only this switch can account
  // for the missing map.
  builder.noTextures = true;
  builder.workingDirectory = dir_.c_str();
  MStringArray folders;
  folders.append(".");
  builder.setTextureDirectories(folders);
  ASSERT_TRUE(exportScene(builder));
  EXPECT_FALSE(J::Shader::find("paint").diffuseMap().valid());
  EXPECT_FALSE(J::Texture::find("WOOD").valid());
}

TEST_F(BuilderObjects, CamerasAndLightsAsTheSwitchesAllow) {
  const MObject eye = MayaHost::createNode(MFn::kCamera, "eyeShape", transform("eye"));
  setPlug(eye, "nearClipPlane", 10.0);
  setPlug(eye, "farClipPlane", 5000.0);
  // 70 mm, given in inches. Half of it equals the focal length, so the half angle is 45 degrees
  // and the half width at the near plane equals its distance: 10 cm give 0.1 m, hence x0 = -0.1.
  setPlug(eye, "horizontalFilmAperture", 70.0 / 25.4);  // 90 degrees at the focal length 35 mm
  // An orthographic camera is not exported, even with cameras switched on.
  setPlug(MayaHost::createNode(MFn::kCamera, "flatShape", transform("flat")), "orthographic", 1.0);
  const MObject lamp = MayaHost::createNode(MFn::kPointLight, "lampShape", transform("lamp"));
  setPlug(lamp, "colorG", 0.5);
  {
    JBuilder builder;
    ASSERT_TRUE(exportScene(builder));
  }
  const J::Camera camera = J::Camera::find("eye");
  ASSERT_TRUE(camera.valid());
  const Maths::Box2<float> screen = camera.frustumScreen();
  EXPECT_NEAR(screen.x0, -0.1f, 1e-6);
  EXPECT_NEAR(screen.y1, 0.1f, 1e-6);
  EXPECT_NEAR(camera.frontClip(), 0.1f, 1e-6);
  EXPECT_NEAR(camera.farClip(), 50.0f, 1e-4);
  EXPECT_FALSE(J::Camera::find("flat").valid());
  const J::Light light = J::Light::find("lampShape");
  ASSERT_TRUE(light.valid());
  // No plug sets a radius here; 20 is what the exporter gives such a light.
  EXPECT_FLOAT_EQ(light.radius(), 20.0f);
  EXPECT_FLOAT_EQ(light.color().y, 0.5f);
  const J::Instance placed = J::Instance::find("lamp");
  ASSERT_TRUE(placed.valid());
  EXPECT_TRUE(placed.group() == J::Group::find("lamp"));

  // The first round has cameras off and lights on, the second the reverse. The transforms get new
  // names each time because groups stay in the database and a repeated name would be logged as an
  // error, which the last check forbids.
  for (const bool cameras : {false, true}) {
    const std::string eyeName = cameras ? "eyeOn" : "eyeOff", lampName = cameras ? "lampOff" : "lampOn";
    J::Camera::find("eye").destroy();
    J::Instance::find("lamp").destroy();
    // The light's name is the same in both rounds, so the old one has to go; otherwise the check
    // that lights are off would find the earlier light.
    J::Light::find("lampShape").destroy();
    MFileIO::newFile(true);
    MayaHost::createNode(MFn::kCamera, "eyeShape", transform(eyeName));
    MayaHost::createNode(MFn::kPointLight, "lampShape", transform(lampName));
    const AllLines lines;
    JBuilder builder;
    builder.exportCameras = cameras;
    builder.exportLights = !cameras;
    ASSERT_TRUE(exportScene(builder));
    EXPECT_EQ(J::Camera::find(eyeName.c_str()).valid(), cameras);
    EXPECT_EQ(J::Light::find("lampShape").valid(), !cameras);
    EXPECT_EQ(linesWith(lines.exporter(), "error|"), 0u);
  }
}

TEST_F(BuilderObjects, AnEmptySceneGivesTheTaggedZoneAndAnExistingZoneIsUsedUntagged) {
  JBuilder first;
  ASSERT_TRUE(exportScene(first));
  ASSERT_TRUE(J::Zone::find("tempZone").valid());
  EXPECT_TRUE(taggedByUs(J::Zone::find("tempZone")));
  // Made by the test and not by the exporter, so it starts without the tag and must stay that way.
  const J::Zone own = J::Zone::create("ownZone", database_);
  transform("top");
  JBuilder second;
  second.setDatabase(database_);
  second.zoneName = "ownZone";
  const MObject child = transform("kept", MObject());
  // The light keeps the group "kept" from being removed as empty, so that its zone can be checked.
  MayaHost::createNode(MFn::kPointLight, "keptShape", child);
  // Called directly, since the fixture's exportScene() would set zoneName back to "tempZone".
  ASSERT_TRUE(second.exportScene());
  EXPECT_FALSE(taggedByUs(own));
  EXPECT_TRUE(J::Group::find("kept").zone() == own);
}

TEST_F(BuilderObjects, HiddenSubtreesAreSkippedSilentlyJointsAreJointsAndEmptyGroupsGo) {
  const MObject hidden = transform("hidden");
  // Hiding the parent hides the mesh below it as well; neither name may appear in the log.
  setPlug(hidden, "visibility", 0.0);
  meshIn("below", material("paint"), quad(), hidden);
  const MObject ghost = transform("ghost");
  // An intermediate mesh is not exported, which leaves "ghost" without content.
  MFnDagNode(MayaHost::createNode(MFn::kMesh, "ghostShape", ghost)).setIntermediateObject(true);
  // The joint's group is made first, as the log line shows, and removed afterwards because nothing
  // is in it.
  MayaHost::createNode(MFn::kJoint, "root");
  MayaHost::createNode(MFn::kPointLight, "lampShape", transform("lamp"));
  // A time other than the start, so that a pass that left the current time changed would be
  // noticed at the end.
  const MTime before(7.0, MTime::kFilm);
  MAnimControl::setCurrentTime(before);
  JBuilder builder;
  const std::vector<std::string> said = exportLogged(builder);
  EXPECT_EQ(linesWith(said, "hidden"), 0u);
  EXPECT_EQ(linesWith(said, "below"), 0u);
  EXPECT_EQ(linesWith(said, "ghostShape"), 0u);
  EXPECT_EQ(linesWith(said, "info|exporter|Creating Group 'root'"), 1u);
  EXPECT_EQ(linesWith(said, "error|"), 0u);
  EXPECT_FALSE(J::Group::find("hidden").valid());
  EXPECT_FALSE(J::Group::find("ghost").valid()) << "an empty group is removed";
  EXPECT_FALSE(J::Group::find("root").valid()) << "an empty group is removed";
  EXPECT_TRUE(J::Group::find("lamp").valid());
  EXPECT_TRUE(MAnimControl::currentTime() == before);
}

}  // namespace

namespace {

TEST_F(BuilderObjects, AHeartsClusterHasOneInstanceAndTakesTheAssetsAndAHeartWithoutOneHasNone) {
  meshIn("body", material("paint"), quad(), transform("HEART_walker"));
  JBuilder builder;
  ASSERT_TRUE(exportScene(builder));
  // The record is filled by hand, step by step, to see the calls before and after the cluster
  // exists.
  JBuilder::HeartRecord heart;
  heart.group = J::Group::find("HEART_walker");
  J::ClusterInstance instance;
  // The status is 0 without a cluster too, so a caller has to look at the instance's validity to
  // know whether there is one.
  EXPECT_EQ(builder.createClusterInstance(heart, instance), 0u);
  EXPECT_FALSE(instance.valid()) << "no cluster yet";
  const J::Shader asset = J::Shader::find("paint");
  // With no cluster yet, the asset is recorded on the heart's group.
  builder.addHeartAsset(heart, asset);
  EXPECT_EQ(heart.group.assets().size(), 1u);

  heart.groups.push_back(J::Group::find("body"));
  // Sets the record's converter and cluster, the cluster being named after the heart's group. From
  // here on, instances can be made and assets go to the cluster.
  builder.createHeartCluster(heart);
  ASSERT_TRUE(heart.converter);
  ASSERT_TRUE(heart.cluster.valid());
  EXPECT_EQ(std::string(heart.cluster.name()), "HEART_walker");
  ASSERT_EQ(builder.createClusterInstance(heart, instance), 0u);
  ASSERT_TRUE(instance.valid());
  EXPECT_TRUE(taggedByUs(instance));
  // A fresh handle, so that equality can only come from the lookup and not from a value left over.
  J::ClusterInstance again;
  builder.createClusterInstance(heart, again);
  EXPECT_TRUE(again == instance) << "found by the cluster's name";
  builder.addHeartAsset(heart, asset);
  EXPECT_EQ(heart.cluster.assets().size(), 1u);
}

}  // namespace
