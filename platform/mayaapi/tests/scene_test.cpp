// Scene files as the API shows them: a transform per node and its shape below it, named by the shape rule, a
// mesh shared by nodes as one instanced shape, positions in centimetres, paths walked parents first; the
// package models of every format open; a missing or truncated file fails with the reader's reason.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <cmath>
#include <fstream>
#include <unistd.h>

#include <string>
#include <vector>

#include "gltf_nodes.h"
#include "hostscene/builder.h"
#include "jkit_testing/config_environment.h"
#include "jkit_testing/log_capture.h"
#include "jkit_testing/temporary_folder.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MItDag.h"
#include "mayaapi/MTime.h"
#include "mayaapi/scene_graph.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using MayaTesting::GltfNode;

// The open scene belongs to the process, not to the fixture, so TearDown empties it and the next
// test starts from nothing. Files a test writes go into a temporary folder of its own.
class SceneFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  void TearDown() override { MFileIO::newFile(true); }

  // The full path names of the walk, with the kind of each node.
  static std::vector<std::string> walk() {
    // An instanced shape appears once for each path that leads to it, and the order is that of the
    // walk, so comparing the result checks order, names and kinds together.
    std::vector<std::string> paths;
    for (MItDag it; !it.isDone(); it.next()) {
      MDagPath path;
      it.getPath(path);
      paths.push_back(path.fullPathName().text() + " " + MFnDependencyNode(path.node()).typeName().text());
    }
    return paths;
  }

  JkitTesting::TemporaryFolder folder_;
  // A reference into folder_, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  const std::string& dir_ = folder_.path();
};

TEST_F(SceneFiles, NodesBecomeTransformsWithTheirShapesBelowAndInstancesShareOneShape) {
  // A parent is an index into this vector. The two wheels share mesh 0, collidebox7 holds mesh 1,
  // and car and box have no mesh, so they get no shape.
  std::vector<GltfNode> nodes(5);
  nodes[0].name = "car";
  nodes[1].name = "wheel1";
  nodes[1].parent = 0;
  nodes[1].mesh = 0;
  nodes[2].name = "wheel2";
  nodes[2].parent = 0;
  nodes[2].mesh = 0;
  nodes[3].name = "collidebox7";
  nodes[3].mesh = 1;
  nodes[4].name = "box";
  nodes[4].parent = 3;
  const std::string file = dir_ + "/car.gltf";
  MayaTesting::writeGltf(file, nodes);
  ASSERT_TRUE(MFileIO::open(file.c_str()));
  EXPECT_EQ(MFileIO::currentFile(), file.c_str());
  // The shared shape is named after the first node that uses it: wheel1 gives wheelShape1, and the
  // same name returns below wheel2. Below collidebox7 the shape comes before the child node box.
  EXPECT_EQ(walk(), (std::vector<std::string>{"|car transform", "|car|wheel1 transform",
                                               "|car|wheel1|wheelShape1 mesh", "|car|wheel2 transform",
                                               "|car|wheel2|wheelShape1 mesh", "|collidebox7 transform",
                                               "|collidebox7|collideboxShape7 mesh", "|collidebox7|box transform"}));
  MItDag meshes(MItDag::kDepthFirst, MFn::kMesh);
  MDagPath first, second;
  meshes.getPath(first);
  meshes.next();
  meshes.getPath(second);
  EXPECT_TRUE(first.node() == second.node()) << "one shape, two paths";
  EXPECT_EQ(first.instanceNumber(), 0u);
  EXPECT_EQ(second.instanceNumber(), 1u);
  const MFnDagNode shape(first.node());
  EXPECT_TRUE(shape.isInstanced());
  EXPECT_EQ(shape.parentCount(), 2u);
  EXPECT_EQ(first.partialPathName(), "wheelShape1");
  EXPECT_TRUE(first.transform() == MDagPath(first).transform());
  MFileIO::newFile(true);
  EXPECT_TRUE(walk().empty());
  EXPECT_EQ(MFileIO::currentFile(), "");
}

TEST_F(SceneFiles, TheShapeNameTakesShapeBeforeTheTrailingDigits) {
  // Digits count as the number only when nothing follows them: a1b22 splits into a1b and 22, and
  // its inner 1 stays where it is. A name of digits alone, or an empty one, has nothing in front
  // of Shape.
  const std::pair<const char*, const char*> cases[] = {
      {"collidebox7", "collideboxShape7"}, {"box", "boxShape"}, {"a1b22", "a1bShape22"}, {"7", "Shape7"}, {"", "Shape"}};
  for (const auto& [transform, shape] : cases) EXPECT_EQ(MayaHost::shapeName(transform), shape) << transform;
}

