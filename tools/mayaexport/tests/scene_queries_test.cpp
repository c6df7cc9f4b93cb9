// The builder's questions about the scene: visibility up the path (hidden groups and intermediate objects), the
// sources of plugs and the animated channels, the walk from a mesh through its history to its skin cluster, key
// times, and the name rules of level-of-detail shapes, collide boxes and hearts.
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "hostscene/builder.h"
#include "jbuilder.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MItDag.h"
#include "mayaapi/scene_graph.h"

namespace {

// The host scene is shared by the whole process and the static helpers below add nodes to it
// directly, so every test starts from an emptied scene and leaves an emptied one behind. The
// builder is a member, and gtest makes a new fixture object for each test, so no setting carries
// over.
class SceneQueries : public testing::Test {
 protected:
  void SetUp() override { MFileIO::newFile(true); }
  void TearDown() override { MFileIO::newFile(true); }

  // Meant for nodes of the DAG such as transforms, shapes and joints: the status of getAPathTo is
  // not looked at, so a failed lookup would only show in a later expectation.
  static MDagPath pathTo(const MObject& node) {
    MDagPath path;
    MDagPath::getAPathTo(node, path);
    return path;
  }
  // A node with an output plug that drives others.
  static MPlug outputOf(MFn::Type type, const std::string& name) {
    // The attribute has to be added before findPlug can look it up. The tests with kAnimCurve
    // nodes don't come through here, as they use the "output" those nodes already have.
    const MObject node = MayaHost::createNode(type, name);
    MayaHost::addAttribute(node, "output");
    return MFnDependencyNode(node).findPlug("output");
  }
  // ASSERT_TRUE needs a function returning void and leaves only this helper when it fails, so the
  // test is marked as failed but its remaining lines still run.
  static void drive(const MPlug& source, const MObject& node, const char* plug) {
    ASSERT_TRUE(MayaHost::connect(source, MFnDependencyNode(node).findPlug(plug)));
  }
  // A chain of joints hip, knee, ankle and toe with the effector below the knee, driven by the ankle, and the
  // handle that runs from the hip to the effector: the joints and the handle.
  static std::array<MObject, 5> ikChain() {
    const MObject hip = MayaHost::createNode(MFn::kJoint, "hip");
    const MObject knee = MayaHost::createNode(MFn::kJoint, "knee", hip);
    const MObject ankle = MayaHost::createNode(MFn::kJoint, "ankle", knee);
    const MObject toe = MayaHost::createNode(MFn::kJoint, "toe", ankle);
    // The effector is a sibling of the ankle, since both hang below the knee. The hierarchy alone
    // therefore does not say which joint ends the chain.
    const MObject effector = MayaHost::createNode(MFn::kIkEffector, "effector1", knee);
    const MObject handle = MayaHost::createNode(MFn::kIkHandle, "ikHandle1");
    // This connection is the effector's only tie to the ankle. It makes the ankle the last joint
    // of the chain and leaves the toe, one level further down, outside.
    drive(MFnDependencyNode(ankle).findPlug("translateX"), effector, "translateX");
    // Message plugs carry no value; the connection only says which node is meant. The handle thus
    // names its start joint and its effector, and the joints between them follow from the
    // hierarchy.
    drive(MFnDependencyNode(hip).findPlug("message"), handle, "startJoint");
    drive(MFnDependencyNode(effector).findPlug("message"), handle, "endEffector");
    // The effector is left out of the result. Callers unpack the array by position, so a change of
    // this order must be made in their structured bindings too.
    return {hip, knee, ankle, toe, handle};
  }

