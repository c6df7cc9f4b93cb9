// Skins over rigs built in code and exported in batch, read back through the engine: the weights a wedge
// keeps, the "skinweights" property, bones as groups with their rods and joint marker, control-point bones,
// skins whose bones no heart holds, level-of-detail groups of skins, and joints the engine cannot hold.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostscene/builder.h"
#include "jserver/cluster.h"
#include "jserver/database.h"
#include "jserver/lodholder.h"
#include "jserver/mesh.h"
#include "jserver/skin.h"
#include "maxsdk/skin_modifier.h"
#include "skins/skin_weights.h"
#include "walk_testing.h"

namespace {

using HostScene::Transform;

// Only the position is set; the rest of the transform keeps its defaults.
Transform at(float x, float y, float z) {
  Transform transform;
  transform.position = HostScene::Vec3(x, y, z);
  return transform;
}

float length(const Maths::Vec3<float>& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

// A rig in the zone "ZONE_A": a heart with bones and skinned meshes, built node by node.
class Rig {
 public:
  // The zone is the first node and the heart its first child. Tests that reach for nodes by child
  // index rely on this order, and on further nodes following in the order in which they are added.
  // The heart's text holds properties such as "skinweights= 3".
  explicit Rig(const std::string& heartText = "", const std::string& heartName = "HEART_Rig") {
    zone_ = builder_.addNode("ZONE_A");
    heart_ = addNode(heartName, zone_);
    builder_.node(heart_).propertyText = heartText;
  }
  int heart() const { return heart_; }
  int zone() const { return zone_; }
  int addNode(const std::string& name, int parent, const Transform& local = {}) {
    return builder_.addNode(name, parent, local);
  }
  // A skinned mesh: its triangles over the positions, vertex v weighted by the bones of weights[v] (slots of
  // `bones`, -1 for an empty slot).
  int addSkinned(const std::string& name, int parent, const std::vector<HostScene::Vec3>& positions,
                 const std::vector<std::vector<uint32_t>>& triangles, const std::vector<int>& bones,
                 const std::vector<std::vector<HostScene::Weight>>& weights, const std::string& text = "") {
    const int node = addNode(name, parent);
    builder_.node(node).propertyText = text;
    HostScene::Mesh mesh;
    mesh.name = name;
    mesh.positions = positions;
    for (const std::vector<uint32_t>& corners : triangles) {
      HostScene::Face face;
      face.corners = corners;
      mesh.faces.push_back(face);
    }
    // The mesh has to be in the scene first, since both the node and the skin refer to it by its
    // index.
    const int meshIndex = builder_.addMesh(mesh);
    builder_.useMesh(node, meshIndex);
    HostScene::Skin skin;
    skin.bones = bones;
    // One default entry for each slot, empty ones included, so that the list stays parallel to the
    // bones.
    skin.meshToBone.resize(bones.size());
    skin.weights = weights;
    builder_.addSkin(meshIndex, skin);
    return node;
  }
  // Hands the finished scene over, so it is called once, after the last node and skin were added.
  std::unique_ptr<HostScene::Scene> take() { return builder_.take(); }

 private:
  HostScene::SceneBuilder builder_;
  int zone_ = -1;
  int heart_ = -1;
};

// The quad (0, 0, 0), (1, 0, 0), (1, 2, 0), (0, 2, 0) in two triangles: its corners lie 0, 1, sqrt 5 and 2 from
// the origin.
const std::vector<HostScene::Vec3> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
// The triangles share corners 0 and 2, so their six corners come down to four vertices.
const std::vector<std::vector<uint32_t>> kQuadTriangles = {{0, 1, 2}, {0, 2, 3}};

// Hip at 0.5 up the heart, Knee 1 above the hip; the quad weighted by them.
struct Leg {
  int hip, knee, body;
};

// The four vertices get four different mixtures: the hip alone, half and half, the knee alone, and
// a quarter hip with three quarters knee. A wedge that got its neighbour's weights would therefore
// show.
Leg addLeg(Rig& rig, const std::string& bodyText = "") {
  Leg leg;
  leg.hip = rig.addNode("Hip", rig.heart(), at(0, 0.5f, 0));
  leg.knee = rig.addNode("Knee", leg.hip, at(0, 1, 0));
  leg.body = rig.addSkinned("Body", rig.heart(), kQuad, kQuadTriangles, {leg.hip, leg.knee},
                            {{{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}, {{1, 1.0f}}, {{0, 0.25f}, {1, 0.75f}}}, bodyText);
  return leg;
}

// A wedge's joints and weights, by joint.
using WedgeWeights = std::map<unsigned int, float>;

WedgeWeights weightsOf(const J::Skin& skin, unsigned int wedge) {
  WedgeWeights weights;
  for (unsigned int entry = 0; entry < J::Skin::kJointsPerWedge; ++entry) {
    // An entry of weight 0 is unused and left out. The map drops the order of the entries, so
    // tests compare which joints count and by how much, not where they are stored.
    if (skin.weight(wedge, entry) != 0.0f) weights[skin.joint(wedge, entry)] = skin.weight(wedge, entry);
  }
  return weights;
}

// Each wedge's weights, by the distance of its position from the heart (rounded to hundredths).
std::map<int, WedgeWeights> weightsByDistance(const J::Skin& skin) {
  // Wedges know only the index of their vertex, so the positions are gathered first.
  std::map<unsigned int, Maths::Vec3<float>> positions;
  for (J::VertexIterator v = skin.vertices(); v.valid(); v.next()) positions[v.index()] = v.vertex();
  std::map<int, WedgeWeights> found;
  for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
    // Vertices are told apart by distance and not by index, so the order in the exported skin does
    // not matter. The corner (1, 2, 0) is at 2.236 and gets the key 224. Two wedges at the same
    // distance would share one key and the later one would win, so this suits only meshes whose
    // points lie at different distances.
    found[static_cast<int>(lroundf(100 * length(positions[w.vertex()])))] = weightsOf(skin, w.index());
  }
  return found;
}

// The index of the cluster's transform that lies that far from its parent; -1 for none.
int transformAtDistance(const J::Cluster& cluster, float distance) {
  for (J::TransformIterator t = cluster.transforms(); t.valid(); t.next()) {
    // The distance is measured from the parent transform, not from the heart. The first match is
    // returned, so the bones of a test need different offsets for the answer to be clear.
    if (fabsf(length(t.position()) - distance) < 1e-4f) return static_cast<int>(t.index());
  }
  return -1;
}

// The names of the geometries attached to the transform, sorted.
std::vector<std::string> geomNames(const J::Cluster& cluster, unsigned int transform) {
  J::TransformIterator t = cluster.transforms();
  std::vector<std::string> names;
  // An index that the cluster does not have gives an empty list. That covers the -1 of
  // transformAtDistance too, which becomes a huge number when cast to unsigned.
  if (!t.index(transform)) return names;
  const J::List geoms = t.geoms();
  for (unsigned int g = 0; g < geoms.size(); ++g) names.push_back(static_cast<const char*>(geoms.at(g).name()));
  // Sorted so that tests can compare whole lists without knowing the order of attachment.
  std::sort(names.begin(), names.end());
  return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Keeps the order of the log, and takes a line when the part occurs anywhere in it.
std::vector<std::string> matching(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

class SkinTest : public WalkTesting::WalkTest {
 protected:
  // Presents the rig, exports it and leaves the result open in database_ for the test to search.
  // It expects the run to succeed, so a test of a failing export has to call exportScene itself.
  std::vector<std::string> exportRig(Rig& rig) {
    present(rig.take());
    const WalkTesting::Export run = exportScene();
    EXPECT_EQ(run.result, 1);
    database_ = J::Database::open(file("out.j").c_str(), J::Database::kRead);
    EXPECT_TRUE(database_.valid());
    return walkLines(run);
  }

  J::Database database_;
};

struct SelectionCase {
  const char* what;
  // One list of bone weights for each vertex that the wedge stands for.
  std::vector<std::vector<MaxHost::BoneAssignment>> points;
  int perVertex;
  // The joint of each bone by slot, with -1 for a bone that has none.
  std::vector<int32_t> joints;
  // Bones and weights in the order of the slots, which is not sorted by weight.
  std::vector<std::pair<int, float>> kept;
};

TEST(SkinWeights, AWedgeKeepsItsLargestWeightsNormalisedAndCountsInTheHistogram) {
  // In the first case the four kept weights add up to 0.9, and each is divided by that. In the
  // third there are only two slots: 0.2 takes the slot of 0.1, and the sum 0.5 turns 0.2 and 0.3
  // into 0.4 and 0.6. In the last the 0.9 belongs to a bone without a joint, so the remaining 0.1
  // becomes the full weight. The slot names bone 0 there, not its joint 5.
  const SelectionCase cases[] = {
      {"six weights of one vertex cut to four",
       {{{0, 0.4f}, {1, 0.3f}, {2, 0.1f}, {3, 0.1f}, {4, 0.05f}, {5, 0.05f}}},
       4,
       {0, 1, 2, 3, 4, 5},
       {{0, 0.4f / 0.9f}, {1, 0.3f / 0.9f}, {2, 0.1f / 0.9f}, {3, 0.1f / 0.9f}}},
      {"a bone on two vertices of the wedge keeps its larger weight",
       {{{0, 0.2f}, {1, 0.5f}}, {{0, 0.5f}}},
       4,
       {0, 1},
       {{0, 0.5f}, {1, 0.5f}}},
      {"a new weight takes the place of the smallest below it", {{{0, 0.1f}, {1, 0.3f}, {2, 0.2f}}}, 2, {0, 1, 2},
       {{2, 0.4f}, {1, 0.6f}}},
      {"no positive weight", {{{0, 0.0f}, {1, -0.3f}}}, 4, {0, 1}, {}},
      {"a bone without a joint is passed over", {{{1, 0.9f}, {0, 0.1f}}}, 4, {5, -1}, {{0, 1.0f}}},
  };
  // One histogram serves all the cases and only grows, so the expected bins are summed up over the
  // loop and compared after it.
  JointHistogram histogram;
  uint32_t expectedBins[kMostWeightsPerVertex + 1] = {};
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaxHost::SkinModifier modifier;
    // The weights are stored and asked for under the same node, and for that a null one will do.
    INode* const node = nullptr;
    modifier.setPoints(node, c.points);
    Utils::Vector<uint32_t> vertices;
    for (uint32_t v = 0; v < c.points.size(); ++v) vertices.add(v);
    Utils::Vector<int32_t> joints;
    for (int32_t joint : c.joints) joints.add(joint);
    WeightSlot slots[kMostWeightsPerVertex];
    const int kept = selectVertexWeights(modifier.GetContextInterface(node), vertices, c.perVertex, joints, slots,
                                         histogram);
    ASSERT_EQ(kept, static_cast<int>(c.kept.size()));
    for (int s = 0; s < kept; ++s) {
      EXPECT_EQ(slots[s].bone, c.kept[static_cast<size_t>(s)].first) << s;
      EXPECT_NEAR(slots[s].weight, c.kept[static_cast<size_t>(s)].second, 1e-6) << s;
    }
    if (kept < c.perVertex) {
      // When fewer weights are kept than allowed, the slot after the last one is marked with -1 as
      // the end of the list.
      EXPECT_EQ(slots[kept].bone, -1);
    }
    ++expectedBins[kept];
  }
  for (int k = 0; k <= kMostWeightsPerVertex; ++k) EXPECT_EQ(histogram.bins[k], expectedBins[k]) << k;
}

TEST_F(SkinTest, ASkinInItsHeartsClusterWeighsItsWedgesByTheBonesTransforms) {
  Rig rig;
  addLeg(rig);
  const std::vector<std::string> lines = exportRig(rig);
  const J::Cluster cluster = J::Cluster::find("HEART_Rig", database_);
  ASSERT_TRUE(cluster.valid());
  // Transform 0 belongs to the heart itself, and the skin hangs there and not from one of its
  // bones.
  EXPECT_TRUE(holds(geomNames(cluster, 0), "Body"));
  const J::Skin skin = J::Skin::find("Body", database_);
  ASSERT_TRUE(skin.valid());
  EXPECT_TRUE(skin.visible());
  EXPECT_FALSE(skin.intersectable());
  EXPECT_FALSE(skin.collider() || skin.collidee());
  EXPECT_EQ(skin.triangleCount(), 2u);
  const unsigned int hip = static_cast<unsigned int>(transformAtDistance(cluster, 0.5f));
  const unsigned int knee = static_cast<unsigned int>(transformAtDistance(cluster, 1.0f));
  // Also catches the case in which neither bone was found, as both would then hold the same cast
  // of -1.
  ASSERT_NE(hip, knee);
  const std::map<int, WedgeWeights> expected = {
      {0, {{hip, 1.0f}}}, {100, {{hip, 0.5f}, {knee, 0.5f}}}, {224, {{knee, 1.0f}}}, {200, {{hip, 0.25f}, {knee, 0.75f}}}};
  EXPECT_EQ(weightsByDistance(skin), expected);
  // The wedges at 0 and 224 hang on one bone each and those at 100 and 200 on two, so bins 1 and 2
  // each hold 2.
  const std::vector<std::string> histogram = {"info|exporter|Joint Histogram...",
                                              "info|exporter|Maximum weights per vertex = 4",
                                              "info|exporter|# Max vertices = 4",
                                              "info|exporter|# wedges = 4",
                                              "info|exporter|# joints = 2",
                                              "info|exporter|0\twedges have -> \t 0 weights",
                                              "info|exporter|2\twedges have -> \t 1 weights",
                                              "info|exporter|2\twedges have -> \t 2 weights",
                                              "info|exporter|0\twedges have -> \t 3 weights",
                                              "info|exporter|0\twedges have -> \t 4 weights"};
  const auto first = std::find(lines.begin(), lines.end(), histogram[0]);
  ASSERT_NE(first, lines.end());
  // The end is limited to what the log still holds, so a log that breaks off gives a failed
  // comparison and not a read beyond its last line.
  EXPECT_EQ(std::vector<std::string>(first, first + std::min<long>(histogram.size(), lines.end() - first)), histogram);
  // The message is built only when the check fails, so the first element exists whenever it is
  // asked for.
  EXPECT_TRUE(matching(lines, "error|").empty()) << matching(lines, "error|")[0];
}

// Slot 1 of three is empty. Weights name slots, so the knee must stay at slot 2; closing the gap
// would move its weights to another joint. Vertex 2, at distance 224, is weighted by the empty
// slot alone and ends up with no weights.
TEST_F(SkinTest, AnEmptyBoneSlotKeepsTheLaterBonesOnTheirJoints) {
  Rig rig;
  const int hip = rig.addNode("Hip", rig.heart(), at(0, 0.5f, 0));
  const int knee = rig.addNode("Knee", hip, at(0, 1, 0));
  rig.addSkinned("Body", rig.heart(), kQuad, kQuadTriangles, {hip, -1, knee},
                 {{{0, 1.0f}}, {{2, 1.0f}}, {{1, 1.0f}}, {{0, 0.5f}, {2, 0.5f}}});
  const std::vector<std::string> lines = exportRig(rig);
  // The empty slot is counted as a joint too, otherwise this would be 2.
  EXPECT_EQ(matching(lines, "# joints"), std::vector<std::string>{"info|exporter|# joints = 3"});
  const J::Cluster cluster = J::Cluster::find("HEART_Rig", database_);
  ASSERT_TRUE(cluster.valid());
  const unsigned int hipJoint = static_cast<unsigned int>(transformAtDistance(cluster, 0.5f));
  const unsigned int kneeJoint = static_cast<unsigned int>(transformAtDistance(cluster, 1.0f));
  const std::map<int, WedgeWeights> expected = {
      {0, {{hipJoint, 1.0f}}}, {100, {{kneeJoint, 1.0f}}}, {224, {}}, {200, {{hipJoint, 0.5f}, {kneeJoint, 0.5f}}}};
  EXPECT_EQ(weightsByDistance(J::Skin::find("Body", database_)), expected) << "the empty slot's weight is passed over";
}

// A Skin modifier that gives no skin interface.
class SilentSkin : public Modifier {
 public:
  // The class ID makes the exporter take this for a Skin; the request for the interface is left to
  // what Modifier answers.
  Class_ID ClassID() override { return SKIN_CLASSID; }
};

TEST_F(SkinTest, ASkinModifierWithoutItsInterfaceFailsTheValidation) {
  Rig rig;
  const int hip = rig.addNode("Hip", rig.heart());
  // Added before the body, so that below the heart the hip is child 0, this node child 1 and the
  // body child 2.
  rig.addNode("Mannequin", rig.heart());
  rig.addSkinned("Body", rig.heart(), kQuad, kQuadTriangles, {hip}, {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}});
  MaxHost::Scene& scene = present(rig.take());
  auto* heart = static_cast<MaxHost::SceneNode*>(scene.GetRootNode()->GetChildNode(0)->GetChildNode(0));
  auto* mannequin = static_cast<MaxHost::SceneNode*>(heart->GetChildNode(1));
  auto* body = static_cast<MaxHost::SceneNode*>(heart->GetChildNode(2));
  // The casts above rest on the child order, so the name is checked before the node is changed.
  ASSERT_STREQ(mannequin->GetName(), "Mannequin");
  // Over the body's mesh and its own Skin modifier.
  auto derived = std::make_shared<MaxHost::DerivedObject>(body->sharedObject());
  derived->addModifier(std::make_shared<SilentSkin>());
  // From here the mannequin's own object is a skin to the exporter, and the body stays as it was.
  mannequin->setSharedObject(derived);
  const WalkTesting::Export run = exportScene();
  EXPECT_EQ(run.result, 0);
  // Exactly one error is allowed, so the body's skin must not be reported along with the
  // mannequin's.
  EXPECT_EQ(matching(run.log, "error|"), std::vector<std::string>{"error|exporter|Problem validating Skin 'Mannequin'"});
}

struct WeightsCase {
  const char* bodyText;
  const char* heartText;
  // The number of weights per vertex that the log reports, after limiting.
  int used;
  // Null when the value is in range and no warning is due.
  const char* warning;
};

// The skin's own value is taken first, then the heart's. Limiting comes after that choice: a 9 on
// the skin becomes 4 and does not fall back to the heart's 3. The warning names the node whose
// text held the value.
TEST_F(SkinTest, TheSkinsWeightsPerVertexWinOverTheHeartsAndAreBroughtIntoOneToFour) {
  const WeightsCase cases[] = {
      {"skinweights= 2", "skinweights= 3", 2, nullptr},
      {"", "skinweights= 3", 3, nullptr},
      {"skinweights= 9", "skinweights= 3", 4,
       "warning|exporter|Node 'Body': skinweights 9 is outside 1 to 4 - 4 weights per vertex are used"},
      {"", "skinweights= 0", 1,
       "warning|exporter|Node 'HEART_Rig': skinweights 0 is outside 1 to 4 - 1 weights per vertex are used"},
  };
  for (const WeightsCase& c : cases) {
    SCOPED_TRACE(c.bodyText + std::string(" / ") + c.heartText);
    Rig rig(c.heartText);
    addLeg(rig, c.bodyText);
    const std::vector<std::string> lines = exportRig(rig);
    EXPECT_EQ(matching(lines, "Maximum weights per vertex"),
              std::vector<std::string>{"info|exporter|Maximum weights per vertex = " + std::to_string(c.used)});
    // The histogram prints a line for each number of weights from 0 up to the limit, so a limit of
    // 2 gives three lines.
    EXPECT_EQ(matching(lines, "wedges have -> ").size(), static_cast<size_t>(c.used + 1));
    // The property's name appears in the log only with the warning, so its absence shows that a
    // value in range passes silently.
    EXPECT_EQ(matching(lines, "skinweights"), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>());
    const J::Skin skin = J::Skin::find("Body", database_);
    ASSERT_TRUE(skin.valid());
    for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
      EXPECT_LE(weightsOf(skin, w.index()).size(), static_cast<size_t>(c.used));
    }
    // Lets go of the output before the next round writes the same file.
    database_ = J::Database();
  }
}

TEST_F(SkinTest, ASkinWhoseBonesNoHeartHoldsStaysUnexportedWithTheWarning) {
  Rig rig("", "HEART_A");
  const int hip = rig.addNode("Hip", rig.heart());
  // The second heart is made inside this call, so Arm has a heart, but not the one that holds Hip.
  const int arm = rig.addNode("Arm", rig.addNode("HEART_B", rig.zone()));
  const int loose = rig.addNode("Loose", rig.zone());
  rig.addSkinned("Body", rig.heart(), kQuad, kQuadTriangles, {hip, arm, loose}, {{{0, 1}}, {{1, 1}}, {{2, 1}}, {{0, 1}}});
  const std::vector<std::string> lines = exportRig(rig);
  // Loose is the only bone named, because Arm does lie under a heart. Arm still matters for the
  // skin, whose bones are spread over two hearts and the zone. The run succeeds all the same:
  // leaving a skin out is a warning, not an error.
  EXPECT_EQ(matching(lines, "warning|exporter|"),
            (std::vector<std::string>{"warning|exporter|No valid cameras found in scene.",
                                      "warning|exporter|No valid lights found in scene.",
                                      "warning|exporter|Bone 'Loose' is not under a heart. Skins on this bone won't export",
                                      "warning|exporter|Skin 'Body' not exported - no heart holds all of its bones"}));
  EXPECT_FALSE(J::Skin::find("Body", database_).valid());
  EXPECT_TRUE(J::Group::find("Loose", database_).valid()) << "a bone without a heart is a plain group";
}

TEST_F(SkinTest, ShownBonesHoldTheJointMarkerAndARodToEachChildBone) {
  // The text holds one property to a line. The sizes further down follow from the radius of 0.02.
  Rig rig("showbones= true\r\nbonerad= 0.02");
  const Leg leg = addLeg(rig);
  const int toe = rig.addNode("Toe", leg.knee, at(0, 0, 0.3f));
  // Tag is a child of the hip but belongs to no skin, so it must get neither a marker nor a rod.
  rig.addNode("Tag", leg.hip, at(0, 0, 2));
  // The toe is a bone of a second skin.
  rig.addSkinned("Sock", rig.heart(), kQuad, kQuadTriangles, {toe}, {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}});
  const std::vector<std::string> lines = exportRig(rig);
  EXPECT_TRUE(matching(lines, "error|").empty());
  const J::Cluster cluster = J::Cluster::find("HEART_Rig", database_);
  ASSERT_TRUE(cluster.valid());
  const int hip = transformAtDistance(cluster, 0.5f), knee = transformAtDistance(cluster, 1.0f);
  // Both are checked before the casts below, where a -1 would turn into a huge index.
  ASSERT_GE(hip, 0);
  ASSERT_GE(knee, 0);
  // A rod is named after the bones at its two ends and hangs from the parent's transform. The toe
  // has no child bone, so it carries only the marker.
  EXPECT_EQ(geomNames(cluster, static_cast<unsigned int>(hip)), (std::vector<std::string>{"Hip_Knee", "__jexport_joint"}));
  EXPECT_EQ(geomNames(cluster, static_cast<unsigned int>(knee)), (std::vector<std::string>{"Knee_Toe", "__jexport_joint"}));
  unsigned int markers = 0;
  for (J::TransformIterator t = cluster.transforms(); t.valid(); t.next()) {
    markers += holds(geomNames(cluster, t.index()), "__jexport_joint") ? 1 : 0;
  }
  EXPECT_EQ(markers, 3u) << "hip, knee and toe";
  EXPECT_FALSE(J::Mesh::find("Hip_Tag", database_).valid()) << "Tag is no bone";
  const Maths::Vec3<float> cube = J::Mesh::find("__jexport_joint", database_).box().dimensions();
  // The marker is a cube with sides of four times the radius.
  EXPECT_NEAR(cube.x, 0.08f, 1e-5);
  EXPECT_NEAR(cube.y, 0.08f, 1e-5);
  EXPECT_NEAR(cube.z, 0.08f, 1e-5);
  Maths::Vec3<float> rod = J::Mesh::find("Hip_Knee", database_).box().dimensions();
  // Sorted, so the test need not know which axis the rod runs along. The two short sides are twice
  // the radius, and the long one is the knee's offset of 1.
  std::vector<float> sides = {rod.x, rod.y, rod.z};
  std::sort(sides.begin(), sides.end());
  EXPECT_NEAR(sides[0], 0.04f, 1e-5);
  EXPECT_NEAR(sides[1], 0.04f, 1e-5);
  EXPECT_NEAR(sides[2], 1.0f, 1e-5) << "from the hip to the knee";
}

