// The scene walk over glTF scenes exported in batch: the run of a scene with nothing but its root, the kinds
// that names and classes give, the top-level rule, zones below groups, skipped subtrees, the cancel question,
// and where the groups come out in the engine's frame.
#include <gtest/gtest.h>
#include <math.h>

#include "export_fixture.h"
#include "export_options.h"
#include "hostscene/read.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "maxsdk/lights_cameras.h"
#include "maxsdk/scene_presentation.h"
#include "walk/node_kinds.h"
#include "walk_testing.h"

namespace {

using WalkTesting::NodeSpec;
using WalkTesting::Shape;

// The sine and cosine of 45 degrees, so that the quaternion (0, kHalf, 0, kHalf) is a turn of 90
// degrees about y.
const double kHalf = 0.70710678118654752;
const int kChain = 300;

class SceneWalkTest : public WalkTesting::WalkTest {
 protected:
  // The scale is global and some tests set JScale to 2, so it goes back to 1 before the next test
  // can see it.
  void TearDown() override { exportScale = 1.0f; }

  // The saved output, opened for reading.
  J::Database output() { return J::Database::open(file("out.j").c_str(), J::Database::kRead); }
};

// Compares whole lines, class and category included; a line that merely contains the text does not
// count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& each : lines) {
    if (each == line) return true;
  }
  return false;
}

void expectNear(const Maths::Vec3<float>& actual, float x, float y, float z, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-4) << what;
  EXPECT_NEAR(actual.y, y, 1e-4) << what;
  EXPECT_NEAR(actual.z, z, 1e-4) << what;
}

// The scene passes as far as the check for zones: missing cameras and lights are only warnings, a
// missing zone is the error that stops the run.
TEST_F(SceneWalkTest, ASceneOfOnlyItsRootFailsTheCheckAndLeavesTheOutput) {
  open({});
  folder_.write("out.j", "the export before");
  const WalkTesting::Export run = exportScene();
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.log, (std::vector<std::string>{
                         "info|exporter|Exporting using J Version 1.1.1.1555",
                         "info|exporter|Locating Base J file, checking script",
                         "info|exporter|Base J file not configured in the script.",
                         "info|exporter|Using base file '" + file("class.j") + "'",
                         "info|exporter|Doing Batch export...",
                         "warning|exporter|No valid cameras found in scene.",
                         "warning|exporter|No valid lights found in scene.",
                         "error|exporter|No valid zones found in scene.",
                         "info|exporter|!!There were 1 error and 2 warnings were found in the scene. Please check the "
                         "log files",
                     }));
  // The old output is plain text that no export would write, so finding it unchanged shows that
  // the file was not touched.
  EXPECT_EQ(ExportTesting::readFile(file("out.j")), "the export before");
  // Not even the progress bar was opened, so the run ended before the walk began.
  EXPECT_EQ(run.transcript, "");
}

// An object's class outranks its name: "ZONE_Cam" is a camera in spite of the zone prefix, and
// "SKYBOX_day" over a box is a mesh. The heart names show how narrow the name rules are, since
// "myHeart" and "heartrel" are hearts while "HEARTBEAT" is a placeholder. Only start positions
// change their name for the engine: "sp_north" and "START_POS_A" both lose their prefix and get
// "startpos_" instead.
TEST_F(SceneWalkTest, KindsComeFromTheClassFirstAndThenTheName) {
  MaxHost::Scene& scene = open({
      {"ZONE_Cam", -1, Shape::Camera},  {"myHeart"},        {"HEARTBEAT"},      {"SKYBOX_day", -1, Shape::Box},
      {"Spot01", -1, Shape::SpotLight}, {"Sun", -1, Shape::DirectionalLight}, {"PORTAL_a_b"}, {"sp_north"},
      {"START_POS_A"},                  {"TG_door"},        {"COLLIDEBOX_wall"}, {"heartrel"},   {"FX_smoke"},
      {"txt_sign"},                     {"LINK_chain"},     {"ZONE_A"},         {"Omni01", -1, Shape::PointLight},
  });
  struct Case {
    const char* name;
    int kind;
    const char* engineName;
  } cases[] = {
      {"ZONE_Cam", kKindCamera, "ZONE_Cam"},       {"myHeart", kKindHeart, "myHeart"},
      {"HEARTBEAT", kKindPlaceholder, "HEARTBEAT"}, {"SKYBOX_day", kKindMesh, "SKYBOX_day"},
      {"Spot01", kKindSpotlight, "Spot01"},        {"Sun", kKindIgnore, "Sun"},
      {"PORTAL_a_b", kKindPortal, "PORTAL_a_b"},   {"sp_north", kKindStartPos, "startpos_north"},
      {"START_POS_A", kKindStartPos, "startpos_A"}, {"TG_door", kKindTriggerVolume, "TG_door"},
      {"COLLIDEBOX_wall", kKindCollideBox, "COLLIDEBOX_wall"}, {"heartrel", kKindHeart, "heartrel"},
      {"FX_smoke", kKindFx, "FX_smoke"},           {"txt_sign", kKindText, "txt_sign"},
      {"LINK_chain", kKindLink, "LINK_chain"},     {"ZONE_A", kKindZone, "ZONE_A"},
      {"Omni01", kKindLight, "Omni01"},
  };
  JExport exporter;
  // The loop runs over the nodes of the scene and not over the cases, so a node that was added to
  // the scene without an expectation fails at the end of its round.
  for (int i = 0; i < scene.root().NumberOfChildren(); ++i) {
    INode* node = scene.root().GetChildNode(i);
    bool found = false;
    for (const Case& c : cases) {
      if (std::string(c.name) != node->GetName()) continue;
      found = true;
      // Kinds are compared by their names, so that a failure prints words and not two numbers.
      EXPECT_EQ(kindName(nodeKind(node)), std::string(kindName(c.kind))) << c.name;
      EXPECT_EQ(std::string(exporter.engineName(node)), c.engineName);
    }
    EXPECT_TRUE(found) << node->GetName();
  }
  // This test asks for kinds without running an export, so it empties the cache itself before the
  // scene's nodes go away.
  clearKindCache();
}

