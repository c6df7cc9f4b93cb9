// Hearts over glTF scenes with keys, exported in batch and read back through the engine: an animated node's
// own heart, a heart's bundle of entries and tracks, the separate animation of a relative heart, segments,
// clusters addressed by transform index, control points and the markups the heart's animation target is
// given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jcom/factory_manager.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/library.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "jserver/playback.h"
#include "walk_testing.h"

namespace {

using WalkTesting::NodeSpec;
using WalkTesting::Shape;

// Moves one metre along x over a second.
NodeSpec mover(const std::string& name, int parent, const std::string& properties = "") {
  // The first argument of movedAt is the time in seconds, followed by the position. The two keys
  // are why the tests expect the key times 0 and 1 for every moving node.
  return NodeSpec(name, parent, Shape::Box, properties).movedAt(0, 0, 0, 0).movedAt(1, 1, 0, 0);
}

// A bundle entry as the tests compare it: the group's name and the number of its first track. Each
// entry takes three tracks, so the entry at position n of a bundle starts at track 3n.
struct Entry {
  std::string group;
  unsigned int firstTrack;
  bool operator==(const Entry& other) const { return group == other.group && firstTrack == other.firstTrack; }
};

// Lets a failed comparison print readable entries, such as "A@3".
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << entry.group << "@" << entry.firstTrack;
}

// Keeps the bundle's order, so comparing the result checks the positions of the entries as well as
// their names.
std::vector<Entry> entriesOf(const J::AnimationBundle& bundle) {
  std::vector<Entry> entries;
  for (unsigned int i = 0; i < bundle.entryCount(); ++i) {
    J::Group group;
    unsigned int first = 0;
    bundle.getEntry(i, group, first);
    entries.push_back({static_cast<const char*>(group.name()), first});
  }
  return entries;
}

// The result is empty for a track without keys. Type and value are read only because getKey hands
// them out together with the time.
std::vector<float> keyTimes(const J::Animation& animation, unsigned int track) {
  std::vector<float> times;
  for (unsigned int k = 0; k < animation.trackSize(track); ++k) {
    J::Animation::KeyType type;
    float time = 0;
    Maths::Vec4<float> value;
    animation.getKey(track, k, type, time, value);
    times.push_back(time);
  }
  return times;
}

// Start and end are in seconds and compared exactly. That works because the tests use frames that
// give exact floats at 30 frames a second, such as 75 / 30 = 2.5.
struct Segment {
  std::string name;
  float start, end;
  bool operator==(const Segment& other) const {
    return name == other.name && start == other.start && end == other.end;
  }
};

std::ostream& operator<<(std::ostream& out, const Segment& segment) {
  return out << segment.name << " " << segment.start << "-" << segment.end;
}

std::vector<Segment> segmentsOf(const J::Animation& animation) {
  std::vector<Segment> segments;
  for (unsigned int i = 0; i < animation.segmentCount(); ++i) {
    J::Text name;
    float start = 0, end = 0;
    animation.getSegment(i, name, start, end);
    segments.push_back({static_cast<const char*>(name), start, end});
  }
  return segments;
}

// Compares the handles, not the names, so an asset of another type with the same name does not
// count. An owner without assets gives false.
bool holdsAsset(const J::Object& owner, const J::Object& asset) {
  const J::List assets = owner.assets();
  for (unsigned int i = 0; i < assets.size(); ++i) {
    if (assets.at(i) == asset) return true;
  }
  return false;
}

// Adds the export and reading back that every heart test starts with. Tests give nodes without a
// zone, and number parents by position in their own list, with -1 for the top.
class HeartTest : public WalkTesting::WalkTest {
 protected:
  // Exports the scene of the nodes under a zone; the lines of the walk.
  std::vector<std::string> exportLevel(std::vector<NodeSpec> nodes) {
    nodes.insert(nodes.begin(), NodeSpec("ZONE_A"));
    // The zone now stands at index 0, so every parent moves up by one: -1 becomes 0, the zone, and
    // 0 becomes 1, the test's first node. The loop starts at 1 to leave the zone itself at the
    // top.
    for (size_t i = 1; i < nodes.size(); ++i) nodes[i].parent += 1;
    open(nodes);
    const WalkTesting::Export run = exportScene();
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
    // returns lines.
    EXPECT_EQ(run.result, 1);
    database_ = J::Database::open(file("out.j").c_str(), J::Database::kRead);
    EXPECT_TRUE(database_.valid());
    return walkLines(run);
  }
  // Looks for a whole line, so the expected text must include its level and category.
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // A member, so that the database stays open while the test body looks things up after
  // exportLevel has returned.
  J::Database database_;
};

