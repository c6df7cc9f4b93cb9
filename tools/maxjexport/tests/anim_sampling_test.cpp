// Sampling a node's motion at its key times or at every frame, thinning the keys under the node's tolerances,
// the tolerances a node sets, and the keys written into an engine animation: tables of the cases, on nodes of
// a scene made in code with the controllers the host has.
#include <gtest/gtest.h>

#include <math.h>

#include <random>

#include "anim/ik_registry.h"
#include "anim/pending_anim.h"
#include "export_fixture.h"
#include "jexport.h"
#include "jkit_testing/program_location.h"
#include "jserver/database.h"
#include "literal_reduction.h"
#include "maxsdk/controllers.h"
#include "maxsdk/scene.h"
#include "props_testing.h"

namespace {

using MaxHost::KeyKind;

// No rotation, as a quaternion with w last.
const Maths::Vec4<float> kIdentity(0, 0, 0, 1);

// A transform controller whose position moves one unit along x a frame and whose keys fall at the times given.
std::unique_ptr<MaxHost::TransformController> keyed(KeyKind kind, const std::vector<TimeValue>& positions,
                                                    const std::vector<TimeValue>& rotations = {},
                                                    const std::vector<TimeValue>& scales = {}) {
  // A frame is 160 ticks, so a position key at 1600 puts x at 10. Rotation and scale keys all hold
  // the neutral value: the tests vary only their times. A channel given no times stays without
  // keys.
  auto controller = std::make_unique<MaxHost::TransformController>(
      std::make_unique<MaxHost::KeyController>(MaxHost::Channel::Position, kind, Maths::Vec4<float>(0, 0, 0, 1)),
      std::make_unique<MaxHost::KeyController>(MaxHost::Channel::Rotation, kind, kIdentity),
      std::make_unique<MaxHost::KeyController>(MaxHost::Channel::Scale, kind, Maths::Vec4<float>(1, 1, 1, 1)));
  for (TimeValue t : positions) controller->position().addKey(t, Maths::Vec4<float>(t / 160.0f, 0, 0, 1));
  for (TimeValue t : rotations) controller->rotation().addKey(t, kIdentity);
  for (TimeValue t : scales) controller->scale().addKey(t, Maths::Vec4<float>(1, 1, 1, 1));
  return controller;
}

// Each test gets a fresh scene with one zone, under which its nodes hang, and an exporter between
// beginRun and endRun. The log lines are gathered in messages_, and tests compare them whole, so a
// line too many fails as well.
class AnimTest : public testing::Test {
 protected:
  void SetUp() override {
    zone_ = &scene_.root().addChild("ZONE_Anim");
    zone_->setObject(MaxHost::makeDummy());
    scene_.makeCurrent();
    exporter_.beginRun();
  }
  void TearDown() override { exporter_.endRun(); }

  // Names may repeat: the tables below add a new node called "Node" for each case. Several
  // properties go in one text, parted by \r\n.
  MaxHost::SceneNode& add(const std::string& name, const std::string& properties = "") {
    MaxHost::SceneNode& node = zone_->addChild(name);
    node.setObject(MaxHost::makeDummy());
    node.setUserProperties(properties);
    return node;
  }
  // The node sampled with its own tolerances over the defaults.
  Utils::Ref<PendingAnim> sample(INode* node) {
    Utils::Ref<PendingAnim> anim = new PendingAnim(J::Object());
    // Row 2 is what "epsquality=3" selects, without sampling every frame. A node that sets nothing
    // is therefore sampled at its key times.
    const Utils::Ref<JServerHelpers::AnimEps> defaults = JServerHelpers::AnimEps::create(2, false);
    anim->tolerances = readTolerances(node, defaults);
    // readTolerances gives null when the node sets nothing of its own or when its quality setting
    // is refused.
    if (!anim->tolerances) anim->tolerances = defaults;
    // The tolerances must be in place by now, as they also carry the choice between key times and
    // every frame.
    anim->sampleNode(node);
    return anim;
  }
  // Reads the position track only; the table test checks the other two tracks by their counts.
  static std::vector<int32_t> ticksOf(const PendingAnim& anim) {
    std::vector<int32_t> ticks;
    for (uint32_t i = 0; i < anim.positions.count(); ++i) ticks.push_back(anim.positions[i].ticks);
    return ticks;
  }

