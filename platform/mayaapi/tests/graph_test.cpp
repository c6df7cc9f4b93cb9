// Nodes built in code: kinds and what they derive from, plugs that read and write values, connections with one
// source per input, arrays whose elements sit at sparse logical indices, intermediate objects and instances.
#include <gtest/gtest.h>

#include "mayaapi/MDagPath.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnIkHandle.h"
#include "mayaapi/MFnSkinCluster.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MItDag.h"
#include "mayaapi/scene_graph.h"

namespace {

// The nodes live in a scene shared by the whole process, so it is emptied before and after each
// test. Without that, leftovers would upset the path counts and the names that must be unique.
class CodeBuiltNodes : public testing::Test {
 protected:
  void SetUp() override { MFileIO::newFile(true); }
  void TearDown() override { MFileIO::newFile(true); }
};

TEST_F(CodeBuiltNodes, KindsAnswerForWhatTheyDeriveFrom) {
  const MObject joint = MayaHost::createNode(MFn::kJoint, "hip");
  EXPECT_EQ(joint.apiType(), MFn::kJoint);
  for (const MFn::Type type : {MFn::kJoint, MFn::kTransform, MFn::kDagNode, MFn::kDependencyNode, MFn::kBase}) {
    EXPECT_TRUE(joint.hasFn(type)) << type;
  }
  EXPECT_FALSE(joint.hasFn(MFn::kMesh));
  // A joint is passed as parent, yet the skin cluster must stay out of the DAG; the path count at
  // the end of the test relies on this.
  const MObject skin = MayaHost::createNode(MFn::kSkinClusterFilter, "skinCluster1", joint);
  EXPECT_TRUE(skin.hasFn(MFn::kGeometryFilter));
  EXPECT_FALSE(skin.hasFn(MFn::kDagNode));
  EXPECT_EQ(MFnDependencyNode(skin).typeName(), "skinCluster");
  // The world cannot be created a second time, and the refusal shows as a null object.
  EXPECT_TRUE(MayaHost::createNode(MFn::kWorld, "another world").isNull());
  MStatus status;
  MFnDagNode notDag(skin, &status);
  EXPECT_FALSE(status);
  EXPECT_FALSE(MObject().hasFn(MFn::kBase));
  int paths = 0;
  // The default iterator must not count the world itself, or the total would be 2.
  for (MItDag it; !it.isDone(); it.next()) ++paths;
  EXPECT_EQ(paths, 1) << "only the joint is in the DAG";
}

TEST_F(CodeBuiltNodes, PlugsReadAndWriteTheirValues) {
  const MObject node = MayaHost::createNode(MFn::kTransform, "t");
  const MFnDependencyNode fn(node);
  EXPECT_TRUE(fn.findPlug("visibility").asBool());
  EXPECT_DOUBLE_EQ(fn.findPlug("scaleY").asDouble(), 1.0);
  EXPECT_DOUBLE_EQ(fn.findPlug("translateZ").asDouble(), 0.0);
  MPlug translate = fn.findPlug("translateZ");
  EXPECT_TRUE(translate.setValue(2.5));
  EXPECT_DOUBLE_EQ(fn.findPlug("translateZ").asDouble(), 2.5);
  // The stored 2.5 reads as 2 through asInt, while asDouble still gives the full value.
  EXPECT_EQ(translate.asInt(), 2);
  EXPECT_EQ(translate.name(), "t.translateZ");
  MStatus status;
  EXPECT_TRUE(fn.findPlug("noSuchAttribute", &status).isNull());
  EXPECT_EQ(status.statusCode(), MStatus::kInvalidParameter);
  ASSERT_TRUE(MayaHost::addAttribute(node, "label"));
  EXPECT_FALSE(MayaHost::addAttribute(node, "label")) << "once";
  MPlug label = fn.findPlug("label");
  // A newly added attribute holds a number, so reading it as text fails until a string has been
  // written to it.
  label.asString(&status);
  EXPECT_FALSE(status) << "a number is no text";
  EXPECT_TRUE(label.setValue(MString("door")));
  EXPECT_EQ(label.asString(), "door");
  MFnDependencyNode(node).setName("renamed");
  // This plug was found before the rename, so its name has to be built from the node's present
  // name rather than kept as text.
  EXPECT_EQ(translate.name(), "renamed.translateZ");
}

TEST_F(CodeBuiltNodes, ArrayElementsLiveAtSparseLogicalIndices) {
  const MObject node = MayaHost::createNode(MFn::kSkinClusterFilter, "skin");
  ASSERT_TRUE(MayaHost::addAttribute(node, "weights", true));
  const MPlug weights = MFnDependencyNode(node).findPlug("weights");
  EXPECT_TRUE(weights.isArray());
  EXPECT_EQ(weights.numElements(), 0u);
  // Writing through a logical index creates the element. Index 7 is written before 2 on purpose,
  // to show that physical order follows the logical index and not the order of writing.
  weights.elementByLogicalIndex(7).setValue(0.75);
  weights.elementByLogicalIndex(2).setValue(0.25);
  EXPECT_EQ(weights.numElements(), 2u);
  const MPlug first = weights.elementByPhysicalIndex(0), second = weights.elementByPhysicalIndex(1);
  EXPECT_EQ(first.logicalIndex(), 2u);
  EXPECT_EQ(second.logicalIndex(), 7u);
  EXPECT_DOUBLE_EQ(second.asDouble(), 0.75);
  EXPECT_EQ(second.name(), "skin.weights[7]");
  EXPECT_TRUE(second.array() == weights);
  // Two elements exist, so physical index 2 is one past the end and gives a null plug.
  EXPECT_TRUE(weights.elementByPhysicalIndex(2).isNull());
  MStatus status;
  // Reading an index that was never written must report failure, not pass off a default as a
  // value.
  weights.elementByLogicalIndex(4).asDouble(&status);
  EXPECT_FALSE(status) << "no element at 4";
  weights.asDouble(&status);
  EXPECT_FALSE(status) << "the array has no value of its own";
  EXPECT_FALSE(second.isArray());
}

TEST_F(CodeBuiltNodes, ConnectionsAreSeenFromBothEndsAndAnInputHasOneSource) {
  const MObject curve = MayaHost::createNode(MFn::kPluginDependNode, "curve");
  MayaHost::addAttribute(curve, "output");
  const MObject other = MayaHost::createNode(MFn::kPluginDependNode, "other");
  MayaHost::addAttribute(other, "output");
  const MObject target = MayaHost::createNode(MFn::kTransform, "target");
  const MPlug output = MFnDependencyNode(curve).findPlug("output");
  const MPlug input = MFnDependencyNode(target).findPlug("translateX");
  ASSERT_TRUE(MayaHost::connect(output, input));
  // The input already has a source. The attempt must fail and leave the first connection in place,
  // which the check of plugs[0] below confirms.
  EXPECT_FALSE(MayaHost::connect(MFnDependencyNode(other).findPlug("output"), input));
  // The limit of one source holds for inputs only; an output may feed several plugs.
  ASSERT_TRUE(MayaHost::connect(output, MFnDependencyNode(target).findPlug("rotateY")));
  MPlugArray plugs;
  // The first flag asks for the sources of the plug, the second for the plugs it feeds.
  EXPECT_TRUE(input.connectedTo(plugs, true, false));
  ASSERT_EQ(plugs.length(), 1u);
  EXPECT_TRUE(plugs[0] == output);
  EXPECT_FALSE(input.connectedTo(plugs, false, true)) << "nothing reads from it";
  EXPECT_TRUE(output.connectedTo(plugs, false, true));
  // The same array served the earlier queries, so a length of 2 also shows that old results are
  // cleared and not added to.
  ASSERT_EQ(plugs.length(), 2u);
  EXPECT_EQ(plugs[1].name(), "target.rotateY");
  EXPECT_TRUE(input.isConnected());
  EXPECT_FALSE(MFnDependencyNode(target).findPlug("translateY").isConnected());
  EXPECT_FALSE(MayaHost::connect(MPlug(), input));
}

TEST_F(CodeBuiltNodes, PathsOfInstancesAndIntermediateObjects) {
  const MObject left = MayaHost::createNode(MFn::kTransform, "left");
  const MObject right = MayaHost::createNode(MFn::kTransform, "right");
  const MObject shape = MayaHost::createNode(MFn::kMesh, "leftShape", left);
  // A second parent makes the shape an instance: one node reached by two paths, |left|leftShape
  // and |right|leftShape.
  ASSERT_TRUE(MayaHost::addParent(shape, right));
  EXPECT_FALSE(MayaHost::addParent(shape, right)) << "once";
  // A node as its own parent would form a cycle in the graph.
  EXPECT_FALSE(MayaHost::addParent(shape, shape));
  MDagPath path;
  // With two paths to choose from, the one through the first parent is expected.
  ASSERT_TRUE(MDagPath::getAPathTo(shape, path));
  EXPECT_EQ(path.fullPathName(), "|left|leftShape");
  // The world at the root is not counted in the length.
  EXPECT_EQ(path.length(), 2u);
  EXPECT_TRUE(path.transform() == left);
  path.pop();
  EXPECT_FALSE(path.push(right)) << "no child of left";
  // The refused push must leave the path at |left, so that this pop arrives at the world.
  path.pop();
  EXPECT_TRUE(path.node().hasFn(MFn::kWorld));
  EXPECT_TRUE(path.transform().isNull());
  EXPECT_EQ(path.childCount(), 2u);
  ASSERT_TRUE(path.push(right));
  ASSERT_TRUE(path.push(shape));
  EXPECT_EQ(path.fullPathName(), "|right|leftShape");
  // Instances are numbered from zero in the order the parents were added, so the path through
  // right is number 1.
  EXPECT_EQ(path.instanceNumber(), 1u);
  MFnDagNode fn(path);
  EXPECT_EQ(fn.fullPathName(), "|right|leftShape");
  EXPECT_FALSE(fn.isIntermediateObject());
  EXPECT_TRUE(fn.setIntermediateObject(true));
  // The flag was set through the right-hand path but is read from the node, so it belongs to the
  // shape and holds for both instances.
  EXPECT_TRUE(MFnDagNode(shape).isIntermediateObject());
  // A second node of the same name makes the bare name ambiguous, which forces the partial path to
  // spell out its parents.
  MayaHost::createNode(MFn::kTransform, "leftShape", right);
  EXPECT_EQ(path.partialPathName(), "|right|leftShape") << "two nodes have the name";
}

TEST_F(CodeBuiltNodes, FunctionSetsOfCurvesHandlesAndSkinClusters) {
  const MObject curve = MayaHost::createNode(MFn::kAnimCurve, "curve");
  MFnAnimCurve keys(curve);
  EXPECT_TRUE(keys.addKey(MTime(10.0, MTime::kFilm), 1.0));
  // 0.25 seconds is frame 6 at 24 per second, so this key sorts ahead of the one at frame 10
  // although it was added later. Keys are compared by moment, whatever unit they came in.
  EXPECT_TRUE(keys.addKey(MTime(0.25, MTime::kSeconds), 2.0));
  EXPECT_TRUE(keys.addKey(MTime(10.0, MTime::kFilm), 3.0)) << "replaces the value";
  ASSERT_EQ(keys.numKeys(), 2u);
  // Times come back in the interface unit, not the unit each key was added with.
  EXPECT_EQ(keys.time(0).unit(), MTime::uiUnit());
  EXPECT_DOUBLE_EQ(keys.time(0).as(MTime::kFilm), 6.0);
  EXPECT_DOUBLE_EQ(keys.value(1), 3.0);
  MStatus status;
  keys.time(2, &status);
  EXPECT_FALSE(status);
  MFnAnimCurve notCurve(MayaHost::createNode(MFn::kTransform, "t"), &status);
  EXPECT_FALSE(status);
  const MObject joint = MayaHost::createNode(MFn::kJoint, "joint");
  const MObject handle = MayaHost::createNode(MFn::kIkHandle, "handle");
  MDagPath start;
  // A handle with no joint connected is a valid handle, so the answer is kNotFound rather than a
  // wrong kind.
  EXPECT_EQ(MFnIkHandle(handle).getStartJoint(start).statusCode(), MStatus::kNotFound);
  // The start joint is not stored as a value: it is found by following the connection from the
  // joint's message plug.
  ASSERT_TRUE(MayaHost::connect(MFnDependencyNode(joint).findPlug("message"),
                                MFnDependencyNode(handle).findPlug("startJoint")));
  ASSERT_TRUE(MFnIkHandle(handle).getStartJoint(start));
  EXPECT_EQ(start.fullPathName(), "|joint");
  MFnIkHandle notHandle(joint, &status);
  EXPECT_FALSE(status);
  const MObject skin = MayaHost::createNode(MFn::kSkinClusterFilter, "skinCluster1");
  EXPECT_TRUE(MFnSkinCluster(skin).object() == skin);
  // Derivation works one way: a skin cluster is a geometry filter, but a plain geometry filter is
  // refused as a skin cluster and leaves the function set empty.
  EXPECT_TRUE(MFnSkinCluster(MayaHost::createNode(MFn::kGeometryFilter, "other")).object().isNull());
}

}  // namespace