// Hall is a group inside ZONE_A and ZONE_B lies below it, so the walk has to find a zone that is
// neither at the top nor directly below another zone. Box01 and Sun stand beside ZONE_A and get
// different messages: a mesh out of place is a warning, a node of an ignored kind is only
// information.
TEST_F(SceneWalkTest, OnlyZonesLeadFromTheTopAndSkippedSubtreesStillCountTowardsTheBar) {
  open({
      {"ZONE_A"},                                   // 0
      {"Hall", 0},                                  // 1
      {"ZONE_B", 1},                                // 2: a zone below a group
      {"Inner", 2},                                 // 3
      {"SKYBOX_day", 0, Shape::Box},                // 4
      {"Cloud", 4},                                 // 5: below a sky box, not walked
      {"Camera01", 0, Shape::Camera},               // 6
      {"Omni01", 0, Shape::PointLight},             // 7
      {"Box01", -1, Shape::Box},                    // 8: a top-level mesh
      {"Sun", -1, Shape::DirectionalLight},         // 9: a top-level node of kind ignore
  });
  const WalkTesting::Export run = exportScene();
  EXPECT_EQ(run.result, 1);
  const std::vector<std::string> lines = WalkTesting::WalkTest::walkLines(run);
  EXPECT_TRUE(contains(lines, "warning|exporter|Object 'Box01' is at the top-level of the scene, but isn't a Zone and "
                              "won't be exported "));
  EXPECT_TRUE(contains(lines, "info|exporter|Object 'Sun' at the top-level of the scene will be ignored."));
  // Cloud is not visited but counted.
  EXPECT_NE(run.transcript.find("progress 100%\nprogress end\n"), std::string::npos) << run.transcript;
  const J::Database database = output();
  ASSERT_TRUE(database.valid());
  const J::Zone inner = J::Zone::find("ZONE_B", database);
  ASSERT_TRUE(inner.valid());
  const J::Group innerGroup = J::Group::find("Inner", database);
  ASSERT_TRUE(innerGroup.valid());
  // ZONE_B heads a tree of its own, so its child hangs from that zone's root group and not from
  // Hall.
  EXPECT_TRUE(innerGroup.parent() == inner.root());
  EXPECT_FALSE(J::Group::find("ZONE_B", database).valid()) << "a zone is no group";
  // The sky box itself is exported; only what lies below it is left out.
  EXPECT_TRUE(J::Group::find("SKYBOX_day", database).valid());
  EXPECT_FALSE(J::Group::find("Cloud", database).valid());
  EXPECT_FALSE(J::Group::find("Box01", database).valid());
}