// The hip is the second name in the list, so the property has to be split at the comma for it to
// count.
TEST_F(SkinTest, ABoneThatIsAControlPointBindsToItsFirstChildGroup) {
  Rig rig("controlpoint= grip, Hip");
  addLeg(rig);
  exportRig(rig);
  const J::Cluster cluster = J::Cluster::find("HEART_Rig", database_);
  ASSERT_TRUE(cluster.valid());
  const J::Skin skin = J::Skin::find("Body", database_);
  ASSERT_TRUE(skin.valid());
  // The wedge at distance 0 is the one weighted by the hip alone, so its single joint shows what
  // the hip was bound to.
  const WedgeWeights atHip = weightsByDistance(skin)[0];
  ASSERT_EQ(atHip.size(), 1u);
  J::TransformIterator point = cluster.transforms();
  ASSERT_TRUE(point.index(atHip.begin()->first));
  unsigned int parent = 0;
  ASSERT_TRUE(point.getParent(parent));
  // The joint is not the hip's transform but a child of it. The offset of 0 below means that the
  // wedges still move about the hip's own position.
  EXPECT_EQ(static_cast<int>(parent), transformAtDistance(cluster, 0.5f)) << "the control point below the hip";
  EXPECT_NEAR(length(point.position()), 0.0f, 1e-5);
}

