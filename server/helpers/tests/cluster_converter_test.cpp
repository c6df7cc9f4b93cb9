// The cluster converter over a small hierarchy of groups: transform indices in reversed post-order with
// parents first, the facts of the knowledge base, what takes no part, the persistent-only rule of a named
// cluster, the removal of what was converted, the tracks of a converted animation and the visible box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "jserver/region.h"
#include "jserverhelpers/cluster_converter.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::ClusterConverter;
using Vec3 = Maths::Vec3<float>;

const Maths::Box3f kUnitBox(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);

// Records the debug lines of the category "clusterConvert".
class DebugLines {
 public:
  // The log is shared by the whole process, so the former logger and the category's switch are
  // kept here and put back by the destructor; otherwise they would leak into later tests.
  DebugLines() : previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Debug)) {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, lines);
    category_ = Utils::Log::theLog()->getCategory("clusterConvert");
    wasEnabled_ = Utils::Log::theLog()->enabled(category_);
    Utils::Log::theLog()->setEnabled(category_, true);
  }
  ~DebugLines() {
    Utils::Log::theLog()->setEnabled(category_, wasEnabled_);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, previous_);
  }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  bool mention(const char* text) const { return XmlTest::LogCapture::mentions(lines->lines, text); }

  // Its initializer runs before the constructor body, which needs the logger to install it.
  Utils::Ref<XmlTest::RecordingLogger> lines = new XmlTest::RecordingLogger;

 private:
  Utils::Ref<Utils::Logger> previous_;
  int category_;
  bool wasEnabled_;
};

class ClusterConverterTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros of gtest need that. A failure here ends only this
  // helper, not the test that called it.
  void openDatabase() {
    database_ = J::Database::open(folder_.file("scene.j").c_str(), J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  J::Group group(const char* name, const J::Group& parent, const Vec3& position = Vec3(0.0f, 0.0f, 0.0f)) {
    J::Group made = J::Group::create(name, parent, database_);
    made.setPosition(position);
    return made;
  }

  // The region is named after the instance with "Geom" added, so "hull" lies over "hullGeom", the
  // name that the tests look for in the transforms.
  J::Instance mesh(const char* name, const J::Group& in) {
    return J::Instance::create(name, J::Region::create((std::string(name) + "Geom").c_str(), kUnitBox, database_),
                               in, database_);
  }

  // body (hull) > arm (armMesh) > hand (handMesh); body > empty; body > eye (a camera); body > leg (legMesh).
  void buildBody() {
    openDatabase();
    // The offset of 10 is there to be dropped: the root's transform is expected at the origin.
    body_ = group("body", J::Group(), Vec3(10.0f, 0.0f, 0.0f));
    mesh("hull", body_);
    arm_ = group("arm", body_, Vec3(0.0f, 2.0f, 0.0f));
    mesh("armMesh", arm_);
    hand_ = group("hand", arm_, Vec3(0.0f, 0.0f, 3.0f));
    hand_.setScale(Vec3(2.0f, 2.0f, 2.0f));
    mesh("handMesh", hand_);
    // Has neither geometry nor children, so it should get no transform, and removal should take it
    // away all the same.
    empty_ = group("empty", body_);
    eye_ = group("eye", body_);
    J::Camera::create("camera", eye_, database_);
    leg_ = group("leg", body_, Vec3(1.0f, 0.0f, 0.0f));
    mesh("legMesh", leg_);
  }

  // Members are destroyed in reverse order, so the group and database handles go before the folder
  // in which the database file lies.
  XmlTest::TempFolder folder_;
  XmlTest::LogCapture log_;
  J::Database database_;
  J::Group body_, arm_, hand_, empty_, eye_, leg_;
};

// Each transform index has a relation of its own, from the cluster's concept to the group's. For
// the arm at index 2 the fact is: cluster, "_Tools_ClusterIdx_2", "arm".
bool hasFact(const J::Cluster& cluster, unsigned int index, const char* groupName) {
  const J::Concept relation(("_Tools_ClusterIdx_" + std::to_string(index)).c_str());
  return J::Query::affirm(J::Concept(cluster), relation, J::ConceptValue(J::Concept(groupName)));
}

// Children are visited in the order arm, leg, and a group comes after its children, which gives
// hand, arm, leg, body. Reversed, that is body 0, leg 1, arm 2, hand 3, so a parent's index is
// lower than those of its children. The groups empty and eye take no index.
TEST_F(ClusterConverterTest, GroupsBecomeTransformsParentsFirstWithTheirGeomsAndFacts) {
  buildBody();
  const Utils::Ref<ClusterConverter> converter = ClusterConverter::create(body_);
  ASSERT_TRUE(converter);
  EXPECT_TRUE(converter->root() == body_);
  const J::Cluster cluster = converter->convert("robot");
  ASSERT_TRUE(cluster.valid());
  ASSERT_EQ(cluster.transformCount(), 4u);

  // Positions and scales are local to the parent: the hand keeps (0, 0, 3) and scale 2, with
  // nothing of the arm's offset added. Its parent is 2, the index of the arm and not that of the
  // root.
  struct Expected {
    J::Group group;
    const char* name;
    int index;
    unsigned int parent;
    Vec3 position;
    float scale;
    const char* geom;
  } expected[] = {
      {body_, "body", 0, J::TransformIterator::kNoParent, Vec3(0.0f, 0.0f, 0.0f), 1.0f, "hullGeom"},
      {leg_, "leg", 1, 0, Vec3(1.0f, 0.0f, 0.0f), 1.0f, "legMeshGeom"},
      {arm_, "arm", 2, 0, Vec3(0.0f, 2.0f, 0.0f), 1.0f, "armMeshGeom"},
      {hand_, "hand", 3, 2, Vec3(0.0f, 0.0f, 3.0f), 2.0f, "handMeshGeom"},
  };
  J::TransformIterator transforms = cluster.transforms();
  for (const Expected& e : expected) {
    EXPECT_EQ(converter->transformIndex(e.group), e.index) << e.name;
    ASSERT_TRUE(transforms.index(static_cast<unsigned int>(e.index)));
    // Preset to the "no parent" value, which is what the root is expected to end up with.
    unsigned int parent = J::TransformIterator::kNoParent;
    transforms.getParent(parent);
    EXPECT_EQ(parent, e.parent) << e.name;
    EXPECT_EQ(transforms.position().x, e.position.x) << e.name;
    EXPECT_EQ(transforms.position().y, e.position.y) << e.name;
    EXPECT_EQ(transforms.position().z, e.position.z) << e.name;
    EXPECT_EQ(transforms.scale().x, e.scale) << e.name;
    ASSERT_EQ(transforms.geoms().size(), 1u) << e.name;
    EXPECT_EQ(std::string(transforms.geoms().at(0).name()), e.geom);
    EXPECT_TRUE(hasFact(cluster, static_cast<unsigned int>(e.index), e.name)) << e.name;
    EXPECT_TRUE(J::Concept(e.name).isa(J::Concept("_Tools_DesignAttribute"))) << e.name;
  }
  // A group of the cluster under a wrong index must not be affirmed, which shows that the facts
  // checked above tell the indices apart.
  EXPECT_FALSE(hasFact(cluster, 0, "leg"));
  // Groups that take no part and the null group alike give -1.
  EXPECT_EQ(converter->transformIndex(empty_), -1);
  EXPECT_EQ(converter->transformIndex(eye_), -1);
  EXPECT_EQ(converter->transformIndex(J::Group()), -1);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// A camera, a light and an instance without a geom are not convertible content, so the first
// attempt gives no cluster and only a debug line, not an error.
TEST_F(ClusterConverterTest, NothingConvertsUnlessSomethingIsIncluded) {
  openDatabase();
  const J::Group root = group("root", J::Group());
  J::Camera::create("camera", root, database_);
  J::Instance::create("lamp", J::Light::create("light", database_), root, database_);
  J::Instance::create("bare", J::Geom(), root, database_);
  const J::Group inner = group("inner", root);
  DebugLines debug;
  const Utils::Ref<ClusterConverter> converter = ClusterConverter::create(root);
  EXPECT_FALSE(converter->convert("c").valid());
  EXPECT_TRUE(debug.mention("Nothing to convert for cluster"));

  // The first call adds the group; the second reports that it was in already.
  EXPECT_TRUE(converter->include(inner));
  EXPECT_FALSE(converter->include(inner));
  const J::Cluster cluster = converter->convert("c");
  ASSERT_TRUE(cluster.valid());
  // The included group is empty and still gets a transform, and the root comes along as its
  // parent, which makes two.
  EXPECT_EQ(cluster.transformCount(), 2u);
  EXPECT_EQ(converter->transformIndex(root), 0);
  EXPECT_EQ(converter->transformIndex(inner), 1);
  EXPECT_FALSE(ClusterConverter::create(J::Group()));
}

TEST_F(ClusterConverterTest, ANamedClusterTakesOnlyPersistentGroupsAndAnUnnamedOneTakesAll) {
  // Made while no database is open for writing: in memory only.
  J::Group loose = J::Group::create("", J::Database());
  // The geometry makes this group convertible by its content, so only its lack of persistence can
  // keep it out of the named cluster.
  J::Instance::create("", J::Region::create("", kUnitBox, J::Database()), loose, J::Database());
  ASSERT_FALSE(loose.isPersistent());
  openDatabase();
  const J::Group root = group("root", J::Group());
  mesh("rootMesh", root);
  // Hung below the root only after the database is open, which puts a group held in memory between
  // two groups made in the database.
  ASSERT_EQ(loose.setParent(root), 0u);
  const J::Group inner = group("inner", loose);

  const Utils::Ref<ClusterConverter> named = ClusterConverter::create(root);
  named->include(inner);
  const J::Cluster persistent = named->convert("named");
  ASSERT_TRUE(persistent.valid());
  // Only the root remains. The inner group was included by hand, yet it is left out as well, since
  // its parent takes no part.
  EXPECT_EQ(persistent.transformCount(), 1u);
  EXPECT_EQ(named->transformIndex(loose), -1);
  EXPECT_EQ(named->transformIndex(inner), -1);

  const Utils::Ref<ClusterConverter> unnamed = ClusterConverter::create(root);
  unnamed->include(inner);
  // Without a name the rule about persistence does not apply: root, loose and inner become
  // transforms 0, 1 and 2.
  const J::Cluster all = unnamed->convert(nullptr);
  ASSERT_TRUE(all.valid());
  EXPECT_EQ(all.transformCount(), 3u);
  EXPECT_EQ(unnamed->transformIndex(loose), 1);
  EXPECT_EQ(unnamed->transformIndex(inner), 2);
}

// The same handles are used before and after the removal: those of destroyed groups turn invalid,
// which is how the test sees what is gone.
TEST_F(ClusterConverterTest, RemovingWhatWasConvertedKeepsTheRootAndGroupsWithOtherContent) {
  buildBody();
  const Utils::Ref<ClusterConverter> converter = ClusterConverter::create(body_);
  ASSERT_TRUE(converter->convert("robot").valid());
  converter->removeConverted();
  EXPECT_TRUE(body_.valid());
  // The root stays as a group but loses the mesh instance that went into the cluster.
  EXPECT_EQ(body_.instances().size(), 0u);
  EXPECT_FALSE(arm_.valid() || hand_.valid() || leg_.valid() || empty_.valid());
  // The camera was not converted, so its group has to survive, and it becomes the root's only
  // child.
  EXPECT_TRUE(eye_.valid());
  ASSERT_EQ(body_.children(0).size(), 1u);
  EXPECT_TRUE(body_.children(0).at(0) == eye_);
  // Only instances and groups are removed; the geometry stays in the database, where the cluster
  // now uses it.
  EXPECT_TRUE(J::Region::find("armMeshGeom", database_).valid());
}

// A group's animation takes three consecutive tracks, starting at the number given in its bundle
// entry. In the result the start is three times the group's transform index, so the tracks depend
// on a conversion having been done first.
TEST_F(ClusterConverterTest, AnimationTracksMoveToThoseOfTheGroupsTransforms) {
  buildBody();
  const Utils::Ref<ClusterConverter> converter = ClusterConverter::create(body_);
  ASSERT_TRUE(converter->convert("robot").valid());
  J::Animation source = J::Animation::create("walk", database_);
  source.open();
  for (unsigned int track = 0; track < 9; ++track) {
    // The x value carries the track number, so each key found in the result tells which source
    // track it came from.
    source.addKey(track, J::Animation::kLinear, 0.5f, Maths::Vec4<float>(float(track), 0.0f, 0.0f, 1.0f));
  }
  source.addSegment("step", 0.0f, 1.0f);
  source.addSegment("stride", 1.0f, 2.0f);
  source.close();
  J::AnimationBundle bundle = J::AnimationBundle::create("walkers", database_);
  bundle.addEntry(arm_, 0);
  bundle.addEntry(hand_, 3);
  // This group got no transform, so source tracks 6 to 8 have nowhere to go and must not turn up
  // in the result.
  bundle.addEntry(empty_, 6);

  // An invalid source animation gives an invalid result.
  EXPECT_FALSE(converter->convertAnimation("none", J::Animation(), bundle).valid());
  const J::Animation moved = converter->convertAnimation("robotWalk", source, bundle);
  ASSERT_TRUE(moved.valid());
  ASSERT_EQ(moved.segmentCount(), 2u);
  J::Text name;
  float start = 0.0f, end = 0.0f;
  // Index 1 is the second segment added; its name and end time must come over unchanged.
  ASSERT_EQ(moved.getSegment(1, name, start, end), 0u);
  EXPECT_EQ(std::string(name), "stride");
  EXPECT_EQ(end, 2.0f);
  // arm is transform 2 (tracks 6 to 8), hand transform 3 (tracks 9 to 11); empty has none.
  const int from[12] = {-1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5};
  // Four transforms with three tracks each make twelve. Track 7, for example, is the second one of
  // transform 2, the arm, and must hold what source track 1 held. Transforms 0 and 1, body and
  // leg, are not in the bundle, so their tracks stay empty.
  for (unsigned int track = 0; track < 12; ++track) {
    if (from[track] < 0) {
      EXPECT_EQ(moved.trackSize(track), 0u) << track;
      continue;
    }
    ASSERT_EQ(moved.trackSize(track), 1u) << track;
    J::Animation::KeyType type;
    float time = 0.0f;
    Maths::Vec4<float> value;
    ASSERT_TRUE(moved.getKey(track, 0, type, time, value));
    EXPECT_EQ(value.x, float(from[track])) << track;
    EXPECT_EQ(time, 0.5f);
    EXPECT_EQ(type, J::Animation::kLinear);
  }
}

// The cluster is built by hand here, without a converter, since the box is computed from the
// cluster alone.
TEST_F(ClusterConverterTest, TheVisibleBoxGoesThroughTwoTransformLevels) {
  openDatabase();
  J::Cluster cluster = J::Cluster::create("frame", database_);
  J::TransformIterator transforms = cluster.transforms();
  // Half a turn about z at (10, 0, 0), with a hidden big geom.
  const unsigned int parent =
      transforms.add(Vec3(10.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f), Maths::Quat4f(0.0f, 0.0f, 1.0f, 0.0f));
  J::Region hidden = J::Region::create("hidden", Maths::Box3f(-50, -50, -50, 50, 50, 50), database_);
  // Its box reaches 50 units each way, far beyond the expected result, so counting it by mistake
  // would show at once.
  hidden.setVisible(false);
  transforms.add(hidden);
  // With only a hidden geom in the cluster there is nothing to enclose, and the box is expected to
  // be invalid.
  EXPECT_FALSE(ClusterConverter::visibleBox(cluster).valid());
  // The new transform is a child of the turned one, so its offset and scale apply before the half
  // turn. The geom added next goes to this transform.
  transforms.add(Vec3(0.0f, 2.0f, 0.0f), Vec3(2.0f, 2.0f, 2.0f), Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f), parent);
  J::Region shown = J::Region::create("shown", kUnitBox, database_);
  shown.setVisible(true);
  transforms.add(shown);

  // The unit box, doubled to [0, 2] x [2, 4] x [0, 2], turned to [-2, 0] x [-4, -2] and moved by 10 in x.
  const Maths::Box3f box = ClusterConverter::visibleBox(cluster);
  ASSERT_TRUE(box.valid());
  // Minimum first, then maximum. In x, the turned range of -2 to 0 moved by 10 gives 8 to 10. The
  // turn swaps the ends of the x and y ranges, so the box has to be sorted again after it.
  const float want[6] = {8.0f, -4.0f, 0.0f, 10.0f, -2.0f, 2.0f};
  const float got[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  // Compared with a small margin, since the rotation may bring rounding errors.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
}

}  // namespace