// The bar moves in steps of 20 percent, and the third step falls on Camera01, which is why the log
// names that node as the one that failed.
TEST_F(SceneWalkTest, ACancelAnsweredYesFailsTheRunAndNoGoesOn) {
  const std::vector<NodeSpec> level = {{"ZONE_A"}, {"Camera01", 0, Shape::Camera}, {"Omni01", 0, Shape::PointLight}};
  open(level);
  folder_.write("out.j", "the export before");
  // The answers are used in order: the first asks for a cancel at the third step, "Yes" confirms
  // it in the question box, and "OK" closes the box about the failed export. The second run below
  // needs no third answer, since it does not fail.
  WalkTesting::Export run = exportScene({"cancel at 3", "Yes", "OK"});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.transcript,
            "progress \"Burning database...\"\nprogress 20%\nprogress 40%\nprogress 60%\ncancel request\n"
            "> cancel at 3\nbox \"Question\" (question icon)\n  Really Cancel\n  buttons: [Yes] No\n> Yes\n"
            "box \"J MAX Exporter Error\"\n  J MAX Exporter safely terminating after failed export.\n  buttons: [OK]\n"
            "> OK\nprogress end\n");
  // The failure climbs one level at a time, and each parent reports the child that stopped it:
  // first the zone, then the root.
  EXPECT_TRUE(contains(run.log, "error|exporter|Terminating export of node 'ZONE_A' as child node 'Camera01' failed."));
  EXPECT_TRUE(contains(run.log, "error|exporter|Terminating export of node 'Scene Root' as child node 'ZONE_A' failed."));
  EXPECT_EQ(ExportTesting::readFile(file("out.j")), "the export before");

  // The same nodes are opened afresh, so nothing from the cancelled run can help or hinder this
  // one.
  open(level);
  run = exportScene({"cancel at 3", "No"});
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.transcript,
            "progress \"Burning database...\"\nprogress 20%\nprogress 40%\nprogress 60%\ncancel request\n"
            "> cancel at 3\nbox \"Question\" (question icon)\n  Really Cancel\n  buttons: [Yes] No\n> No\n"
            "progress 80%\nprogress 100%\nprogress end\n");
  // Omni01 comes after the node at which the question was asked, so finding it in the output shows
  // that the walk went on after "No".
  EXPECT_TRUE(J::Group::find("Omni01", output()).valid());
}

// The dummies hang one below the other, so the walk goes kChain levels deeper than ZONE_A. Camera
// and light are there to keep the scene free of the warnings about missing ones.
TEST_F(SceneWalkTest, AChainOfManyNodesIsWalkedWithoutExhaustingTheStack) {
  MaxHost::Scene& scene = open({{"ZONE_A"}, {"Camera01", 0, Shape::Camera}, {"Omni01", 0, Shape::PointLight}});
  MaxHost::SceneNode* at = static_cast<MaxHost::SceneNode*>(scene.root().GetChildNode(0));
  for (int i = 0; i < kChain; ++i) {
    // Moves on to the new child, so that the next one is added below it and not beside it.
    at = &at->addChild("Link" + std::to_string(i));
    at->setObject(MaxHost::makeDummy());
  }
  const WalkTesting::Export run = exportScene();
  EXPECT_EQ(run.result, 1);
  // The last link is the deepest node, Link299 for a chain of 300; a walk that gave up on the way
  // would not have written it.
  EXPECT_TRUE(J::Group::find(("Link" + std::to_string(kChain - 1)).c_str(), output()).valid());
}

// The chain is a hundred times as deep as kChain, but it lies below a sky box and is therefore not
// walked. Only the passes that check and count the nodes go through it, and one that called itself
// for each level could run out of stack here.
TEST_F(SceneWalkTest, ADeepChainBelowASkyBoxIsCheckedAndCountedWithoutRecursion) {
  MaxHost::Scene& scene = open({{"ZONE_A"}, {"SKYBOX_day", 0, Shape::Box}, {"Camera01", 0, Shape::Camera},
                                {"Omni01", 0, Shape::PointLight}});
  // The sky box is the first child of the zone, which is the first child of the root; the order of
  // the list above decides this.
  MaxHost::SceneNode* at = static_cast<MaxHost::SceneNode*>(scene.root().GetChildNode(0)->GetChildNode(0));
  for (int i = 0; i < 30000; ++i) {
    at = &at->addChild("Cloud" + std::to_string(i));
    at->setObject(MaxHost::makeDummy());
  }
  const WalkTesting::Export run = exportScene();
  EXPECT_EQ(run.result, 1);
  // The bar reaches 100 percent at the end only if the skipped nodes were counted on both sides,
  // in the total and in the progress.
  EXPECT_NE(run.transcript.find("progress 100%\nprogress end\n"), std::string::npos);
}