TEST_F(SceneFiles, PlacementsAreInCentimetresWithTheParentsCarriedIntoTheWorld) {
  std::vector<GltfNode> nodes(2);
  nodes[0].name = "parent";
  nodes[0].translation[0] = 1.0;
  nodes[0].scale[0] = nodes[0].scale[1] = nodes[0].scale[2] = 2.0;
  // A quarter turn about y.
  nodes[0].rotation[1] = std::sqrt(0.5);
  nodes[0].rotation[3] = std::sqrt(0.5);
  nodes[1].name = "child";
  nodes[1].parent = 0;
  nodes[1].translation[0] = 0.5;
  nodes[1].translation[1] = 2.0;
  nodes[1].translation[2] = 3.0;
  const std::string file = dir_ + "/placed.gltf";
  MayaTesting::writeGltf(file, nodes);
  ASSERT_TRUE(MFileIO::open(file.c_str()));
  MItDag it;
  it.next();
  MDagPath child;
  it.getPath(child);
  const MFnDependencyNode childNode(child.node());
  // The channels are local: 0.5 m reads as 50 cm, without the parent's scale, turn or move. These
  // lengths fit single precision exactly, unlike the square roots in the rotation, so the
  // comparison can be tight.
  EXPECT_DOUBLE_EQ(childNode.findPlug("translateX").asDouble(), 50.0);
  EXPECT_DOUBLE_EQ(childNode.findPlug("translateY").asDouble(), 200.0);
  EXPECT_DOUBLE_EQ(childNode.findPlug("translateZ").asDouble(), 300.0);
  // The child's point (0.5, 2, 3) m: scaled by 2 and turned about y, (x, z) -> (z, -x), then moved by 1 m on x.
  const MMatrix world = child.inclusiveMatrix();
  // The file holds single-precision numbers.
  EXPECT_NEAR(world[3][0], 100.0 + 600.0, 1e-3);
  // The turn leaves y alone: 2 m times 2 is 400 cm. On z, minus 0.5 m times 2 gives -100 cm. Row 3
  // of the matrix holds the translation.
  EXPECT_NEAR(world[3][1], 400.0, 1e-3);
  EXPECT_NEAR(world[3][2], -100.0, 1e-3);
  MDagPath parent = child;
  parent.pop();
  EXPECT_TRUE(child.exclusiveMatrix().isEquivalent(parent.inclusiveMatrix()));
}

TEST_F(SceneFiles, HiddenNodesHaveTheirVisibilityOffAndTheFrameRateSetsTheInterfaceUnit) {
  // 25 frames a second falls to the film unit. It comes after 30, so its kFilm must have been set
  // anew and cannot be left over from the round before.
  const std::pair<double, MTime::Unit> rates[] = {{24.0, MTime::kFilm}, {30.0, MTime::kNTSCFrame}, {25.0, MTime::kFilm}};
  for (const auto& [rate, unit] : rates) {
    HostScene::SceneBuilder builder;
    builder.node(builder.addNode("shown")).hidden = false;
    builder.node(builder.addNode("hidden")).hidden = true;
    builder.setFrameRate(rate);
    MayaHost::presentScene(builder.take());
    EXPECT_EQ(MTime::uiUnit(), unit) << rate;
    MItDag it;
    MDagPath path;
    it.getPath(path);
    EXPECT_TRUE(MFnDagNode(path).findPlug("visibility").asBool());
    it.next();
    it.getPath(path);
    EXPECT_FALSE(MFnDagNode(path).findPlug("visibility").asBool());
  }
}

