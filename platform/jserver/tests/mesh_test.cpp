// Meshes through their iterators: positions and wedges shared within the tolerance, the engine's indices that
// come back, refused adds, shaders of triangles, and the same mesh read by a fresh process.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jserver/mesh.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using J::MeshIterator;

// Names the environment variable that carries the path of the saved database to the child process.
// An ordinary run leaves it unset, and the child's test then skips itself.
const char* const kChildDatabase = "JSERVER_MESH_TEST_DATABASE";

struct Corner {
  float x, y, z;
};

// The eight corners of a unit cube, each face naming its own four (so corners repeat).
const Corner kCube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The rows go in opposite pairs: z = 0 and 1, y = 0 and 1, x = 0 and 1. Each row runs
// counter-clockwise seen from outside. Face 0 starts 0, 3, 2, with edges (0,1,0) and (1,1,0) from
// corner 0, and their cross product is (0,0,-1), the first row of kNormals. Reordering one table
// means reordering the other.
const unsigned int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

// Builds the cube through the iterators: faces 0-2 with the first shader, 3-5 with the second. Positions are
// given off by less than the tolerance the second time they come, colours differ per face.
void buildCube(const J::Mesh& mesh, const J::Shader& first, const J::Shader& second) {
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  J::TriangleIterator triangles = mesh.triangles();
  for (unsigned int face = 0; face < 6; ++face) {
    unsigned int corners[4];
    for (unsigned int i = 0; i < 4; ++i) {
      const Corner& c = kCube[kFaces[face][i]];
      // Odd faces move x up and z down by 0.0004. Corner 6 lies on the odd faces 1, 3 and 5 alone,
      // so it is never given exactly: it comes as (1.0004, 1, 0.9996) all three times. Corner 0
      // lies on even faces and is never moved.
      const float wobble = face % 2 ? 0.0004f : 0.0f;
      // add() returns the index of a vertex within the tolerance if there is one, which is how the
      // three faces at a corner come to share it.
      const unsigned int vertex = vertices.add(Maths::Vec3<float>(c.x + wobble, c.y, c.z - wobble));
      // The index from wedges.add() is kept, because triangles name wedges and not vertices.
      // Texture coordinates go round the face as (0,0), (1,0), (1,1), (0,1).
      corners[i] = wedges.add(vertex, Maths::Color4b(0xFF000000u | face),
                              Maths::Vec3<float>(kNormals[face][0], kNormals[face][1], kNormals[face][2]),
                              Maths::Vec2<float>(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f));
    }
    const J::Shader& shader = face < 3 ? first : second;
    // The face is cut along the diagonal from its first to its third corner. Both halves keep the
    // winding of the face, and the triangles of face n get the indices 2n and 2n + 1.
    triangles.add(corners[0], corners[1], corners[2], shader);
    triangles.add(corners[0], corners[2], corners[3], shader);
  }
}

// What a built cube reads back as, the indices translated to corners, normals and shader names.
std::vector<std::string> describe(const J::Mesh& mesh) {
  std::vector<std::string> lines;
  // One slot for each 16-bit index, so an index from the mesh can be used directly. Slot 0 stays
  // empty, since vertex and wedge indices start at 1.
  std::vector<std::string> positions(0x10000);
  // The three passes depend on this order: wedges look up the positions filled here, and triangles
  // look up the corners filled by the wedges.
  for (J::VertexIterator v = mesh.vertices(); v.valid(); v.next()) {
    const Maths::Vec3<float> p = v.vertex();
    positions[v.index()] = std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
  }
  std::vector<std::string> corners(0x10000);
  for (J::WedgeIterator w = mesh.wedges(); w.valid(); w.next()) {
    const Maths::Vec3<float> n = w.normal();
    corners[w.index()] = positions[w.vertex()] + " n" + std::to_string(n.x) + "," + std::to_string(n.y) + "," +
                         std::to_string(n.z) + " t" + std::to_string(w.texco().x) + "," +
                         std::to_string(w.texco().y) + " c" + std::to_string(static_cast<unsigned int>(w.color()));
  }
  for (J::TriangleIterator t = mesh.triangles(); t.valid(); t.next()) {
    // Corners are written out in full, so two meshes compare equal by what they hold even if their
    // indices were handed out differently. The order of the triangles and of the corners within
    // each still counts.
    lines.push_back(std::string(t.shader().name()) + ": " + corners[t.wedge(0)] + " | " + corners[t.wedge(1)] +
                    " | " + corners[t.wedge(2)]);
  }
  return lines;
}

