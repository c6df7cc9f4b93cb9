// One scene written as glTF, .glb, COLLADA (Z up, centimetres), OBJ and ASCII FBX (Z up, centimetres, with a
// pivot and a geometric offset) reads as one model.
#include <gtest/gtest.h>

#include <functional>

#include "hostscene/read.h"
#include "small_scene.h"

namespace {

using HostScene::Scene;
using HostScene::Vec3;
using namespace HostSceneTesting;

// Compared values are a few units at most, where neighbouring floats lie about 2e-7 apart, so this
// absolute tolerance absorbs rounding from unit and axis conversion.
constexpr float kTolerance = 1e-5f;

// Maps the node's own origin, so it sees the parent chain but not the node's objectOffset, which
// moves only the mesh points.
HostScene::Vec3 worldPosition(const Scene& scene, int node) {
  return HostScene::transformPoint(HostScene::worldMatrix(scene, node), {0, 0, 0});
}

void expectNear(const Vec3& seen, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(seen.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(seen.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(seen.z, expected.z, kTolerance) << what;
}

// The node's one triangle: each corner's world position, uv and colour, and the face's material.
void expectSameTriangle(const Scene& seen, int seenNode, const Scene& expected, int expectedNode,
                        const std::string& what) {
  // at() rejects a node without a mesh, but the plain index into nodes does not, so callers must
  // pass a valid node number.
  const HostScene::Mesh& seenMesh = seen.meshes.at(seen.nodes[seenNode].mesh);
  const HostScene::Mesh& expectedMesh = expected.meshes.at(expected.nodes[expectedNode].mesh);
  // A failed ASSERT here leaves only this helper; the calling test goes on with its next node.
  ASSERT_EQ(seenMesh.faces.size(), 1u) << what;
  ASSERT_EQ(seenMesh.faces[0].corners.size(), 3u) << what;
  // The offset stands on the right, so it is applied to the points before the node's world matrix.
  // The FBX roof stores its first corner at x 0, and an offset of 0.1 brings it to the expected
  // 0.1.
  HostScene::Matrix seenPlace =
      HostScene::worldMatrix(seen, seenNode) * HostScene::matrixOf(seen.nodes[seenNode].objectOffset);
  HostScene::Matrix expectedPlace =
      HostScene::worldMatrix(expected, expectedNode) * HostScene::matrixOf(expected.nodes[expectedNode].objectOffset);
  for (int c = 0; c < 3; ++c) {
    // Readers may number vertices differently, so each side goes through its own face. The corners
    // must still come in the same order, which also pins the winding.
    uint32_t s = seenMesh.faces[0].corners[c], e = expectedMesh.faces[0].corners[c];
    std::string corner = what + " corner " + std::to_string(c);
    expectNear(HostScene::transformPoint(seenPlace, seenMesh.positions.at(s)),
               HostScene::transformPoint(expectedPlace, expectedMesh.positions.at(e)), corner);
    EXPECT_NEAR(seenMesh.uvs.at(s).x, expectedMesh.uvs.at(e).x, kTolerance) << corner;
    EXPECT_NEAR(seenMesh.uvs.at(s).y, expectedMesh.uvs.at(e).y, kTolerance) << corner;
    const HostScene::Color& a = seenMesh.colours.at(s);
    const HostScene::Color& b = expectedMesh.colours.at(e);
    EXPECT_NEAR(a.r, b.r, kTolerance) << corner;
    EXPECT_NEAR(a.g, b.g, kTolerance) << corner;
    EXPECT_NEAR(a.b, b.b, kTolerance) << corner;
    EXPECT_NEAR(a.a, b.a, kTolerance) << corner;
  }
  const HostScene::Material& seenMaterial = seen.materials.at(seenMesh.faces[0].material);
  const HostScene::Material& expectedMaterial = expected.materials.at(expectedMesh.faces[0].material);
  EXPECT_EQ(seenMaterial.name, expectedMaterial.name) << what;
  EXPECT_EQ(seenMaterial.diffuseMap, expectedMaterial.diffuseMap) << what;
  // With a texture the plain colour is not compared, because the formats differ there: OBJ and FBX
  // write white, while glTF and COLLADA give only the texture.
  if (expectedMaterial.diffuseMap.empty()) {
    EXPECT_NEAR(seenMaterial.diffuse.r, expectedMaterial.diffuse.r, kTolerance) << what;
    EXPECT_NEAR(seenMaterial.diffuse.g, expectedMaterial.diffuse.g, kTolerance) << what;
    EXPECT_NEAR(seenMaterial.diffuse.b, expectedMaterial.diffuse.b, kTolerance) << what;
  }
}

// The glTF reading is the reference for the other formats. Each test gets a new folder and a new
// reading, and the folder is declared first so that it outlives the reading. If SetUp fails its
// ASSERT, gtest skips the test body, so tests may dereference the scene.
class SameScene : public ::testing::Test {
 protected:
  void SetUp() override {
    reference_ = HostScene::read(writeGltf(folder_));
    ASSERT_TRUE(reference_.scene) << reference_.error;
  }

  TemporaryFolder folder_;
  HostScene::Reading reference_;
};

// Checks the reference against literal numbers. Without this, a fault shared by all formats would
// pass the comparison test.
TEST_F(SameScene, TheGltfFileGivesTheSceneAsWritten) {
  const Scene& scene = *reference_.scene;
  ASSERT_EQ(scene.topLevel, std::vector<int>{0});
  int plate = HostScene::findNode(scene, "Plate"), roof = HostScene::findNode(scene, "Roof");
  ASSERT_EQ(scene.nodes.size(), 2u);
  EXPECT_EQ(scene.nodes[roof].parent, plate);
  expectNear(worldPosition(scene, plate), {1, 2, 3}, "plate");
  // The roof sits at (0, 1, 0) in the plate's frame, and a turn about Y leaves that unchanged: (1,
  // 2, 3) + (0, 1, 0).
  expectNear(worldPosition(scene, roof), {1, 3, 3}, "roof");
  const HostScene::Mesh& mesh = scene.meshes.at(scene.nodes[plate].mesh);
  // The plate turns a quarter about Y: its second corner, (0.5, 0, 0), lies at (0, 0, -0.5) from it.
  HostScene::Vec3 corner = HostScene::transformPoint(HostScene::worldMatrix(scene, plate), mesh.positions.at(1));
  expectNear(corner, {1, 2, 2.5f}, "plate corner");
  // The writer stores this corner's v of 1 as 0, since glTF counts v from the top; reading must
  // turn it back.
  EXPECT_NEAR(mesh.uvs.at(2).y, 1.0f, kTolerance);
  EXPECT_EQ(scene.materials.at(scene.meshes.at(scene.nodes[roof].mesh).faces[0].material).diffuseMap, "wood.png");
  EXPECT_EQ(scene.folder, folder_.path());
  EXPECT_TRUE(scene.warnings.empty());
}

// Set hierarchy to false for a format that can't keep parents or node transforms; its triangles
// are still compared in world space.
struct Format {
  const char* name;
  std::function<std::string(const TemporaryFolder&)> write;
  bool hierarchy;
};

TEST_F(SameScene, EveryFormatGivesTheSameModel) {
  const Format formats[] = {
      {"glb", writeGlb, true}, {"COLLADA", writeCollada, true}, {"OBJ", writeObj, false}, {"FBX", writeFbx, true}};
  const Scene& expected = *reference_.scene;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    HostScene::Reading reading = HostScene::read(format.write(folder_));
    ASSERT_TRUE(reading.scene) << reading.error;
    const Scene& seen = *reading.scene;
    EXPECT_EQ(seen.nodes.size(), expected.nodes.size());
    for (const char* name : {"Plate", "Roof"}) {
      int s = HostScene::findNode(seen, name), e = HostScene::findNode(expected, name);
      // Stops the whole test before a negative node number can index the node list.
      ASSERT_GE(s, 0) << name;
      if (format.hierarchy) {
        int parent = seen.nodes[s].parent;
        // Parents are compared by name because node numbers may differ between formats; an empty
        // name stands for the top level.
        EXPECT_EQ(parent < 0 ? "" : seen.nodes[parent].name,
                  expected.nodes[e].parent < 0 ? "" : expected.nodes[expected.nodes[e].parent].name)
            << name;
        expectNear(worldPosition(seen, s), worldPosition(expected, e), name);
      }
      // The factor 0.01 of the centimetre files has to end up in positions and translations, not
      // as a scale left on the node.
      expectNear(seen.nodes[s].local.scale, {1, 1, 1}, std::string(name) + " carries no unit's scale");
      expectSameTriangle(seen, s, expected, e, name);
    }
  }
}

TEST_F(SameScene, AnFbxPivotAndGeometricOffsetFoldIntoTheNode) {
  HostScene::Reading reading = HostScene::read(writeFbx(folder_));
  ASSERT_TRUE(reading.scene) << reading.error;
  const Scene& scene = *reading.scene;
  int roof = HostScene::findNode(scene, "Roof");
  ASSERT_GE(roof, 0);
  // Assimp can split an FBX pivot into helper nodes that carry this mark in their names; none may
  // remain in the scene.
  for (const HostScene::Node& node : scene.nodes) EXPECT_EQ(node.name.find("$AssimpFbx$"), std::string::npos);
  // The file holds 10 centimetres, which is 0.1 metre here.
  expectNear(scene.nodes[roof].objectOffset.position, {0.1f, 0, 0}, "geometric offset");
  EXPECT_EQ(scene.nodes[roof].children.size(), 0u);
}

TEST_F(SameScene, AGlbImageIsWrittenToTheScenesTextureFolder) {
  std::string folder;
  {
    // The inner block ends the reading's life before the last check, so the folder's path is
    // copied out to a string that survives it.
    HostScene::Reading reading = HostScene::read(writeGlb(folder_));
    ASSERT_TRUE(reading.scene) << reading.error;
    ASSERT_EQ(reading.scene->textureFolders.size(), 1u);
    folder = reading.scene->textureFolders[0];
    EXPECT_NE(folder.find("/hostscene-"), std::string::npos);
    FILE* image = fopen((folder + "/wood.png").c_str(), "rb");
    ASSERT_TRUE(image);
    char head[8] = {};
    EXPECT_EQ(fread(head, 1, 8, image), 8u);
    fclose(image);
    EXPECT_EQ(std::string(head, 4), "\x89PNG");
  }
  // access() fails once the folder has been removed along with the reading.
  EXPECT_NE(access(folder.c_str(), F_OK), 0) << "the folder goes with the scene";
}

}  // namespace
