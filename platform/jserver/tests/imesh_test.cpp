// Intersection meshes through their triangle iterator: corners and shaders read back as given, refused adds,
// and the same mesh read by a fresh process (from its stored tree).
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jserver/imesh.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using J::FullTriangleIterator;
using Vec3 = Maths::Vec3<float>;

// Builds a small tent of four triangles in an intersection mesh and checks what the triangle
// iterator gives back. The table of corners feeds both sides: buildTent() adds the triangles,
// describe() turns what is read into text lines, and expectedTent() makes the same lines straight
// from the table. The fixture gives each test a database, two shaders and an empty mesh. The last
// test releases its handles and starts a child process, which learns the database path from this
// environment variable.
const char* const kChildDatabase = "JSERVER_IMESH_TEST_DATABASE";

// A tent: two slanted roof triangles with the first shader, a floor of two with the second.
const float kTent[4][3][3] = {{{0, 0, 0}, {0, 1, 1}, {2, 1, 1}},
                              {{0, 0, 2}, {2, 0, 2}, {2, 1, 1}},
                              {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}},
                              {{0, 0, 0}, {2, 0, 2}, {0, 0, 2}}};

Vec3 corner(unsigned int triangle, unsigned int c) {
  return Vec3(kTent[triangle][c][0], kTent[triangle][c][1], kTent[triangle][c][2]);
}

// Needs a mesh without triangles: add() returns the new triangle's index, which is expected to
// equal t. Triangles 0 and 1 get the roof shader, 2 and 3 the floor.
void buildTent(const J::IntersectionMesh& mesh, const J::Shader& roof, const J::Shader& floor) {
  FullTriangleIterator triangles = mesh.triangles();
  for (unsigned int t = 0; t < 4; ++t) {
    EXPECT_EQ(triangles.add(corner(t, 0), corner(t, 1), corner(t, 2), t < 2 ? roof : floor), t);
  }
}

// A position in thousandths, so that the rounding of the stored records (and its signed zeros) drops out.
std::string text(const Vec3& p) {
  char line[64];
  // A coordinate read back as 0.9999 gives 999.9 and rounds to 1000, just as an exact 1 does; a
  // larger error such as 0.998 prints 998 and fails the comparison.
  snprintf(line, sizeof line, "%ld,%ld,%ld", lroundf(p.x * 1000.0f), lroundf(p.y * 1000.0f),
           lroundf(p.z * 1000.0f));
  return line;
}

// What a mesh reads back as, a line per triangle: its index, shader name and corners in thousandths.
std::vector<std::string> describe(const J::IntersectionMesh& mesh) {
  std::vector<std::string> lines;
  // The iterator turns invalid after the last triangle, so an empty mesh gives an empty list.
  for (FullTriangleIterator t = mesh.triangles(); t.valid(); t.next()) {
    Vec3 c[3];
    EXPECT_TRUE(t.getCoordinates(c[0], c[1], c[2]));
    lines.push_back(std::to_string(t.index()) + " " + std::string(t.shader().name()) + ": " + text(c[0]) + " | " + text(c[1]) +
                    " | " + text(c[2]));
  }
  return lines;
}

std::vector<std::string> expectedTent() {
  std::vector<std::string> lines;
  for (unsigned int t = 0; t < 4; ++t) {
    // Must keep the exact format of describe(). Triangle 0 becomes "0 roof: 0,0,0 | 0,1000,1000 |
    // 2000,1000,1000".
    lines.push_back(std::to_string(t) + (t < 2 ? " roof: " : " floor: ") + text(corner(t, 0)) + " | " +
                    text(corner(t, 1)) + " | " + text(corner(t, 2)));
  }
  return lines;
}

class IntersectionMeshTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("imesh.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
    roof_ = J::Shader::create("roof", J::TextureEffect(), database_);
    floor_ = J::Shader::create("floor", J::TextureEffect(), database_);
    mesh_ = J::IntersectionMesh::create("tent", database_);
    // A fatal failure here keeps the test body from running on invalid handles.
    ASSERT_TRUE(roof_.valid() && floor_.valid() && mesh_.valid());
  }

  Database database_;
  J::Shader roof_;
  J::Shader floor_;
  J::IntersectionMesh mesh_;
};