struct LodCase {
  // The detail nodes in the order in which they are added below the group node.
  std::vector<const char*> details;
  std::vector<std::string> levels;  // of the holder; none when it is not made
  // The one error expected in the log, or null for none.
  const char* error;
};

TEST_F(SkinTest, SkinLevelOfDetailGroupsBecomeAHolderInTheCluster) {
  // The first case adds level 2 before level 1, so the holder must order them by the number in the
  // name and not by their place in the scene. The levels are renamed after the group:
  // "skin_lod1_hi" becomes "skin_lod1_Legs". In the second case the numbers jump from 1 to 3, and
  // no holder is made.
  const LodCase cases[] = {
      {{"skin_lod2_lo", "skin_lod1_hi"}, {"skin_lod1_Legs", "skin_lod2_Legs"}, nullptr},
      {{"skin_lod1_hi", "skin_lod3_lo"}, {}, "error|exporter|For lod group node 'Legs', detail level 2 is missing"},
  };
  for (const LodCase& c : cases) {
    SCOPED_TRACE(c.details[1]);
    Rig rig;
    const int hip = rig.addNode("Hip", rig.heart());
    const int legs = rig.addNode("Legs", rig.heart());
    for (const char* detail : c.details) {
      const bool low = std::string(detail).find("_lo") != std::string::npos;
      // The coarse level gets one triangle and the fine one two, so that the meshes differ.
      rig.addSkinned(detail, legs, kQuad, low ? std::vector<std::vector<uint32_t>>{{0, 1, 2}} : kQuadTriangles, {hip},
                     {{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}});
    }
    const std::vector<std::string> lines = exportRig(rig);
    // The error does not fail the run, which exportRig still expects to succeed.
    EXPECT_EQ(matching(lines, "error|"), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>());
    const J::LodHolder holder = J::LodHolder::find("skinLOD_Legs", database_);
    EXPECT_EQ(holder.valid(), !c.levels.empty());
    std::vector<std::string> levels;
    // When no holder was made the loop must find nothing, since the expected list is empty then.
    for (unsigned int i = 0; i < holder.lodCount(); ++i) levels.push_back(static_cast<const char*>(holder.lod(i).name()));
    EXPECT_EQ(levels, c.levels);
    if (holder.valid()) {
      EXPECT_TRUE(holds(geomNames(J::Cluster::find("HEART_Rig", database_), 0), "skinLOD_Legs"));
      // A level has to be a skin and not a plain mesh, or it would not follow the bones.
      EXPECT_TRUE(J::Skin::cast(holder.lod(0)).valid());
    }
    // Holds for both cases: the group node does not turn up as a group even when its holder is
    // missing.
    EXPECT_FALSE(J::Group::find("Legs", database_).valid());
    database_ = J::Database();
  }
}

