// Intersection meshes: the planar records, the triangle list and its rebuild from the leaves, the tree build
// and its log line, the stored form and its checks, and ray queries against a test of every record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkworld/imesh.h"
#include "jkworld/intersection.h"
#include "jkworld/surface.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;

// Serves both as the tmax of open-ended queries and as the distance a fresh hit starts from, so
// everything these scenes can hit lies nearer.
const float kFar = 1e30f;

// Collects the debug lines of the tree build for as long as it lives. The log is one shared
// object, so the logger and the category's state are saved first and put back at the end; a copy
// would put them back twice.
class TreeLog {
 public:
  // The old logger is fetched in the initialiser list, before the body replaces it, and the
  // category's old state is read before it is switched on. In the other order the destructor would
  // restore the test's own settings.
  TreeLog() : previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Debug)) {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, lines);
    category_ = Utils::Log::theLog()->getCategory("intersection mesh, tree build");
    wasEnabled_ = Utils::Log::theLog()->enabled(category_);
    Utils::Log::theLog()->setEnabled(category_, true);
  }
  ~TreeLog() {
    Utils::Log::theLog()->setEnabled(category_, wasEnabled_);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Debug, previous_);
  }
  TreeLog(const TreeLog&) = delete;
  TreeLog& operator=(const TreeLog&) = delete;

  Utils::Ref<StoreTest::RecordingLogger> lines = new StoreTest::RecordingLogger;

 private:
  Utils::Ref<Utils::Logger> previous_;
  int category_;
  bool wasEnabled_;
};

// Every independent query needs a new one: a hit left from an earlier query still carries its
// distance and references.
JtIntersection freshHit() {
  JtIntersection hit;
  hit.dist(kFar);
  return hit;
}

JtOIDRef<JtSurface> newSurface() { return JtOIDRef<JtSurface>((new JtSurface)->JtStorableBase::self()); }

// A floor triangle facing +z at the height, corners (x, 0) (x + 1, 0) (x, 1).
unsigned int addFloor(JtIntersectionMesh& mesh, float x, float height, const JtOIDRef<JtSurface>& surface) {
  // The corners run counter-clockwise seen from above: (1, 0, 0) x (0, 1, 0) = (0, 0, 1). Swapping
  // two of them would turn the floor over, and the downward rays of the tests would miss it.
  return mesh.addTriangle(Vec3(x, 0, height), Vec3(x + 1, 0, height), Vec3(x, 1, height), surface);
}

// Adds random triangles whose corners lie within 1 of a centre on each axis, the centre itself
// within the spread: a spread of 4 keeps coordinates between -5 and 5. Surfaces are dealt out in
// turn, so surfaceCount must not be 0. With two surfaces, even triangles take the first and odd
// ones the second.
void addSoup(JtIntersectionMesh& mesh, unsigned int count, float spread, unsigned int seed,
             const JtOIDRef<JtSurface>* surfaces, unsigned int surfaceCount) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (unsigned int i = 0; i < count; ++i) {
    const Vec3 centre(unit(random) * spread, unit(random) * spread, unit(random) * spread);
    const Vec3 a = centre + Vec3(unit(random), unit(random), unit(random));
    const Vec3 b = centre + Vec3(unit(random), unit(random), unit(random));
    const Vec3 c = centre + Vec3(unit(random), unit(random), unit(random));
    mesh.addTriangle(a, b, c, surfaces[i % surfaceCount]);
  }
}