TEST_F(IntersectionMeshTest, TrianglesReadBackWithTheirCornersAndShaders) {
  buildTent(mesh_, roof_, floor_);
  EXPECT_EQ(mesh_.triangleCount(), 4u);
  EXPECT_EQ(describe(mesh_), expectedTent());
  FullTriangleIterator triangles = mesh_.triangles();
  EXPECT_TRUE(triangles.shader() == roof_);
  // Four steps from triangle 0 lead one past triangle 3, the last one.
  for (unsigned int t = 0; t < 4; ++t) triangles.next();
  EXPECT_FALSE(triangles.valid());
  EXPECT_EQ(triangles.index(), FullTriangleIterator::kRefused);
  // Sevens occur nowhere in the tent, so a refused read that still wrote to the first corner would
  // show.
  Vec3 untouched[3] = {Vec3(7, 7, 7), Vec3(7, 7, 7), Vec3(7, 7, 7)};
  EXPECT_FALSE(triangles.getCoordinates(untouched[0], untouched[1], untouched[2]));
  EXPECT_EQ(text(untouched[0]), "7000,7000,7000");
  EXPECT_FALSE(triangles.shader().valid());
  // A run-out iterator can be used again: reset() takes it back to the first triangle.
  triangles.reset();
  EXPECT_EQ(triangles.index(), 0u);
}

TEST_F(IntersectionMeshTest, AnIteratorListsTheTrianglesItAdds) {
  FullTriangleIterator triangles = mesh_.triangles();
  // On an empty mesh the iterator starts invalid; the add below makes it stand on the new triangle
  // without a reset.
  EXPECT_FALSE(triangles.valid());
  EXPECT_EQ(triangles.add(corner(0, 0), corner(0, 1), corner(0, 2), roof_), 0u);
  EXPECT_TRUE(triangles.valid());
  EXPECT_EQ(triangles.index(), 0u);
}

TEST_F(IntersectionMeshTest, AddsOnAnInvalidOrFullMeshAreRefused) {
  EXPECT_EQ(J::IntersectionMesh().triangles().add(corner(0, 0), corner(0, 1), corner(0, 2), roof_),
            FullTriangleIterator::kRefused);
  EXPECT_EQ(J::IntersectionMesh().triangleCount(), 0u);

  FullTriangleIterator triangles = mesh_.triangles();
  // Fills the mesh to its limit of 0x4000 (16384) triangles, laid out as a grid of 128 by 128.
  // Triangle 300 lands at x = 300 % 128 = 44 and z = 300 / 128 = 2.
  for (unsigned int t = 0; t < 0x4000; ++t) {
    const Vec3 offset(static_cast<float>(t % 128), 0.0f, static_cast<float>(t / 128));
    ASSERT_EQ(triangles.add(offset, offset + Vec3(0, 0, 1), offset + Vec3(1, 0, 0), floor_), t);
  }
  EXPECT_EQ(triangles.add(corner(0, 0), corner(0, 1), corner(0, 2), roof_), FullTriangleIterator::kRefused);
  EXPECT_EQ(mesh_.triangleCount(), 0x4000u);
}

TEST_F(IntersectionMeshTest, AFreshProcessReadsTheSameTriangles) {
  buildTent(mesh_, roof_, floor_);
  // This test makes no save() call, so the triangles must have reached the file by the time these
  // handles are let go and the child opens it.
  database_ = Database();
  roof_ = floor_ = J::Shader();
  mesh_ = J::IntersectionMesh();
  EXPECT_EQ(JkitTesting::runTestsInChild("IntersectionMeshChild.*", {std::string(kChildDatabase) + "=" +
                                                                     file("imesh.j")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a child process.
TEST(IntersectionMeshChild, TheTentReadsBackAsBuilt) {
  const char* path = getenv(kChildDatabase);
  // In an ordinary run of the suite the variable is unset and the test skips itself.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  J::IntersectionMesh stored = J::IntersectionMesh::find("tent", database);
  ASSERT_TRUE(stored.valid());
  EXPECT_EQ(stored.triangleCount(), 4u);
  EXPECT_EQ(describe(stored), expectedTent());
}

}  // namespace