// Takes the temporary iterator that vertices(), wedges() or triangles() returns and walks it to
// its end, so counting moves no iterator that a test still uses.
unsigned int countOf(MeshIterator&& entries) {
  unsigned int count = 0;
  for (; entries.valid(); entries.next()) ++count;
  return count;
}

// Gives each test an empty mesh and two shaders in a writable database. A failed ASSERT in SetUp
// keeps the test body from running on invalid handles.
class MeshTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("mesh.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    red_ = J::Shader::create("red", J::TextureEffect(), database_);
    blue_ = J::Shader::create("blue", J::TextureEffect(), database_);
    mesh_ = J::Mesh::create("cube", database_);
    ASSERT_TRUE(red_.valid() && blue_.valid() && mesh_.valid());
  }

  Database database_;
  J::Shader red_;
  J::Shader blue_;
  J::Mesh mesh_;
};

// The cube gives 6 x 4 = 24 positions, of which 8 are kept, and 6 x 2 = 12 triangles.
TEST_F(MeshTest, ACubeBuiltThroughTheIteratorsSharesItsCornersAndReadsBack) {
  buildCube(mesh_, red_, blue_);
  EXPECT_EQ(countOf(mesh_.vertices()), 8u);
  // Each face's wedges differ from the other faces' by normal; equal ones within a face are not given.
  EXPECT_EQ(countOf(mesh_.wedges()), 24u);
  EXPECT_EQ(countOf(mesh_.triangles()), 12u);

  std::vector<std::string> lines = describe(mesh_);
  ASSERT_EQ(lines.size(), 12u);
  // The first triangle of face 0 uses corners 0, 3 and 2. Its colour 0xFF000000 is printed in
  // decimal as 4278190080.
  EXPECT_EQ(lines[0], "red: 0.000000,0.000000,0.000000 n0.000000,0.000000,-1.000000 t0.000000,0.000000 c4278190080 | "
                      "0.000000,1.000000,0.000000 n0.000000,0.000000,-1.000000 t1.000000,0.000000 c4278190080 | "
                      "1.000000,1.000000,0.000000 n0.000000,0.000000,-1.000000 t1.000000,1.000000 c4278190080");
  EXPECT_EQ(lines[11].substr(0, 6), "blue: ");
  J::TriangleIterator triangles = mesh_.triangles();
  // Triangles count from 0, unlike vertices and wedges, whose index 0 stands for none.
  EXPECT_EQ(triangles.index(), 0u);
  EXPECT_TRUE(triangles.shader() == red_);
}

TEST_F(MeshTest, EqualEntriesGiveTheIndexThereAndTheIteratorListsThemOnce) {
  J::VertexIterator vertices = mesh_.vertices();
  const unsigned int a = vertices.add(Maths::Vec3<float>(1.0f, 2.0f, 3.0f));
  // Off by 0.0004 on two axes is still the same vertex, while 0.01 on one axis, just below, makes
  // a new one.
  EXPECT_EQ(vertices.add(Maths::Vec3<float>(1.0004f, 2.0f, 2.9996f)), a);
  const unsigned int b = vertices.add(Maths::Vec3<float>(1.01f, 2.0f, 3.0f));
  EXPECT_NE(b, a);
  J::WedgeIterator wedges = mesh_.wedges();
  const Maths::Vec3<float> up(0.0f, 1.0f, 0.0f);
  const Maths::Vec2<float> origin(0.0f, 0.0f);
  const unsigned int w = wedges.add(a, Maths::Color4b(0xFFFFFFFFu), up, origin);
  // The colour plays no part in comparing wedges: vertex, normal and texture coordinates agree, so
  // the wedge already there is returned.
  EXPECT_EQ(wedges.add(a, Maths::Color4b(0xFF0000FFu), up, origin), w);
  EXPECT_NE(wedges.add(b, Maths::Color4b(0xFFFFFFFFu), up, origin), w);

  std::vector<unsigned int> listed;
  // The iterator was made while the mesh was empty, and still it lists what was added since.
  for (; vertices.valid(); vertices.next()) listed.push_back(vertices.index());
  EXPECT_EQ(listed, (std::vector<unsigned int>{a, b}));
  EXPECT_EQ(countOf(mesh_.wedges()), 2u);
  // Past the end index() gives kRefused, so a caller must ask valid() before using it as an index.
  // reset() goes back to the first entry.
  EXPECT_EQ(vertices.index(), MeshIterator::kRefused);
  vertices.reset();
  EXPECT_EQ(vertices.index(), a);
}