TEST_F(HeartTest, AnAnimatedBoxWithoutHeartGetsItsOwnAnimationAndBundle) {
  exportLevel({mover("Box", -1), NodeSpec("Still", -1, Shape::Box)});
  const J::Animation animation = J::Animation::find("Box");
  const J::AnimationBundle bundle = J::AnimationBundle::find("Box");
  ASSERT_TRUE(animation.valid());
  ASSERT_TRUE(bundle.valid());
  // Without a heart above it, the box is the only entry of its own bundle, starting at track 0.
  EXPECT_EQ(entriesOf(bundle), (std::vector<Entry>{{"Box", 0}}));
  EXPECT_EQ(keyTimes(animation, 0), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(animation.trackSize(1), 0u) << "a still rotation of a node alone goes";
  EXPECT_EQ(animation.trackSize(2), 0u);
  J::Animation::KeyType type;
  float time = 0;
  Maths::Vec4<float> value;
  // Key 1 of track 0 is the second position key, with x at one metre.
  ASSERT_TRUE(animation.getKey(0, 1, type, time, value));
  EXPECT_NEAR(value.x, 1.0f, 1e-5);
  const J::Group box = J::Group::find("Box");
  EXPECT_TRUE(holdsAsset(box, animation));
  EXPECT_TRUE(holdsAsset(box, bundle));
  EXPECT_FALSE(J::Animation::find("Still").valid());
}

// A heart that does not move still comes first and takes tracks 0 to 2, though without keys.
// Children follow in scene order, and Idle, which has no keys, takes no place: C starts at 9, not
// 12.
TEST_F(HeartTest, AStillHeartBundlesItselfFirstAndThenItsAnimatedChildren) {
  exportLevel({NodeSpec("Rig_HEART", -1), mover("A", 0), mover("B", 0), NodeSpec("Idle", 0, Shape::Box),
               mover("C", 0)});
  const J::AnimationBundle bundle = J::AnimationBundle::find("Rig_HEART");
  ASSERT_TRUE(bundle.valid());
  EXPECT_EQ(entriesOf(bundle), (std::vector<Entry>{{"Rig_HEART", 0}, {"A", 3}, {"B", 6}, {"C", 9}}));
  const J::Animation animation = J::Animation::find("Rig_HEART");
  ASSERT_TRUE(animation.valid());
  EXPECT_EQ(animation.trackSize(0), 0u) << "the heart's own tracks get no keys";
  // The first of an entry's three tracks holds the position keys, and the one after it is the
  // rotation, stored as quaternions.
  for (unsigned int first : {3u, 6u, 9u}) {
    EXPECT_EQ(keyTimes(animation, first), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_TRUE(animation.quaternionTrack(first + 1));
  }
  EXPECT_FALSE(J::Animation::find("A").valid()) << "children animate through their heart";
}

// Here the heart is not in its own bundle, so Leaf is entry 0 and its keys start at track 0. The
// heart's motion has its own animation with the suffix "_heartAnimRel", also at track 0. Frames 0
// to 30 become 0 to 1 second.
TEST_F(HeartTest, ARelativeHeartsOwnMotionGoesToItsSeparateAnimationWithTheSegments) {
  exportLevel({mover("Door_HEARTREL", -1, "animSeg= open, 0, 30"), mover("Leaf", 0)});
  const J::Animation animation = J::Animation::find("Door_HEARTREL");
  const J::Animation separate = J::Animation::find("Door_HEARTREL_heartAnimRel");
  ASSERT_TRUE(animation.valid());
  ASSERT_TRUE(separate.valid());
  EXPECT_EQ(entriesOf(J::AnimationBundle::find("Door_HEARTREL")), (std::vector<Entry>{{"Leaf", 0}}));
  EXPECT_EQ(keyTimes(separate, 0), (std::vector<float>{0.0f, 1.0f}));
  EXPECT_EQ(keyTimes(animation, 0), (std::vector<float>{0.0f, 1.0f})) << "the leaf's";
  EXPECT_EQ(segmentsOf(animation), (std::vector<Segment>{{"open", 0.0f, 1.0f}}));
  // Both animations must carry the same segments, although the property is written once, on the
  // heart.
  EXPECT_EQ(segmentsOf(separate), segmentsOf(animation));
  EXPECT_TRUE(holdsAsset(J::Group::find("Door_HEARTREL"), separate));
}

// The same scene as for the separate animation, with the property turned off: the heart is back at
// track 0 and Leaf moves to track 3.
TEST_F(HeartTest, WithHeartSeparateOffTheHeartsMotionStaysInTheBundle) {
  exportLevel({mover("Door_HEARTREL", -1, "heartSeparate= 0"), mover("Leaf", 0)});
  EXPECT_FALSE(J::Animation::find("Door_HEARTREL_heartAnimRel").valid());
  EXPECT_EQ(entriesOf(J::AnimationBundle::find("Door_HEARTREL")),
            (std::vector<Entry>{{"Door_HEARTREL", 0}, {"Leaf", 3}}));
  EXPECT_EQ(keyTimes(J::Animation::find("Door_HEARTREL"), 0), (std::vector<float>{0.0f, 1.0f}));
}

// Five lines cover both spellings. "bad" has one frame too few and "skip" one value too many, so
// each gets the warning of its own spelling. "run" is read but reported as deprecated.
TEST_F(HeartTest, SegmentsComeFromAnimSegAndFromTheOlderLines) {
  const std::vector<std::string> lines = exportLevel({NodeSpec(
      "Rig_HEART", -1, Shape::None, "animSeg= walk, 0, 30\nanimSeg= bad, 10\nrun: 30, 75\nskip: 1, 2, 3\nturn: x, 15")});
  const std::string node = "'Rig_HEART'";
  EXPECT_TRUE(has(lines, "warning|exporter|Incorrect animation segment config for node " + node +
                             " - expecting 'animSeg= <segName>, <startFrame>, <endFrame>'"));
  EXPECT_TRUE(has(lines, "info|exporter|Deprecated animation segment config detected for node " + node +
                             " - recommended usage is now animseg: <segName>, <startFrame>, <endFrame>"));
  // The two spaces after "node" are part of the message and must be kept for the line to match.
  EXPECT_TRUE(has(lines, "warning|exporter|Incorrect animation segment config for node  " + node +
                             " - expecting '<segName>: <startFrame>, <endFrame>'"));
  // Only good lines leave segments, in the order of the text. "run" gives 30 / 30 = 1 and 75 / 30
  // = 2.5 seconds. The "x" of "turn" is not rejected but counts as frame 0, and 15 gives 0.5.
  EXPECT_EQ(segmentsOf(J::Animation::find("Rig_HEART")),
            (std::vector<Segment>{{"walk", 0.0f, 1.0f}, {"run", 1.0f, 2.5f}, {"turn", 0.0f, 0.5f}}));
}

// A cluster replaces the bundle, so no entry tells where a node's tracks start. The transform's
// index does: its position track is 3 times the index.
TEST_F(HeartTest, AClusteredHeartAddressesTracksByTransformIndex) {
  exportLevel({NodeSpec("Rig_HEART", -1, Shape::None, "makeCluster= yes"), mover("A", 0), mover("B", 0)});
  const J::Cluster cluster = J::Cluster::find("Rig_HEART");
  ASSERT_TRUE(cluster.valid());
  EXPECT_FALSE(J::AnimationBundle::find("Rig_HEART").valid());
  const J::Animation animation = J::Animation::find("Rig_HEART");
  ASSERT_TRUE(animation.valid());
  EXPECT_TRUE(holdsAsset(cluster, animation));
  std::vector<std::pair<std::string, unsigned int>> transforms;
  // Collects a pair of geometry name and transform index for every geometry, since one transform
  // can have several.
  for (J::TransformIterator at = cluster.transforms(); at.valid(); at.next()) {
    const J::List geoms = at.geoms();
    for (unsigned int g = 0; g < geoms.size(); ++g) {
      transforms.emplace_back(static_cast<const char*>(geoms.at(g).name()), at.index());
    }
  }
  for (const char* moved : {"A", "B"}) {
    SCOPED_TRACE(moved);
    const auto found = std::find_if(transforms.begin(), transforms.end(),
                                    [moved](const auto& transform) { return transform.first == moved; });
    // Has to stop the test on failure, because the iterator is read on the next line.
    ASSERT_NE(found, transforms.end());
    EXPECT_EQ(keyTimes(animation, 3 * found->second), (std::vector<float>{0.0f, 1.0f}));
  }
}

// Hand starts with two children, Finger and Thumb. The new group takes both, which leaves itself
// as Hand's only child.
TEST_F(HeartTest, AControlPointPutsAGroupOfItsOwnBetweenTheGroupAndItsChildren) {
  exportLevel({NodeSpec("Rig_HEART", -1, Shape::None, "controlpoint= grip, Hand"), NodeSpec("Hand", 0),
               NodeSpec("Finger", 1), NodeSpec("Thumb", 1)});
  const J::Group hand = J::Group::find("Hand");
  const J::Group point = J::Group::find("Hand_controlpoint");
  ASSERT_TRUE(point.valid());
  EXPECT_EQ(point.parent(), hand);
  EXPECT_EQ(J::Group::find("Finger").parent(), point);
  EXPECT_EQ(J::Group::find("Thumb").parent(), point);
  ASSERT_EQ(hand.children().size(), 1u);
}

// The heart's animation target of the tests: it keeps what it is given where the test reads it.
struct Given {
  // Static, because the factory creates the target and the test never holds the object. Nothing
  // empties these lists, so another test that uses them has to clear them first.
  static inline std::vector<std::string> attachedTo;
  static inline std::vector<std::pair<std::string, int>> markups;
};

// Stands in for the library's target and accepts every call, so the export runs on as usual while
// the two recording methods fill Given.
class RecordingTarget : public Com::ComObject<GameDev::HeartAnimationTarget> {
 public:
  J::Object attachedTo() override { return J::Object(); }
  Com::Result attach(const J::Object& object) override {
    Given::attachedTo.push_back(static_cast<const char*>(object.name()));
    return Com::kOk;
  }
  // The target reports no markups of its own and no attached object; what the test compares comes
  // from Given alone.
  unsigned int markupCount() override { return 0; }
  bool markup(unsigned int, const char**, int*) override { return false; }
  Com::Result addMarkup(const char* name, int transformIndex) override {
    Given::markups.emplace_back(name, transformIndex);
    return Com::kOk;
  }
};

TEST_F(HeartTest, MarkupsAndBindPointsReachTheHeartsAnimationTarget) {
  // The library registers its target as it loads; the recording one replaces it for this test.
  Com::FactoryManager::loadLibrary(GameDev::kLibraryName);
  Com::ClassFactory* recording = new Com::NonAggregatableClassFactory<RecordingTarget>;
  // Replaces the library's factory under the same class id, so the export creates a
  // RecordingTarget without knowing of it. Once it is added, the test gives up its own reference.
  Com::FactoryManager::addClassFactory(GameDev::kHeartAnimationTargetClassId, recording);
  recording->release();
  const std::vector<std::string> lines = exportLevel(
      {NodeSpec("Rig_HEART", -1, Shape::None,
                "markup= tip, B\nbindpoint= hold, Still\nmarkup= lost, Nowhere\nmarkup= lonely\ncontrolpoint= grip, A"),
       mover("A", 0), NodeSpec("Still", 0), mover("B", 0), NodeSpec("AChild", 1)});
  // Taken out right after the export, so that the recording target is not created for later tests.
  Com::FactoryManager::removeClassFactory(GameDev::kHeartAnimationTargetClassId);
  EXPECT_EQ(Given::attachedTo, std::vector<std::string>{"Rig_HEART"});
  // The bundle's entries: the heart, A, B; Still joins at the end for its bind point, and the control point's
  // group for the grip.
  EXPECT_EQ(Given::markups, (std::vector<std::pair<std::string, int>>{{"tip", 2}, {"hold", 3}, {"grip", 4}}));
  // A markup's index is the entry's position, not its track: "tip" names B at position 2, whose
  // tracks start at 6. Still does not move, and has an entry only because "hold" needs an index.
  EXPECT_EQ(entriesOf(J::AnimationBundle::find("Rig_HEART")),
            (std::vector<Entry>{{"Rig_HEART", 0}, {"A", 3}, {"B", 6}, {"Still", 9}, {"A_controlpoint", 12}}));
  // "lonely" has no group name and is warned of as a badly written line.
  EXPECT_TRUE(has(lines, "warning|exporter|Incorrect markup config for node 'Rig_HEART' - expecting 'markup= "
                         "<markupName>, <groupName>'"));
  // "lost" is written correctly but names a group that does not exist: it is left out of the
  // markups and no line of the walk mentions it.
  for (const std::string& line : lines) EXPECT_EQ(line.find("lost"), std::string::npos) << line;
}

}  // namespace