  MaxHost::Scene scene_;
  // Owned by the scene.
  MaxHost::SceneNode* zone_ = nullptr;
  JExport exporter_;
  PropsTesting::Messages messages_;
};

// The key times of the three channels are merged, each time once, and all channels are sampled at
// each of them: positions at 0, 1600 and 3200 with a rotation key at 800 give four samples.
// Sampling by frame starts at the first key and steps 160 ticks, so 0 to 480 gives four samples
// and 0 to 100 only the one at 0. Three channels with a single key each give none, although their
// times differ.
TEST_F(AnimTest, NodesAreSampledAtTheirKeyTimesOrAtEveryFrame) {
  const std::string unknown = "warning|exporter|Failed to identify position subcontroller type for node 'Node'";
  // The times are in ticks. `messages` holds the complete log expected, in order.
  struct Case {
    const char* what;
    KeyKind kind;
    std::vector<TimeValue> positions, rotations, scales;
    const char* properties;
    // The times expected in the position track; the rotation and scale tracks must have as many
    // keys.
    std::vector<int32_t> samples;
    std::vector<std::string> messages;
  } cases[] = {
      {"linear keys at frames 0, 10 and 20, a rotation key at 5", KeyKind::Linear, {0, 1600, 3200}, {800}, {}, "",
       {0, 800, 1600, 3200}, {}},
      {"Bezier keys", KeyKind::Bezier, {0, 1600, 3200}, {800}, {}, "", {0, 800, 1600, 3200}, {}},
      {"TCB keys", KeyKind::Tcb, {0, 1600, 3200}, {800}, {}, "", {0, 800, 1600, 3200}, {}},
      {"a scale key between", KeyKind::Linear, {0, 1600}, {}, {480, 1600}, "", {0, 480, 1600}, {}},
      {"key times before 0 are skipped", KeyKind::Linear, {-1600, 0, 1600}, {}, {}, "", {0, 1600}, {}},
      {"framesample samples every frame", KeyKind::Linear, {0, 480}, {}, {}, "framesample=1", {0, 160, 320, 480}, {}},
      {"an expression falls back to frames", KeyKind::Expression, {0, 320}, {}, {}, "", {0, 160, 320}, {unknown}},
      {"a range shorter than a frame", KeyKind::Linear, {0, 100}, {}, {}, "framesample=yes", {0}, {}},
      {"at most one key a channel", KeyKind::Linear, {160}, {320}, {480}, "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaxHost::SceneNode& node = add("Node", c.properties);
    node.setTMController(keyed(c.kind, c.positions, c.rotations, c.scales));
    // Drops the lines of the case before, since the whole log is compared.
    messages_.clear();
    const Utils::Ref<PendingAnim> anim = sample(&node);
    EXPECT_EQ(ticksOf(*anim), c.samples);
    EXPECT_EQ(anim->rotations.count(), c.samples.size());
    EXPECT_EQ(anim->scales.count(), c.samples.size());
    EXPECT_EQ(messages_.lines(), c.messages);
    // The properties read for this node are kept by the manager until they are forgotten.
    exporter_.userPropMgr->forget(&node);
  }
  // The table looks at times only; this node checks a value: the key at tick 1600 must hold x =
  // 1600 / 160 = 10.
  MaxHost::SceneNode& node = add("Mover");
  node.setTMController(keyed(KeyKind::Linear, {0, 1600}));
  const Utils::Ref<PendingAnim> anim = sample(&node);
  ASSERT_EQ(anim->positions.count(), 2u);
  EXPECT_FLOAT_EQ(anim->positions[1].value.x, 10.0f) << "the transform at the key's time";
}

// The range becomes the union of the looker's 0 to 320 and the target's -320 to 640, which is
// seven frames. Times before 0 stay in here, unlike those of keys sampled at their own times.
TEST_F(AnimTest, ANodesTargetWidensItsFrameRange) {
  MaxHost::SceneNode& target = add("Target");
  target.setTMController(keyed(KeyKind::Linear, {-320, 640}));
  MaxHost::SceneNode& looker = add("Looker", "framesample=1");
  looker.setTMController(keyed(KeyKind::Linear, {0, 320}));
  looker.setTarget(&target);
  EXPECT_EQ(ticksOf(*sample(&looker)), (std::vector<int32_t>{-320, -160, 0, 160, 320, 480, 640}));
}

// The missing controller is logged as an error and leaves an empty animation; sampling does not
// crash or invent a key at 0.
TEST_F(AnimTest, ANodeWithoutTransformControllerGetsNoKeys) {
  MaxHost::SceneNode& node = add("Loose");
  node.setTMController(nullptr);
  EXPECT_EQ(ticksOf(*sample(&node)), std::vector<int32_t>{});
  EXPECT_EQ(messages_.lines(), std::vector<std::string>{"error|exporter|Failed to access TMController on node 'Loose'"});
}

// Also makes the scale keys, which have the same type; those need all three values, as y and z are
// 0 by default.
PositionKey at(int32_t ticks, float x, float y = 0, float z = 0) {
  PositionKey key;
  key.ticks = ticks;
  key.value = Maths::Vec3<float>(x, y, z);
  return key;
}

// A turn about the y axis by `angle` radians. The quaternion holds the half angle and has length
// 1; an angle of 0 gives the identity.
RotationKey turned(int32_t ticks, float angle) {
  RotationKey key;
  key.ticks = ticks;
  key.value = Maths::Quat4f(0, sinf(angle / 2), 0, cosf(angle / 2));
  return key;
}

// A key goes when the line between its neighbours gives its value. With the middle key at tick 40,
// the line from 0 to 2 over 320 ticks gives 0.25 there, not 1, so it stays. In the corner case the
// key at 320 lies halfway between those at 160 and 480 and goes, while the one at 160 is the bend.
// For the wide turn, halfway between the quaternions of 0 and 1 radian w is about 0.939, but the
// key holds 0.969.
TEST_F(AnimTest, ReductionKeepsWhatInterpolationCannotReproduceAndDropsFlatTracks) {
  struct Case {
    const char* what;
    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> scales;
    // False for a node in a heart, whose rotation track stays even when it is flat, reduced to its
    // ends; true for a node alone, whose flat or single-key rotation is dropped.
    bool standalone;
    // The ticks of the keys that remain; an empty list means that the track is dropped as a whole.
    // A steady position goes even when it is not 0, and a steady scale goes at 1 but stays at 2.
    std::vector<int32_t> positionsLeft, rotationsLeft, scalesLeft;
  } cases[] = {
      {"on a line at equal speed", {at(0, 0), at(160, 1), at(320, 2)}, {}, {}, false, {0, 320}, {}, {}},
      {"the middle key early", {at(0, 0), at(40, 1), at(320, 2)}, {}, {}, false, {0, 40, 320}, {}, {}},
      {"a corner", {at(0, 0), at(160, 1), at(320, 1, 1), at(480, 1, 2)}, {}, {}, false, {0, 160, 480}, {}, {}},
      {"a slow turn at even speed", {}, {turned(0, 0), turned(160, 0.0005f), turned(320, 0.001f)}, {}, false, {},
       {0, 320}, {}},
      // The interpolation of the two quaternions is not normalised: a wide turn is never reproduced.
      {"a wide turn at even speed", {}, {turned(0, 0), turned(160, 0.5f), turned(320, 1)}, {}, false, {},
       {0, 160, 320}, {}},
      {"a still node in a heart",
       {at(0, 1), at(160, 1), at(320, 1)}, {turned(0, 0), turned(160, 0), turned(320, 0)},
       {at(0, 1, 1, 1), at(160, 1, 1, 1), at(320, 1, 1, 1)}, false, {}, {0, 320}, {}},
      {"a still node alone",
       {at(0, 1), at(160, 1)}, {turned(0, 0), turned(160, 0)}, {at(0, 1, 1, 1), at(160, 1, 1, 1)}, true, {}, {}, {}},
      {"scale (2, 2, 2) twice stays", {}, {}, {at(0, 2, 2, 2), at(160, 2, 2, 2)}, false, {}, {}, {0, 160}},
      {"a single scale key goes", {}, {}, {at(0, 5, 5, 5)}, false, {}, {}, {}},
      {"a single rotation key in a heart stays", {}, {turned(0, 1)}, {}, false, {}, {0}, {}},
      {"a single rotation key alone goes", {at(0, 3)}, {turned(0, 1)}, {}, true, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingAnim anim{J::Object()};
    // Row 0 of the tolerances, so the differences in the table are chosen to lie clearly on one
    // side or the other.
    anim.tolerances = JServerHelpers::AnimEps::create(0, false);
    anim.standalone = c.standalone;
    for (const PositionKey& key : c.positions) anim.positions.add(key);
    for (const RotationKey& key : c.rotations) anim.rotations.add(key);
    for (const PositionKey& key : c.scales) anim.scales.add(key);
    const bool left = anim.reduce();
    // Generic, because position and rotation keys are different types that both have ticks.
    auto ticks = [](const auto& keys) {
      std::vector<int32_t> out;
      for (uint32_t i = 0; i < keys.count(); ++i) out.push_back(keys[i].ticks);
      return out;
    };
    EXPECT_EQ(ticks(anim.positions), c.positionsLeft);
    EXPECT_EQ(ticks(anim.rotations), c.rotationsLeft);
    EXPECT_EQ(ticks(anim.scales), c.scalesLeft);
    // reduce tells whether any track still has keys, so the caller can see that there is nothing
    // to write.
    EXPECT_EQ(left, !(c.positionsLeft.empty() && c.rotationsLeft.empty() && c.scalesLeft.empty()));
  }
  // Without tolerances reduce logs an error, empties the tracks and returns false: unthinned keys
  // are not passed on.
  PendingAnim unset{J::Object()};
  unset.positions.add(at(0, 1));
  EXPECT_FALSE(unset.reduce());
  EXPECT_EQ(unset.positions.count(), 0u);
  EXPECT_EQ(messages_.lines(), std::vector<std::string>{"error|exporter|Problem with Animation Sampling settings"});
}

// A frame-sampled wander whose pauses, straight runs and turns the thinning must tell apart.
template <class Key, class Make>
Utils::Vector<Key> wander(uint32_t count, Make make) {
  // Seeded with the count, so each length gives the same keys at every run and a failure can be
  // repeated.
  std::mt19937 random(count);
  std::uniform_int_distribution<int> step(0, 3);
  Utils::Vector<Key> keys;
  float x = 0, speed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // In about one frame of four a new speed is drawn from 0, 0.01, 0.02 and 0.03. In between it
    // holds, which makes the straight runs, and a speed of 0 makes a pause.
    if (step(random) == 0) speed = static_cast<float>(step(random)) * 0.01f;
    x += speed;
    keys.add(make(static_cast<int32_t>(i * 160), x));
  }
  return keys;
}

// reduceByShifting is the plain reference that the faster reduceKeys must match key for key. Three
// keys are the shortest track with a key between two others; 5000 give many runs that follow one
// another.
TEST_F(AnimTest, TheOnePassThinningGivesTheResultOfRemovalByShifting) {
  for (uint32_t count : {3u, 50u, 5000u}) {
    SCOPED_TRACE(count);
    Utils::Vector<PositionKey> positions = wander<PositionKey>(count, [](int32_t t, float x) { return at(t, x); });
    // Both functions thin their argument in place, so the copy is taken before either runs.
    Utils::Vector<PositionKey> literalPositions = positions;
    reduceKeys(positions, 1e-3f);
    reduceByShifting(literalPositions, 1e-3f);
    EXPECT_EQ(positions.compare(literalPositions), 0);
    // Makes sure that thinning took place, since two functions that remove nothing would also
    // agree: of 5000 keys fewer than 2503 may be left.
    EXPECT_LT(positions.count(), count / 2 + 3);
    Utils::Vector<RotationKey> rotations = wander<RotationKey>(count, turned);
    Utils::Vector<RotationKey> literalRotations = rotations;
    reduceKeys(rotations, 1e-4f);
    reduceByShifting(literalRotations, 1e-4f);
    EXPECT_EQ(rotations.compare(literalRotations), 0);
  }
}

// The settings apply in the order they are written. "epsquality" sets all three tolerances from a
// row of the table, one below its number, so 3 means row 2. It overwrites an "epsposition" before
// it and is refined by one after it. A quality out of range gives null and discards the valid
// setting that came before it.
TEST_F(AnimTest, ANodesToleranceSettingsStartFromTheInheritedOnes) {
  const Utils::Ref<JServerHelpers::AnimEps> inherited = JServerHelpers::AnimEps::create(0, false);
  const Utils::Ref<JServerHelpers::AnimEps> row2 = JServerHelpers::AnimEps::create(2, false);
  struct Case {
    const char* properties;
    // Whether the node gets settings of its own. "framesample=maybe" counts as one even though it
    // reads as false; without any, the numbers that follow are not looked at.
    bool own;
    float position, rotation, scale;
    bool frameSample;
    std::vector<std::string> messages;
  } cases[] = {
      {"", false, 0, 0, 0, false, {}},
      {"epsquality=3", true, row2->positionEps(), row2->rotationEps(), row2->scaleEps(), false, {}},
      {"epsposition=0.5\r\nepsquality=3", true, row2->positionEps(), row2->rotationEps(), row2->scaleEps(), false, {}},
      {"epsquality=3\r\nepsposition=0.5\r\nframesample=yes", true, 0.5f, row2->rotationEps(), row2->scaleEps(), true,
       {}},
      {"epsrotation=0.25\r\nepsscale=2", true, inherited->positionEps(), 0.25f, 2.0f, false, {}},
      {"framesample=maybe", true, inherited->positionEps(), inherited->rotationEps(), inherited->scaleEps(), false, {}},
      {"epsposition=0.5\r\nepsquality=6",
       false, 0, 0, 0, false,
       {"error|exporter|'Node' invalid 'epsquality' Setting '6' must be between 1 and 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    MaxHost::SceneNode& node = add("Node", c.properties);
    messages_.clear();
    const Utils::Ref<JServerHelpers::AnimEps> own = readTolerances(&node, inherited);
    EXPECT_EQ(messages_.lines(), c.messages);
    exporter_.userPropMgr->forget(&node);
    // Stops the test on a mismatch, because the lines below read through `own`.
    ASSERT_EQ(static_cast<bool>(own), c.own);
    if (!own) continue;
    EXPECT_FLOAT_EQ(own->positionEps(), c.position);
    EXPECT_FLOAT_EQ(own->rotationEps(), c.rotation);
    EXPECT_FLOAT_EQ(own->scaleEps(), c.scale);
    EXPECT_EQ(own->frameSample(), c.frameSample);
  }
  // A node's settings must go into a copy: the inherited object is shared by all the cases, and a
  // change to it would show in the next ones.
  EXPECT_FLOAT_EQ(inherited->positionEps(), JServerHelpers::AnimEps::create(0, false)->positionEps())
      << "the inherited settings stay";
}

TEST_F(AnimTest, KeysAreWrittenInSecondsWithTheRotationTrackMarkedQuaternion) {
  PropsTesting::TemporaryFolder folder;
  // A copy of the base file, because the database is opened for changes.
  folder.write("anim.j", ExportTesting::readFile(JEXPORT7_TEST_BASE));
  J::Database database = J::Database::open(folder.file("anim.j").c_str(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  J::Animation animation = findOrCreateAnimation("Walk");
  ASSERT_TRUE(animation.valid());
  // A second call with the name must return the same animation and not add another.
  EXPECT_EQ(findOrCreateAnimation("Walk"), animation) << "found by its name";
  PendingAnim anim{J::Object()};
  // Ticks become seconds at 4800 to the second: 4800 gives 1, 2400 gives 0.5 and 160 gives one
  // thirtieth.
  anim.positions.add(at(4800, 1, 2, 3));
  anim.rotations.add(turned(2400, 1));
  anim.scales.add(at(0, 2, 2, 2));
  anim.scales.add(at(160, 3, 3, 3));
  // The keys are written between open and close, and read back after the close.
  animation.open();
  // The numbers are the tracks for positions, rotations and scales, in that order.
  anim.writeKeys(animation, 3, 4, 5);
  animation.close();
  // Starts as a type that is not expected, so the check below fails if getKey leaves it alone.
  J::Animation::KeyType type = J::Animation::kStep;
  float time = 0;
  Maths::Vec4<float> value;
  ASSERT_TRUE(animation.getKey(3, 0, type, time, value));
  EXPECT_EQ(type, J::Animation::kLinear);
  EXPECT_FLOAT_EQ(time, 1.0f) << "at 30 frames a second";
  EXPECT_FLOAT_EQ(value.z, 3.0f);
  // A position has three values; the fourth is filled with 1.
  EXPECT_FLOAT_EQ(value.w, 1.0f);
  ASSERT_TRUE(animation.getKey(4, 0, type, time, value));
  EXPECT_FLOAT_EQ(time, 0.5f);
  // The quaternion of a turn by 1 radian about y holds the sine of half the angle.
  EXPECT_FLOAT_EQ(value.y, sinf(0.5f));
  EXPECT_TRUE(animation.quaternionTrack(4));
  EXPECT_FALSE(animation.quaternionTrack(3));
  EXPECT_EQ(animation.trackSize(5), 2u);
  ASSERT_TRUE(animation.getKey(5, 1, type, time, value));
  EXPECT_NEAR(time, 1.0f / 30, 1e-7);
}

// The tree is built so that each rule shows in a number: the heart's 0 to 16000 is wider than all
// else and would give itself away in any range that took it in.
TEST_F(AnimTest, TheIkRegistryKeepsTheRangeOfAChainAndItsAncestorsUpToTheHeart) {
  MaxHost::SceneNode& heart = add("Rig_HEART");
  heart.setTMController(keyed(KeyKind::Linear, {0, 16000}));
  MaxHost::SceneNode& body = heart.addChild("Body");
  body.setTMController(keyed(KeyKind::Linear, {1600, 8000}));
  MaxHost::SceneNode& arm = body.addChild("Arm");
  MaxHost::SceneNode& handle = arm.addChild("Handle");
  handle.setTMController(std::make_unique<MaxHost::IKChainController>(keyed(KeyKind::Linear, {0, 4800})));
  MaxHost::SceneNode& near = heart.addChild("NearHandle");
  // The false makes the chain invalid. It is logged as an error but still registered, as the
  // finger's range shows below.
  near.setTMController(std::make_unique<MaxHost::IKChainController>(keyed(KeyKind::Linear, {320, 960}), false));
  MaxHost::SceneNode& unregistered = add("LooseHandle");
  MaxHost::SceneNode& hand = arm.addChild("Hand");
  // The first list starts with a node that is no chain, so the search must go on to the next
  // entry. The near handle in the second list must not be used while the first list yields a
  // chain.
  hand.setTMController(std::make_unique<MaxHost::IKController>(keyed(KeyKind::Linear, {}),
                                                               std::vector<INode*>{&unregistered, &handle},
                                                               std::vector<INode*>{&near}));
  MaxHost::SceneNode& finger = hand.addChild("Finger");
  // Nothing in the first list is registered here, which forces the search on to the second.
  finger.setTMController(std::make_unique<MaxHost::IKController>(
      keyed(KeyKind::Linear, {}), std::vector<INode*>{&unregistered}, std::vector<INode*>{&near}));
  MaxHost::SceneNode& plain = hand.addChild("Plain");
  for (MaxHost::SceneNode* node : {&heart, &body, &arm, &handle, &near, &unregistered, &hand, &finger, &plain}) {
    node->setObject(MaxHost::makeDummy());
  }
  IKRegistry registry;
  registry.registerTree(scene_.GetRootNode());
  EXPECT_EQ(messages_.lines(), (std::vector<std::string>{
                                   "info|exporter|Node 'Handle' is an IK Chain Controller",
                                   "info|exporter|Node 'NearHandle' is an IK Chain Controller",
                                   "error|exporter|Node 'NearHandle' IK Chain Controller is not valid",
                               }));
  messages_.clear();
  Interval range;
  ASSERT_TRUE(registry.rangeFor(&hand, range)) << "the second chain of the list is registered";
  EXPECT_EQ(range.Start(), 0);
  // The arm has no keys to add, and the climb stops below the heart, so the end is the body's 8000
  // and not 16000.
  EXPECT_EQ(range.End(), 8000) << "the chain's own frames 0 to 30 and its ancestor's 10 to 50";
  ASSERT_TRUE(registry.rangeFor(&finger, range)) << "the chains of joint type 0 next";
  EXPECT_EQ(range.Start(), 320) << "a chain right below the heart: only its own range";
  EXPECT_EQ(range.End(), 960);
  // Neither a plain node nor a chain's handle is moved by an IK controller; both get no range and
  // log nothing.
  EXPECT_FALSE(registry.rangeFor(&plain, range));
  EXPECT_FALSE(registry.rangeFor(&handle, range));
  EXPECT_EQ(messages_.lines(), (std::vector<std::string>{"info|exporter|Node 'Hand' is an IK Controller",
                                                         "info|exporter|Node 'Finger' is an IK Controller"}));

  // A node that IK moves is sampled frame by frame over its chain's range.
  exporter_.ikRegistry->registerTree(scene_.GetRootNode());
  // The hand has no keys of its own; the range 0 to 8000 at 160 ticks a frame is 50 steps, so 51
  // samples with both ends.
  EXPECT_EQ(sample(&hand)->positions.count(), 51u);
}

}  // namespace