TEST_F(SkinTest, WeightsOfJointsTheEngineCannotHoldAreRefusedAndTheSkinIsKept) {
  Rig rig;
  std::vector<int> bones;
  std::vector<HostScene::Vec3> positions;
  std::vector<std::vector<uint32_t>> triangles;
  std::vector<std::vector<HostScene::Weight>> weights;
  // Each bone gets one vertex that it alone weights in full, so a refused joint costs exactly one
  // weight. The bones are 0.01 apart up the heart.
  for (int b = 0; b < 300; ++b) {
    bones.push_back(rig.addNode("B" + std::to_string(b), rig.heart(), at(0, 0.01f * b, 0)));
    positions.push_back(HostScene::Vec3(static_cast<float>(b), 0, 0));
    weights.push_back({{b, 1.0f}});
  }
  for (uint32_t t = 0; t + 2 < 300; t += 3) {
    // The vertices all lie on the x axis at first. Lifting the middle one of each three gives the
    // triangle an area, and no vertex is shared between triangles.
    positions[t + 1].y = 1;
    triangles.push_back({t, t + 1, t + 2});
  }
  rig.addSkinned("Body", rig.heart(), positions, triangles, bones, weights);
  const std::vector<std::string> lines = exportRig(rig);
  const J::Cluster cluster = J::Cluster::find("HEART_Rig", database_);
  ASSERT_TRUE(cluster.valid());
  ASSERT_GT(cluster.transformCount(), 256u);
  const std::vector<std::string> refused = matching(lines, "error|");
  // Joints 0 to 255 fit. Each transform beyond those belongs to a bone with one weight, so there
  // is one refusal for each of them.
  EXPECT_EQ(refused.size(), cluster.transformCount() - 256u);
  for (const std::string& line : refused) {
    const size_t joint = line.find("weight of joint ");
    ASSERT_NE(joint, std::string::npos) << line;
    EXPECT_EQ(line.rfind("error|exporter|Skin 'Body': weight of joint ", 0), 0u) << line;
    // The number follows the searched text, which is 16 characters long.
    EXPECT_GT(std::stoi(line.substr(joint + 16)), 255) << line;
    EXPECT_NE(line.find(" refused"), std::string::npos) << line;
  }
  const J::Skin skin = J::Skin::find("Body", database_);
  ASSERT_TRUE(skin.valid());
  EXPECT_TRUE(holds(geomNames(cluster, 0), "Body"));
  unsigned int weighted = 0;
  for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) weighted += weightsOf(skin, w.index()).size();
  // Each of the 300 weights is either in the skin or in an error line, so none is dropped without
  // a message.
  EXPECT_EQ(weighted + refused.size(), 300u);
}

}  // namespace
