// The intersection tree of meshes: the packed form of small trees and of leaves, the ray tests of single
// triangles at their edges, ray queries through the tree against a test of every triangle, and the tree against
// the literal build, before a save and after it.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jmaths/maths_manager.h"
#include "literal_mesh_tree.h"
#include "mesh_shapes.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec3 = Maths::Vec3<float>;
using MeshShapes::OpenMesh;

const float kFar = 1e30f;

// A triangle in the plane z = height facing +z, with corners (x, x) (x + size, x) (x, x + size).
unsigned int addFloor(JtMesh& mesh, float height, float size, float x = 0.0f) {
  const unsigned int a = MeshShapes::cornerWedge(mesh, Vec3(x, x, height), Vec3(0, 0, 1), 0, 0);
  const unsigned int b = MeshShapes::cornerWedge(mesh, Vec3(x + size, x, height), Vec3(1, 0, 0), 1, 0);
  const unsigned int c = MeshShapes::cornerWedge(mesh, Vec3(x, x + size, height), Vec3(0, 1, 0), 0, 1);
  return mesh.triangleAdd(a, b, c, 0);
}

JtIntersection freshHit() {
  JtIntersection hit;
  hit.dist(kFar);
  return hit;
}

const Maths::Rayf kDown(Vec3(0.25f, 0.25f, 5.0f), Vec3(0, 0, -1));

TEST(MeshTree, ThreeTrianglesOrFewerPackIntoARootOnZWithTwoFullLeaves) {
  for (unsigned int count = 1; count <= 3; ++count) {
    OpenMesh mesh;
    for (unsigned int i = 0; i < count; ++i) addFloor(mesh, static_cast<float>(i), 1.0f);
    mesh.box();
    const Utils::Vector<JtPackedNode>& nodes = mesh.treeNodes();
    ASSERT_EQ(nodes.count(), 3u) << count;
    EXPECT_FALSE(nodes[0].leaf());
    EXPECT_EQ(nodes[0].axis(), 2u);
    EXPECT_EQ(nodes[0].child(0), 1u);
    EXPECT_EQ(nodes[0].child(1), 2u);
    EXPECT_EQ(nodes[0].split(), (static_cast<float>(count) - 1.0f) * 0.5f);
    for (unsigned int leaf = 1; leaf <= 2; ++leaf) {
      EXPECT_TRUE(nodes[leaf].leaf());
      EXPECT_EQ(nodes[leaf].count(), count);
      EXPECT_EQ(nodes[leaf].firstSlot(), 0u);
    }
    EXPECT_EQ(mesh.treeLeaves().count(), 0u);
  }
  JtMesh empty;
  EXPECT_EQ(empty.treeNodes().count(), 1u);
  JtIntersection hit = freshHit();
  EXPECT_FALSE(empty.rayIntersect(kDown, true, 0, hit, 0.0f, kFar));
}

TEST(MeshTree, LeafWordsCarryUpToThreeSlotsAndListTheRest) {
  // Triangles that no split separates: every leaf holds them all, in the order they were added.
  for (unsigned int count = 1; count <= 5; ++count) {
    OpenMesh mesh;
    for (unsigned int i = 0; i < count; ++i) addFloor(mesh, 0.0f, 1.0f + 0.1f * static_cast<float>(i));
    mesh.box();
    const Utils::Vector<JtPackedNode>& nodes = mesh.treeNodes();
    ASSERT_GE(nodes.count(), 2u);
    unsigned int at = 0;
    while (!nodes[at].leaf()) at = nodes[at].child(0);
    const JtPackedNode& leaf = nodes[at];
    ASSERT_TRUE(leaf.leaf()) << count;
    ASSERT_EQ(leaf.count(), count);
    EXPECT_EQ(leaf.word0, 0u << 16 | count << 1 | 1u) << count;
    const uint32_t inlineWords[4] = {0, 0, 1u, 1u | 2u << 16};
    if (count <= 3) {
      EXPECT_EQ(leaf.word1, inlineWords[count]) << count;
    } else {
      ASSERT_LE(leaf.word1 + count, mesh.treeLeaves().count());
      for (unsigned int k = 0; k < count; ++k) EXPECT_EQ(mesh.treeLeaves()[leaf.word1 + k], k);
    }
  }
}

