// Skins: the reduction of a vertex's weights, skins of rigs built in code (weights by vertex, joint limits,
// missing rows, control points, the histogram, the engine's refusals), and the package's skinned model as it
// stands and put under a heart.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "heart_scene.h"
#include "jserver/cluster.h"
#include "jserver/skin.h"
#include "mayaapi/MFnDagNode.h"
#include "skin_weights.h"

namespace {

using MayaExportTesting::HeartTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::quad;
using V = Maths::Vec3<float>;
// Per vertex, the weight of each joint.
using Weights = std::vector<std::map<unsigned int, float>>;

// Each row is reduced in place to its k largest positive weights, and these are scaled to add up
// to one. With k = 2, {0.5, 0.3, 0.2} loses the 0.2, and dividing by 0.8 gives 0.625 and 0.375.
// Dropped entries become zero but keep their place, since the position is the joint. Of equal
// weights the earlier one stays, and a row without a positive weight ends as all zeros.
TEST(WeightReduction, KeepsTheLargestWeightsScaledToOne) {
  struct Case {
    const char* name;
    unsigned int k;
    std::vector<float> row, reduced;
    unsigned int keptJoints;
  } cases[] = {
      {"k = 2 over three", 2, {0.5f, 0.3f, 0.2f}, {0.625f, 0.375f, 0.0f}, 2},
      {"the later and larger first", 2, {0.2f, 0.3f, 0.5f}, {0.0f, 0.375f, 0.625f}, 2},
      {"equal weights, k = 1", 1, {0.5f, 0.5f}, {1.0f, 0.0f}, 1},
      {"no positive weight", 4, {0.0f, -0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0},
      {"fewer than k", 4, {0.0f, 0.25f, 0.25f}, {0.0f, 0.5f, 0.5f}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // JointUse collects over all the rows it is given: histogram[n] counts the rows that kept n
    // joints, keptCount() the joints kept at least once. A new one per case means one row, hence
    // the single count of 1 below.
    JointUse use(c.k, static_cast<unsigned int>(c.row.size()));
    std::vector<float> row = c.row;
    reduceWeightRow(row, c.k, use);
    EXPECT_EQ(row, c.reduced);
    EXPECT_EQ(use.histogram[c.keptJoints], 1u);
    EXPECT_EQ(use.keptCount(), c.keptJoints);
  }
}

// A heart "heroheart" with joints j0, j1, ... below it and the quad "heroheart_body", skinned to them.
class SkinTest : public HeartTest {
 protected:
  // Element v of weights belongs to vertex v of the quad, and its keys are indices into joints_.
  // Call it once, before the export; tests that change a limit, a name or the parameters do so
  // between the two.
  void rig(unsigned int jointCount, const Weights& weights) {
    const MObject paint = material("paint");
    heart_ = transform("heroheart");
    for (unsigned int j = 0; j < jointCount; ++j) {
      // All joints are direct children of the heart, not a chain. transformOf relies on this flat
      // layout.
      joints_.push_back(MayaHost::createNode(MFn::kJoint, "j" + std::to_string(j), heart_));
    }
    const MObject shape = meshIn("heroheart_body", paint, quad(), heart_);
    cluster_ = MayaHost::createNode(MFn::kSkinClusterFilter, "heroSkin");
    // This connection puts the cluster into the mesh's history, which is what makes the mesh a
    // skin.
    MayaHost::connect(MPlug(cluster_, "outputGeometry"), MPlug(shape, "inMesh"));
    // The logical index of each influence equals its position in joints_, so there are no gaps;
    // the test of sparse indices adds its joints by itself.
    for (unsigned int j = 0; j < jointCount; ++j) MayaHost::addInfluence(cluster_, joints_[j], j);
    for (unsigned int v = 0; v < weights.size(); ++v) {
      // Only the listed weights are written. An empty map therefore leaves its vertex without a
      // row rather than with a row of zeros.
      for (const auto& [joint, weight] : weights[v]) MayaHost::setSkinWeight(cluster_, v, joint, weight);
    }
    builder_.setMayaFile(path("scene.mb").c_str());
    writeParameters("heroheart", "");
  }
  // The cluster's transform of joint j: the heart's is 0 and the converter takes the heart's children last
  // first.
  unsigned int transformOf(unsigned int j) const { return static_cast<unsigned int>(joints_.size()) - j; }

  // The weights of the skin's wedges at each corner of the quad, by the joint's transform in the cluster.
  static Weights weightsByCorner(const J::Skin& skin) {
    // Wedges are matched to corners by position, not by index, so the exporter may order or split
    // vertices as it likes. The list must follow the vertex order of quad(), because the result is
    // compared with the rows given to rig.
    const V corners[4] = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)};
    Weights found(4);
    for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
      J::VertexIterator v = skin.vertices();
      while (v.valid() && v.index() != w.vertex()) v.next();
      for (unsigned int c = 0; c < 4; ++c) {
        const V d = v.vertex() - corners[c];
        // The distance is squared, so 1e-10 allows an offset of 0.00001 units.
        if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-10f) continue;
        for (unsigned int e = 0; e < J::Skin::kJointsPerWedge; ++e) {
          // Empty slots have weight zero and are skipped, so an unweighted vertex yields an empty
          // map. Wedges that share a corner write to the same map, and for the same joint the last
          // one read stays.
          if (skin.weight(w.index(), e) != 0.0f) found[c][skin.joint(w.index(), e)] = skin.weight(w.index(), e);
        }
      }
    }
    return found;
  }

  MObject heart_, cluster_;
  // In order of creation: the position is the j that transformOf takes.
  std::vector<MObject> joints_;
};

