// Marker geometry on fresh engine meshes (entry counts and wedge orders of triangles and quads, the cage's rods
// against their edges, ring segments on each axis, rings of no and of one segment, the tetrahedron's outward
// faces), the marker shader cache, and the boxes of a small scene of a real database with stored, in-memory,
// invisible, intersectable-only and box-less instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "helpers_test_support.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/object_iterator.h"

namespace {

using JEditor::VisHelpers;
using Vec3 = Maths::Vec3<float>;

// Each call makes a new unnamed mesh in the transient database, so the counts a test reads start
// at zero and nothing has to be removed afterwards.
J::Mesh freshMesh() { return J::Mesh::create(nullptr, J::Database::transient()); }

// Opaque green. The geometry tests only need some shader to attach and never look at its colour.
J::Shader marker() { return VisHelpers::uniformShader(0xff00ff00u); }

VisHelpers::Points pointsOf(std::initializer_list<Vec3> corners) {
  VisHelpers::Points points;
  for (const Vec3& p : corners) points.add(p);
  return points;
}

// The position and the normal of each corner of triangle t.
struct CornerRead {
  Vec3 position;
  Vec3 normal;
};

// Flattens the mesh in three passes, because a triangle refers to wedges and a wedge to a vertex:
// positions by vertex index, then wedges with their position resolved, then three wedges per
// triangle. The tables have 65536 entries, so every index must be below that. Triangles keep the
// iterator's order, which the tests compare against.
std::vector<std::vector<CornerRead>> trianglesOf(const J::Mesh& mesh) {
  std::vector<Vec3> positions(65536);
  for (J::VertexIterator v = mesh.vertices(); v.valid(); v.next()) positions[v.index()] = v.vertex();
  std::vector<CornerRead> wedges(65536);
  for (J::WedgeIterator w = mesh.wedges(); w.valid(); w.next()) wedges[w.index()] = {positions[w.vertex()], w.normal()};
  std::vector<std::vector<CornerRead>> triangles;
  for (J::TriangleIterator t = mesh.triangles(); t.valid(); t.next()) {
    triangles.push_back({wedges[t.wedge(0)], wedges[t.wedge(1)], wedges[t.wedge(2)]});
  }
  return triangles;
}

bool same(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Projects p on the line and clamps the parameter to 0..1, so that a point beyond an end is
// measured to that end. For a segment from x = 0 to x = 4, a point at x = 6 on the same line gives
// t = 1.5, clamped to 1, and a distance of 2. The two ends must differ, as the squared length is
// the divisor.
float distanceToSegment(const Vec3& p, const Vec3& from, const Vec3& to) {
  const Vec3 d = to - from;
  const float t = std::clamp(Maths::dot(p - from, d) / Maths::dot(d, d), 0.0f, 1.0f);
  const Vec3 off = p - (from + d * t);
  return std::sqrt(Maths::dot(off, off));
}

TEST(VisHelpersTest, TrianglesAndQuadsAddTheirEntriesInOrder) {
  const Vec3 n(0.0f, 0.0f, 1.0f);
  const VisHelpers::Points tri = pointsOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const VisHelpers::Points quad = pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // The wedge count is twice the point count even for a single-sided shape, one wedge with n and
  // one with -n per point. Only the number of triangles depends on doubleSided.
  const struct {
    bool quad;
    bool doubleSided;
    unsigned int vertices, wedges, triangles;
  } cases[] = {{false, false, 3, 6, 1}, {false, true, 3, 6, 2}, {true, false, 4, 8, 2}, {true, true, 4, 8, 4}};
  for (const auto& c : cases) {
    J::Mesh mesh = freshMesh();
    if (c.quad) {
      VisHelpers::addQuad(mesh, quad, n, marker(), c.doubleSided);
    } else {
      VisHelpers::addTri(mesh, tri, n, marker(), c.doubleSided);
    }
    EXPECT_EQ(mesh.vertexCount(), c.vertices) << c.quad << c.doubleSided;
    EXPECT_EQ(mesh.wedgeCount(), c.wedges) << c.quad << c.doubleSided;
    // This has to stop the test on a mismatch, since the loop below indexes the triangles read by
    // the expected list, which has the same length as c.triangles in each of the four cases.
    ASSERT_EQ(mesh.triangleCount(), c.triangles) << c.quad << c.doubleSided;
    const auto read = trianglesOf(mesh);
    const VisHelpers::Points& p = c.quad ? quad : tri;
    // Front (w1+, w2+, w0+), then for a quad (w2+, w3+, w0+); backs (w0-, w2-, w1-), or (w2-, w1-, w3-) and
    // (w1-, w0-, w3-).
    std::vector<std::vector<unsigned int>> corners = {{1, 2, 0}};
    if (c.quad) corners.push_back({2, 3, 0});
    // Taken before the backs are appended, so that the index tells the sides apart: for a
    // double-sided quad it is 2, triangles 0 and 1 must have the normal n, and 2 and 3 must have
    // -n.
    const size_t fronts = corners.size();
    if (c.doubleSided && !c.quad) corners.push_back({0, 2, 1});
    if (c.doubleSided && c.quad) corners.insert(corners.end(), {{2, 1, 3}, {1, 0, 3}});
    for (size_t t = 0; t < corners.size(); ++t) {
      const Vec3 normal = t < fronts ? n : -n;
      for (unsigned int k = 0; k < 3; ++k) {
        EXPECT_TRUE(same(read[t][k].position, p[corners[t][k]])) << "triangle " << t << " corner " << k;
        EXPECT_TRUE(same(read[t][k].normal, normal)) << "triangle " << t << " corner " << k;
      }
    }
  }
}

TEST(VisHelpersTest, TheCagesRodsLieAlongTheBoxsEdges) {
  // The sides are 4, 4 and 3 long and no corner lies at the origin, so mixed-up axes or a missing
  // offset would move a rod away from its expected place.
  const Maths::Box3f box(-1.0f, 0.0f, 2.0f, 3.0f, 4.0f, 5.0f);
  for (float r : {0.0f, 0.25f}) {
    const Vec3 lo = box.min, hi = box.max;
    // The axis of each rod is shifted by +r on the two axes across its direction, at the low and
    // the high side alike. With r = 0.25 the first one runs from (-1, 0.25, 2.25) to (3, 0.25,
    // 2.25). With r = 0 the axes are the box's edges themselves.
    const Vec3 rods[12][2] = {
        {{lo.x, lo.y + r, lo.z + r}, {hi.x, lo.y + r, lo.z + r}}, {{lo.x + r, lo.y + r, lo.z}, {lo.x + r, lo.y + r, hi.z}},
        {{lo.x, lo.y + r, hi.z + r}, {hi.x, lo.y + r, hi.z + r}}, {{hi.x + r, lo.y + r, lo.z}, {hi.x + r, lo.y + r, hi.z}},
        {{lo.x + r, lo.y, lo.z + r}, {lo.x + r, hi.y, lo.z + r}}, {{hi.x + r, lo.y, lo.z + r}, {hi.x + r, hi.y, lo.z + r}},
        {{hi.x + r, lo.y, hi.z + r}, {hi.x + r, hi.y, hi.z + r}}, {{lo.x + r, lo.y, hi.z + r}, {lo.x + r, hi.y, hi.z + r}},
        {{lo.x, hi.y + r, lo.z + r}, {hi.x, hi.y + r, lo.z + r}}, {{lo.x + r, hi.y + r, lo.z}, {lo.x + r, hi.y + r, hi.z}},
        {{lo.x, hi.y + r, hi.z + r}, {hi.x, hi.y + r, hi.z + r}}, {{hi.x + r, hi.y + r, lo.z}, {hi.x + r, hi.y + r, hi.z}},
    };
    // Each rod on a fresh mesh: every corner of it within r of its own edge (r across its square section).
    for (unsigned int i = 0; i < 12; ++i) {
      // The rod built alone tells how many vertices one rod has, so the test does not fix that
      // number itself.
      J::Mesh alone = freshMesh();
      J::Mesh cage = freshMesh();
      alone.addRod(rods[i][0], rods[i][1], r, marker());
      VisHelpers::addCage(cage, box, r, marker());
      unsigned int cornersNear = 0;
      for (J::VertexIterator v = cage.vertices(); v.valid(); v.next()) {
        // A corner of a square section reaching r to each side lies r * sqrt(2) from the axis,
        // about 0.354 for r = 0.25. The small extra term absorbs rounding, and is the whole
        // allowance when r is 0.
        cornersNear += distanceToSegment(v.vertex(), rods[i][0], rods[i][1]) <= r * std::sqrt(2.0f) + 1e-4f;
      }
      // At least, not exactly: corners of neighbouring rods that meet at the same box corner may
      // also fall within the limit.
      EXPECT_GE(cornersNear, alone.vertexCount()) << "rod " << i + 1 << " r " << r;
      // Without this, a rod with no vertices would let the comparison above pass as 0 >= 0.
      EXPECT_GT(alone.vertexCount(), 0u);
    }
    J::Mesh cage = freshMesh();
    VisHelpers::addCage(cage, box, r, marker());
    for (J::VertexIterator v = cage.vertices(); v.valid(); v.next()) {
      // The converse of the loop above: no vertex of the cage may lie away from all twelve axes,
      // so stray geometry is caught as well as a missing rod.
      float nearest = 1e9f;
      for (const auto& rod : rods) nearest = std::min(nearest, distanceToSegment(v.vertex(), rod[0], rod[1]));
      EXPECT_LE(nearest, r * std::sqrt(2.0f) + 1e-4f) << "r " << r;
    }
    // Six faces of two triangles make 12 per rod, 144 in all. The count is checked only for a real
    // radius, because at r = 0 the faces have no area.
    if (r > 0.0f) {
      EXPECT_EQ(cage.triangleCount(), 12u * 12u) << "twelve rods of six faces";
    }
  }
}

TEST(VisHelpersTest, SegmentsLieRoundEachAxis) {
  const float radius = 2.0f, width = 0.5f, a1 = 0.2f, a2 = 0.9f;
  const float h = width * 0.5f;
  // The corners lie k, not h, from the middle radius, so that the straight piece is exactly width
  // thick when measured square to its chord. Here the half angle is 0.35, its cosine about 0.939
  // and k about 0.266, which puts the corners at radii of about 1.734 and 2.266.
  const float k = h / std::cos((a2 - a1) * 0.5f);
  for (unsigned int axis = 0; axis < 3; ++axis) {
    J::Mesh mesh = freshMesh();
    VisHelpers::addSegment(mesh, axis, radius, width, marker(), a1, a2);
    EXPECT_EQ(mesh.triangleCount(), 8u) << "four quads, no end caps";
    EXPECT_EQ(mesh.vertexCount(), 8u) << "the eight points, shared by the quads";
    // makeVec3f puts its first value on the given axis and the other two on the next axes in
    // cyclic order, so one set of expectations serves all three axes.
    const Vec3 n = VisHelpers::makeVec3f(axis, 1.0f, 0.0f, 0.0f);
    const Vec3 d = VisHelpers::makeVec3f(axis, 0.0f, std::cos(a2) - std::cos(a1), std::sin(a2) - std::sin(a1));
    // The axis crossed with the unit chord points towards the axis. For axis 0 the chord runs at
    // the middle angle 0.55, which gives t of about (0, -0.853, -0.523), so t belongs to the inner
    // face and -t to the outer one.
    const Vec3 t = Maths::cross(n, d * (1.0f / std::sqrt(Maths::dot(d, d))));
    std::vector<Vec3> normals;
    for (const auto& triangle : trianglesOf(mesh)) {
      normals.push_back(triangle[0].normal);
      for (const CornerRead& corner : triangle) {
        // Splits each corner into its height along the axis, which must be plus or minus h, and
        // the rest, whose length is its radius.
        const float along = Maths::dot(corner.position, n);
        EXPECT_NEAR(std::fabs(along), h, 1e-3f) << axis;
        const Vec3 across = corner.position - n * along;
        const float distance = std::sqrt(Maths::dot(across, across));
        EXPECT_TRUE(std::fabs(distance - (radius - k)) < 1e-3f || std::fabs(distance - (radius + k)) < 1e-3f)
            << axis << " " << distance << " " << radius - k << " " << radius + k;
      }
    }
    // Two triangles per quad, in the order in which addSegment adds them: the two flat sides, then
    // the inner and the outer face. A change of that order fails here even if the shape stays the
    // same.
    const Vec3 expected[] = {n, n, -n, -n, t, t, -t, -t};
    ASSERT_EQ(normals.size(), 8u);
    for (unsigned int i = 0; i < 8; ++i) EXPECT_TRUE(same(normals[i], expected[i], 1e-5f)) << axis << " " << i;
  }
  EXPECT_TRUE(same(VisHelpers::makeVec3f(0, 1, 2, 3), Vec3(1, 2, 3)));
  EXPECT_TRUE(same(VisHelpers::makeVec3f(1, 1, 2, 3), Vec3(3, 1, 2)));
  EXPECT_TRUE(same(VisHelpers::makeVec3f(2, 1, 2, 3), Vec3(2, 3, 1)));
}

TEST(VisHelpersTest, RingsOfNoSegmentAndOfOne) {
  J::Mesh none = freshMesh();
  VisHelpers::addCircle(none, 1, 0, 2.0f, 0.5f, marker());
  // The counts are unsigned, so their sum is zero only if each of them is.
  EXPECT_EQ(none.triangleCount() + none.vertexCount() + none.wedgeCount(), 0u);

  J::Mesh one = freshMesh();
  VisHelpers::addCircle(one, 1, 1, 2.0f, 0.5f, marker());
  // Its two ends meet, so the mesh shares their corners and refuses the flat quads: only the points stay.
  EXPECT_EQ(one.vertexCount(), 4u);
  EXPECT_EQ(one.triangleCount(), 0u);
  // The whole turn: cos(step / 2) is about -1, so the inner and outer radii swap; both still lie at 2 -+ 0.25.
  for (J::VertexIterator v = one.vertices(); v.valid(); v.next()) {
    const Vec3 p = v.vertex();
    // Axis 1 is y, so the radius is measured in the z-x plane and the height is left out.
    const float distance = std::sqrt(p.z * p.z + p.x * p.x);
    EXPECT_TRUE(std::fabs(distance - 1.75f) < 1e-3f || std::fabs(distance - 2.25f) < 1e-3f) << distance;
  }
  J::Mesh four = freshMesh();
  VisHelpers::addCircle(four, 2, 4, 1.0f, 0.1f, marker());
  // Four segments of eight triangles each.
  EXPECT_EQ(four.triangleCount(), 32u);
}

TEST(VisHelpersTest, TheTetrahedronsFacesPointOutwards) {
  J::Mesh mesh = freshMesh();
  // Away from the origin, so a face direction taken from the origin instead of the centre would
  // come out wrong for some face.
  const Vec3 centre(5.0f, -2.0f, 1.0f);
  VisHelpers::addTetrahedron(mesh, centre, 0.5f, marker());
  EXPECT_EQ(mesh.vertexCount(), 4u);
  const auto triangles = trianglesOf(mesh);
  // Also keeps the loop below from passing without having looked at a face.
  ASSERT_EQ(triangles.size(), 4u);
  for (const auto& t : triangles) {
    // The cross product of two edges follows the corner order. Winding and stored normal are
    // checked separately, since either can be flipped without the other.
    const Vec3 wound = Maths::cross(t[1].position - t[0].position, t[2].position - t[0].position);
    const Vec3 middle = (t[0].position + t[1].position + t[2].position) * (1.0f / 3.0f) - centre;
    EXPECT_GT(Maths::dot(t[0].normal, middle), 0.0f) << "the normal points away from the centre";
    EXPECT_GT(Maths::dot(wound, t[0].normal), 0.0f) << "the winding agrees with the normal";
    EXPECT_NEAR(Maths::dot(t[0].normal, t[0].normal), 1.0f, 1e-5f);
  }
}

TEST(VisHelpersTest, TheMarkerShaderIsMadeOncePerColour) {
  const unsigned int before = J::ObjectIterator::create(J::Shader::classType()).valid();
  const J::Shader red = VisHelpers::uniformShader(0xffff0000u);
  const J::Shader again = VisHelpers::uniformShader(0xffff0000u);
  ASSERT_TRUE(red.valid());
  EXPECT_EQ(red, again);
  // The alpha is part of the cache key: the same red at alpha 0x80 must be another shader.
  EXPECT_NE(red, VisHelpers::uniformShader(0x80ff0000u));
  EXPECT_FALSE(red.isPersistent()) << "made in the transient database";
  EXPECT_EQ(J::ObjectIterator::create(J::Shader::classType()).valid(), before);
  const Maths::Vec4<float> black(0.0f, 0.0f, 0.0f, 1.0f);
  const Maths::Vec4<float> colour = Maths::Color4b(0xffff0000u);
  // Allows one step of an 8-bit channel, so rounding between bytes and floats does not fail the
  // test.
  auto expectColour = [](const Maths::Vec4<float>& a, const Maths::Vec4<float>& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1.0f / 255.0f) << what;
    EXPECT_NEAR(a.y, b.y, 1.0f / 255.0f) << what;
    EXPECT_NEAR(a.z, b.z, 1.0f / 255.0f) << what;
    EXPECT_NEAR(a.w, b.w, 1.0f / 255.0f) << what;
  };
  // The colour sits in the emissive and specular terms, while diffuse and ambient are black with
  // the alpha of 0xff, that is 1, in w.
  expectColour(red.diffuseColor(), black, "diffuse: the alpha only");
  expectColour(red.ambientColor(), black, "ambient");
  expectColour(red.emissiveColor(), colour, "emissive");
  expectColour(red.specularColor(), colour, "specular");
  EXPECT_TRUE(red.useMaterialAmbient());
  EXPECT_TRUE(red.useMaterialDiffuse());
  EXPECT_FLOAT_EQ(red.shininess(), 5.0f);
}

// Builds a scene in which each kind of instance would change a box in its own way if it were
// wrongly counted or left out. The groups are nested Shelf, Box, Lid, and each moves along a
// different axis (x by 10, y by 20, z by 30), so an expected box shows which levels were applied.
// A cube in Lid therefore spans (10, 20, 30) to (11, 21, 31).
class HeavyBoxTest : public HelpersTest::DatabaseFixture {
 protected:
  void SetUp() override {
    HelpersTest::DatabaseFixture::SetUp();
    zone_ = J::Zone::create("Hall", database_);
    const J::Shader stone = J::Shader::create("Stone", J::TextureEffect(), database_);
    mesh_ = HelpersTest::unitMesh("Cube", database_, stone);
    // Starts at x = -5 in the mesh, so in Shelf it covers x from 5 to 6 and pulls the lower bound
    // from 10 to 5 whenever the hidden instance counts.
    const J::Mesh longer = HelpersTest::unitMesh("Long", database_, stone, Vec3(-5.0f, 0.0f, 0.0f));
    const J::Mesh far = HelpersTest::unitMesh("Far", database_, stone, Vec3(100.0f, 0.0f, 0.0f));
    group_ = J::Group::create("Shelf", zone_.root(), database_);
    group_.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    child_ = J::Group::create("Box", group_, database_);
    child_.setPosition(Vec3(0.0f, 20.0f, 0.0f));
    grandchild_ = J::Group::create("Lid", child_, database_);
    grandchild_.setPosition(Vec3(0.0f, 0.0f, 30.0f));

    visible_ = J::Instance::create("Seen", mesh_, group_, database_);
    hidden_ = J::Instance::create("Hidden", longer, group_, database_);
    // Both flags are cleared, so neither the visible nor the pickable box may include it.
    hidden_.setVisible(false);
    hidden_.setIntersectable(false);
    // Hangs in the stored group but lives in the transient database. If it counted, the upper x
    // bound would become 111.
    transientOne_ = J::Instance::create(nullptr, far, group_, J::Database::transient());
    // Its mesh has no geometry and so no valid box; it must leave the union of the others
    // unchanged.
    boxless_ = J::Instance::create("Empty", J::Mesh::create("Nothing", database_), group_, database_);
    pickOnly_ = J::Instance::create("Pick", mesh_, child_, database_);
    pickOnly_.setVisible(false);
    pickOnly_.setIntersectable(true);
    deep_ = J::Instance::create("Deep", mesh_, grandchild_, database_);
  }

