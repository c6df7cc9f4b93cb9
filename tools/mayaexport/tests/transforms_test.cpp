// Maya transforms of a scene file in engine terms: the z rule and centimetres to metres (or centimetres with -c), Maya's
// handedness kept with -r, the scales of the ancestors in a local transform, the parent transform path, the
// skin matrices, the matrices of a group, and the dump printed only up to the level configured at start.
#include <gtest/gtest.h>

#include <cmath>

#include "gltf_nodes.h"
#include "jbuilder.h"
#include "jkit_testing/temporary_folder.h"
#include "jserver/database.h"
#include "maya_fixture.h"
#include "maya_log.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MItDag.h"
#include "mayaapi/scene_graph.h"

namespace {

// The path of the node of that full path name in the scene presented now.
MDagPath pathOf(const std::string& fullName) {
  // Walks the whole graph and compares full path names, so shapes can be found as well as
  // transforms, such as "|placed|placedShape".
  for (MItDag it; !it.isDone(); it.next()) {
    MDagPath path;
    it.getPath(path);
    if (path.fullPathName() == fullName.c_str()) return path;
  }
  // A miss is a non-fatal failure, since a function that returns a value cannot use the ASSERT
  // macros; the test goes on with an empty path.
  ADD_FAILURE() << "no " << fullName;
  return MDagPath();
}

void expectNear(const Maths::Vec3<float>& actual, float x, float y, float z, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-5) << what;
  EXPECT_NEAR(actual.y, y, 1e-5) << what;
  EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

// The scene is global to the process, not held by the fixture: a test that needs one calls
// presentScene first and then looks nodes up by path. The group and dump tests work without it.
class Transforms : public testing::Test {
 protected:
  // Replaces the scene by an empty one, without asking about changes, so that the nodes of one
  // test are not found by the next.
  void TearDown() override { MFileIO::newFile(true); }

  // A scene file: a node at (1, 2, 3) cm turned by 0.7 radians about an oblique axis and scaled, with a shape,
  // below the world; a parent scaled by 2 at 1 m up with a child 1 m along x and its shape.
  void presentScene() {
    std::vector<MayaTesting::GltfNode> nodes(3);
    nodes[0].name = "placed";
    // Divided by the square root of 1 + 4 + 9 = 14 to give the axis unit length, without which the
    // four numbers below would not be a unit quaternion.
    const double axis[3] = {1.0 / std::sqrt(14.0), 2.0 / std::sqrt(14.0), 3.0 / std::sqrt(14.0)};
    // A quaternion holds half the angle: 0.7 / 2.
    const double half = 0.35;
    for (int i = 0; i < 3; ++i) {
      // glTF lengths are metres, so 0.01, 0.02 and 0.03 here are the 1, 2 and 3 cm. Different
      // values on each axis make a swapped axis show up.
      nodes[0].translation[i] = 0.01 * (i + 1);
      nodes[0].rotation[i] = axis[i] * std::sin(half);
      nodes[0].scale[i] = i + 1;
    }
    nodes[0].rotation[3] = std::cos(half);
    nodes[0].mesh = 0;
    nodes[1].name = "parent";
    nodes[1].translation[1] = 1.0;
    nodes[1].scale[0] = nodes[1].scale[1] = nodes[1].scale[2] = 2.0;
    nodes[2].name = "child";
    nodes[2].parent = 1;
    nodes[2].translation[0] = 1.0;
    nodes[2].mesh = 1;
    MayaTesting::writeGltf(folder_.file("scene.gltf"), nodes);
    // A failure here leaves only this function, not the test that called it.
    ASSERT_TRUE(MFileIO::open(folder_.file("scene.gltf").c_str()));
  }

