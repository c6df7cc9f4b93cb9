// Skins through the mesh iterators and their weights: a triangle with four joints a wedge read back entry by
// entry, the weights the engine refuses, and the same skin read by a fresh process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jserver/mesh.h"
#include "jserver/skin.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

const char* const kChildDatabase = "JSERVER_SKIN_TEST_DATABASE";

// A triangle of three wedges; their indices.
std::vector<unsigned int> buildTriangle(const J::Skin& skin, const J::Shader& shader) {
  J::VertexIterator vertices = skin.vertices();
  J::WedgeIterator wedges = skin.wedges();
  std::vector<unsigned int> corners;
  for (float x : {0.0f, 1.0f, 2.0f}) {
    const unsigned int vertex = vertices.add(Maths::Vec3<float>(x, x * x, 0.0f));
    corners.push_back(wedges.add(vertex, Maths::Color4b(0xFFFFFFFFu), Maths::Vec3<float>(0, 0, 1),
                                 Maths::Vec2<float>(x, 0)));
  }
  skin.triangles().add(corners[0], corners[1], corners[2], shader);
  return corners;
}

// Each wedge's entries as "joint:weight", empty entries left out.
std::vector<std::string> weightsOf(const J::Skin& skin) {
  std::vector<std::string> rows;
  for (J::WedgeIterator wedges = skin.wedges(); wedges.valid(); wedges.next()) {
    std::string row;
    for (unsigned int entry = 0; entry < J::Skin::kJointsPerWedge; ++entry) {
      const float weight = skin.weight(wedges.index(), entry);
      if (weight == 0.0f) continue;
      row += std::to_string(skin.joint(wedges.index(), entry)) + ":" + std::to_string(weight) + " ";
    }
    rows.push_back(row);
  }
  return rows;
}

// Joints 3 and 7 on the first wedge, four joints on the second, one on the last.
void weigh(J::Skin& skin, const std::vector<unsigned int>& wedges) {
  ASSERT_EQ(skin.setWeight(wedges[0], 3, 0.25f), 0u);
  ASSERT_EQ(skin.setWeight(wedges[0], 7, 0.75f), 0u);
  for (unsigned int joint = 0; joint < 4; ++joint) ASSERT_EQ(skin.setWeight(wedges[1], joint, 0.25f), 0u);
  ASSERT_EQ(skin.setWeight(wedges[2], 255, 1.0f), 0u);
}

const std::vector<std::string> kWeighed = {"3:0.250000 7:0.750000 ",
                                           "0:0.250000 1:0.250000 2:0.250000 3:0.250000 ", "255:1.000000 "};

class SkinTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("skin.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    shader_ = J::Shader::create("skinShader", J::TextureEffect(), database_);
    skin_ = J::Skin::create("arm", database_);
    ASSERT_TRUE(shader_.valid() && skin_.valid());
  }

  Database database_;
  J::Shader shader_;
  J::Skin skin_;
};

TEST_F(SkinTest, ATriangleBuiltThroughTheIteratorsKeepsItsWeightsPerEntry) {
  const std::vector<unsigned int> wedges = buildTriangle(skin_, shader_);
  EXPECT_EQ(skin_.vertexCount(), 3u);
  EXPECT_EQ(skin_.wedgeCount(), 3u);
  EXPECT_EQ(skin_.triangleCount(), 1u);
  EXPECT_TRUE(skin_.triangles().shader() == shader_);
  weigh(skin_, wedges);
  EXPECT_EQ(weightsOf(skin_), kWeighed);
  // A joint already on the wedge takes the new weight in its entry; weight 0 removes it.
  EXPECT_EQ(skin_.setWeight(wedges[0], 3, 0.5f), 0u);
  EXPECT_EQ(skin_.setWeight(wedges[0], 7, 0.0f), 0u);
  EXPECT_EQ(weightsOf(skin_)[0], "3:0.500000 ");
  EXPECT_TRUE(J::Skin::cast(skin_).valid());
  EXPECT_FALSE(J::Mesh::cast(skin_).valid()) << "a skin is no mesh of the run time";
}

TEST_F(SkinTest, WeightsTheEngineCannotHoldAreRefusedAndChangeNothing) {
  const std::vector<unsigned int> wedges = buildTriangle(skin_, shader_);
  weigh(skin_, wedges);
  EXPECT_NE(skin_.setWeight(wedges[1], 9, 0.1f), 0u) << "the wedge's four entries are taken";
  EXPECT_NE(skin_.setWeight(wedges[0], 256, 0.1f), 0u) << "a joint index travels in one byte";
  EXPECT_NE(skin_.setWeight(wedges[2] + 1, 0, 0.1f), 0u) << "a wedge the skin does not hold";
  EXPECT_NE(skin_.setWeight(0, 0, 0.1f), 0u);
  EXPECT_NE(J::Skin().setWeight(wedges[0], 0, 0.1f), 0u);
  EXPECT_EQ(weightsOf(skin_), kWeighed);
  EXPECT_EQ(J::Skin().wedgeCount(), 0u);
  EXPECT_EQ(skin_.weight(wedges[0], J::Skin::kJointsPerWedge), 0.0f);
}

TEST_F(SkinTest, AFreshProcessReadsTheSameWedgesAndWeights) {
  weigh(skin_, buildTriangle(skin_, shader_));
  database_ = Database();
  shader_ = J::Shader();
  skin_ = J::Skin();
  EXPECT_EQ(JkitTesting::runTestsInChild("SkinChild.*", {std::string(kChildDatabase) + "=" + file("skin.j")}), 0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(SkinChild, TheSkinReadsBackAsWeighed) {
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  const J::Skin stored = J::Skin::find("arm", database);
  ASSERT_TRUE(stored.valid());
  EXPECT_EQ(stored.triangleCount(), 1u);
  EXPECT_EQ(weightsOf(stored), kWeighed);
}

}  // namespace