TEST_F(MeshTest, AddsThatWouldBreakTheMeshAreRefused) {
  J::VertexIterator vertices = mesh_.vertices();
  const unsigned int v = vertices.add(Maths::Vec3<float>(0.5f, 0.5f, 0.5f));
  const unsigned int u = vertices.add(Maths::Vec3<float>(1.5f, 0.5f, 0.5f));
  J::WedgeIterator wedges = mesh_.wedges();
  const Maths::Vec3<float> up(0.0f, 1.0f, 0.0f);
  const Maths::Color4b white(0xFFFFFFFFu);
  const unsigned int w0 = wedges.add(v, white, up, Maths::Vec2<float>(0.0f, 0.0f));
  const unsigned int w1 = wedges.add(u, white, up, Maths::Vec2<float>(1.0f, 0.0f));
  // Shares its vertex with w1 and differs in the texture coordinates alone. A triangle of w0, w1
  // and w2 is therefore without area, yet it is accepted below: the check for equal wedges goes by
  // wedge index, not by position.
  const unsigned int w2 = wedges.add(u, white, up, Maths::Vec2<float>(1.0f, 1.0f));
  // The adds run while this table is being filled, all before the first check. The counts after
  // the loop then show that none of them left an entry behind.
  struct Case {
    const char* what;
    unsigned int result;
  } cases[] = {
      {"wedge of the null vertex", wedges.add(0, white, up, Maths::Vec2<float>(0.0f, 0.0f))},
      {"wedge of a vertex beyond the table", wedges.add(99, white, up, Maths::Vec2<float>(0.0f, 0.0f))},
      {"triangle with two equal wedges", mesh_.triangles().add(w0, w1, w1, red_)},
      {"triangle of the null wedge", mesh_.triangles().add(0, w1, w2, red_)},
      {"triangle of a wedge beyond the table", mesh_.triangles().add(w0, w1, 77, red_)},
      {"triangle on an invalid mesh", J::Mesh().triangles().add(w0, w1, w2, red_)},
      {"vertex on an invalid mesh", J::Mesh().vertices().add(Maths::Vec3<float>(0.0f, 0.0f, 0.0f))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, MeshIterator::kRefused) << c.what;
  EXPECT_EQ(countOf(mesh_.triangles()), 0u);
  // An invalid shader is no reason to refuse. The triangle gets index 0, the first one, and its
  // shader reads back as invalid.
  EXPECT_EQ(mesh_.triangles().add(w0, w1, w2, J::Shader()), 0u);
  EXPECT_FALSE(mesh_.triangles().shader().valid());
  EXPECT_EQ(countOf(mesh_.wedges()), 3u);
}

// The limit is on different shaders in one mesh, not on triangles: 256 fit, and triangles of those
// 256 can still be added afterwards.
TEST_F(MeshTest, A257thShaderIsRefusedAndTheShadersThereStayUsable) {
  J::VertexIterator vertices = mesh_.vertices();
  J::WedgeIterator wedges = mesh_.wedges();
  J::TriangleIterator triangles = mesh_.triangles();
  const Maths::Vec3<float> up(0.0f, 1.0f, 0.0f);
  const Maths::Color4b white(0xFFFFFFFFu);
  unsigned int corner[3];
  for (unsigned int i = 0; i < 3; ++i) {
    corner[i] = wedges.add(vertices.add(Maths::Vec3<float>(float(i), float(i % 2), 0.0f)), white, up,
                           Maths::Vec2<float>(0.0f, 0.0f));
  }
  std::vector<J::Shader> shaders;
  for (unsigned int i = 0; i < 257; ++i) {
    shaders.push_back(J::Shader::create(("s" + std::to_string(i)).c_str(), J::TextureEffect(), database_));
    ASSERT_TRUE(shaders.back().valid());
  }
  // The same three wedges are used each time. Triangles are not merged as vertices and wedges are,
  // so each add gives the next index.
  for (unsigned int i = 0; i < 256; ++i) ASSERT_EQ(triangles.add(corner[0], corner[1], corner[2], shaders[i]), i);
  EXPECT_EQ(triangles.add(corner[0], corner[1], corner[2], shaders[256]), MeshIterator::kRefused);
  // Index 256 follows directly on 255, so the refused add used up no index.
  EXPECT_EQ(triangles.add(corner[0], corner[1], corner[2], shaders[255]), 256u);
  unsigned int last = 0;
  for (triangles.reset(); triangles.valid(); triangles.next()) last = triangles.index();
  EXPECT_EQ(last, 256u);
  triangles.reset();
  // From triangle 0, 254 steps lead to triangle 254, which was added with shaders[254].
  for (unsigned int i = 0; i < 254; ++i) triangles.next();
  EXPECT_TRUE(triangles.shader() == shaders[254]);
}

TEST_F(MeshTest, AFullVertexTableTakesNoMoreVertices) {
  J::VertexIterator vertices = mesh_.vertices();
  // Index 0 is never given out, so 0xFFFF = 65535 vertices fill the table. They lie a whole unit
  // apart, far beyond the tolerance, so none is merged.
  for (unsigned int i = 1; i < 0x10000; ++i) ASSERT_EQ(vertices.add(Maths::Vec3<float>(float(i), 0.0f, 0.0f)), i);
  // Matches no vertex there, so it would need an entry of its own.
  EXPECT_EQ(vertices.add(Maths::Vec3<float>(0.0f, 5.0f, 0.0f)), MeshIterator::kRefused);
  // The highest vertex index must still be usable by a wedge, here the first of its table and so
  // number 1.
  const unsigned int last = mesh_.wedges().add(0xFFFF, Maths::Color4b(0xFFFFFFFFu), Maths::Vec3<float>(0, 1, 0),
                                               Maths::Vec2<float>(0, 0));
  EXPECT_EQ(last, 1u);
  EXPECT_EQ(mesh_.wedges().vertex(), 0xFFFFu);
}

TEST_F(MeshTest, AFreshProcessReadsTheSameVerticesWedgesAndTriangles) {
  buildCube(mesh_, red_, blue_);
  // Nothing is saved explicitly: letting go of every handle the fixture holds has to be enough for
  // the child to find the cube in the file.
  database_ = Database();
  red_ = blue_ = J::Shader();
  mesh_ = J::Mesh();
  EXPECT_EQ(JkitTesting::runTestsInChild("MeshChild.*", {std::string(kChildDatabase) + "=" + file("mesh.j")}), 0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(MeshChild, TheCubeReadsBackAsBuilt) {
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  J::Mesh stored = J::Mesh::find("cube", database);
  ASSERT_TRUE(stored.valid());

  // With no database open for writing, an unnamed mesh lives in memory only.
  J::Mesh rebuilt = J::Mesh::create(nullptr);
  ASSERT_TRUE(rebuilt.valid());
  // Repeats the parent's calls in the same order, so the stored mesh is compared with a new one
  // and no expected text has to be kept here.
  buildCube(rebuilt, J::Shader::find("red", database), J::Shader::find("blue", database));
  EXPECT_EQ(describe(stored), describe(rebuilt));
  // Two empty meshes would compare equal as well, so the size is checked too.
  EXPECT_EQ(describe(stored).size(), 12u);
}

}  // namespace

namespace {

// Gives one position per wedge, so a vertex shared by several wedges comes several times.
std::vector<Maths::Vec3<float>> cornersOf(const J::Mesh& mesh) {
  std::vector<Maths::Vec3<float>> corners;
  J::VertexIterator vertices = mesh.vertices();
  for (J::WedgeIterator wedges = mesh.wedges(); wedges.valid(); wedges.next()) {
    // The empty loop searches for the vertex of the wedge and leaves the iterator standing on it.
    // The reset is needed because a later wedge may name an earlier vertex.
    for (vertices.reset(); vertices.valid() && vertices.index() != wedges.vertex(); vertices.next()) {
    }
    corners.push_back(vertices.vertex());
  }
  return corners;
}

}  // namespace

TEST_F(MeshTest, MarkerBoxesAndRodsAreTwelveTrianglesOfTheShaderOnTheirShape) {
  // Centred on the origin, so each coordinate of each corner is 0.01 or -0.01 and the absolute
  // value is enough to check.
  const Maths::Box3f box(Maths::Vec3<float>(-0.01f, -0.01f, -0.01f), Maths::Vec3<float>(0.01f, 0.01f, 0.01f));
  // addBox and addRod return 0 for success, not the index of a triangle.
  ASSERT_EQ(mesh_.addBox(box, red_), 0u);
  EXPECT_EQ(mesh_.triangleCount(), 12u);
  for (J::TriangleIterator t = mesh_.triangles(); t.valid(); t.next()) EXPECT_TRUE(t.shader() == red_);
  for (const Maths::Vec3<float>& corner : cornersOf(mesh_)) {
    for (const float coordinate : {corner.x, corner.y, corner.z}) EXPECT_FLOAT_EQ(std::fabs(coordinate), 0.01f);
  }

  J::Mesh rod = J::Mesh::create("rod", database_);
  const Maths::Vec3<float> from(0.0f, 0.0f, 0.0f), to(0.0f, 0.0f, 2.0f);
  ASSERT_EQ(rod.addRod(from, to, 0.003f, blue_), 0u);
  EXPECT_EQ(rod.triangleCount(), 12u);
  EXPECT_TRUE(rod.triangles().shader() == blue_);
  // Every corner lies at an end, at the radius's distance from the line on both sideways axes.
  for (const Maths::Vec3<float>& corner : cornersOf(rod)) {
    EXPECT_TRUE(corner.z == 0.0f || corner.z == 2.0f) << corner.z;
    EXPECT_NEAR(std::fabs(corner.x), 0.003f, 1e-6f);
    EXPECT_NEAR(std::fabs(corner.y), 0.003f, 1e-6f);
  }
}

TEST_F(MeshTest, MarkersThatCannotBeBuiltAreRefusedAndAddNothing) {
  const Maths::Box3f box(Maths::Vec3<float>(0.0f, 0.0f, 0.0f), Maths::Vec3<float>(1.0f, 1.0f, 1.0f));
  const Maths::Vec3<float> at(1.0f, 2.0f, 3.0f);
  EXPECT_NE(J::Mesh().addBox(box, red_), 0u);
  EXPECT_NE(J::Mesh().addRod(at, Maths::Vec3<float>(0.0f, 0.0f, 0.0f), 0.1f, red_), 0u);
  EXPECT_NE(mesh_.addRod(at, at, 0.1f, red_), 0u) << "a rod without length has no direction";
  // A mesh that holds 256 shaders takes a marker of one of them but not of a new one.
  J::VertexIterator vertices = mesh_.vertices();
  J::WedgeIterator wedges = mesh_.wedges();
  unsigned int corner[3];
  for (unsigned int i = 0; i < 3; ++i) {
    corner[i] = wedges.add(vertices.add(Maths::Vec3<float>(float(i), float(i % 2), 5.0f)),
                           Maths::Color4b(0xFFFFFFFFu), Maths::Vec3<float>(0, 1, 0), Maths::Vec2<float>(0, 0));
  }
  for (unsigned int i = 0; i < 256; ++i) {
    const J::Shader shader = J::Shader::create(("m" + std::to_string(i)).c_str(), J::TextureEffect(), database_);
    ASSERT_NE(mesh_.triangles().add(corner[0], corner[1], corner[2], shader), MeshIterator::kRefused);
  }
  // red_ is not among the shaders m0 to m255, so the box would bring in a 257th. The count stays
  // at 256, which shows that not even some of its triangles were added.
  EXPECT_NE(mesh_.addBox(box, red_), 0u);
  EXPECT_EQ(mesh_.triangleCount(), 256u);
  EXPECT_EQ(mesh_.addBox(box, J::Shader::find("m7", database_)), 0u);
  // The 256 triangles from the loop and the 12 of the box.
  EXPECT_EQ(mesh_.triangleCount(), 268u);
}