// The numbers given to at() are in the file's frame. With JScale at 2, a point (x, y, z) directly
// below the zone comes out as (2x, 2y, -2z). Plain has the same position as Camera01 but no
// camera, which makes it the yardstick for orientations.
TEST_F(SceneWalkTest, PositionsComeOutInTheEnginesFrame) {
  open({
      {"ZONE_A"},                                                      // 0
      NodeSpec("Crate", 0).at(1, 2, 3),                                // 1
      NodeSpec("Shelf", 0).at(10, 0, 0).turned(0, kHalf, 0, kHalf),    // 2: a quarter turn about the file's y
      NodeSpec("Book", 2).at(1, 0, 0),                                 // 3
      NodeSpec("Near", 0).scaled(1.0004, 1.0004, 1.0004),              // 4
      NodeSpec("Far", 0).scaled(1.002, 1.002, 1.002),                  // 5
      NodeSpec("Camera01", 0, Shape::Camera).at(0, 1, 0),              // 6
      NodeSpec("Lens", 6).at(0, 0, -1),                                // 7
      NodeSpec("Plain", 0).at(0, 1, 0),                                // 8
      {"Omni01", 0, Shape::PointLight},                                // 9
  });
  scene_->setTextProperty("JScale", "2");
  ASSERT_EQ(exportScene().result, 1);
  const J::Database database = output();
  const J::Group root = J::Zone::find("ZONE_A", database).root();
  expectNear(J::Group::find("Crate", database).position(), 2, 4, -6, "below a zone: z negated, scaled");
  const J::Group book = J::Group::find("Book", database);
  // The book lies at the file's (10, 0, -1): a quarter turn about y takes x to -z.
  expectNear(book.position(root), 20, 0, 2, "a child in the zone's frame");
  // The shelf's offset and turn are not part of this value: the book is 1 along the shelf's own x,
  // times the scale of 2.
  expectNear(book.position(), 2, 0, 0, "a child relative to its parent");
  expectNear(J::Group::find("Near", database).scaleVec(), 1, 1, 1, "within 0.001 of 1");
  // Tested for exact equality, because a scale this close to 1 is replaced by 1 and not merely
  // rounded near it. Far, at 1.002, is outside the limit and keeps its value.
  EXPECT_EQ(J::Group::find("Near", database).scaleVec().x, 1.0f);
  expectNear(J::Group::find("Far", database).scaleVec(), 1.002f, 1.002f, 1.002f, "further from 1");
  // The host turns a camera's node to look down its -Z; the engine takes that turn back.
  const Maths::Quat4f plain = J::Group::find("Plain", database).orientation(root);
  EXPECT_TRUE(J::Group::find("Camera01", database).orientation(root).equal(plain, 1e-4f));
  const J::Group lens = J::Group::find("Lens", database);
  EXPECT_TRUE(lens.orientation(root).equal(plain, 1e-4f));
  // The camera is at the file's (0, 1, 0) and the lens 1 further along -z, at (0, 1, -1); scaled
  // by 2 and with z negated that is (0, 2, 2).
  expectNear(lens.position(root), 0, 2, 2, "the camera's child in the zone's frame");
}