  JkitTesting::TemporaryFolder folder_;
};

TEST_F(Transforms, TheZRuleAndTheDistanceUnit) {
  presentScene();
  JBuilder builder;
  const MDagPath placed = pathOf("|placed");
  expectNear(builder.localPosition(placed), 0.01f, 0.02f, -0.03f, "metres, z negated");
  builder.distanceUnit = MDistance::kCentimeters;
  expectNear(builder.localPosition(placed), 1.0f, 2.0f, -3.0f, "-c");
  builder.distanceUnit = MDistance::kMeters;
  // The rotation as Maya has it, before the z rule; the check against cos(0.35) below ties it to
  // the file, so the comparison is not merely of the builder with itself.
  const Maths::Quat4f maya = JBuilder().transformRotation(builder.worldTransform(placed, true, false));
  const Maths::Quat4f engine = builder.localRotation(placed);
  EXPECT_NEAR(engine.x, maya.x, 1e-6);
  EXPECT_NEAR(engine.y, maya.y, 1e-6);
  // Mirroring z turns (x, y, z, w) into (-x, -y, z, w), which is the same rotation as (x, y, -z,
  // -w). The checks go by component, so they also pin which of the two signs is returned.
  EXPECT_NEAR(engine.z, -maya.z, 1e-6);
  EXPECT_NEAR(engine.w, -maya.w, 1e-6);
  EXPECT_NEAR(maya.w, std::cos(0.35), 1e-6) << "the file's rotation";
  expectNear(builder.localScale(placed), 1.0f, 2.0f, -3.0f, "scale, z negated");
  builder.convertCoordinates = false;
  expectNear(builder.localPosition(placed), 0.01f, 0.02f, 0.03f, "-r");
  expectNear(builder.localScale(placed), 1.0f, 2.0f, 3.0f, "-r");
  const Maths::Quat4f kept = builder.localRotation(placed);
  EXPECT_NEAR(kept.z, maya.z, 1e-6);
  EXPECT_NEAR(kept.w, maya.w, 1e-6);
  // With false as second argument the scale of 1, 2, 3 is left out and reads back as 1 on each
  // axis.
  const MTransformationMatrix unscaled = builder.worldTransform(placed, false, false);
  expectNear(builder.transformScale(unscaled), 1.0f, 1.0f, 1.0f, "without scale");
}

TEST_F(Transforms, ALocalTransformHoldsTheScalesOfTheAncestors) {
  presentScene();
  JBuilder builder;
  const MDagPath child = pathOf("|parent|child");
  // At 1 m along x below a parent scaled by 2 at 1 m up: the parent's turn and place come off, its scale stays.
  expectNear(builder.localPosition(child), 2.0f, 0.0f, 0.0f, "position");
  // The parent's 2 times the child's own 1, with the z rule on the last component.
  expectNear(builder.localScale(child), 2.0f, 2.0f, -2.0f, "scale");
  expectNear(builder.localPosition(pathOf("|parent")), 0.0f, 1.0f, 0.0f, "top level");
}

TEST_F(Transforms, TheParentTransformPathAndTheTopLevel) {
  presentScene();
  JBuilder builder;
  const MDagPath childShape = pathOf("|parent|child|childShape");
  // The answer for a shape is the transform above its own transform, so the shape and its
  // transform "|parent|child" give the same path.
  EXPECT_EQ(builder.parentTransformPath(childShape).fullPathName(), "|parent");
  EXPECT_EQ(builder.parentTransformPath(pathOf("|parent|child")).fullPathName(), "|parent");
  // A top-level transform has no parent transform, which is told by an empty path.
  EXPECT_EQ(builder.parentTransformPath(pathOf("|parent")).length(), 0u);
  EXPECT_TRUE(builder.isTopLevel(pathOf("|parent")));
  // A shape counts as top level when the transform that holds it is.
  EXPECT_TRUE(builder.isTopLevel(pathOf("|placed|placedShape")));
  EXPECT_FALSE(builder.isTopLevel(childShape));
  EXPECT_FALSE(builder.isTopLevel(pathOf("|parent|child")));
}

TEST_F(Transforms, TheSkinMatricesAreTheSkinRelativeToItsReference) {
  presentScene();
  JBuilder builder;
  Maths::Matrix4f normal, vertex;
  const MTransformationMatrix relative =
      builder.skinTransforms(pathOf("|parent|child"), pathOf("|parent"), normal, vertex);
  // Without scales: the child lies 2 m along x from the parent (2 m in world space); z is negated.
  expectNear(vertex.position(), 2.0f, 0.0f, 0.0f, "vertex row 3 in metres");
  // Row 3 holds the translation, so its w must stay 1.
  EXPECT_NEAR(vertex[3].w, 1.0f, 1e-6);
  expectNear(normal.position(), 0.0f, 0.0f, 0.0f, "the normal matrix has no translation");
  // Length 1, not 2: the parent's scale must not reach the normals.
  expectNear(normal.side(), 1.0f, 0.0f, 0.0f, "side");
  expectNear(normal.up(), 0.0f, 1.0f, 0.0f, "up");
  // The returned transform stays in Maya's unit, 200 cm, while the vertex matrix above has the
  // same distance as 2 m.
  EXPECT_NEAR(relative.getTranslation(MSpace::kWorld).x, 200.0, 1e-4) << "centimetres";
}

TEST_F(Transforms, TheMatricesOfAGroupRelativeToAnother) {
  const JkitTesting::TemporaryFolder folder;
  const std::string file = folder.file("groups.j");
  {
    J::Database database = J::Database::open(file.c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database.valid());
    J::Group reference = J::Group::create("reference", database);
    J::Group group = J::Group::create("group", reference, database);
    ASSERT_TRUE(group.valid());
    const Maths::Quat4f turn(Maths::Vec3<float>(0.0f, 1.0f, 0.0f), 0.5f);
    group.setOrientation(turn, reference);
    group.setPosition(Maths::Vec3<float>(1.0f, 2.0f, 3.0f), reference);
    Maths::Matrix4f rotation, full;
    JBuilder().groupMatrices(group, reference, rotation, full);
    expectNear(rotation.position(), 0.0f, 0.0f, 0.0f, "rotation only");
    // z stays 3: the group is already in engine terms, so neither the z rule nor a change of unit
    // applies.
    expectNear(full.position(), 1.0f, 2.0f, 3.0f, "with the position");
    Maths::Matrix4f expected;
    expected.setIdentity();
    // Built from the same quaternion, so the test holds whichever way round a rotation is laid out
    // in rows and columns.
    expected.setRotation(turn);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(rotation[r][c], expected[r][c], 1e-6);
        EXPECT_NEAR(full[r][c], expected[r][c], 1e-6);
      }
    }
  }
}