// Sends the mesh through its stored form and back. The source needs its tree built before this, by
// saving() or buildIntersectionTree(), as the callers do. The checks are EXPECT because a fatal
// ASSERT cannot be used in a function that returns a value.
JtIntersectionMesh reloaded(const JtIntersectionMesh& source) {
  DStream packed;
  EXPECT_EQ(source.pack(packed), 0u);
  // Packing leaves the stream at its end; reading has to start again from the front.
  packed.pos(0);
  JtIntersectionMesh read(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(read.unpack(packed), 0u);
  return read;
}

// A ray from in front of the triangle to its centre.
Maths::Rayf towards(const JtIntersectionMesh& mesh, unsigned int triangle) {
  Vec3 c[3];
  unsigned int surfaceIndex = 0;
  mesh.triangle(triangle, c[0], c[1], c[2], surfaceIndex);
  // The cross product follows the corner order, so the ray starts on the side the triangle faces,
  // one unit from its centre. A triangle without area has no normal and cannot be used here.
  Vec3 n = Maths::cross(c[1] - c[0], c[2] - c[0]);
  n.normalize();
  const Vec3 centre = (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
  return Maths::Rayf(centre + n, n * -1.0f);
}

// The nearest (or any) hit of the ray over every record of the list, tested one by one.
bool bruteForce(const JtIntersectionMesh& mesh, const Maths::Rayf& ray, bool nearest, JtIntersection& hit) {
  bool met = false;
  for (uint32_t i = 0; i < mesh.leafRecords().count(); ++i) {
    // One hit is shared by all records and no distances are compared here, so the nearest answer
    // relies on intersect() leaving a nearer hit in place.
    if (!mesh.leafRecords()[i].intersect(ray, 0, hit, 0.0f, kFar)) continue;
    met = true;
    // In the any-hit mode the record found depends on the order of the list, so only the yes or no
    // is comparable with the tree.
    if (!nearest) return true;
  }
  return met;
}

// Rays from around the mesh towards points inside its box: the tree's answers equal the brute-force ones.
void expectRaysAsBruteForce(const JtIntersectionMesh& mesh, unsigned int seed) {
  // The mesh must have its tree built already: the brute-force side reads the leaf records, and a
  // first query without a tree would miss.
  const Maths::Box3f box = mesh.box();
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const Vec3 size = box.max - box.min;
  unsigned int hits = 0;
  for (unsigned int i = 0; i < 400; ++i) {
    const Vec3 target(box.min.x + size.x * unit(random), box.min.y + size.y * unit(random),
                      box.min.z + size.z * unit(random));
    // The offset reaches 1.5 times the box's x size along each axis, so some rays start inside the
    // box and others well outside it.
    Vec3 from = target + Vec3(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f) * (3.0f * size.x);
    Vec3 direction = target - from;
    direction.normalize();
    const Maths::Rayf ray(from, direction);
    for (bool nearest : {true, false}) {
      JtIntersection treeHit = freshHit();
      JtIntersection bruteHit = freshHit();
      const bool tree = mesh.rayIntersect(ray, nearest, 0, treeHit, 0.0f, kFar);
      const bool brute = bruteForce(mesh, ray, nearest, bruteHit);
      ASSERT_EQ(tree, brute) << "ray " << i << " nearest " << nearest;
      // Only nearest hits have a distance that both ways must agree on, and it is compared
      // exactly, without a tolerance.
      if (nearest && tree) {
        EXPECT_EQ(treeHit.dist(), bruteHit.dist()) << "ray " << i;
      }
      hits += tree ? 1 : 0;
    }
  }
  // Guards against agreement on misses alone. Both modes count, so a ray that hits adds 2, and
  // more than 50 means at least 26 such rays out of 400.
  EXPECT_GT(hits, 50u);
}

TEST(IntersectionMesh, ARecordGivesBackItsCornersAndIsEqualOnlyToItsOwnFloats) {
  const Vec3 c0(1, 2, 3), c1(4, -1, 2), c2(0, 5, -2);
  const JtIMeshTriangle t = JtIMeshTriangle::fromCorners(c0, c1, c2);
  Vec3 r[3];
  t.corners(r[0], r[1], r[2]);
  const Vec3 expected[3] = {c0, c1, c2};
  for (unsigned int c = 0; c < 3; ++c) {
    EXPECT_NEAR((r[c] - expected[c]).modulus(), 0.0f, 1e-5f) << c;
  }
  Vec3 n = Maths::cross(c1 - c0, c2 - c0);
  n.normalize();
  Vec3 up;
  t.orientation.getUpVector(up);
  EXPECT_NEAR(Maths::dot(up, n), 1.0f, 1e-6f);
  // The offset completes the plane equation dot(n, p) + offset = 0. Here the cross product is (18,
  // 16, 6), its length about 24.82 and dot(n, c0) = 68 / 24.82, so the offset is about -2.74.
  EXPECT_NEAR(t.offset, -Maths::dot(n, c0), 1e-5f);
  JtIMeshTriangle other = t;
  EXPECT_TRUE(other == t);
  // Floats below 8 are spaced at most about 4.8e-7 apart, so adding 1e-6 does change this one.
  // Equality has no tolerance: a difference this small already makes another record.
  other.corner[2][1] += 1e-6f;
  EXPECT_FALSE(other == t);
}

TEST(IntersectionMesh, ANewMeshIsIntersectableOnlyAndBoxesItsCorners) {
  JtIntersectionMesh mesh;
  EXPECT_EQ(mesh.caps(), JtGeomCaps::kIntersectable);
  EXPECT_EQ(mesh.triangleCount(), 0u);
  addFloor(mesh, 2.0f, 1.0f, JtOIDRef<JtSurface>());
  EXPECT_NEAR(mesh.box().min.x, 2.0f, 1e-6f);
  EXPECT_NEAR(mesh.box().max.y, 1.0f, 1e-6f);
  // The mesh's address merely stands in as a non-null body pointer. It is no JtBody, so this holds
  // only while disabled() does not look through it.
  mesh.disabled(true, reinterpret_cast<JtBody*>(&mesh));
  EXPECT_FALSE(mesh.disabled()) << "a body's disabling changes nothing";
  mesh.disabled(true, nullptr);
  EXPECT_TRUE(mesh.disabled());
}

TEST(IntersectionMesh, ThirtyTwoTrianglesMakeOneLeafAndTheLogSaysOneNode) {
  // Must exist before the build, or the line would go to the ordinary logger.
  TreeLog log;
  JtIntersectionMesh mesh;
  const JtOIDRef<JtSurface> surface = newSurface();
  for (unsigned int i = 0; i < 32; ++i) addFloor(mesh, static_cast<float>(i), 0.0f, surface);
  ASSERT_TRUE(mesh.buildIntersectionTree());
  ASSERT_EQ(mesh.nodes().count(), 1u);
  EXPECT_TRUE(mesh.nodes()[0].leaf());
  EXPECT_EQ(mesh.nodes()[0].count(), 32u);
  // Checked before the second build below, which would add to the captured lines.
  ASSERT_EQ(log.lines->lines.size(), 1u);
  EXPECT_NE(log.lines->lines[0].find("has 32 triangles, makes 1 nodes of 32 triangles"), std::string::npos)
      << log.lines->lines[0];

  // The 33rd triangle exceeds what one leaf takes, and the tree has to be built again to include
  // it.
  addFloor(mesh, 40.0f, 0.0f, surface);
  ASSERT_TRUE(mesh.buildIntersectionTree());
  EXPECT_GT(mesh.nodes().count(), 1u) << "33 triangles split";
}

TEST(IntersectionMesh, TheSameTriangleTwiceIsOneRecordAfterAReload) {
  JtIntersectionMesh mesh;
  const JtOIDRef<JtSurface> surface = newSurface();
  addFloor(mesh, 0.0f, 0.0f, surface);
  addFloor(mesh, 0.0f, 0.0f, surface);
  addFloor(mesh, 3.0f, 0.0f, surface);
  EXPECT_EQ(mesh.triangleCount(), 3u);
  // Builds the tree whose leaf records get packed. The count of 3 is checked before this, while
  // the list is still as it was added.
  mesh.saving();
  const JtIntersectionMesh read = reloaded(mesh);
  // The reader rebuilds its list from the leaf records and keeps equal ones once: floors at x = 0,
  // 0 and 3 come back as two.
  EXPECT_EQ(read.triangleCount(), 2u);
  EXPECT_EQ(read.box(), mesh.box());
  Vec3 c[3];
  // Starts at a value no surface here has, so the 0 expected below proves that triangle() wrote
  // it.
  unsigned int surfaceIndex = 9;
  // Triangle 1 is now the floor at x = 3, whose second corner is at x = 4.
  read.triangle(1, c[0], c[1], c[2], surfaceIndex);
  EXPECT_NEAR(c[1].x, 4.0f, 1e-5f);
  EXPECT_EQ(surfaceIndex, 0u);
}

TEST(IntersectionMesh, BackFacesMissAndTheReversedRayHits) {
  JtIntersectionMesh mesh;
  addFloor(mesh, 0.0f, 0.0f, newSurface());
  // Without this the first query would miss for want of a tree, and the back-face check would pass
  // for the wrong reason.
  mesh.buildIntersectionTree();
  const Vec3 point(0.25f, 0.25f, 0.0f);
  JtIntersection hit = freshHit();
  // Travels along +z, the way the floor faces, and so meets its back.
  EXPECT_FALSE(mesh.rayIntersect(Maths::Rayf(point - Vec3(0, 0, 2), Vec3(0, 0, 1)), true, 0, hit, 0, kFar));
  EXPECT_TRUE(mesh.rayIntersect(Maths::Rayf(point + Vec3(0, 0, 2), Vec3(0, 0, -1)), true, JtGeom::kFillFaceNormal,
                                hit, 0, kFar));
  EXPECT_NEAR(hit.dist(), 2.0f, 1e-5f);
  EXPECT_NEAR(hit.point().x, 0.25f, 1e-5f);
  EXPECT_NEAR(hit.wedge().normal().z, 1.0f, 1e-5f);
  hit = freshHit();
  // The floor is 2 away from the start, past the limit of 1.5.
  EXPECT_FALSE(mesh.rayIntersect(Maths::Rayf(point + Vec3(0, 0, 2), Vec3(0, 0, -1)), true, 0, hit, 0, 1.5f))
      << "beyond tmax";
}

TEST(IntersectionMesh, TheFirstQueryAfterAnEditMissesAndBuildsTheTree) {
  JtIntersectionMesh mesh;
  addFloor(mesh, 0.0f, 0.0f, newSurface());
  const Maths::Rayf down(Vec3(0.25f, 0.25f, 2.0f), Vec3(0, 0, -1));
  JtIntersection hit = freshHit();
  // With no tree there is nothing to search, so the query reports a miss even though the floor
  // lies ahead. It leaves a tree behind for the next query, so callers must accept one wrong miss
  // after each edit.
  EXPECT_FALSE(mesh.rayIntersect(down, true, 0, hit, 0, kFar));
  EXPECT_EQ(mesh.nodes().count(), 1u);
  EXPECT_TRUE(mesh.rayIntersect(down, true, 0, hit, 0, kFar));
  // Changing a surface counts as an edit: the tree goes, the triangle list stays, and the miss
  // followed by a hit repeats.
  mesh.setSurface(0, newSurface());
  EXPECT_EQ(mesh.nodes().count(), 0u) << "the edit dropped the tree";
  EXPECT_EQ(mesh.triangleCount(), 1u);
  hit = freshHit();
  EXPECT_FALSE(mesh.rayIntersect(down, true, 0, hit, 0, kFar));
  EXPECT_TRUE(mesh.rayIntersect(down, true, 0, hit, 0, kFar));
  mesh.setIntersectable(false);
  EXPECT_FALSE(mesh.rayIntersect(down, true, 0, hit, 0, kFar));
}

TEST(IntersectionMesh, OneSurfaceStoresNoSurfaceIndicesAndHitsReportIt) {
  const JtOIDRef<JtSurface> surfaces[2] = {newSurface(), newSurface()};
  JtIntersectionMesh one;
  addSoup(one, 60, 4.0f, 3, surfaces, 1);
  one.saving();
  // With one surface every index would be 0, so none are kept.
  EXPECT_EQ(one.leafSurfaces().count(), 0u);
  JtIntersectionMesh two;
  addFloor(two, 0.0f, 0.0f, surfaces[0]);
  addFloor(two, 0.0f, -1.0f, surfaces[1]);
  two.saving();
  // With several surfaces the indices run parallel to the leaf records, one for each.
  EXPECT_EQ(two.leafSurfaces().count(), two.leafRecords().count());
  const JtIntersectionMesh read = reloaded(two);
  ASSERT_EQ(read.surfaceCount(), 2u);
  EXPECT_EQ(read.surfaceIdx(1), 1u);
  JtIntersection hit = freshHit();
  const Maths::Rayf up(Vec3(0.25f, 0.25f, -2.0f), Vec3(0, 0, 1));
  EXPECT_FALSE(two.rayIntersect(up, true, 0, hit, 0, kFar)) << "both face +z";
  hit = freshHit();
  ASSERT_TRUE(two.rayIntersect(Maths::Rayf(Vec3(0.25f, 0.25f, 2.0f), Vec3(0, 0, -1)), true, 0, hit, 0, kFar));
  EXPECT_TRUE(hit.surface() == JtOIDRefBase(surfaces[0]));
  hit = freshHit();
  // Starts between the floors at 0 and -1, so only the lower one lies ahead and the second surface
  // must be reported.
  ASSERT_TRUE(two.rayIntersect(Maths::Rayf(Vec3(0.25f, 0.25f, -0.5f), Vec3(0, 0, -1)), true, 0, hit, 0, kFar));
  EXPECT_TRUE(hit.surface() == JtOIDRefBase(surfaces[1]));
  hit = freshHit();
  // Another triangle of the soup may stand nearer than triangle 0; the check still holds, since
  // they all share one surface.
  ASSERT_TRUE(one.rayIntersect(towards(one, 0), true, 0, hit, 0, kFar));
  EXPECT_TRUE(hit.surface() == JtOIDRefBase(surfaces[0]));
}

TEST(IntersectionMesh, RaysThroughTheTreeAnswerAsATestOfEveryRecord) {
  const JtOIDRef<JtSurface> surfaces[2] = {newSurface(), newSurface()};
  for (unsigned int seed : {1u, 2u}) {
    JtIntersectionMesh mesh;
    addSoup(mesh, seed == 1 ? 300 : 1500, seed == 1 ? 6.0f : 20.0f, seed, surfaces, 2);
    ASSERT_TRUE(mesh.buildIntersectionTree());
    // Makes sure the rays are answered by a tree with many splits, not by one or two leaves that
    // are hardly different from the plain list.
    EXPECT_GT(mesh.nodes().count(), 20u);
    expectRaysAsBruteForce(mesh, seed);
    // The same seed over the same box gives the same rays, now put to the tree as it was read
    // back.
    expectRaysAsBruteForce(reloaded(mesh), seed);
  }
}

// A crafted chain of 20 inner nodes whose far sides are leaves holding the floor: a ray down through every
// split keeps 20 entries pending, more than the 13 a mesh's query keeps, and still hits.
TEST(IntersectionMesh, ATreeDeeperThanThirteenStillAnswers) {
  const unsigned int chain = 20;
  const JtIMeshTriangle floor = JtIMeshTriangle::fromCorners(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
  std::string records(JtIMeshTriangle::kBytes, 0);
  std::memcpy(&records[0], &floor, JtIMeshTriangle::kBytes);
  std::vector<JtIMeshNode> nodes;
  for (unsigned int i = 0; i < chain; ++i) {
    // Inner node i sits at index 2i, its low child, a leaf, at 2i + 1 and the next inner node at
    // 2i + 2. The splits run from z = 5.0 down to 3.1, all above the floor, so a falling ray
    // enters the high side first and leaves each leaf pending.
    nodes.push_back(JtIMeshNode::inner(2, 5.0f - 0.1f * static_cast<float>(i), 2 * i + 1, 2 * i + 2));
    nodes.push_back(JtIMeshNode::leafOf(0, 1));
  }
  // The last inner node, at 38, names 39 and 40 as its children; this empty leaf is number 40. The
  // ray reaches it first and finds nothing, so the hit must come from a pending entry.
  nodes.push_back(JtIMeshNode::leafOf(0, 0));
  std::string nodeBytes(nodes.size() * JtIMeshNode::kBytes, 0);
  std::memcpy(&nodeBytes[0], nodes.data(), nodeBytes.size());
  DStream stream;
  // The stored form is written by hand in the order unpack() reads it, so each value must keep its
  // place and width. The box goes in as its low corner, then its high one; its top at 6 keeps
  // every split inside.
  stream.put(JtGeomCaps::kIntersectable);
  stream.put(0u);
  for (float bound : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 6.0f}) stream.put(bound);
  stream.put(1u);
  stream.writeByteArray(records.data(), static_cast<unsigned int>(records.size()));
  stream.put(static_cast<unsigned int>(nodes.size()));
  stream.writeByteArray(nodeBytes.data(), static_cast<unsigned int>(nodeBytes.size()));
  stream.pos(0);
  JtIntersectionMesh mesh(static_cast<JtRegBlank*>(nullptr));
  ASSERT_EQ(mesh.unpack(stream), 0u);
  ASSERT_EQ(mesh.nodes().count(), nodes.size());
  EXPECT_EQ(mesh.treeDepth(), chain);
  JtIntersection hit = freshHit();
  ASSERT_TRUE(mesh.rayIntersect(Maths::Rayf(Vec3(0.25f, 0.25f, 10.0f), Vec3(0, 0, -1)), true, 0, hit, 0, kFar));
  EXPECT_NEAR(hit.dist(), 10.0f, 1e-5f);
}

// A packed mesh of two surfaces with one byte replaced: what is accepted stays inside its tables.
TEST(IntersectionMesh, DamagedStreamsAreRefusedOrStayInsideTheirTables) {
  const JtOIDRef<JtSurface> surfaces[2] = {newSurface(), newSurface()};
  JtIntersectionMesh source;
  addSoup(source, 120, 5.0f, 7, surfaces, 2);
  source.saving();
  DStream packed;
  ASSERT_EQ(source.pack(packed), 0u);
  const std::string bytes(packed.data(), packed.size());
  std::mt19937 random(3);
  unsigned int emptied = 0;
  for (unsigned int trial = 0; trial < 800; ++trial) {
    std::string damaged = bytes;
    // The new byte can equal the old one, so a few trials may read an undamaged mesh.
    damaged[random() % damaged.size()] = static_cast<char>(random());
    DStream stream;
    for (char c : damaged) stream.putChar(c);
    stream.pos(0);
    LogCapture log;
    JtIntersectionMesh read(static_cast<JtRegBlank*>(nullptr));
    if (read.unpack(stream) != 0) continue;
    // A stream can be read to its end while its tree is rejected; the mesh is then empty and must
    // have logged why. The capture is made anew for each trial, so the error belongs to this
    // stream.
    if (read.nodes().count() == 0) {
      ++emptied;
      EXPECT_FALSE(log.errors->lines.empty());
    }
    JtIntersection hit = freshHit();
    // The answers do not matter here. The query and the count walk whatever tables were accepted,
    // which would go wrong if an index led outside them.
    read.rayIntersect(Maths::Rayf(Vec3(0, 0, 9), Vec3(0.01f, 0.02f, -1)), true, 0, hit, 0, kFar);
    read.triangleCount();
  }
  EXPECT_GT(emptied, 5u);
}

TEST(IntersectionMesh, CraftedTreesAreLoggedAndTakenAsEmpty) {
  const JtOIDRef<JtSurface> surfaces[2] = {newSurface(), newSurface()};
  JtIntersectionMesh source;
  addSoup(source, 80, 5.0f, 9, surfaces, 2);
  source.saving();
  const unsigned int nodeCount = source.nodes().count();
  ASSERT_GT(nodeCount, 2u);
  DStream packed;
  ASSERT_EQ(source.pack(packed), 0u);
  const std::string bytes(packed.data(), packed.size());
  // The nodes are the last thing in the packed form, so their start is found by counting back from
  // the end.
  const size_t nodesAt = bytes.size() - nodeCount * JtIMeshNode::kBytes;
  std::string surfaceBytes;
  for (uint32_t i = 0; i < source.leafSurfaces().count(); ++i) {
    // Rebuilds the stored bytes of the indices, low byte first, to find them in the stream. The
    // search runs backwards from the nodes, so it takes the match closest in front of them.
    surfaceBytes += static_cast<char>(source.leafSurfaces()[i]);
    surfaceBytes += static_cast<char>(source.leafSurfaces()[i] >> 8);
  }
  const size_t surfacesAt = bytes.rfind(surfaceBytes, nodesAt);
  ASSERT_NE(surfacesAt, std::string::npos);
  struct Craft {
    size_t at;
    uint16_t value;
    const char* what;
  };
  // The first three change the same two bytes of the root. 0 names the root as its own child,
  // 0x3FFF has the low fourteen bits set, and 0xC001 has the top two bits set, which reads as axis
  // 3. The fourth goes to the last node, the fifth to the first surface index.
  const Craft crafts[] = {{nodesAt + 4, 0, "a child before its parent"},
                          {nodesAt + 4, 0x3FFF, "a child past the table"},
                          {nodesAt + 4, 0xC001, "axis 3"},
                          {nodesAt + (nodeCount - 1) * 8 + 6, 0xBFFF, "a leaf's run past the records"},
                          {surfacesAt, 7, "a surface index past the surfaces"}};
  for (const Craft& craft : crafts) {
    std::string damaged = bytes;
    damaged[craft.at] = static_cast<char>(craft.value);
    damaged[craft.at + 1] = static_cast<char>(craft.value >> 8);
    DStream stream;
    for (char c : damaged) stream.putChar(c);
    stream.pos(0);
    LogCapture log;
    JtIntersectionMesh read(static_cast<JtRegBlank*>(nullptr));
    // A refused tree is not a failed read: unpack() still returns 0, and the refusal shows only in
    // the empty mesh and the log.
    ASSERT_EQ(read.unpack(stream), 0u) << craft.what;
    EXPECT_EQ(read.nodes().count(), 0u) << craft.what;
    EXPECT_EQ(read.triangleCount(), 0u) << craft.what;
    EXPECT_TRUE(log.errorMentions("stored intersection mesh refused")) << craft.what;
  }
}

}  // namespace
