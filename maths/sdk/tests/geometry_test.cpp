/*
 * Checks the geometry types through small cases whose answers can be worked out by hand, and
 * checks box against polygon also by comparing thousands of random polygons with a literal clip.
 * Exact comparisons are used where the arithmetic has no rounding to forgive, and tolerances where
 * rotations or inverses bring some in. Several tests pin down edge behaviour, such as touching
 * faces, empty boxes and output arguments after a miss, that callers may rely on. The ray test
 * also reads the shared id counter, so it needs no other rays to be made while it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "jmaths/box.h"
#include "jmaths/cylinder3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/plane4f.h"
#include "jmaths/ray.h"
#include "jmaths/sphere3f.h"
#include "literal_polygon_clip.h"

namespace {

using Maths::Box2;
using Maths::Box3f;
using Maths::Cylinder3f;
using Maths::Matrix4f;
using Maths::Plane4f;
using Maths::Rayf;
using Maths::Sphere3f;
using Maths::Vec3;

constexpr float kLargest = 3.4028235e38f;
constexpr float kPi = 3.14159265f;

const Box3f kUnit(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);

// ---- Planes --------------------------------------------------------------------------------------------

TEST(PlaneTest, BuildAndTest) {
  // Two directions in the plane and a point on it: x cross y gives the normal z, and the point at
  // height 2 gives the distance -2.
  const Plane4f plane(Vec3<float>(1.0f, 0.0f, 0.0f), Vec3<float>(0.0f, 1.0f, 0.0f), Vec3<float>(0.0f, 0.0f, 2.0f));
  EXPECT_EQ(plane.normal().z, 1.0f);
  EXPECT_EQ(plane.distance(), -2.0f);
  // 0.0005 above the plane is within the tolerance of 0.001, so the point counts as on it; further
  // off, the sign tells the side.
  EXPECT_EQ(plane.test(Vec3<float>(0.0f, 0.0f, 2.0005f), 0.001f), 0);
  EXPECT_EQ(plane.test(Vec3<float>(0.0f, 0.0f, 3.0f), 0.001f), 1);
  EXPECT_EQ(plane.test(Vec3<float>(0.0f, 0.0f, 0.0f), 0.001f), -1);
  EXPECT_EQ(plane.distance(Vec3<float>(5.0f, 5.0f, 7.0f)), 5.0f);
}

TEST(PlaneTest, EqualityAndCoplanarity) {
  const Plane4f plane(Vec3<float>(0.0f, 1.0f, 0.0f), -3.0f);
  const Plane4f opposite(Vec3<float>(0.0f, -1.0f, 0.0f), 3.0f);
  // Negating both normal and distance describes the same set of points facing the other way:
  // coplanar, yet not equal.
  EXPECT_TRUE(plane.coPlanar(opposite, 0.001f));
  EXPECT_FALSE(plane == opposite);
  EXPECT_TRUE(plane == Plane4f(Vec3<float>(0.0f, 1.0f, 0.0f), -3.0005f));
  EXPECT_FALSE(plane.coPlanar(Plane4f(Vec3<float>(0.0f, 1.0f, 0.0f), -3.1f), 0.001f));
  // With equal normals the smaller distance sorts first, and a plane is not less than itself.
  EXPECT_TRUE(Plane4f(Vec3<float>(0.0f, 1.0f, 0.0f), -3.1f) < plane);
  EXPECT_FALSE(plane < plane);
}

TEST(PlaneTest, IntersectsLinesInThePlaneSpace) {
  const Plane4f floor(Vec3<float>(0.0f, 0.0f, 1.0f), 0.0f);
  Matrix4f identity;
  identity.setIdentity();
  Vec3<float> hit;
  ASSERT_TRUE(floor.intersect(Vec3<float>(1.0f, 2.0f, 5.0f), Vec3<float>(0.0f, 0.0f, 1.0f), hit, identity));
  EXPECT_EQ(hit.x, 1.0f);
  EXPECT_EQ(hit.z, 0.0f);  // behind the origin too: the line is not limited to t >= 0
  // A direction parallel to the plane never crosses it.
  EXPECT_FALSE(floor.intersect(Vec3<float>(1.0f, 2.0f, 5.0f), Vec3<float>(1.0f, 0.0f, 0.0f), hit, identity));

  // The plane lives in a space raised by 10: the world point (0, 0, 10) is its origin.
  Matrix4f raised;
  raised.setIdentity();
  raised.position(Vec3<float>(0.0f, 0.0f, 10.0f));
  // In the plane's own space the start at height 20 lies at 10, and going down by 2 a step reaches
  // 0. The hit is given in that space, so its z is 0 and not 10.
  ASSERT_TRUE(floor.intersect(Vec3<float>(3.0f, 0.0f, 20.0f), Vec3<float>(0.0f, 0.0f, -2.0f), hit, raised));
  EXPECT_EQ(hit.x, 3.0f);
  EXPECT_EQ(hit.z, 0.0f);
}

// ---- Boxes ---------------------------------------------------------------------------------------------

TEST(BoxTest, EmptyBoxGrowsFromNothing) {
  Box3f box;
  EXPECT_FALSE(box.valid());
  // An empty box is inverted, with the largest min and the lowest max, so the first point added
  // becomes both bounds.
  EXPECT_EQ(box.min.x, kLargest);
  EXPECT_EQ(box.max.z, -kLargest);
  box.add(Vec3<float>(1.0f, -2.0f, 3.0f));
  EXPECT_TRUE(box.valid());
  EXPECT_TRUE(box.min.x == box.max.x && box.min.y == -2.0f && box.max.z == 3.0f);
  Box3f other;
  other.add(kUnit);
  // Adding to an empty box gives exactly the box added, with no trace of the starting bounds.
  EXPECT_TRUE(other == kUnit);
  box.add(kUnit);
  // The point (1, -2, 3) and the unit box together span y from -2 to 1, hence the centre at -0.5.
  EXPECT_TRUE(box == Box3f(0.0f, -2.0f, 0.0f, 1.0f, 1.0f, 3.0f));
  EXPECT_EQ(box.centre().y, -0.5f);
  EXPECT_EQ(box.dimensions().z, 3.0f);
  EXPECT_EQ(box[1].z, 3.0f);
}

TEST(BoxTest, ContainmentAndOverlap) {
  const Box3f neighbour(1.0f, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f);
  EXPECT_TRUE(kUnit.intersects(neighbour));  // a shared face
  EXPECT_FALSE(kUnit.intersects(Box3f(1.01f, 0.0f, 0.0f, 2.0f, 1.0f, 1.0f)));
  EXPECT_TRUE(kUnit.contains(kUnit));
  EXPECT_FALSE(kUnit.contains(neighbour));
  // Points on a face count as contained.
  EXPECT_TRUE(kUnit.contains(Vec3<float>(1.0f, 0.0f, 0.5f)));
  EXPECT_FALSE(kUnit.contains(Vec3<float>(1.0f, -0.1f, 0.5f)));
  EXPECT_TRUE(kUnit <= neighbour);
  EXPECT_FALSE(neighbour <= kUnit);
  EXPECT_TRUE(kUnit.expandBy(0.5f) == Box3f(-0.5f, -0.5f, -0.5f, 1.5f, 1.5f, 1.5f));
  EXPECT_TRUE(kUnit.expandBy(0.0f) == kUnit);
  // The 0.001 shift passes under the wider tolerance of equal but is enough for != to tell the
  // boxes apart.
  EXPECT_TRUE(kUnit.equal(Box3f(0.0f, 0.0f, 0.001f, 1.0f, 1.0f, 1.0f), 0.002f));
  EXPECT_TRUE(kUnit != Box3f(0.0f, 0.0f, 0.001f, 1.0f, 1.0f, 1.0f));

  Box3f overlap = kUnit;
  overlap.intersect(Box3f(0.5f, -1.0f, 0.25f, 3.0f, 0.5f, 0.75f));
  EXPECT_TRUE(overlap == Box3f(0.5f, 0.0f, 0.25f, 1.0f, 0.5f, 0.75f));
  // Boxes without overlap leave min above max, which valid reports; the result is not reset to the
  // empty box.
  overlap.intersect(Box3f(5.0f, 5.0f, 5.0f, 6.0f, 6.0f, 6.0f));
  EXPECT_FALSE(overlap.valid());
}

TEST(BoxTest, IntersectsSpheres) {
  EXPECT_TRUE(kUnit.intersects(Sphere3f(Vec3<float>(0.5f, 0.5f, 0.5f), 0.1f)));
  // The sphere just reaches the face x = 1, and touching counts.
  EXPECT_TRUE(kUnit.intersects(Sphere3f(Vec3<float>(2.0f, 0.5f, 0.5f), 1.0f)));
  // The nearest point of the box is (1, 1, 0.5), about 1.414 away: a radius of 1.2 falls short and
  // 1.5 reaches it.
  EXPECT_FALSE(kUnit.intersects(Sphere3f(Vec3<float>(2.0f, 2.0f, 0.5f), 1.2f)));
  EXPECT_TRUE(kUnit.intersects(Sphere3f(Vec3<float>(2.0f, 2.0f, 0.5f), 1.5f)));
}

TEST(BoxTest, SlabTestNarrowsTheRay) {
  const Rayf ray(Vec3<float>(-5.0f, 0.5f, 0.5f), Vec3<float>(1.0f, 0.0f, 0.0f));
  float near = 0.0f, far = 100.0f;
  ASSERT_TRUE(kUnit.intersects(ray, near, far));
  // From x = -5 the ray enters at x = 0 after 5 and leaves at x = 1 after 6; both bounds are
  // narrowed to that.
  EXPECT_EQ(near, 5.0f);
  EXPECT_EQ(far, 6.0f);

  // The ray now ends at 4, before the entry at 5. A miss must leave both bounds as they were.
  near = 0.0f, far = 4.0f;
  EXPECT_FALSE(kUnit.intersects(ray, near, far));
  EXPECT_EQ(near, 0.0f);
  EXPECT_EQ(far, 4.0f);

  // Behind the origin, and beside the box.
  const Rayf away(Vec3<float>(5.0f, 0.5f, 0.5f), Vec3<float>(1.0f, 0.0f, 0.0f));
  near = 0.0f, far = 100.0f;
  EXPECT_FALSE(kUnit.intersects(away, near, far));
  const Rayf beside(Vec3<float>(-5.0f, 1.5f, 0.5f), Vec3<float>(1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(kUnit.intersects(beside, near, far));
  // From inside: near stays at its bound.
  const Rayf inside(Vec3<float>(0.5f, 0.5f, 0.5f), Vec3<float>(0.0f, -1.0f, 0.0f));
  near = 0.0f, far = 100.0f;
  ASSERT_TRUE(kUnit.intersects(inside, near, far));
  EXPECT_EQ(near, 0.0f);
  // Going down from y = 0.5, the ray leaves through y = 0 after 0.5.
  EXPECT_EQ(far, 0.5f);
}

// The two z faces are treated differently: a polygon lying in the max face is outside, one in the
// min face inside. In the corner case the slanted edge runs along x + y = 2.1, just past the box
// corner at (1, 1), where the sum is 2, so only a real clip can reject it.
TEST(BoxTest, PolygonsAgainstTheBox) {
  struct Case {
    const char* name;
    std::vector<Vec3<float>> points;
    bool expected;
  };
  const Case cases[] = {
      {"beyond z max", {{0.2f, 0.2f, 2.0f}, {0.8f, 0.2f, 3.0f}, {0.5f, 0.8f, 2.0f}}, false},
      {"on the z max face (outside)", {{0.2f, 0.2f, 1.0f}, {0.8f, 0.2f, 1.0f}, {0.5f, 0.8f, 1.0f}}, false},
      {"on the z min face (inside)", {{0.2f, 0.2f, 0.0f}, {0.8f, 0.2f, 0.0f}, {0.5f, 0.8f, 0.0f}}, true},
      {"inside", {{0.2f, 0.2f, 0.2f}, {0.8f, 0.2f, 0.5f}, {0.5f, 0.8f, 0.7f}}, true},
      {"crossing a face", {{0.5f, 0.5f, 0.5f}, {3.0f, 0.5f, 0.5f}, {3.0f, 0.6f, 0.5f}}, true},
      {"one corner in, across one face", {{0.9f, 0.5f, 0.5f}, {3.0f, 0.1f, 0.5f}, {3.0f, 0.9f, 0.9f}}, true},
      {"a segment across one face", {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 3.0f}}, true},
      {"large, through the middle", {{-5.0f, -5.0f, 0.5f}, {5.0f, -5.0f, 0.5f}, {0.0f, 5.0f, 0.5f}}, true},
      // Every point outside, no single face rejects it, yet it passes beside the corner.
      {"beside a corner", {{1.5f, 0.6f, 0.5f}, {0.6f, 1.5f, 0.5f}, {1.5f, 1.5f, 0.5f}}, false},
      {"tilted through", {{-1.0f, 0.5f, -1.0f}, {2.0f, 0.5f, 2.0f}, {2.0f, 0.6f, 2.0f}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kUnit.intersects(c.points.data(), static_cast<unsigned int>(c.points.size())), c.expected) << c.name;
  }
}

// Points on a coarse grid around boxes on the same grid, so that points on faces, on planes through edges and
// crossings that round onto a face are common: the box's answer is the literal clip's for every polygon.
TEST(BoxTest, PolygonsGetTheLiteralClipsAnswer) {
  // A fixed seed, so that a failing polygon number can be reproduced.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> step(-6, 10);
  // The points run from -0.75 to 1.25 in steps of an eighth, which floats hold exactly, so they
  // fall on the unit box's faces and not merely near them.
  const auto onGrid = [&] { return Vec3<float>(step(random) * 0.125f, step(random) * 0.125f, step(random) * 0.125f); };
  unsigned int touching = 0;
  for (unsigned int i = 0; i < 20000; ++i) {
    // Odd rounds use the unit box and even ones the thin box. Since the corner count also comes
    // from i, the unit box gets 3 or 5 corners and the thin box 2 or 4.
    const Box3f box = i % 2 ? kUnit : Box3f(0.25f, 0.0f, 0.375f, 0.5f, 0.75f, 0.4f).expandBy(0.001f);
    std::vector<Vec3<float>> polygon;
    const unsigned int corners = 2 + i % 4;
    for (unsigned int k = 0; k < corners; ++k) polygon.push_back(onGrid());
    const bool expected = LiteralPolygonClip::touches(box, polygon);
    ASSERT_EQ(box.intersects(polygon.data(), corners), expected) << "polygon " << i;
    touching += expected ? 1 : 0;
  }
  // Bounds on both sides make sure that hits and misses are both well represented; agreement on
  // one answer alone would prove little.
  EXPECT_GT(touching, 2000u);
  EXPECT_LT(touching, 18000u);
}

// Polygons of any floats across thin slabs of a box, as the boxes of a mesh tree's deep nodes are: most
// polygons cross two faces or more with no point inside, and the answer is the literal clip's.
TEST(BoxTest, PolygonsAcrossThinSlabsGetTheLiteralClipsAnswer) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> across(-1.0f, 2.0f);
  // The slabs are thin along z, x and y in turn, so that each axis has its turn as the narrow one.
  const Box3f slabs[] = {Box3f(0.0f, 0.0f, 0.4f, 1.0f, 1.0f, 0.41f), Box3f(0.3f, 0.0f, 0.0f, 0.3001f, 1.0f, 1.0f),
                         Box3f(0.2f, 0.7f, 0.1f, 0.6f, 0.7004f, 0.9f).expandBy(0.001f)};
  unsigned int touching = 0;
  for (unsigned int i = 0; i < 30000; ++i) {
    const Box3f& box = slabs[i % 3];
    std::vector<Vec3<float>> polygon;
    // The same remainder picks the slab and the corner count, so the first slab only ever meets
    // triangles, the second four-point and the third five-point polygons. The points are not kept
    // in one plane.
    const unsigned int corners = 3 + i % 3;
    for (unsigned int k = 0; k < corners; ++k) polygon.emplace_back(across(random), across(random), across(random));
    const bool expected = LiteralPolygonClip::touches(box, polygon);
    ASSERT_EQ(box.intersects(polygon.data(), corners), expected) << "polygon " << i;
    touching += expected ? 1 : 0;
  }
  // As above, the count must stay away from both ends for the comparison to mean something.
  EXPECT_GT(touching, 3000u);
  EXPECT_LT(touching, 27000u);
}

TEST(BoxTest, LargePolygonsUseTheirOwnWorkStorage) {
  // A 64-point zig-zag star around the box crosses every face many times.
  std::vector<Vec3<float>> star;
  for (int i = 0; i < 64; ++i) {
    const float angle = 2.0f * kPi * static_cast<float>(i) / 64.0f;
    // Even points sit within 0.3 of the box's centre and odd ones 3 away at z = 4, so every edge
    // runs between inside and outside.
    const float radius = i % 2 ? 3.0f : 0.3f;
    star.emplace_back(0.5f + radius * std::cos(angle), 0.5f + radius * std::sin(angle), i % 2 ? 4.0f : 0.5f);
  }
  EXPECT_TRUE(kUnit.intersects(star.data(), static_cast<unsigned int>(star.size())));
  // After the shift the smallest x is at least 7.5, clear of the box's max of 1.
  for (Vec3<float>& p : star) p.x += 10.0f;
  EXPECT_FALSE(kUnit.intersects(star.data(), static_cast<unsigned int>(star.size())));
}

TEST(BoxTest, TransformsGatherTheCorners) {
  Matrix4f m;
  m.setIdentity();
  m.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 4);
  m.position(Vec3<float>(1.0f, 0.0f, 0.0f));
  const Box3f turned = kUnit.transform(m);
  const float diagonal = std::sqrt(2.0f);
  // A turn of 45 degrees puts the unit square's corners at x from -0.707 to 0.707 and y from 0 to
  // 1.414; the position then adds 1 to x.
  EXPECT_NEAR(turned.min.x, 1.0f - diagonal / 2, 1e-6f);
  EXPECT_NEAR(turned.max.x, 1.0f + diagonal / 2, 1e-6f);
  EXPECT_NEAR(turned.max.y, diagonal, 1e-6f);
  // The corners of the larger turned box are carried back, not those of the unit box, so the round
  // trip grows it to -0.5 to 1.5 in x and y.
  const Box3f back = turned.inverseTransform(m);
  EXPECT_NEAR(back.min.x, -0.5f, 1e-6f);
  EXPECT_NEAR(back.max.y, 1.5f, 1e-6f);

  Matrix4f scaled;
  scaled.setIdentity();
  scaled.scale(2.0f);
  // Without rotation the box stays aligned with the axes, so here the round trip gives the
  // original back.
  EXPECT_TRUE(kUnit.transform(scaled).inverseTransform(scaled).equal(kUnit, 1e-6f));
}

TEST(Box2Test, GrowsToHoldAnother) {
  Box2<float> box(0.0f, 0.0f, 1.0f, 1.0f);
  // Each low edge takes the smaller value and each high edge the larger, whichever box it comes
  // from.
  box.add(Box2<float>(-1.0f, 0.5f, 0.5f, 3.0f));
  EXPECT_EQ(box.x0, -1.0f);
  EXPECT_EQ(box.y0, 0.0f);
  EXPECT_EQ(box.x1, 1.0f);
  EXPECT_EQ(box.y1, 3.0f);
}

// ---- Rays ----------------------------------------------------------------------------------------------

TEST(RayTest, ReciprocalDirectionAndIds) {
  const Rayf ray(Vec3<float>(0.0f, 0.0f, 0.0f), Vec3<float>(2.0f, 0.0f, -0.0f));
  EXPECT_EQ(ray.invDir().x, 0.5f);
  EXPECT_EQ(ray.invDir().y, kLargest);
  EXPECT_EQ(ray.invDir().z, kLargest);  // positive whatever the sign of the zero
  // The counter holds the id handed out last, so it matches the newest ray.
  EXPECT_EQ(ray.id(), Rayf::nextId);
  const Rayf next(Vec3<float>(0.0f, 0.0f, 0.0f), Vec3<float>(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(next.id(), ray.id() + 1);
  // A copy keeps the id, and so does moving its origin; a new direction takes a fresh id and fresh
  // reciprocals.
  Rayf copy = next;
  EXPECT_EQ(copy.id(), next.id());
  copy.origin(Vec3<float>(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(copy.id(), next.id());
  copy.direction(Vec3<float>(0.0f, 0.0f, 4.0f));
  EXPECT_EQ(copy.id(), next.id() + 1);
  EXPECT_EQ(copy.invDir().z, 0.25f);
}

TEST(RayTest, TransformsIntoAndOutOfASpace) {
  Matrix4f m;
  m.setIdentity();
  m.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2);
  m.position(Vec3<float>(0.0f, 0.0f, 5.0f));
  const Rayf ray(Vec3<float>(1.0f, 0.0f, 0.0f), Vec3<float>(1.0f, 0.0f, 0.0f));
  const Rayf world = ray.transform(m);
  // The quarter turn about z takes x to y, and the position lifts the origin by 5 but leaves the
  // direction alone.
  EXPECT_NEAR(world.origin().y, 1.0f, 1e-6f);
  EXPECT_NEAR(world.origin().z, 5.0f, 1e-6f);
  EXPECT_NEAR(world.direction().y, 1.0f, 1e-6f);
  // A transformed ray is a new one with its own id.
  EXPECT_GT(world.id(), ray.id());
  const Rayf local = world.inverseTransform(m);
  EXPECT_NEAR(local.origin().x, 1.0f, 1e-6f);
  EXPECT_NEAR(local.direction().x, 1.0f, 1e-6f);
  // Once scale is added, the transposed rotation alone no longer undoes the matrix, but the round
  // trip must still return the ray.
  m.scale(2.0f);
  const Rayf scaledLocal = ray.transform(m).inverseTransform(m);
  EXPECT_NEAR(scaledLocal.origin().x, 1.0f, 1e-6f);
  EXPECT_NEAR(scaledLocal.direction().x, 1.0f, 1e-6f);
}

// ---- Spheres -------------------------------------------------------------------------------------------

TEST(SphereTest, FromBoxAndBack) {
  const Sphere3f sphere(Box3f(0.0f, 0.0f, 0.0f, 2.0f, 4.0f, 4.0f));
  EXPECT_EQ(sphere.centre.y, 2.0f);
  EXPECT_EQ(sphere.radius, 3.0f);
  // The box around the sphere is a cube of side 6 centred on (1, 2, 2), so it is larger than the
  // box the sphere came from.
  EXPECT_TRUE(sphere.box() == Box3f(-2.0f, -1.0f, -1.0f, 4.0f, 5.0f, 5.0f));

  Matrix4f m;
  m.setIdentity();
  m.position(Vec3<float>(1.0f, 0.0f, 0.0f));
  m.scale(10.0f);
  const Sphere3f moved = sphere.transform(m);
  EXPECT_EQ(moved.radius, 3.0f);  // not scaled
  Sphere3f local;
  moved.inverseTransform(local, m);
  // The centre does go through the scale and back, hence the tolerance; the radius is copied and
  // stays exact.
  EXPECT_NEAR(local.centre.x, sphere.centre.x, 1e-6f);
  EXPECT_NEAR(local.centre.y, sphere.centre.y, 1e-6f);
  EXPECT_EQ(local.radius, 3.0f);
}

TEST(SphereTest, AddContainsAndEquality) {
  Sphere3f sphere(Vec3<float>(0.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_TRUE(sphere.add(Vec3<float>(0.0f, 2.0f, 0.0f)));
  EXPECT_EQ(sphere.radius, 2.0f);
  // The point is 5 away, by the 3-4-5 triangle, so the radius grows to 5 while the centre stays
  // put.
  EXPECT_FALSE(sphere.add(Vec3<float>(3.0f, 4.0f, 0.0f)));
  EXPECT_EQ(sphere.radius, 5.0f);
  EXPECT_EQ(sphere.centre.x, 0.0f);
  EXPECT_TRUE(sphere.contains(Vec3<float>(0.0f, -5.0f, 0.0f)));
  EXPECT_FALSE(sphere.contains(Vec3<float>(0.0f, -5.1f, 0.0f)));

  // Distance 1 plus radius 4 just fits in 5, and with 4.5 it comes to 5.5.
  EXPECT_TRUE(sphere.contains(Sphere3f(Vec3<float>(1.0f, 0.0f, 0.0f), 4.0f)));
  EXPECT_FALSE(sphere.contains(Sphere3f(Vec3<float>(1.0f, 0.0f, 0.0f), 4.5f)));
  // The corners are about 3.46 away in the first box and 5.2 in the second, whose faces alone
  // would have fitted.
  EXPECT_TRUE(sphere.contains(Box3f(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f)));
  EXPECT_FALSE(sphere.contains(Box3f(-3.0f, -3.0f, -3.0f, 3.0f, 3.0f, 3.0f)));
  // The rims are about 4.92 from the centre. In the next case the wide end reaches 5.08, so one
  // end sticking out is enough to fail.
  EXPECT_TRUE(sphere.contains(Cylinder3f(Vec3<float>(0.0f, 0.0f, -3.0f), Vec3<float>(0.0f, 0.0f, 3.0f), 3.9f, 3.9f)));
  EXPECT_FALSE(sphere.contains(Cylinder3f(Vec3<float>(0.0f, 0.0f, -3.0f), Vec3<float>(0.0f, 0.0f, 3.0f), 4.1f, 1.0f)));

  Sphere3f grown(Vec3<float>(0.0f, 0.0f, 0.0f), 1.0f);
  EXPECT_FALSE(grown.add(Sphere3f(Vec3<float>(3.0f, 0.0f, 0.0f), 1.0f)));
  // The far side of the added sphere is at 3 + 1.
  EXPECT_EQ(grown.radius, 4.0f);
  EXPECT_TRUE(grown.add(Sphere3f(Vec3<float>(1.0f, 0.0f, 0.0f), 1.0f)));

  EXPECT_TRUE(sphere == Sphere3f(Vec3<float>(0.0f, 0.0f, 0.0f), 5.0f));
  EXPECT_FALSE(sphere == Sphere3f(Vec3<float>(0.0f, 0.0f, 0.0f), 5.001f));
  EXPECT_TRUE(sphere.equal(Sphere3f(Vec3<float>(0.0f, 0.001f, 0.0f), 5.001f), 0.002f));
}

TEST(SphereTest, RaysAndTriangles) {
  const Sphere3f sphere(Vec3<float>(5.0f, 0.0f, 0.0f), 1.0f);
  float near = 0.0f, far = 100.0f;
  EXPECT_TRUE(sphere.intersects(Rayf(Vec3<float>(0.0f, 0.0f, 0.0f), Vec3<float>(1.0f, 0.0f, 0.0f)), near, far));
  EXPECT_EQ(near, 0.0f);  // read, not written
  EXPECT_EQ(far, 100.0f);
  // Touching misses; stopping short misses; starting inside hits.
  EXPECT_FALSE(sphere.intersects(Rayf(Vec3<float>(0.0f, 1.0f, 0.0f), Vec3<float>(1.0f, 0.0f, 0.0f)), near, far));
  float shortFar = 3.9f;
  // The ray enters at 4, past the limit of 3.9.
  EXPECT_FALSE(sphere.intersects(Rayf(Vec3<float>(0.0f, 0.0f, 0.0f), Vec3<float>(1.0f, 0.0f, 0.0f)), near, shortFar));
  EXPECT_TRUE(sphere.intersects(Rayf(Vec3<float>(5.0f, 0.0f, 0.0f), Vec3<float>(0.0f, 1.0f, 0.0f)), near, far));
  EXPECT_FALSE(sphere.intersects(Rayf(Vec3<float>(0.0f, 0.0f, 0.0f), Vec3<float>(-1.0f, 0.0f, 0.0f)), near, far));

  const Vec3<float> triangle[3] = {{0.0f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 0.0f}};
  // The third corner lies 0.5 from the centre, and one corner inside is enough.
  EXPECT_TRUE(sphere.intersects(triangle));
  const Vec3<float> farAway[3] = {{0.0f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 0.0f}};
  // The corners are 5, 4 and 5 from the centre, each beyond the radius of 1.
  EXPECT_FALSE(sphere.intersects(farAway));
}

TEST(SphereTest, SurfacesMeet) {
  const Sphere3f a(Vec3<float>(0.0f, 0.0f, 0.0f), 2.0f);
  // The surfaces meet when the distance lies between the difference and the sum of the radii: 3 is
  // between 0.5 and 3.5, while 5 is not.
  EXPECT_TRUE(a.intersects(Sphere3f(Vec3<float>(3.0f, 0.0f, 0.0f), 1.5f)));
  EXPECT_FALSE(a.intersects(Sphere3f(Vec3<float>(5.0f, 0.0f, 0.0f), 1.5f)));
  EXPECT_FALSE(a.intersects(Sphere3f(Vec3<float>(0.5f, 0.0f, 0.0f), 0.5f)));  // wholly inside
  EXPECT_TRUE(a.intersects(a));
  // Spheres with one centre and different radii have no common surface point, whereas equal
  // spheres share all of theirs.
  EXPECT_FALSE(a.intersects(Sphere3f(Vec3<float>(0.0f, 0.0f, 0.0f), 1.0f)));
}

}  // namespace
