// Meshes, materials and sensors as the stand-in presents a file's: a mesh's polygons and the shading sets that
// hold them, materials with their colours and file textures, cameras and lights with their function sets,
// skin bones as joints and the skin cluster that feeds the skinned mesh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "hostscene/scene.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnCamera.h"
#include "mayaapi/MFnLight.h"
#include "mayaapi/MFnMesh.h"
#include "mayaapi/MFnPhongShader.h"
#include "mayaapi/MItDag.h"
#include "mayaapi/MItMeshPolygon.h"
#include "mayaapi/MPlug.h"
#include "mayaapi/scene_graph.h"

namespace {

// When the scene has no node of the kind, the path stays as constructed, which is why the camera
// test checks for a null object before it reads on.
MDagPath firstPath(MFn::Type type) {
  MItDag it(MItDag::kDepthFirst, type);
  MDagPath path;
  if (!it.isDone()) it.getPath(path);
  return path;
}

// The two flags ask for the plugs that feed this one and not for those it feeds. An unconnected
// plug gives a null object.
MObject sourceOf(const MObject& node, const char* plug) {
  MPlugArray sources;
  MFnDependencyNode(node).findPlug(plug).connectedTo(sources, true, false);
  return sources.length() > 0 ? sources[0].node() : MObject();
}

class Shading : public testing::Test {
 protected:
  void TearDown() override { MFileIO::newFile(true); }
  // Opens the package model; false when the package does not hold it.
  static bool open(const char* model) {
    const std::string file = std::string(HOSTSCENE_MODELS) + "/" + model;
    if (access(file.c_str(), R_OK) != 0) return false;
    // A non-fatal check, since a fatal one cannot return from a function with a result. A model
    // that is present but does not open is recorded as a failure and still returns true, so the
    // caller's checks run on.
    EXPECT_TRUE(MFileIO::open(file.c_str()));
    return true;
  }
};

TEST_F(Shading, AMeshsPolygonsAreInTheShadingSetOfTheirMaterialWithItsFileTexture) {
  if (!open("glTF2/BoxTextured-glTF/BoxTextured.gltf")) GTEST_SKIP() << "the model package lacks this model";
  const MDagPath path = firstPath(MFn::kMesh);
  const MFnMesh mesh(path);
  EXPECT_EQ(mesh.numPolygons(), 12);
  MObjectArray sets, components;
  // Entry i of components holds the polygons that belong to entry i of sets; components[0] later
  // limits the polygon walk to this set.
  ASSERT_TRUE(mesh.getConnectedSetsAndMembers(path.instanceNumber(), sets, components, true));
  ASSERT_EQ(sets.length(), 1u);
  EXPECT_TRUE(sets[0].hasFn(MFn::kShadingEngine));
  EXPECT_EQ(MFnDependencyNode(sets[0]).name(), "TextureSG");
  // Connections are followed upstream from the set: its surfaceShader leads to the material, and
  // the material's color to the file texture.
  const MObject material = sourceOf(sets[0], "surfaceShader");
  ASSERT_TRUE(material.hasFn(MFn::kLambert));
  EXPECT_FALSE(material.hasFn(MFn::kPhong)) << "no specular colour";
  const MObject file = sourceOf(material, "color");
  ASSERT_TRUE(file.hasFn(MFn::kFileTexture));
  EXPECT_EQ(MFnDependencyNode(file).findPlug("fileTextureName").asString(), "CesiumLogoFlat.png");

  unsigned int polygons = 0;
  for (MItMeshPolygon polygon(path, components[0]); !polygon.isDone(); polygon.next(), ++polygons) {
    ASSERT_EQ(polygon.polygonVertexCount(), 3u);
    for (int corner = 0; corner < 3; ++corner) {
      const MPoint point = polygon.point(corner);
      // The box is 1 m wide about the origin, so a corner coordinate is 50 or -50 cm; the absolute
      // value accepts both.
      for (const double coordinate : {point.x, point.y, point.z}) EXPECT_NEAR(std::fabs(coordinate), 50.0, 1e-3);
      MVector normal;
      ASSERT_TRUE(polygon.getNormal(corner, normal));
      EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0, 1e-5);
      float2 uv;
      EXPECT_TRUE(polygon.getUV(corner, uv));
    }
  }
  // Equal to numPolygons, so the one set holds the whole mesh: six sides of two triangles.
  EXPECT_EQ(polygons, 12u);
  MStatus beyond;
  MItMeshPolygon(path).point(3, MSpace::kObject, &beyond);
  EXPECT_FALSE(beyond) << "a corner the triangle lacks";
}

