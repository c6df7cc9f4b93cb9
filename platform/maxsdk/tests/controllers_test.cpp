// A file node's keys as the host presents them: the position-rotation-scale controller over linear
// sub-controllers whose key control gives each channel's own times in ticks, transforms that follow the keys
// (a parent's motion carried to its children), time ranges, refused times, and what only code makes: other
// controller classes, IK chains and animated map coordinates.
#include <gtest/gtest.h>

#include <math.h>

#include "hostscene/builder.h"
#include "maxsdk/controllers.h"
#include "maxsdk/scene_presentation.h"

namespace {

constexpr DWORD kRangeFlags = TIMERANGE_ALL | TIMERANGE_CHILDNODES | TIMERANGE_CHILDANIMS;
const float kHalfTurn = 3.14159265f;

// Reads the key times through the controller's key control interface. A controller without that
// interface gives an empty list, the same as one with no keys.
std::vector<TimeValue> keyTimes(Control* controller) {
  std::vector<TimeValue> times;
  auto* keys = static_cast<IKeyControl*>(controller->GetInterface(I_KEYCONTROL));
  if (!keys) return times;
  for (int i = 0; i < keys->GetNumKeys(); ++i) {
    // The same record type is passed for position, rotation and scale controllers alike; of what
    // GetKey fills in, the time alone is used.
    IBezPoint3Key key;
    keys->GetKey(i, &key);
    times.push_back(key.time);
  }
  return times;
}

// A unit quaternion from an angle in radians, with w last and built on the half angle: a quarter
// turn gives about (0, 0.707, 0, 0.707), an angle of 0 gives (0, 0, 0, 1).
HostScene::Rotation aboutY(float angle) { return HostScene::Rotation(0, sinf(angle / 2), 0, cosf(angle / 2)); }

void expectNear(const Point3& actual, float x, float y, float z) {
  EXPECT_NEAR(actual.x, x, 1e-4);
  EXPECT_NEAR(actual.y, y, 1e-4);
  EXPECT_NEAR(actual.z, z, 1e-4);
}

// Holds a builder to fill, then the model and its presentation once present() has run. Members are
// destroyed in reverse order, so the presentation goes before the model it was made from.
class Controllers : public testing::Test {
 protected:
  // Takes the scene out of the builder and presents it, so nodes, keys and materials have to be
  // added before the call. The fixture keeps ownership of the returned scene.
  MaxHost::Scene& present() {
    model_ = builder_.take();
    std::string error;
    scene_ = MaxHost::presentScene(*model_, {}, &error);
    EXPECT_TRUE(scene_) << error;
    // An ASSERT cannot be used in a function that returns a value, so a failed presentation runs
    // on to here. An empty scene takes its place to keep the lines below off a null pointer.
    if (!scene_) scene_ = std::make_unique<MaxHost::Scene>();
    scene_->makeCurrent();
    return *scene_;
  }
  INode* top(int i) { return scene_->GetRootNode()->GetChildNode(i); }