// The nodes are built directly and the exporter is asked for their transforms without a run.
// Camera01 and Plain share one local transform, so a difference between their orientations can
// only come from the camera's treatment.
TEST_F(SceneWalkTest, ACameraCarriesAQuarterTurnThatItsChildrenTakeBack) {
  MaxHost::Scene scene;
  MaxHost::SceneNode& zone = scene.root().addChild("ZONE_A");
  zone.setObject(MaxHost::makeDummy());
  // The first three points are the axes and the last is the position. The x axis goes to y and the
  // y axis to -x, a quarter turn about z, so that a turn applied in the wrong frame would show.
  const Matrix3 placed(Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1), Point3(1, 2, 3));
  MaxHost::SceneNode& camera = zone.addChild("Camera01");
  camera.setObject(std::make_unique<CameraObject>(CameraState()));
  camera.setLocalTransform(placed);
  MaxHost::SceneNode& plain = zone.addChild("Plain");
  plain.setObject(MaxHost::makeDummy());
  plain.setLocalTransform(placed);
  MaxHost::SceneNode& held = camera.addChild("Held");
  held.setObject(MaxHost::makeDummy());
  MaxHost::SceneNode& beside = plain.addChild("Beside");
  beside.setObject(MaxHost::makeDummy());
  JExport exporter;
  Maths::Vec3<float> position, scale;
  Maths::Quat4f cameraTurn, plainTurn, heldTurn, besideTurn;
  // Position and scale are overwritten by each call and not looked at; only the four orientations
  // count.
  exporter.nodeTransform(&camera, position, cameraTurn, scale, 0);
  exporter.nodeTransform(&plain, position, plainTurn, scale, 0);
  exporter.nodeTransform(&held, position, heldTurn, scale, 0);
  exporter.nodeTransform(&beside, position, besideTurn, scale, 0);
  Maths::Quat4f extra;
  // Takes Plain's turn out of the camera's and leaves what the exporter added: a quarter turn
  // about x. Either sign is accepted, so the test fixes the axis and the size but not the
  // direction.
  extra.mult(plainTurn.invert(), cameraTurn);
  EXPECT_TRUE(extra.equal(Maths::Quat4f(Maths::Vec3<float>(1, 0, 0), 1.5707964f), 1e-4f) ||
              extra.equal(Maths::Quat4f(Maths::Vec3<float>(1, 0, 0), -1.5707964f), 1e-4f));
  // Beside has no transform of its own and its parent is no camera, so relative to that parent it
  // is not turned at all.
  EXPECT_TRUE(besideTurn.equal(Maths::Quat4f(0, 0, 0, 1), 1e-4f));
  Maths::Quat4f whole;
  // Held has no transform of its own either, so camera and child together must give Plain's turn.
  // The product is formed in both orders and one match is enough, which keeps the test independent
  // of the order that mult uses.
  whole.mult(heldTurn, cameraTurn);
  Maths::Quat4f other;
  other.mult(cameraTurn, heldTurn);
  EXPECT_TRUE(whole.equal(plainTurn, 1e-4f) || other.equal(plainTurn, 1e-4f)) << "the child takes the turn back";
  clearKindCache();
}

TEST_F(SceneWalkTest, TheOldConventionGivesTheSamePositionsBelowAZone) {
  open({{"ZONE_A"}, NodeSpec("Crate", 0).at(1, 2, 3), {"Camera01", 0, Shape::Camera}, {"Omni01", 0, Shape::PointLight}});
  scene_->setTextProperty("JScale", "2");
  scene_->setTextProperty("OldCoordinateConversion", "yes");
  ASSERT_EQ(exportScene().result, 1);
  expectNear(J::Group::find("Crate", output()).position(), 2, 4, -6, "old convention");
  // This exporter has not run an export. It converts with the factors that the run above left
  // behind, so that run must come first.
  JExport exporter;
  exporter.newCoordinateConversion = false;
  Maths::Vec3<float> point;
  exporter.convertPoint(Point3(1, 2, 3), point);
  expectNear(point, 2, 4, -6, "the axis factors of the last run");
}

// The model comes from an installed package, so the test needs that file on the machine. The zone
// comes from the options and not from the file, and the file's top-level nodes are looked up as
// groups below it.
TEST_F(SceneWalkTest, APackageModelBelowAZoneKeepsItsWorldPositions) {
  const std::string path = "/usr/share/assimp/models/glTF2/ClearCoat-glTF/ClearCoatTest.gltf";
  HostScene::Reading reading = HostScene::read(path);
  ASSERT_TRUE(reading.scene) << reading.error;
  model_ = std::move(reading.scene);
  MaxHost::PresentationOptions options;
  options.zone = "ZONE_Pkg";
  options.properties = {{"DoBatchExport", "yes"}, {"JScale", "2"}};
  scene_ = MaxHost::presentScene(*model_, options);
  scene_->makeCurrent();
  const WalkTesting::Export run = exportScene();
  ASSERT_EQ(run.result, 1);
  EXPECT_TRUE(contains(run.log, "warning|exporter|No valid cameras found in scene."));
  const J::Database database = output();
  // Makes sure that the loop below has several nodes to check and cannot pass by doing nothing.
  ASSERT_GT(model_->topLevel.size(), 3u);
  for (int top : model_->topLevel) {
    const HostScene::Node& node = model_->nodes[static_cast<size_t>(top)];
    const HostScene::Matrix world = HostScene::worldMatrix(*model_, top);
    const J::Group group = J::Group::find(node.name.c_str(), database);
    ASSERT_TRUE(group.valid()) << node.name;
    // The last column of the world matrix holds the position. The expected values follow the rule
    // for points below a zone at scale 2: x and y doubled, z doubled and negated.
    expectNear(group.position(), static_cast<float>(2 * world.m[0][3]), static_cast<float>(2 * world.m[1][3]),
               static_cast<float>(-2 * world.m[2][3]), node.name.c_str());
  }
}

}  // namespace