TEST(MeshTree, OnlyFrontFacesAreHitWithinTheToleranceBelowTmin) {
  OpenMesh mesh;
  addFloor(mesh, 0.0f, 1.0f);
  JtIntersection hit = freshHit();
  ASSERT_TRUE(mesh.rayIntersect(kDown, true, JtGeom::kFillWedge, hit, 0.0f, kFar));
  EXPECT_FLOAT_EQ(hit.dist(), 5.0f);
  EXPECT_TRUE(hit.point().equals(Vec3(0.25f, 0.25f, 0.0f), 1e-6f));
  // The wedge at (0.25, 0.25): a quarter of the way to each of the other corners.
  EXPECT_TRUE(hit.wedge().normal().equals(Vec3(0.25f, 0.25f, 0.5f), 1e-5f));
  EXPECT_NEAR(hit.wedge().texco().x, 0.25f, 1e-5f);
  EXPECT_NEAR(hit.wedge().texco().y, 0.25f, 1e-5f);
  hit = freshHit();
  ASSERT_TRUE(mesh.rayIntersect(kDown, true, JtGeom::kFillFaceNormal, hit, 0.0f, kFar));
  EXPECT_TRUE(hit.wedge().normal().equals(Vec3(0, 0, 1), 1e-3f));

  const Maths::Rayf up(Vec3(0.25f, 0.25f, -5.0f), Vec3(0, 0, 1));
  hit = freshHit();
  EXPECT_FALSE(mesh.rayIntersect(up, true, 0, hit, 0.0f, kFar)) << "a back face is never hit";

  const JtTriangle t = mesh.triangle(0);
  struct Case {
    float tmin;
    bool hits;
  };
  const Case cases[] = {{5.0f - 0.00005f, true}, {5.0f + 0.00005f, true}, {5.0f + 0.0002f, false}};
  for (const Case& c : cases) {
    hit = freshHit();
    EXPECT_EQ(t.intersect(mesh.vertices(), kDown, 0, hit, c.tmin, kFar), c.hits) << c.tmin;
  }
  hit = freshHit();
  EXPECT_FALSE(t.intersect(mesh.vertices(), kDown, 0, hit, 0.0f, 4.9f)) << "beyond tmax";
  hit.dist(4.0f);
  EXPECT_FALSE(t.intersect(mesh.vertices(), kDown, 0, hit, 0.0f, kFar)) << "beyond the distance found so far";
}

TEST(MeshTree, ASharedEdgeIsHitAndTheNearerOfTwoTrianglesWins) {
  OpenMesh square;
  const unsigned int a = MeshShapes::cornerWedge(square, Vec3(0, 0, 0), Vec3(0, 0, 1), 0, 0);
  const unsigned int b = MeshShapes::cornerWedge(square, Vec3(1, 0, 0), Vec3(0, 0, 1), 0, 0);
  const unsigned int c = MeshShapes::cornerWedge(square, Vec3(1, 1, 0), Vec3(0, 0, 1), 0, 0);
  const unsigned int d = MeshShapes::cornerWedge(square, Vec3(0, 1, 0), Vec3(0, 0, 1), 0, 0);
  square.triangleAdd(a, b, c, 0);
  square.triangleAdd(a, c, d, 0);
  JtIntersection hit = freshHit();
  EXPECT_TRUE(square.rayIntersect(Maths::Rayf(Vec3(0.5f, 0.5f, 3.0f), Vec3(0, 0, -1)), true, 0, hit, 0.0f, kFar));

  for (bool nearerFirst : {true, false}) {
    OpenMesh stacked;
    addFloor(stacked, nearerFirst ? 2.0f : 1.0f, 1.0f);
    addFloor(stacked, nearerFirst ? 1.0f : 2.0f, 1.0f);
    hit = freshHit();
    ASSERT_TRUE(stacked.rayIntersect(kDown, true, 0, hit, 0.0f, kFar));
    EXPECT_FLOAT_EQ(hit.dist(), 3.0f);
    EXPECT_EQ(hit.index(), nearerFirst ? 0u : 1u);
  }
}