  HostScene::SceneBuilder builder_;
  std::unique_ptr<HostScene::Scene> model_;
  std::unique_ptr<MaxHost::Scene> scene_;
};

// At 25 frames a second and 160 ticks a frame, a second is 4000 ticks, so 0.4 s is tick 1600 and
// 0.2 s is tick 800. Each sub-controller reports its own channel's keys, so the scale controller,
// given none, reports an empty list.
TEST_F(Controllers, EachChannelKeepsItsKeyTimesInTicksAtTheFramesRate) {
  builder_.setFrameRate(25);
  const int mover = builder_.addNode("Mover");
  HostScene::Node& node = builder_.node(mover);
  node.positionKeys.keys = {{0.0, {0, 0, 0}}, {0.00999, {2, 0, 0}}, {0.4, {1, 0, 0}}};
  node.rotationKeys.keys = {{0.2, aboutY(1.0f)}};
  builder_.addNode("Still");
  present();
  Control* transform = top(0)->GetTMController();
  ASSERT_TRUE(transform);
  EXPECT_EQ(transform->ClassID(), PRS_CONTROL_CLASS_ID);
  EXPECT_EQ(transform->GetPositionController()->ClassID(), LININTERP_POSITION_CLASS_ID);
  EXPECT_EQ(transform->GetRotationController()->ClassID(), LININTERP_ROTATION_CLASS_ID);
  EXPECT_EQ(transform->GetScaleController()->ClassID(), LININTERP_SCALE_CLASS_ID);
  // 0.00999 s is 39.96 ticks at 25 frames a second.
  EXPECT_EQ(keyTimes(transform->GetPositionController()), (std::vector<TimeValue>{0, 40, 1600}));
  EXPECT_EQ(keyTimes(transform->GetRotationController()), (std::vector<TimeValue>{800}));
  EXPECT_TRUE(keyTimes(transform->GetScaleController()).empty());
  // The range runs from the earliest to the latest key of the node's channels; the lone rotation
  // key at 800 lies inside the position keys' 0 to 1600.
  const Interval range = top(0)->GetTimeRange(kRangeFlags);
  EXPECT_EQ(range.Start(), 0);
  EXPECT_EQ(range.End(), 1600);

  Control* still = top(1)->GetTMController();
  ASSERT_TRUE(still) << "a node without keys has the controller too";
  EXPECT_EQ(still->ClassID(), PRS_CONTROL_CLASS_ID);
  EXPECT_TRUE(keyTimes(still->GetPositionController()).empty());
  EXPECT_EQ(top(1)->GetTimeRange(kRangeFlags).Start(), TIME_NegInfinity);
}

// The default rate gives 30 * 160 = 4800 ticks a second, so the keys lie at ticks 0 and 4800. At
// tick 2400 position, turn and scale are each midway between their two keys.
TEST_F(Controllers, TransformsFollowTheKeysAndCarryTheParentsMotionToItsChildren) {
  HostScene::Transform rest;
  rest.position = HostScene::Vec3(0, 2, 0);
  const int parent = builder_.addNode("Parent", -1, rest);
  HostScene::Node& moving = builder_.node(parent);
  moving.positionKeys.keys = {{0.0, {0, 2, 0}}, {1.0, {2, 2, 0}}};
  moving.rotationKeys.keys = {{0.0, aboutY(0)}, {1.0, aboutY(kHalfTurn / 2)}};
  moving.scaleKeys.keys = {{0.0, {1, 1, 1}}, {1.0, {3, 1, 1}}};
  builder_.addNode("Child", parent, HostScene::Transform{});
  present();
  INode* node = top(0);
  const TimeValue half = 30 * 160 / 2;
  const Matrix3 atHalf = node->GetNodeTM(half);
  // Half a metre along x, two metres up (the host's z), an eighth of a turn about the up axis, scale 2 along x.
  expectNear(atHalf.GetTrans(), 1, 0, 2);
  // The last key is a quarter turn, kHalfTurn / 2, so halfway the angle is kHalfTurn / 4. The
  // scale of 2 along the local x axis lengthens row 0, while row 2 keeps length 1.
  const float c = cosf(kHalfTurn / 4), s = sinf(kHalfTurn / 4);
  expectNear(atHalf.GetRow(0), 2 * c, 2 * s, 0);
  expectNear(atHalf.GetRow(2), 0, 0, 1);
  expectNear(node->GetNodeTM(0).GetTrans(), 0, 0, 2);
  // Before the first key and after the last, the nearest key's value holds; nothing is
  // extrapolated.
  expectNear(node->GetNodeTM(-4800).GetTrans(), 0, 0, 2);
  expectNear(node->GetNodeTM(99999).GetTrans(), 2, 0, 2);
  expectNear(node->GetChildNode(0)->GetNodeTM(half).GetTrans(), 1, 0, 2);
}

TEST_F(Controllers, AKeyTimeThatTicksCannotHoldIsRefusedNamingTheNode) {
  builder_.addNode("Near");
  const int far = builder_.addNode("Far");
  builder_.node(far).scaleKeys.keys = {{0.0, {1, 1, 1}}, {1e7, {2, 2, 2}}};
  model_ = builder_.take();
  std::string error;
  // 1e7 s at 4800 ticks a second is 48000000000, past the largest 32-bit value 2147483647. The
  // whole scene is refused, although the node Near has no keys at all.
  EXPECT_FALSE(MaxHost::presentScene(*model_, {}, &error));
  EXPECT_EQ(error, "node 'Far': the key time 10000000 s does not fit the host's 32-bit ticks");
  // The host's negative infinity is no key time; the tick above it is.
  builder_.node(builder_.addNode("Early")).positionKeys.keys = {{-447392.5, {0, 0, 0}}};
  model_ = builder_.take();
  EXPECT_FALSE(MaxHost::presentScene(*model_, {}, &error));
  EXPECT_EQ(error, "node 'Early': the key time -447392.5 s does not fit the host's 32-bit ticks");
  // -447392 * 4800 = -2147481600, which still fits.
  builder_.node(builder_.addNode("Earliest")).positionKeys.keys = {{-447392.0, {0, 0, 0}}};
  present();
  EXPECT_EQ(keyTimes(top(0)->GetTMController()->GetPositionController()), std::vector<TimeValue>{-2147481600});
}

// The hand is a child of the arm, so the handle is the second top node. Driving the hand by the
// handle shows in both controllers: the handle's is the chain, and the hand's leads back to the
// handle's node.
TEST_F(Controllers, CodeMakesOtherClassesIkChainsAndAnimatedMapCoordinates) {
  const int arm = builder_.addNode("Arm");
  const int hand = builder_.addNode("Hand", arm);
  const int handle = builder_.addNode("IkHandle");
  builder_.driveByIk(hand, handle);
  builder_.node(handle).positionKeys.keys = {{0.0, {0, 0, 0}}, {2.0, {1, 0, 0}}};
  builder_.node(arm).rotationKeys.controller = HostScene::ControllerKind::Tcb;
  builder_.node(arm).rotationKeys.keys = {{0.5, aboutY(1)}};
  builder_.node(arm).positionKeys.controller = HostScene::ControllerKind::Sampled;
  HostScene::Material material;
  material.name = "Scroll";
  material.diffuseMap = "scroll.png";
  material.uvAnimation = {{0.0, {0, 0}, {1, 1}, 0}, {1.0, {0.5f, 0}, {1, 1}, 0}};
  HostScene::Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.faces.push_back({{0, 1, 2}, builder_.addMaterial(material), 0});
  builder_.useMesh(arm, builder_.addMesh(mesh));
  present();
  Control* armControl = top(0)->GetTMController();
  EXPECT_EQ(armControl->GetRotationController()->ClassID(), TCBINTERP_ROTATION_CLASS_ID);
  EXPECT_EQ(armControl->GetPositionController()->ClassID(), EXPR_POS_CONTROL_CLASS_ID);

  INode* handleNode = top(1);
  Control* chain = handleNode->GetTMController();
  ASSERT_EQ(chain->ClassID(), IKCHAINCONTROL_CLASS_ID);
  auto* chainControl = static_cast<IIKChainControl*>(chain->GetInterface(I_IKCHAINCONTROL));
  ASSERT_TRUE(chainControl);
  EXPECT_TRUE(chainControl->Valid());
  EXPECT_EQ(chain->GetTimeRange(kRangeFlags).End(), 2 * 30 * 160);
  Control* driven = top(0)->GetChildNode(0)->GetTMController();
  ASSERT_EQ(driven->ClassID(), IKCONTROL_CLASS_ID);
  auto* ik = static_cast<IIKControl*>(driven->GetInterface(I_IKCONTROL));
  ASSERT_TRUE(ik);
  EXPECT_EQ(ik->IKChains(1), std::vector<INode*>{handleNode});
  EXPECT_TRUE(ik->IKChains(0).empty());

  Texmap* map = top(0)->GetMtl()->GetSubTexmap(1);
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->IsAnimated());
  UVGen* coordinates = map->GetTheUVGen();
  EXPECT_EQ(coordinates->GetTimeRange(kRangeFlags).End(), 4800);
  Interval valid;
  // Tick 2400 is 0.5 s, halfway between the two keys, so the offset that ends at 0.5 has reached
  // 0.25.
  coordinates->Update(2400, valid);
  Matrix3 transform;
  coordinates->GetUVTransform(transform);
  expectNear(transform.GetTrans(), 0.25f, 0, 0);
}