TEST_F(SkinTest, ASkinLiesInItsHeartsClusterWithItsWeightsReducedPerVertex) {
  // Vertex 0 has one joint more than the limit of two set below, vertices 1 and 2 are within it,
  // and vertex 3 gets no row at all.
  rig(3, {{{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}, {{1, 0.5f}, {2, 0.5f}}, {{0, 1.0f}}, {}});
  builder_.jointsPerVertex = 2;
  const std::vector<std::string> said = exportHearts();
  const J::Skin skin = J::Skin::find("heroheart_body");
  ASSERT_TRUE(skin.valid());
  EXPECT_TRUE(skin.visible());
  EXPECT_FALSE(skin.intersectable());
  EXPECT_EQ(skin.triangleCount(), 2u);
  const J::Cluster cluster = J::Cluster::find("heroheart");
  ASSERT_TRUE(cluster.valid());
  J::TransformIterator first = cluster.transforms();
  // Moves the iterator to transform 0, the heart's own. The skin has to hang there and not on one
  // of the joints, whose transforms only serve its weights.
  ASSERT_TRUE(first.index(0));
  const J::List geoms = first.geoms();
  bool inCluster = false;
  for (unsigned int g = 0; g < geoms.size(); ++g) inCluster |= J::Skin::cast(geoms.at(g)) == skin;
  EXPECT_TRUE(inCluster);
  const Weights weights = weightsByCorner(skin);
  // Vertex 0 loses the 0.2 of j2 and the rest is divided by 0.8. The other rows already add up to
  // one and pass unchanged.
  EXPECT_EQ(weights, (Weights{{{transformOf(0), 0.625f}, {transformOf(1), 0.375f}},
                              {{transformOf(1), 0.5f}, {transformOf(2), 0.5f}},
                              {{transformOf(0), 1.0f}},
                              {}}));
  // The histogram counts weight rows, not corners: the quad has four vertices, but the fourth has
  // no row, hence "Num vertices = 3". Two rows keep two joints and one row keeps one.
  for (const char* line : {"info|exporter|Exporting Skin 'heroheart_body', Heart ='heroheart'",
                           "info|exporter|numMatrices 3 in skin cluster",
                           "info|exporter|Exporting weights with a joint limit of 2",
                           "info|exporter|Joint Histogram ...", "info|exporter|Max joints per vertex = 2",
                           "info|exporter|Num vertices = 3", "info|exporter|Num joints = 3",
                           "info|exporter|0 vertexes have \t -> 0 joint influences",
                           "info|exporter|1 vertexes have \t -> 1 joint influences",
                           "info|exporter|2 vertexes have \t -> 2 joint influences"}) {
    EXPECT_EQ(linesWith(said, line), 1u) << line;
  }
  EXPECT_EQ(linesWith(said, "error|"), 0u);
  EXPECT_EQ(linesWith(said, "warning|"), 0u);
}

TEST_F(SkinTest, AMissingWeightRowLeavesItsVertexUnweightedAndTheOthersKeepTheirs) {
  // The weight list is sparse: its three elements belong to vertices 0, 1 and 3. Reading them by
  // position would hand the row of vertex 3 to vertex 2, which is what the expectation on the
  // corners rules out.
  rig(2, {{{0, 1.0f}}, {{1, 1.0f}}, {}, {{0, 0.25f}, {1, 0.75f}}});
  // Vertex 2 has no element in "weightList" at all.
  ASSERT_EQ(MPlug(cluster_, "weightList").numElements(), 3u);
  exportHearts();
  EXPECT_EQ(weightsByCorner(J::Skin::find("heroheart_body")),
            (Weights{{{transformOf(0), 1.0f}}, {{transformOf(1), 1.0f}}, {}, {{transformOf(0), 0.25f}, {transformOf(1), 0.75f}}}));
}

TEST_F(SkinTest, MoreKeptJointsThanTheSkinMayHaveRefuseTheSkin) {
  // Each vertex has a single joint, so the limit per vertex is not involved. What counts is the
  // number of different joints over the whole skin, four here against the three allowed.
  rig(4, {{{0, 1.0f}}, {{1, 1.0f}}, {{2, 1.0f}}, {{3, 1.0f}}});
  builder_.jointsPerSkin = 3;
  const std::vector<std::string> said = exportHearts();
  EXPECT_FALSE(J::Skin::find("heroheart_body").valid());
  EXPECT_EQ(linesWith(said, "info|exporter|Skin '|heroheart|heroheart_body|heroheart_bodyShape' has 4 joints with "
                            "weights."),
            1u);
  EXPECT_EQ(linesWith(said, "error|exporter|Skin '|heroheart|heroheart_body|heroheart_bodyShape' has 4 joints and "
                            "the limit is 3."),
            1u);
}

TEST_F(SkinTest, AControlPointJointBindsItsWeightsToItsFirstChildGroup) {
  rig(2, {{{0, 1.0f}}, {{1, 1.0f}}, {{1, 1.0f}}, {{1, 1.0f}}});
  // Must come after rig, which writes parameters for the same heart itself, and before the export
  // that reads them.
  writeParameters("heroheart", "controlpoint = grip, j1\n");
  exportHearts();
  const Weights weights = weightsByCorner(J::Skin::find("heroheart_body"));
  ASSERT_EQ(weights[1].size(), 1u);
  // j1 and its control point each have a transform; the weights follow the control point's, after j1's.
  EXPECT_EQ(weights[1].begin()->first, transformOf(1) + 1);
  // j0 has no control point, but the extra transform under j1 is numbered before it. The order is
  // heart 0, j1 1, its control point 2, j0 3, where transformOf alone would give 2 for j0.
  EXPECT_EQ(weights[0], (std::map<unsigned int, float>{{transformOf(0) + 1, 1.0f}}));
}

TEST_F(SkinTest, AWeightTheEngineRefusesIsReportedAndTheSkinKept) {
  // 257 joints: j0's transform is 257, past the engine's last joint.
  Weights weights(4);
  weights[0] = {{0, 1.0f}};
  // Joints are numbered from the last, so j256 has transform 1, j2 has 255 and j3 has 254. Of the
  // four corners only the one bound to j0 is beyond the range.
  weights[1] = {{256, 1.0f}};
  weights[2] = {{2, 1.0f}};
  weights[3] = {{3, 1.0f}};
  rig(257, weights);
  const std::vector<std::string> said = exportHearts();
  const J::Skin skin = J::Skin::find("heroheart_body");
  ASSERT_TRUE(skin.valid());
  EXPECT_EQ(skin.triangleCount(), 2u);
  // Reported once per wedge, and how many wedges meet at the corner is up to the triangulation, so
  // the test asks only for at least one line.
  EXPECT_GT(linesWith(said, "error|exporter|Skin 'heroheart_body': weight of joint 257 on wedge "), 0u);
  const Weights kept = weightsByCorner(skin);
  EXPECT_EQ(kept[0], (std::map<unsigned int, float>{})) << "refused";
  EXPECT_EQ(kept[1], (std::map<unsigned int, float>{{1, 1.0f}}));
  EXPECT_EQ(kept[2], (std::map<unsigned int, float>{{255, 1.0f}})) << "the last joint the engine takes";
}

TEST_F(SkinTest, ASkinOfNoHeartIsAnError) {
  rig(1, {{{0, 1.0f}}});
  // Renamed after the rig is complete, so the skin and its joints are intact and only the heart's
  // name no longer qualifies. The skin waits until the hearts are known and is then reported by
  // the name of its shape.
  MFnDependencyNode(heart_).setName("villain");
  const std::vector<std::string> said = exportHearts();
  EXPECT_EQ(linesWith(said, "error|exporter|Heart not found for deferred skin 'heroheart_bodyShape'"), 1u);
  EXPECT_FALSE(J::Skin::find("heroheart_body").valid());
}

TEST_F(SkinTest, TheOlderBuildsReadTheWeightsDenseByLogicalIndexAndTheMasterThroughTheMatrixMap) {
  // Builds the heart, mesh and cluster without joints, so that the loop below can add influences
  // at logical indices 0 and 5 with a gap between them.
  rig(0, {});
  for (const unsigned int logical : {0u, 5u}) {
    joints_.push_back(MayaHost::createNode(MFn::kJoint, "k" + std::to_string(logical), heart_));
    MayaHost::addInfluence(cluster_, joints_.back(), logical);
  }
  // Logical 1 is no influence's; logical 5 is the second influence's.
  for (const auto& [logical, weight] : std::map<unsigned int, float>{{0, 0.25f}, {1, 0.5f}, {5, 0.25f}}) {
    MayaHost::setSkinWeight(cluster_, 0, logical, weight);
  }
  // Read densely, indices 0 and 1 are taken as the first and second joint and index 2 is refused,
  // so 0.25 and 0.5 are divided by 0.75 into 1/3 and 2/3. Through the matrix map, logical 1 has no
  // influence and is dropped, while 5 leads to the second joint, so 0.25 and 0.25 become a half
  // each.
  const struct {
    bool byLogicalIndex;
    std::map<unsigned int, float> weights;
    const char* line;
  } cases[] = {
      {true, {{transformOf(0), 1.0f / 3.0f}, {transformOf(1), 2.0f / 3.0f}},
       "error|exporter|Bad weight joint 2 for vertex 0, skin |heroheart|heroheart_body|heroheart_bodyShape"},
      {false, {{transformOf(0), 0.5f}, {transformOf(1), 0.5f}},
       "info|exporter|Joint 1 in weights list that isn't a skin cluster dependent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byLogicalIndex);
    // Both cases export the same scene. Without an emptied database and a new builder, the second
    // could find the skin that the first one left.
    freshDatabase();
    JBuilder builder;
    builder.setMayaFile(path("scene.mb").c_str());
    builder.weightsByLogicalIndex = c.byLogicalIndex;
    const std::vector<std::string> said = exportLogged(builder);
    EXPECT_EQ(linesWith(said, c.line), 1u);
    EXPECT_EQ(linesWith(said, "numMatrices 2 in skin cluster"), c.byLogicalIndex ? 0u : 1u);
    const Weights weights = weightsByCorner(J::Skin::find("heroheart_body"));
    // The size is checked first because at() throws for a joint that is not in the map.
    ASSERT_EQ(weights[0].size(), 2u);
    for (const auto& [joint, weight] : c.weights) EXPECT_FLOAT_EQ(weights[0].at(joint), weight) << joint;
  }
}

const char kSkinnedModel[] = "/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf";

TEST_F(HeartTest, ThePackagesSkinnedModelAsItStandsIsWarnedOf) {
  ASSERT_TRUE(MFileIO::open(kSkinnedModel));
  builder_.setMayaFile(path("simple_skin.gltf").c_str());
  const std::vector<std::string> said = exportHearts();
  // The warning is looked for in two pieces because the name of the mesh stands between them.
  EXPECT_EQ(linesWith(said, "warning|exporter|Skinned mesh '"), 1u);
  EXPECT_EQ(linesWith(said, "is not named after a heart - not exported"), 1u);
}

TEST_F(HeartTest, ThePackagesSkinnedModelUnderAHeartIsASkinInItsClusterWeightedToOne) {
  nlohmann::json model = nlohmann::json::parse(MayaExportTesting::readFile(kSkinnedModel));
  nlohmann::json& nodes = model["nodes"];
  // A glTF node may have only one parent. Node 1 becomes a child of the new heart below, so it
  // must first be released from the mesh's node.
  nodes[0].erase("children");
  nodes[0]["name"] = "righeart_body";
  nodes.push_back({{"name", "righeart"}, {"children", {0, 1}}});
  // The heart was appended last, so its index is the size less one, and this line must follow the
  // push_back. It becomes the only root of the scene.
  model["scenes"][0]["nodes"] = {nodes.size() - 1};
  std::string text = model.dump();
  // The buffers lie beside the package's file.
  const std::string folder = std::string(kSkinnedModel).substr(0, std::string(kSkinnedModel).rfind('/') + 1);
  for (const nlohmann::json& buffer : model["buffers"]) {
    const std::string uri = buffer.value("uri", "");
    // Buffers embedded as "data:" need no copy. The others are named relative to the model file,
    // so they must lie beside the rewritten one before it is opened.
    if (!uri.empty() && uri.rfind("data:", 0) != 0) writeFile(path(uri), MayaExportTesting::readFile(folder + uri));
  }
  writeFile(path("rig.gltf"), text);
  ASSERT_TRUE(MFileIO::open(path("rig.gltf").c_str()));
  builder_.setMayaFile(path("rig.gltf").c_str());
  const std::vector<std::string> said = exportHearts();
  const J::Skin skin = J::Skin::find("righeart_body");
  ASSERT_TRUE(skin.valid());
  EXPECT_GT(skin.triangleCount(), 0u);
  // The source weights are not known here, so the test checks what must hold for any of them:
  // after the reduction the slots of each wedge add up to one, within rounding.
  for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
    float sum = 0.0f;
    for (unsigned int e = 0; e < J::Skin::kJointsPerWedge; ++e) sum += skin.weight(w.index(), e);
    EXPECT_NEAR(sum, 1.0f, 1e-5f) << "wedge " << w.index();
  }
  const J::Cluster cluster = J::Cluster::find("righeart");
  ASSERT_TRUE(cluster.valid());
  J::TransformIterator first = cluster.transforms();
  ASSERT_TRUE(first.index(0));
  ASSERT_EQ(first.geoms().size(), 2u) << "the skin and the default collide box";
  EXPECT_EQ(linesWith(said, "error|"), 0u);
}

}  // namespace