void expectSameAnswers(OpenMesh& mesh, unsigned int rays, unsigned int seed) {
  mesh.box();
  const Maths::Box3f box = mesh.box();
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  unsigned int hits = 0;
  for (unsigned int i = 0; i < rays; ++i) {
    const Vec3 from(unit(random) * 3.0f, unit(random) * 3.0f, unit(random) * 3.0f);
    const Vec3 target(unit(random) * box.max.x, unit(random) * box.max.y, unit(random) * box.max.z);
    Vec3 direction = target - from;
    direction.normalize();
    const Maths::Rayf ray(from, direction);
    JtIntersection tree = freshHit();
    JtIntersection brute = freshHit();
    const bool treeHit = mesh.rayIntersect(ray, true, JtGeom::kFillWedge, tree, 0.0f, kFar);
    const bool bruteHit = MeshShapes::bruteForce(mesh, mesh.vertices(), ray, JtGeom::kFillWedge, brute, 0.0f, kFar);
    ASSERT_EQ(treeHit, bruteHit) << "ray " << i;
    JtIntersection any = freshHit();
    ASSERT_EQ(mesh.rayIntersect(ray, false, 0, any, 0.0f, kFar), bruteHit) << "ray " << i;
    if (!treeHit) continue;
    ++hits;
    ASSERT_NEAR(tree.dist(), brute.dist(), 1e-4f) << "ray " << i;
    if (tree.index() != brute.index()) continue;  // two triangles met at one distance (an edge)
    EXPECT_TRUE(tree.wedge().normal().equals(brute.wedge().normal(), 1e-5f)) << "ray " << i;
    EXPECT_EQ(tree.wedge().texco().x, brute.wedge().texco().x) << "ray " << i;
  }
  EXPECT_GT(hits, rays / 10);
}

TEST(MeshTree, RaysThroughTheTreeAgreeWithATestOfEveryTriangle) {
  OpenMesh sphere;
  MeshShapes::addSphere(sphere, 20, 30, 1.5f);
  expectSameAnswers(sphere, 1500, 1);
  OpenMesh soup;
  MeshShapes::addSoup(soup, 2000, 3.0f, 0.2f, 2);
  expectSameAnswers(soup, 1500, 3);
  EXPECT_GT(soup.treeNodes().count(), 100u);
  for (unsigned int i = 0; i < soup.treeNodes().count(); ++i) {
    const JtPackedNode& node = soup.treeNodes()[i];
    if (node.leaf()) continue;
    EXPECT_EQ(node.child(1), node.child(0) + 1) << i;
    EXPECT_GT(node.child(0), i);
  }
}

// Queries read a flat copy of the triangles made with the tree: an edit after a query must reach the next one.
TEST(MeshTree, EditsAfterAQueryReachTheNextQuery) {
  OpenMesh mesh;
  addFloor(mesh, 0.0f, 1.0f);
  JtIntersection first = freshHit();
  ASSERT_TRUE(mesh.rayIntersect(kDown, true, 0, first, 0.0f, kFar));
  EXPECT_FLOAT_EQ(first.dist(), 5.0f);
  addFloor(mesh, 2.0f, 1.0f);
  JtIntersection raised = freshHit();
  ASSERT_TRUE(mesh.rayIntersect(kDown, true, 0, raised, 0.0f, kFar));
  EXPECT_FLOAT_EQ(raised.dist(), 3.0f);
  mesh.triangleDelete(1);
  mesh.triangleDelete(0);
  JtIntersection none = freshHit();
  EXPECT_FALSE(mesh.rayIntersect(kDown, true, 0, none, 0.0f, kFar));
  MeshShapes::addSoup(mesh, 300, 2.0f, 0.1f, 5);
  mesh.optimize();
  expectSameAnswers(mesh, 300, 9);
}

// Queries made under another maths engine than the one the mesh's ray index was made with walk the tree, with
// that engine's inverse square root, and still agree with every triangle tested alone.
TEST(MeshTree, QueriesUnderAnotherMathsEngineAgreeWithATestOfEveryTriangle) {
  OpenMesh soup;
  MeshShapes::addSoup(soup, 600, 3.0f, 0.2f, 11);
  expectSameAnswers(soup, 300, 4);
  JFastMaths::GenericMathsManager plain;
  JFastMaths::MathsManager* former = JFastMaths::MathsManager::exchange(&plain);
  expectSameAnswers(soup, 300, 5);
  JFastMaths::MathsManager::exchange(former);
  expectSameAnswers(soup, 300, 6);
}

TEST(MeshTree, ARayAlongASplitPlaneFindsTheTrianglesOnIt) {
  OpenMesh mesh;
  MeshShapes::addSoup(mesh, 400, 2.0f, 0.1f, 7);
  addFloor(mesh, -2.0f, 20.0f, -10.0f);
  mesh.box();
  // The first split on x: a ray straight down at that x lies in the split plane.
  const Utils::Vector<JtPackedNode>& nodes = mesh.treeNodes();
  unsigned int at = 0;
  while (!nodes[at].leaf() && nodes[at].axis() != 0) at = nodes[at].child(0);
  ASSERT_FALSE(nodes[at].leaf());
  const Maths::Rayf ray(Vec3(nodes[at].split(), -5.0f, 9.0f), Vec3(0, 0, -1));
  JtIntersection tree = freshHit();
  JtIntersection brute = freshHit();
  ASSERT_TRUE(MeshShapes::bruteForce(mesh, mesh.vertices(), ray, 0, brute, 0.0f, kFar));
  ASSERT_TRUE(mesh.rayIntersect(ray, true, 0, tree, 0.0f, kFar));
  EXPECT_EQ(tree.dist(), brute.dist());
}