  JBuilder builder;
};

TEST_F(SceneQueries, APathIsInvisibleBelowAHiddenNodeOrAtAnIntermediateObject) {
  HostScene::SceneBuilder scene;
  HostScene::Mesh mesh;
  mesh.name = "m";
  const int triangle = scene.addMesh(mesh);
  const int hidden = scene.addNode("hiddenGroup");
  // Only the group carries the flag. The node "below" has none of its own, so it can drop out of
  // the visible list only if the builder looks at the ancestors as well.
  scene.node(hidden).hidden = true;
  scene.useMesh(scene.addNode("below", hidden), triangle);
  scene.useMesh(scene.addNode("shown"), scene.addMesh(mesh));
  MayaHost::presentScene(scene.take());
  std::vector<std::string> visible;
  MDagPath shownShape;
  // Walks the whole DAG and asks about each path, so the comparison after the loop also proves
  // that nothing else is reported as visible. The path of the shown shape is kept for the second
  // half of the test.
  for (MItDag it; !it.isDone(); it.next()) {
    MDagPath path;
    it.getPath(path);
    if (builder.isVisible(path)) visible.push_back(path.fullPathName().text());
    if (path.fullPathName() == "|shown|shownShape") shownShape = path;
  }
  // The order is part of the expectation: the iterator goes depth first and gives a transform
  // before its shape.
  EXPECT_EQ(visible, (std::vector<std::string>{"|shown", "|shown|shownShape"}));
  // The shape was visible a moment ago and nothing else changes, so the answer below can only come
  // from the intermediate flag.
  MFnDagNode(shownShape).setIntermediateObject(true);
  EXPECT_TRUE(MFnDagNode(shownShape).findPlug("visibility").asBool()) << "its own visibility is on";
  EXPECT_FALSE(builder.isVisible(shownShape));
}

TEST_F(SceneQueries, SourcesAndAnimatedChannels) {
  const MObject still = MayaHost::createNode(MFn::kTransform, "still");
  const MObject shape = MayaHost::createNode(MFn::kMesh, "stillShape", still);
  EXPECT_FALSE(builder.isAnimated(pathTo(shape)));
  // An unconnected channel gives an empty array, and a plug name the node does not have gives a
  // null node, so a caller may ask for either without checking first.
  EXPECT_EQ(builder.sourcePlugs(MFnDependencyNode(still), "translateX").length(), 0u);
  EXPECT_TRUE(builder.sourceNode(MFnDependencyNode(still), "noSuchPlug").isNull());
  // One channel is driven per pass, which shows that each of the six is enough by itself. The
  // nodes get the same names every time; the test holds them by MObject, so that does no harm.
  for (const char* channel : {"translateX", "translateY", "translateZ", "rotateX", "rotateY", "rotateZ"}) {
    const MObject moving = MayaHost::createNode(MFn::kTransform, "moving");
    const MObject movingShape = MayaHost::createNode(MFn::kMesh, "movingShape", moving);
    // The driver is a plain dependency node without any keys: a connection into the channel is
    // what counts as animation, not the kind of node it comes from.
    const MPlug curve = outputOf(MFn::kPluginDependNode, "curve");
    drive(curve, moving, channel);
    EXPECT_TRUE(builder.isAnimated(pathTo(moving))) << channel;
    EXPECT_TRUE(builder.isAnimated(pathTo(movingShape))) << "the shape's transform: " << channel;
    EXPECT_TRUE(builder.sourceNode(MFnDependencyNode(moving), channel) == curve.node());
    ASSERT_EQ(builder.sourcePlugs(MFnDependencyNode(moving), channel).length(), 1u);
  }
  // The counterpart of the loop: a real connection, but into a channel outside the six.
  const MObject scaled = MayaHost::createNode(MFn::kTransform, "scaled");
  drive(outputOf(MFn::kPluginDependNode, "scaler"), scaled, "scaleX");
  EXPECT_FALSE(builder.isAnimated(pathTo(scaled))) << "scale is no animated channel here";
}

// The history grows from the mesh upstream, and the same question is asked at each stage: no
// input, then tweak and deformer, then the skin cluster behind them. The plug to follow differs by
// node: "inMesh" on the mesh, "inputPolymesh" on the tweak, "inputGeometry" on the deformer.
TEST_F(SceneQueries, TheSkinClusterIsFoundThroughTheMeshsHistory) {
  const MObject transform = MayaHost::createNode(MFn::kTransform, "body");
  const MObject mesh = MayaHost::createNode(MFn::kMesh, "bodyShape", transform);
  // A miss is reported as a function set whose object is null, so callers have to test object()
  // before using the result.
  EXPECT_TRUE(builder.findSkinCluster(mesh).object().isNull()) << "no history";
  const MPlug tweak = outputOf(MFn::kPolyTweak, "tweak");
  drive(tweak, mesh, "inMesh");
  const MPlug deformer = outputOf(MFn::kWeightGeometryFilter, "deformer");
  drive(deformer, tweak.node(), "inputPolymesh");
  EXPECT_TRUE(builder.findSkinCluster(mesh).object().isNull()) << "the history ends without a skin cluster";
  const MPlug skin = outputOf(MFn::kSkinClusterFilter, "skinCluster1");
  drive(skin, deformer.node(), "inputGeometry");
  EXPECT_TRUE(builder.findSkinCluster(mesh).object() == skin.node());
  // This second shape shares the transform of the skinned one but has its own input. The skin
  // cluster of its sibling must not be returned for it.
  const MObject other = MayaHost::createNode(MFn::kMesh, "otherShape", transform);
  const MObject stranger = MayaHost::createNode(MFn::kTransform, "stranger");
  MayaHost::addAttribute(stranger, "output");
  drive(MFnDependencyNode(stranger).findPlug("output"), other, "inMesh");
  EXPECT_TRUE(builder.findSkinCluster(other).object().isNull()) << "a kind the walk does not follow";
}

TEST_F(SceneQueries, AnIkHandleControlsTheJointsOfItsChainFromTheStartToTheEnd) {
  const auto [hip, knee, ankle, toe, handle] = ikChain();
  const MObject apart = MayaHost::createNode(MFn::kJoint, "apart");
  // This handle stays in the scene while the joints are checked, so isIkControlled, which is given
  // no handle, must cope with one that has neither a start joint nor an effector.
  const MObject lonely = MayaHost::createNode(MFn::kIkHandle, "unconnected");
  const MFnIkHandle ik(handle);
  // Both ends of the chain belong to it, hence true for hip and ankle. The toe lies below the end
  // joint and "apart" has no link to the chain.
  const std::pair<MObject, bool> joints[] = {{hip, true}, {knee, true}, {ankle, true}, {toe, false}, {apart, false}};
  for (const auto& [joint, inChain] : joints) {
    const MDagPath path = pathTo(joint);
    EXPECT_EQ(builder.isInIkChain(ik, path), inChain) << path.fullPathName().text();
    EXPECT_EQ(builder.isIkControlled(path), inChain) << path.fullPathName().text();
    // No channel of these joints has an incoming connection, so a true answer here comes from the
    // IK chain alone.
    EXPECT_EQ(builder.isAnimated(path), inChain) << path.fullPathName().text();
  }
  EXPECT_FALSE(builder.isInIkChain(MFnIkHandle(lonely), pathTo(knee))) << "a handle without its chain";
}

// The chain with keys: the handle moved at frames 4 and 8, the hip turned at 2, the knee moved at 6.
TEST_F(SceneQueries, AJointOfAnIkChainRotatesAtTheHandlesKeysAndThoseOfTheJointThatStartsTheChain) {
  const auto [hip, knee, ankle, toe, handle] = ikChain();
  const std::tuple<MObject, const char*, std::vector<double>> keyed[] = {
      {handle, "translateX", {4, 8}}, {hip, "rotateY", {2}}, {knee, "translateZ", {6}}};
  for (const auto& [node, channel, frames] : keyed) {
    const MObject curve = MayaHost::createNode(MFn::kAnimCurve, std::string("curve_") + channel);
    // The frame doubles as the key's value because only the times are examined. kFilm counts 24
    // frames per second.
    for (const double frame : frames) MFnAnimCurve(curve).addKey(MTime(frame, MTime::kFilm), frame);
    drive(MFnDependencyNode(curve).findPlug("output"), node, channel);
  }
  auto frames = [](const std::vector<MTime>& times) {
    std::vector<double> values;
    for (const MTime& time : times) values.push_back(time.as(MTime::kFilm));
    return values;
  };
  std::vector<SampledTransform> transforms;
  // Each call appends one entry, so index 0 below is the knee and index 1 the toe.
  builder.addSampledTransform(J::Group(), "knee", pathTo(knee), 0, transforms);
  builder.addSampledTransform(J::Group(), "toe", pathTo(toe), 0, transforms);
  ASSERT_EQ(transforms.size(), 2u);
  // The knee has no rotation curve of its own. Frames 4 and 8 come from the handle's translateX
  // and frame 2 from the hip's rotateY, merged in ascending order.
  EXPECT_EQ(frames(transforms[0].rotateKeyTimes), (std::vector<double>{2, 4, 8}));
  // Only the knee's own translateZ key. The handle's translation keys count as rotation times for
  // the joint and must not turn up here.
  EXPECT_EQ(frames(transforms[0].translateKeyTimes), (std::vector<double>{6}));
  EXPECT_TRUE(transforms[1].rotateKeyTimes.empty()) << "the toe is past the chain's end";
  EXPECT_TRUE(transforms[0].scaleKeyTimes.empty()) << "scale channels are not read";
}

TEST_F(SceneQueries, TheKeyTimesOfTheCurvesThatDriveTheChannels) {
  const MObject transform = MayaHost::createNode(MFn::kTransform, "moving");
  const MObject up = MayaHost::createNode(MFn::kAnimCurve, "moving_translateY");
  const MObject along = MayaHost::createNode(MFn::kAnimCurve, "moving_translateX");
  const MObject turn = MayaHost::createNode(MFn::kAnimCurve, "moving_rotateZ");
  // A negative key and a repeated one test the filtering on the way from the curve to the list.
  for (const double frame : {-1.0, 0.0, 0.0, 5.0}) MFnAnimCurve(up).addKey(MTime(frame, MTime::kFilm), frame);
  MFnAnimCurve(along).addKey(MTime(3.0, MTime::kFilm), 1.0);
  MFnAnimCurve(turn).addKey(MTime(2.0, MTime::kFilm), 1.0);
  drive(MFnDependencyNode(up).findPlug("output"), transform, "translateY");
  drive(MFnDependencyNode(along).findPlug("output"), transform, "translateX");
  drive(MFnDependencyNode(turn).findPlug("output"), transform, "rotateZ");
  auto frames = [](const std::vector<MTime>& times) {
    std::vector<double> values;
    for (const MTime& time : times) values.push_back(time.as(MTime::kFilm));
    return values;
  };
  std::vector<MTime> translateTimes, rotateTimes;
  builder.collectTranslateKeyTimes(MFnDependencyNode(transform), translateTimes);
  builder.collectRotateKeyTimes(MFnDependencyNode(transform), rotateTimes);
  // translateY contributes 0 and 5, with -1 dropped and 0 kept once. The 3 of translateX is then
  // sorted in between, so the curves of all translate channels share one list.
  EXPECT_EQ(frames(translateTimes), (std::vector<double>{0.0, 3.0, 5.0}));
  EXPECT_EQ(frames(rotateTimes), (std::vector<double>{2.0}));
  const MObject still = MayaHost::createNode(MFn::kTransform, "still");
  std::vector<MTime> none;
  builder.collectTranslateKeyTimes(MFnDependencyNode(still), none);
  EXPECT_TRUE(none.empty());
}

TEST_F(SceneQueries, KeyTimesStayAscendingUniqueAndNotNegative) {
  std::vector<MTime> times;
  // Step by step: -1 is refused, 0 enters, the second 0 is ignored, 5 is appended, 2 goes between
  // 0 and 5, the second 5 is ignored and 9 is appended.
  for (const double frame : {-1.0, 0.0, 0.0, 5.0, 2.0, 5.0, 9.0}) builder.insertKeyTime(MTime(frame, MTime::kFilm), times);
  std::vector<double> frames;
  for (const MTime& time : times) frames.push_back(time.as(MTime::kFilm));
  EXPECT_EQ(frames, (std::vector<double>{0.0, 2.0, 5.0, 9.0}));
  // Two twenty-fourths of a second is frame 2 at film rate, which the list already holds. Times
  // are compared as times, whatever unit they were made in.
  builder.insertKeyTime(MTime(1.0 / 24.0 * 2.0, MTime::kSeconds), times);
  EXPECT_EQ(times.size(), 4u) << "the same time in another unit";
}

TEST_F(SceneQueries, LevelOfDetailNames) {
  struct Case {
    const char* name;
    JBuilder::LodKind kind;
    const char* holder;
    int level;
    bool shape;
  };
  // An accepted name has "mesh" or "skin" right before "_lod" and a single digit, with "shape"
  // allowed before or after the digit; case is ignored. The holder is the lowercased part before
  // "_lod" plus "LOD", and the level is the digit less one: "Mesh_LOD2Shape" gives "meshLOD" and
  // 1, while "_lod0" gives -1.
  const Case cases[] = {
      {"wheelmesh_lod1shape", JBuilder::kLodMesh, "wheelmeshLOD", 0, true},
      {"wheelmesh_lodshape1", JBuilder::kLodMesh, "wheelmeshLOD", 0, true},
      {"wheelmesh_lod1", JBuilder::kLodMesh, "wheelmeshLOD", 0, false},
      {"Mesh_LOD2Shape", JBuilder::kLodMesh, "meshLOD", 1, true},
      {"cubemesh_lod0", JBuilder::kLodMesh, "cubemeshLOD", -1, false},
      {"ArmSkin_lod3Shape", JBuilder::kLodSkin, "armskinLOD", 2, true},
      {"cube_lod1", JBuilder::kLodNone, "", 0, false},
      {"cubemesh_lod12", JBuilder::kLodNone, "", 0, false},
      {"cubemesh_lodx", JBuilder::kLodNone, "", 0, false},
      {"cubemesh_lod1shapes", JBuilder::kLodNone, "", 0, false},
      {"esh_lod1", JBuilder::kLodNone, "", 0, false},
      {"cubemesh", JBuilder::kLodNone, "", 0, false},
  };
  for (const Case& lod : cases) {
    // The outputs start with values that no row expects, and shape with the opposite of its row,
    // so a parser that forgets to write one of them is caught.
    MString holder = "before";
    int level = 99;
    bool shape = !lod.shape;
    EXPECT_EQ(builder.parseLodName(lod.name, holder, level, shape), lod.kind) << lod.name;
    EXPECT_EQ(holder, lod.holder) << lod.name;
    // For a refused name only the kind and the holder are specified; level and shape may hold
    // anything.
    if (lod.kind == JBuilder::kLodNone) continue;
    EXPECT_EQ(level, lod.level) << lod.name;
    EXPECT_EQ(shape, lod.shape) << lod.name;
    // Feeding the parsed parts back must match the name they came from, but only if it is a
    // shape's name. The same parts with the other kind must not match.
    EXPECT_EQ(builder.isLodShape(lod.name, lod.kind, holder, level), lod.shape) << lod.name;
    EXPECT_FALSE(builder.isLodShape(lod.name, lod.kind == JBuilder::kLodMesh ? JBuilder::kLodSkin : JBuilder::kLodMesh,
                                    holder, level));
  }
}

TEST_F(SceneQueries, CollideBoxAndHeartNames) {
  // Two forms pass: the prefix "collidebox_" in any case, even with nothing after it, and
  // "collideboxShape" followed by a number from 0 to 19 without a leading zero. In the second form
  // the capital S is required.
  const std::pair<const char*, bool> boxes[] = {
      {"collideboxShape7", true}, {"collideboxShape0", true},   {"collideboxShape19", true},
      {"CollideBox_wall", true},  {"collidebox_", true},        {"collideboxshape7", false},
      {"collideboxShape20", false}, {"collideboxShape07", false}, {"collideboxShape", false},
      {"collideboxShape1x", false}, {"collidebox", false}};
  for (const auto& [name, box] : boxes) EXPECT_EQ(builder.isCollideBoxName(name), box) << name;
  struct Heart {
    const char* name;
    bool heart;
    bool relative;
  };
  // The name must end in "heart" or "heartabs", in any case, with at least one character before
  // it. The "abs" ending turns relative off.
  const Heart hearts[] = {{"carheart", true, true},  {"CarHeart", true, true}, {"carHeartAbs", true, false},
                          {"heart", false, false},   {"heartabs", false, false}, {"xheartabs", true, false},
                          {"carheart_wheel", false, false}};
  for (const Heart& heart : hearts) {
    bool relative = !heart.relative;
    EXPECT_EQ(builder.isHeartName(heart.name, relative), heart.heart) << heart.name;
    // What relative holds after a refused name is not specified, so it is checked for hearts only.
    if (heart.heart) {
      EXPECT_EQ(relative, heart.relative) << heart.name;
    }
  }
  int position = -1;
  // Unlike isHeartName, this search accepts the text in the middle of a name. The position counts
  // from zero: "car" takes 0 to 2, so "heart" begins at 3.
  EXPECT_TRUE(builder.findHeartText("carheart_wheel", position));
  EXPECT_EQ(position, 3);
  EXPECT_FALSE(builder.findHeartText("CarHeart", position)) << "the case counts";
}

}  // namespace