TEST_F(Transforms, TheDumpPrintsOnlyUpToTheLevelConfiguredAtStart) {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  matrix.position(Maths::Vec3<float>(1.0f, 2.0f, 3.0f));
  Utils::Log* log = Utils::Log::theLog();
  // The log is shared by the whole program, so its level is kept here and put back at the end.
  const int configured = log->level(exporterCategory());
  for (const int threshold : {1, 2, 3}) {
    log->setLevel(exporterCategory(), threshold);
    // Must come between the two setLevel calls: it takes over the level just set as the dump's
    // threshold. The level then drops to 0, which shows that the dump goes by the threshold taken
    // earlier and not by the log's present level.
    readTransformDumpThreshold();
    log->setLevel(exporterCategory(), 0);
    MayaExportTesting::AllLines lines;
    JBuilder().dumpMatrix(2, "Title", matrix, true);
    // The dump is of level 2: threshold 1 prints nothing, 2 and 3 print the same lines.
    if (threshold < 2) {
      EXPECT_TRUE(lines.exporter().empty()) << threshold;
      continue;
    }
    EXPECT_EQ(lines.exporter(), (std::vector<std::string>{"info|exporter|Jmatrix dump(2): 'Title' ",
                                                          "info|exporter|\tPosition (J coords): x:1.000000,y:2.000000, z:3.000000",
                                                          "info|exporter|\tQuat: x:0.000000, y:0.000000, z:0.000000, w:1.000000",
                                                          "info|exporter|\tDirection: x:0.000000, y:0.000000, z:1.000000",
                                                          "info|exporter|\tUp: x:0.000000, y:1.000000, z:0.000000",
                                                          "info|exporter|\t[1.000000, 0.000000, 0.000000, 0.000000]",
                                                          "info|exporter|\t[0.000000, 1.000000, 0.000000, 0.000000]",
                                                          "info|exporter|\t[0.000000, 0.000000, 1.000000, 0.000000]",
                                                          "info|exporter|\t[1.000000, 2.000000, 3.000000, 1.000000]"}))
        << threshold;
  }
  log->setLevel(exporterCategory(), configured);
  // Putting the level back is not enough, as the dump's threshold is kept apart from it and would
  // stay at 3.
  readTransformDumpThreshold();
}

}  // namespace