// Squares of a grid whose triangles share their corners' wedges, as an exporter's meshes do.
void addGrid(JtMesh& mesh, unsigned int columns, unsigned int rows, const Vec3& at = Vec3(0, 0, 0)) {
  std::vector<unsigned int> wedges;
  for (unsigned int y = 0; y <= rows; ++y) {
    for (unsigned int x = 0; x <= columns; ++x) {
      const Vec3 p(0.1f * (static_cast<float>(x) - 0.5f * static_cast<float>(columns)),
                   0.1f * (static_cast<float>(y) - 0.5f * static_cast<float>(rows)), 0.05f * static_cast<float>((x + y) % 3));
      wedges.push_back(MeshShapes::cornerWedge(mesh, p + at, Vec3(0, 0, 1), 0.0f, 0.0f));
    }
  }
  for (unsigned int y = 0; y < rows; ++y) {
    for (unsigned int x = 0; x < columns; ++x) {
      const unsigned int corner = y * (columns + 1) + x, above = corner + columns + 1;
      mesh.triangleAdd(wedges[corner], wedges[corner + 1], wedges[above + 1], 0);
      mesh.triangleAdd(wedges[corner], wedges[above + 1], wedges[above], 0);
    }
  }
}

// Per group of four: a triangle with two corners at one point, one with its corners on a line and the same triangle
// twice more, spread along a diagonal.
void addDegenerateAndCoincident(JtMesh& mesh, unsigned int groups) {
  for (unsigned int i = 0; i < groups; ++i) {
    const float d = -1.0f + 0.033f * static_cast<float>(i);
    const Vec3 a(d, d, 0.5f * d), b(d + 0.2f, d, 0.5f * d), c(d, d + 0.15f, 0.5f * d + 0.1f);
    const unsigned int wa = MeshShapes::cornerWedge(mesh, a, Vec3(0, 0, 1), 0, 0);
    const unsigned int wb = MeshShapes::cornerWedge(mesh, b, Vec3(1, 0, 0), 1, 0);
    const unsigned int wc = MeshShapes::cornerWedge(mesh, c, Vec3(0, 1, 0), 0, 1);
    const unsigned int wm = MeshShapes::cornerWedge(mesh, (a + b) * 0.5f, Vec3(0, 0, 1), 0.5f, 0);
    const unsigned int wb2 = MeshShapes::cornerWedge(mesh, b, Vec3(0, 0, 1), 1, 1);
    mesh.triangleAdd(wa, wb, wb2, 0);
    mesh.triangleAdd(wa, wm, wb, 0);
    mesh.triangleAdd(wa, wb, wc, 0);
    mesh.triangleAdd(wa, wb, wc, 0);
  }
}

std::vector<uint32_t> treeWords(const JtPackedNode* nodes, size_t nodeCount, const uint16_t* leaves,
                                size_t leafCount) {
  std::vector<uint32_t> words;
  for (size_t i = 0; i < nodeCount; ++i) {
    words.push_back(nodes[i].word0);
    words.push_back(nodes[i].word1);
  }
  words.push_back(0xFFFFFFFFu);
  words.insert(words.end(), leaves, leaves + leafCount);
  return words;
}

std::vector<uint32_t> treeWords(const JtMesh& mesh) {
  return treeWords(mesh.treeNodes().data(), mesh.treeNodes().count(), mesh.treeLeaves().data(),
                   mesh.treeLeaves().count());
}

// The words of the tree that the literal build makes over the mesh as it stands.
std::vector<uint32_t> literalTreeWords(const JtMesh& mesh) {
  const LiteralMeshTree::Tree tree = LiteralMeshTree::Builder(mesh).build();
  return treeWords(tree.nodes.data(), tree.nodes.size(), tree.leaves.data(), tree.leaves.size());
}