  void expectBox(const Maths::Box3f& box, const Maths::Box3f& expected, const char* what) {
    EXPECT_TRUE(box.equal(expected, 1e-4f)) << what << ": " << box.min.x << " " << box.min.y << " " << box.min.z
                                            << " - " << box.max.x << " " << box.max.y << " " << box.max.z;
  }

  J::Zone zone_;
  J::Mesh mesh_;
  J::Group group_, child_, grandchild_;
  J::Instance visible_, hidden_, transientOne_, boxless_, pickOnly_, deep_;
};

TEST_F(HeavyBoxTest, OnlyStoredInstancesThatPassCountWithAndWithoutRecursion) {
  // These make sure the transient instance really exists, as otherwise its absence from the boxes
  // would prove nothing.
  ASSERT_TRUE(transientOne_.valid());
  ASSERT_FALSE(transientOne_.isPersistent());
  expectBox(VisHelpers::heavyBox(group_, true, false), Maths::Box3f(10, 0, 0, 11, 1, 1), "visible, no recursion");
  // The first flag asks for visible instances only, the second for the groups below. Without the
  // first, the hidden instance joins: x from 5 to 6 united with 10 to 11 gives 5 to 11.
  expectBox(VisHelpers::heavyBox(group_, false, false), Maths::Box3f(5, 0, 0, 11, 1, 1), "every stored one");
  // Unites Seen with Deep, two levels down: y reaches 21 and z 31. Pick is not visible, and its
  // box would lie inside this one anyway.
  expectBox(VisHelpers::heavyBox(group_, true, true), Maths::Box3f(10, 0, 0, 11, 21, 31), "visible, down");
  expectBox(VisHelpers::heavyBox(group_, false, true), Maths::Box3f(5, 0, 0, 11, 21, 31), "every one, down");
  expectBox(VisHelpers::heavyPickBox(group_, false), Maths::Box3f(10, 0, 0, 11, 1, 1), "pickable, no recursion");
  expectBox(VisHelpers::heavyPickBox(child_, false), Maths::Box3f(10, 20, 0, 11, 21, 1), "intersectable only");
  // With nothing to unite the result is the zero box at the origin, not one at the group's
  // position, so a caller can't tell it from the box of a point there.
  expectBox(VisHelpers::heavyBox(child_, true, false), Maths::Box3f(0, 0, 0, 0, 0, 0), "nothing visible: zero");
  expectBox(VisHelpers::heavyBox(zone_), Maths::Box3f(5, 0, 0, 11, 21, 31), "the zone");
  expectBox(VisHelpers::visibleBox(zone_), Maths::Box3f(10, 0, 0, 11, 21, 31), "the zone, visible");
  const J::Zone empty = J::Zone::create("Void", database_);
  expectBox(VisHelpers::heavyBox(empty), Maths::Box3f(0, 0, 0, 0, 0, 0), "an empty zone");
}

TEST_F(HeavyBoxTest, InstanceBoxesAndTheirCentres) {
  expectBox(VisHelpers::instanceBox(deep_), Maths::Box3f(10, 20, 30, 11, 21, 31), "through three groups");
  const Vec3 centre = VisHelpers::instanceBoxCentre(deep_);
  EXPECT_TRUE(same(centre, Vec3(10.5f, 20.5f, 30.5f), 1e-4f));
  EXPECT_TRUE(same(VisHelpers::instanceBoxCentre(J::Instance()), Vec3(0, 0, 0)));
  EXPECT_TRUE(same(VisHelpers::instanceBoxCentre(boxless_), Vec3(0, 0, 0))) << "an invalid box";
  ASSERT_EQ(grandchild_.destroy(), 0u);
  // The test accepts either outcome for an instance whose group is destroyed: gone along with it,
  // or still valid but without a group, in which case the centre must fall back to zero.
  if (deep_.valid()) {
    EXPECT_FALSE(deep_.group().valid());
    EXPECT_TRUE(same(VisHelpers::instanceBoxCentre(deep_), Vec3(0, 0, 0))) << "without a group";
  }
}

}  // namespace