// Nodes the file leaves unnamed (FBX and OBJ files can) are named after their parent and what they hold, apart
// from every other name, as the 3ds Max host names them; their shapes follow the shape rule.
TEST_F(SceneFiles, UnnamedNodesGetUniqueNamesFromTheirParentAndKind) {
  HostScene::SceneBuilder builder;
  HostScene::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  HostScene::Face triangle;
  triangle.corners = {0, 1, 2};
  mesh.faces = {triangle};
  const int meshIndex = builder.addMesh(mesh);
  const int top = builder.addNode("");
  const int house = builder.addNode("House", top);
  // Both nodes hold the same mesh, so they get separate names, House_mesh1 and House_mesh2, over
  // one shape named after the first of them.
  builder.useMesh(builder.addNode("", house), meshIndex);
  builder.useMesh(builder.addNode("", house), meshIndex);
  builder.addNode("House_mesh3", house);
  builder.addNode("", house);
  MayaHost::presentScene(builder.take());
  // The top node has no parent to borrow from and becomes group1. The last node holds no mesh, so
  // it is numbered in a series of its own and becomes House_group1, although mesh names came
  // before it.
  EXPECT_EQ(walk(), (std::vector<std::string>{
                        "|group1 transform", "|group1|House transform", "|group1|House|House_mesh1 transform",
                        "|group1|House|House_mesh1|House_meshShape1 mesh", "|group1|House|House_mesh2 transform",
                        "|group1|House|House_mesh2|House_meshShape1 mesh", "|group1|House|House_mesh3 transform",
                        "|group1|House|House_group1 transform"}));
}

TEST_F(SceneFiles, ThePackageModelsOfEveryFormatOpenWithEveryShapeBelowATransform) {
  for (const char* model : {"glTF2/BoxTextured-glTF/BoxTextured.gltf", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb",
                            "Collada/COLLADA.dae", "FBX/box.fbx", "OBJ/WusonOBJ.obj"}) {
    const std::string file = std::string(HOSTSCENE_MODELS) + "/" + model;
    if (access(file.c_str(), R_OK) != 0) continue;
    const MStatus opened = MFileIO::open(file.c_str());
    ASSERT_TRUE(opened) << model << ": " << opened.errorString().text();
    int shapes = 0;
    for (MItDag it(MItDag::kDepthFirst, MFn::kMesh); !it.isDone(); it.next()) {
      MDagPath path;
      it.getPath(path);
      MDagPath above = path;
      above.pop();
      EXPECT_TRUE(above.node().hasFn(MFn::kTransform)) << model << " " << path.fullPathName().text();
      // The name is compared on the first path alone, since a shared shape is named after its
      // first node: under wheel2, wheelShape1 would not match the rule's wheelShape2.
      if (path.instanceNumber() == 0) {
        EXPECT_EQ(MFnDependencyNode(path.node()).name().text(),
                  MayaHost::shapeName(MFnDependencyNode(above.node()).name().text()));
      }
      ++shapes;
    }
    EXPECT_GT(shapes, 0) << model;
  }
}

TEST_F(SceneFiles, AMissingOrTruncatedFileFailsWithTheReadersReasonAndLeavesAnEmptyScene) {
  std::vector<GltfNode> nodes(1);
  nodes[0].name = "one";
  const std::string whole = MayaTesting::gltfText(nodes);
  // Half the text leaves the JSON unclosed. The stream is a temporary that ends with its
  // statement, so the file is flushed and closed before it is opened below.
  const std::string truncated = dir_ + "/cut.gltf";
  { std::ofstream(truncated) << whole.substr(0, whole.size() / 2); }
  for (const std::string& file : {dir_ + "/missing.gltf", truncated}) {
    const MStatus opened = MFileIO::open(file.c_str());
    EXPECT_FALSE(opened) << file;
    EXPECT_NE(opened.errorString().text().find(file), std::string::npos) << opened.errorString().text();
    EXPECT_TRUE(walk().empty());
    EXPECT_EQ(MFileIO::currentFile(), "");
  }
}

TEST_F(SceneFiles, WhatTheReaderCannotMapIsLoggedAsAWarning) {
  std::string text = MayaTesting::gltfText({GltfNode{"n"}});
  // The insertion point is counted from this exact text, so it has to match the writer's spacing.
  // The added member goes first in the scene object and ends in a comma because the scene's own
  // members follow.
  const std::string scenes = "\"scenes\":[{";
  text.insert(text.find(scenes) + scenes.size(), "\"extras\":{\"colours\":[1,2]},");
  const std::string file = dir_ + "/extras.gltf";
  { std::ofstream(file) << text; }
  // The capture has to be in place before the open, as the warning is logged during that call.
  JkitTesting::LogCapture capture;
  const MStatus opened = MFileIO::open(file.c_str());
  ASSERT_TRUE(opened) << opened.errorString().text();
  ASSERT_EQ(capture.warnings->lines.size(), 1u);
  EXPECT_EQ(capture.warnings->lines[0], "warning|mayaapi|" + file +
                                            ": File property 'colours' is neither text, a number nor a truth value: not read");
}

}  // namespace