const std::vector<void (*)(JtMesh&)>& treeShapes() {
  static const std::vector<void (*)(JtMesh&)> shapes = {
      [](JtMesh& mesh) { addGrid(mesh, 24, 16); },
      [](JtMesh& mesh) { MeshShapes::addSphere(mesh, 10, 16, 2.0f); },
      // Deletes leave the list out of slot order and holes for the reorder to close.
      [](JtMesh& mesh) {
        MeshShapes::addSoup(mesh, 400, 3.0f, 0.3f, 13);
        for (unsigned int i = 0; i < 40; ++i) mesh.triangleDelete((i * 37) % mesh.triangleCount());
      },
      // Floors that no split separates fill leaves of more than three slots.
      [](JtMesh& mesh) {
        for (unsigned int i = 0; i < 9; ++i) addFloor(mesh, 0.0f, 2.0f + 0.1f * static_cast<float>(i), -1.0f);
        MeshShapes::addSoup(mesh, 150, 2.0f, 0.1f, 17);
      },
      // Triangles without area (a corner twice, three corners on a line) and copies of one another.
      [](JtMesh& mesh) {
        MeshShapes::addSoup(mesh, 300, 2.0f, 0.2f, 19);
        addDegenerateAndCoincident(mesh, 60);
      },
  };
  return shapes;
}

// A mesh's tree is word for word the literal build's, for the triangles as they were added and again after
// the save's reorder, which renumbers the tree built before it in place of building a second one.
TEST(MeshTree, TheTreeIsTheLiteralBuildsAndASaveAfterItBuildsNoSecondTree) {
  for (size_t shape = 0; shape < treeShapes().size(); ++shape) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    OpenMesh mesh;
    treeShapes()[shape](mesh);
    mesh.box();
    EXPECT_EQ(treeWords(mesh), literalTreeWords(mesh));
    const uint64_t builds = JtMesh::treeBuilds();
    mesh.saving();
    EXPECT_EQ(JtMesh::treeBuilds(), builds);
    EXPECT_EQ(treeWords(mesh), literalTreeWords(mesh));
    expectSameAnswers(mesh, 200, 20 + static_cast<unsigned int>(shape));
  }
}

TEST(MeshTree, ASaveAfterAnEditBuildsTheTreeOnce) {
  OpenMesh mesh;
  addGrid(mesh, 10, 10);
  mesh.box();
  addFloor(mesh, 3.0f, 1.0f);
  const uint64_t builds = JtMesh::treeBuilds();
  mesh.saving();
  EXPECT_EQ(JtMesh::treeBuilds(), builds + 1);
  EXPECT_EQ(treeWords(mesh), literalTreeWords(mesh));
}

}  // namespace

namespace {

uint64_t fingerprint(const std::vector<uint32_t>& words) {
  uint64_t hash = 1469598103934665603ull;
  for (const uint32_t word : words) {
    for (unsigned int shift = 0; shift < 32; shift += 8) hash = (hash ^ (word >> shift & 0xFFu)) * 1099511628211ull;
  }
  return hash;
}

// The trees of these meshes as the databases written so far hold them: a database exported again from the same
// scene stores the same tree, word for word.
TEST(MeshTree, TreesAreTheOnesExportedDatabasesHold) {
  struct Case {
    void (*shape)(JtMesh&);
    size_t words;
    uint64_t fingerprint;
  };
  const Case cases[] = {
      {treeShapes()[0], 82235, 0x4430b4f64131ab20ull},
      {treeShapes()[1], 7695, 0xd6b470e94d3566daull},
      {treeShapes()[2], 2683, 0x5050e3d4d8770281ull},
      {treeShapes()[3], 4534, 0x85ab0290683260fdull},
      {treeShapes()[4], 9579, 0xfd9c6f81a4351dbdull},
      {[](JtMesh& mesh) { addGrid(mesh, 60, 30); }, 189802, 0xab74c4f1b6c9ba7aull},
      {[](JtMesh& mesh) { addGrid(mesh, 100, 50); }, 422673, 0xe57b86dbfbfe7c47ull},
      // A small grid far from the origin, where the quarter points round.
      {[](JtMesh& mesh) { addGrid(mesh, 30, 20, Vec3(1e5f, -3e4f, 7.0f)); }, 93671, 0x27e4604318ae2730ull},
      {[](JtMesh& mesh) { MeshShapes::addSoup(mesh, 5000, 6.0f, 0.5f, 23); }, 74273, 0xb45f22023b9daa20ull},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    OpenMesh mesh;
    cases[i].shape(mesh);
    mesh.box();
    const std::vector<uint32_t> words = treeWords(mesh);
    EXPECT_EQ(words.size(), cases[i].words);
    EXPECT_EQ(fingerprint(words), cases[i].fingerprint);
  }
}

}  // namespace