namespace {

class MarkerFileTest : public HelpersTest::DatabaseFixture {};

unsigned int stored(unsigned int classType, const J::Database& database) {
  unsigned int count = 0;
  for (J::ObjectIterator it = J::ObjectIterator::create(classType, database); it.valid(); it.next()) ++count;
  return count;
}

TEST_F(MarkerFileTest, TheSavedDatabaseHoldsNoMarker) {
  const J::Zone hall = J::Zone::create("Hall", database_);
  const J::Group shelf = J::Group::create("Shelf", hall.root(), database_);
  const J::Mesh cube = HelpersTest::unitMesh("Cube", database_, J::Shader::create("Stone", J::TextureEffect(), database_));
  const J::Instance seen = J::Instance::create("Seen", cube, shelf, database_);
  J::Mesh markers = J::Mesh::create(nullptr, J::Database::transient());
  VisHelpers::addCage(markers, VisHelpers::instanceBox(seen), 0.05f, VisHelpers::uniformShader(0xffffff00u));
  VisHelpers::addTetrahedron(markers, VisHelpers::instanceBoxCentre(seen), 0.2f, VisHelpers::uniformShader(0xff0000ffu));
  // Placed in the stored shelf on purpose: the save then meets a stored group that has a transient
  // member and must leave that member out.
  const J::Instance shown = J::Instance::create(nullptr, markers, shelf, J::Database::transient());
  ASSERT_TRUE(shown.valid());
  EXPECT_GT(markers.triangleCount(), 0u);
  ASSERT_EQ(database_.save(), 0u);
  // The fixture gives up its handle first; the counts below are taken through the one that open
  // returns.
  database_ = J::Database();

  const J::Database reopened = open("scene.j");
  ASSERT_TRUE(reopened.valid());
  EXPECT_EQ(stored(J::Mesh::classType(), reopened), 1u) << "the cube only";
  EXPECT_EQ(stored(J::Shader::classType(), reopened), 1u) << "its shader only";
  EXPECT_EQ(stored(J::Instance::classType(), reopened), 1u);
  // The shelf had two instances before the save, Seen and the marker; only Seen may come back.
  EXPECT_EQ(J::Group::find("Shelf", reopened).instances().size(), 1u);
}

}  // namespace