// At a key's time a keyed node stands where a still node placed at the key's values stands, for a plain node,
// a camera (whose object space is its node's) and a node under a camera.
TEST_F(Controllers, AtAKeysTimeANodeStandsWhereTheKeysValuesPlaceIt) {
  HostScene::Transform placed;
  placed.position = HostScene::Vec3(1, 2, 3);
  placed.rotation = aboutY(0.7f);
  placed.scale = HostScene::Vec3(1, 2, 1);
  // Builds the same three nodes in two ways: placed at rest, or left at default transforms and
  // brought there by keys at 1 s. As the resting transforms differ, a presentation that ignored
  // the keys would fail the comparison.
  auto build = [&](bool keyed) {
    HostScene::SceneBuilder builder;
    const int plain = builder.addNode("Plain", -1, keyed ? HostScene::Transform{} : placed);
    const int camera = builder.addNode("Camera", -1, keyed ? HostScene::Transform{} : placed);
    builder.addCamera(camera, HostScene::Camera{});
    const int child = builder.addNode("Child", camera, keyed ? HostScene::Transform{} : placed);
    if (keyed) {
      for (int node : {plain, camera, child}) {
        builder.node(node).positionKeys.keys = {{0.0, {0, 0, 0}}, {1.0, placed.position}};
        builder.node(node).rotationKeys.keys = {{0.0, aboutY(0)}, {1.0, placed.rotation}};
        builder.node(node).scaleKeys.keys = {{0.0, {1, 1, 1}}, {1.0, placed.scale}};
      }
    }
    return builder.take();
  };
  const std::unique_ptr<HostScene::Scene> keyedModel = build(true), stillModel = build(false);
  const std::unique_ptr<MaxHost::Scene> keyed = MaxHost::presentScene(*keyedModel, {});
  const std::unique_ptr<MaxHost::Scene> still = MaxHost::presentScene(*stillModel, {});
  ASSERT_TRUE(keyed && still);
  for (const auto& path : {std::vector<int>{0}, std::vector<int>{1}, std::vector<int>{1, 0}}) {
    INode* a = keyed->GetRootNode();
    INode* b = still->GetRootNode();
    for (int i : path) {
      a = a->GetChildNode(i);
      b = b->GetChildNode(i);
    }
    ASSERT_TRUE(a);
    SCOPED_TRACE(a->GetName());
    // Tick 4800 is the time of the keyed scene's last keys. The still scene has no keys, so time 0
    // will do for it.
    const Matrix3 moved = a->GetNodeTM(30 * 160), rest = b->GetNodeTM(0);
    // Rows 0 to 2 carry rotation and scale and row 3 the position, so the whole matrix is
    // compared.
    for (int row = 0; row < 4; ++row) {
      expectNear(moved.GetRow(row), rest.GetRow(row).x, rest.GetRow(row).y, rest.GetRow(row).z);
    }
  }
}

}  // namespace