TEST_F(Shading, MaterialsAreLambertsOrPhongsWithTheirChannels) {
  const MObject set = MayaHost::createNode(MFn::kShadingEngine, "shinySG");
  const MObject phong = MayaHost::createNode(MFn::kPhong, "shiny");
  ASSERT_TRUE(MayaHost::connect(MPlug(phong, "outColor"), MPlug(set, "surfaceShader")));
  // A phong counts as a lambert too, so code that tells them apart has to ask for kPhong.
  EXPECT_TRUE(phong.hasFn(MFn::kLambert));
  for (const char* plug : {"colorR", "transparencyG", "ambientColorB", "incandescenceR", "specularColorG"}) {
    EXPECT_TRUE(MFnDependencyNode(phong).hasAttribute(plug)) << plug;
  }
  EXPECT_FLOAT_EQ(MFnPhongShader(phong).cosPower(), 20.0f);
  // A function set given a node of another kind holds no object: the phong set does not take a
  // plain lambert.
  EXPECT_TRUE(MFnPhongShader(MayaHost::createNode(MFn::kLambert, "matte")).object().isNull());
  const MObject blend = MayaHost::createNode(MFn::kBlendColors, "mix");
  EXPECT_TRUE(MFnDependencyNode(blend).hasAttribute("color1R") && MFnDependencyNode(blend).hasAttribute("color2B"));
}

TEST_F(Shading, CamerasAndLightsOfAFileReadThroughTheirFunctionSets) {
  if (!open("Collada/duck.dae")) GTEST_SKIP() << "the model package lacks this model";
  const MFnCamera camera(firstPath(MFn::kCamera));
  ASSERT_FALSE(camera.object().isNull());
  EXPECT_EQ(camera.name().text(), "cameraShape1");
  EXPECT_FALSE(camera.isOrtho());
  // In radians, about 54.4 degrees.
  EXPECT_NEAR(camera.horizontalFieldOfView(), 0.950019, 1e-5);
  EXPECT_NEAR(camera.nearClippingPlane(), 1.0, 1e-5) << "centimetres";
  EXPECT_NEAR(camera.farClippingPlane(), 10000.0, 1e-2);
  const MDagPath lightPath = firstPath(MFn::kLight);
  EXPECT_TRUE(lightPath.node().hasFn(MFn::kDirectionalLight));
  const MColor colour = MFnLight(lightPath).color();
  EXPECT_FLOAT_EQ(colour.r, 1.0f);
  EXPECT_FLOAT_EQ(colour.b, 1.0f);
  // Opening the second file replaces the scene, so camera and lightPath are not used past this
  // point. When this model is absent the test reports a skip, though the checks above have run.
  if (!open("glTF2/cameras/Cameras.gltf")) GTEST_SKIP() << "the model package lacks this model";
  unsigned int orthographic = 0;
  for (MItDag it(MItDag::kDepthFirst, MFn::kCamera); !it.isDone(); it.next()) {
    MDagPath path;
    it.getPath(path);
    orthographic += MFnCamera(path).isOrtho();
  }
  EXPECT_EQ(orthographic, 1u);
}

TEST_F(Shading, SkinBonesAreJointsAndASkinClusterFeedsTheSkinnedMesh) {
  if (!open("glTF2/simple_skin/simple_skin.gltf")) GTEST_SKIP() << "the model package lacks this model";
  unsigned int joints = 0;
  for (MItDag it(MItDag::kDepthFirst, MFn::kJoint); !it.isDone(); it.next()) ++joints;
  EXPECT_EQ(joints, 2u);
  // The cluster is found from the mesh side, as the node that feeds inMesh.
  const MObject cluster = sourceOf(firstPath(MFn::kMesh).node(), "inMesh");
  EXPECT_TRUE(cluster.hasFn(MFn::kSkinClusterFilter));
}

}  // namespace
