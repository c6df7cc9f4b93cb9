// Portal polygons: the projection chosen from the normal, the sort of unsorted vertices and the plane turned
// to agree with it, validity by area, the ray test from the front within its slack and bound, the crossing
// test; and the shapes of regions with their default ray and sphere tests.
#include "jkworld/polygon.h"

#include <gtest/gtest.h>

#include <vector>

#include "jkworld/intersection.h"
#include "jkworld/region.h"
#include "jmaths/cylinder3f.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec = Maths::Vec3<float>;

// Exact comparison is enough, as the vertices and normals compared are small whole numbers that
// are copied, reordered or negated.
bool same(const Vec& a, const Vec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Leaves init() to the caller, because the unsorted flag has to be set before it and some tests
// want the polygon without it.
JtPolygon polygonOf(const Vec& normal, float distance, const std::vector<Vec>& vertices) {
  JtPolygon polygon;
  polygon.plane(Maths::Plane4f(normal, distance));
  for (const Vec& v : vertices) polygon.add(v);
  return polygon;
}

// The square of side 2 about the origin in the plane z = 0, facing +z.
JtPolygon square() {
  // The vertices run counter-clockwise seen from +z, which agrees with the normal.
  JtPolygon polygon = polygonOf(Vec(0, 0, 1), 0.0f, {Vec(-1, -1, 0), Vec(1, -1, 0), Vec(1, 1, 0), Vec(-1, 1, 0)});
  polygon.init();
  return polygon;
}

TEST(PolygonTest, TheProjectionDropsTheStrictlyLargestComponentOfTheNormal) {
  // Components are compared by size without sign, so -0.9 drops z. On a tie the earlier axis is
  // dropped: (1, -1, 0.5) drops x and keeps 1 and 2, while (0.1, 1, -1) drops y and keeps 0 and 2.
  const struct {
    Vec normal;
    unsigned int x;
    unsigned int y;
  } cases[] = {
      {Vec(0, 0, 1), 0, 1},     {Vec(0.2f, -0.1f, -0.9f), 0, 1}, {Vec(0, 1, 0), 0, 2},
      {Vec(1, 0, 0), 1, 2},     {Vec(1, -1, 0.5f), 1, 2},        {Vec(0.1f, 1, -1), 0, 2},
      {Vec(1, 1, 1), 1, 2},     {Vec(0.5f, 0.5f, 0.5f), 1, 2},
  };
  for (const auto& c : cases) {
    // The projection depends on the normal alone, so no vertices are needed.
    JtPolygon polygon = polygonOf(c.normal, 0.0f, {});
    polygon.init();
    EXPECT_EQ(polygon.xIndex(), c.x) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
    EXPECT_EQ(polygon.yIndex(), c.y) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
  }
}

TEST(PolygonTest, SortingStartsAtTheSmallestPseudoAngleAndTurnsThePlaneToAgree) {
  JtPolygon polygon =
      polygonOf(Vec(0, 0, -1), 0.0f, {Vec(-1, -1, 3), Vec(1, 1, 3), Vec(1, -1, 3), Vec(-1, 1, 3)});
  // Must be set before init(), which does the sorting and then clears the flag.
  polygon.unsorted(true);
  polygon.init();
  EXPECT_FALSE(polygon.unsorted());
  // About the centre the vertices lie at 45, 135, 225 and 315 degrees. That order is
  // counter-clockwise seen from +z, so the normal given as -z has to turn.
  const Vec expected[] = {Vec(1, 1, 3), Vec(-1, 1, 3), Vec(-1, -1, 3), Vec(1, -1, 3)};
  ASSERT_EQ(polygon.vertexCount(), 4u);
  for (unsigned int i = 0; i < 4; ++i) EXPECT_TRUE(same(polygon.vertex(i), expected[i])) << i;
  EXPECT_TRUE(same(polygon.normal(), Vec(0, 0, 1)));
  // The distance is not worked out from the vertices: they lie at z = 3, yet it stays 0.
  EXPECT_EQ(polygon.plane().distance(), 0.0f);

  // Without the flag, init() leaves both the order of the vertices and the normal as they were
  // given.
  JtPolygon kept = polygonOf(Vec(0, 0, -1), 0.0f, {Vec(-1, -1, 3), Vec(1, 1, 3), Vec(1, -1, 3)});
  kept.init();
  EXPECT_TRUE(same(kept.vertex(1), Vec(1, 1, 3)));
  EXPECT_TRUE(same(kept.normal(), Vec(0, 0, -1)));
}

TEST(PolygonTest, ValidityNeedsThreeVerticesAndAnAreaOfAtLeastATenThousandth) {
  EXPECT_TRUE(square().check());
  EXPECT_FALSE(polygonOf(Vec(0, 0, 1), 0, {Vec(0, 0, 0), Vec(100, 0, 0)}).check());
  // Legs of 0.01 enclose 0.00005, which is below the limit of 0.0001. Legs of 0.02 enclose 0.0002
  // and pass.
  EXPECT_FALSE(polygonOf(Vec(0, 0, 1), 0, {Vec(0, 0, 0), Vec(0.01f, 0, 0), Vec(0, 0.01f, 0)}).check());
  EXPECT_TRUE(polygonOf(Vec(0, 0, 1), 0, {Vec(0, 0, 0), Vec(0.02f, 0, 0), Vec(0, 0.02f, 0)}).check());
  EXPECT_FALSE(JtPolygon().box().valid());
  const Maths::Box3f box = square().box();
  EXPECT_TRUE(box == Maths::Box3f(-1, -1, 0, 1, 1, 0));
}

TEST(PolygonTest, OnlyRaysFromTheFrontHitWithinTheSlackAndTheRecordsDistance) {
  const JtPolygon polygon = square();
  // Meets the plane at a distance of 4, the value around which the limits and minimums below are
  // chosen.
  const Maths::Rayf down(Vec(0.5f, 0.5f, 4), Vec(0, 0, -1));
  const struct {
    Maths::Rayf ray;
    float limit;
    float minimum;
    bool hits;
  } cases[] = {
      {down, 10.0f, 0.0f, true},
      {down, 4.0f, 0.0f, true},                                     // exactly at the record's distance
      {down, 3.999f, 0.0f, false},
      {down, 10.0f, 4.00005f, true},                                // within the slack before the minimum
      {down, 10.0f, 4.0002f, false},
      {Maths::Rayf(Vec(0.5f, 0.5f, -4), Vec(0, 0, 1)), 10.0f, 0.0f, false},  // from behind
      {Maths::Rayf(Vec(0.99f, 0, 4), Vec(0, 0, -1)), 10.0f, 0.0f, true},
      {Maths::Rayf(Vec(1.01f, 0, 4), Vec(0, 0, -1)), 10.0f, 0.0f, false},
      {Maths::Rayf(Vec(0, -1.01f, 4), Vec(0, 0, -1)), 10.0f, 0.0f, false},
      {Maths::Rayf(Vec(-0.99f, 0.99f, 4), Vec(0, 0, -1)), 10.0f, 0.0f, true},
  };
  for (unsigned int i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    JtIntersection hit;
    // The distance already in the record is the farthest a hit may lie, so it must be set before
    // each test.
    hit.dist(cases[i].limit);
    EXPECT_EQ(polygon.intersect(cases[i].ray, 0, hit, cases[i].minimum), cases[i].hits) << i;
  }
  JtIntersection hit;
  hit.dist(10.0f);
  // A marker value that shows whether the normal gets written: it must survive a hit without
  // kFillWedge and be replaced by one with it.
  hit.wedge().normal(Vec(9, 9, 9));
  ASSERT_TRUE(polygon.intersect(down, 0, hit, 0.0f));
  EXPECT_EQ(hit.dist(), 4.0f);
  EXPECT_TRUE(same(hit.point(), Vec(0.5f, 0.5f, 0)));
  EXPECT_TRUE(same(hit.wedge().normal(), Vec(9, 9, 9)));
  // The record now holds 4 from the hit before. The same ray still hits because the limit includes
  // its own value.
  ASSERT_TRUE(polygon.intersect(down, JtGeom::kFillWedge, hit, 0.0f));
  EXPECT_TRUE(same(hit.wedge().normal(), Vec(0, 0, 1)));
}

TEST(PolygonTest, FlippingReversesTheVerticesAndTurnsThePlane) {
  JtPolygon polygon = square();
  // Order and normal turn together, so they still agree: the old last vertex comes first. The ray
  // from below, which the unflipped square lets through, now comes from the front.
  polygon.flip();
  EXPECT_TRUE(same(polygon.vertex(0), Vec(-1, 1, 0)));
  EXPECT_TRUE(same(polygon.vertex(3), Vec(-1, -1, 0)));
  EXPECT_TRUE(same(polygon.normal(), Vec(0, 0, -1)));
  JtIntersection hit;
  hit.dist(10.0f);
  EXPECT_TRUE(polygon.intersect(Maths::Rayf(Vec(0, 0, -4), Vec(0, 0, 1)), 0, hit, 0.0f));
}

void expectSphere(const Maths::Sphere3f& actual, const Vec& centre, float radius) {
  EXPECT_NEAR(actual.centre.x, centre.x, 1e-5f);
  EXPECT_NEAR(actual.centre.y, centre.y, 1e-5f);
  EXPECT_NEAR(actual.centre.z, centre.z, 1e-5f);
  EXPECT_NEAR(actual.radius, radius, 1e-5f);
}

TEST(RegionTest, ShapesGiveTheBoxAndTheSphereAndTheBoxSetterReplacesBoth) {
  JtProtector<JtRegion> round(new JtRegion(Maths::Sphere3f(Vec(1, 2, 3), 2.0f)));
  expectSphere(round->sphere(), Vec(1, 2, 3), 2.0f);
  // The box spans the centre plus and minus the radius on each axis, for example 1 - 2 = -1 to 1 +
  // 2 = 3 on x.
  EXPECT_TRUE(round->box() == Maths::Box3f(-1, 0, 1, 3, 4, 5));
  // Cleared first, so that the flag seen below can only come from the box setter.
  round->modified(false);
  const Maths::Box3f box(0, 0, 0, 2, 4, 4);
  EXPECT_EQ(round->box(box), 0u);
  EXPECT_TRUE(round->modified());
  EXPECT_TRUE(round->box() == box);
  expectSphere(round->sphere(), Maths::Sphere3f(box).centre, Maths::Sphere3f(box).radius);

  JtProtector<JtRegion> boxed(new JtRegion(box));
  EXPECT_TRUE(boxed->box() == box);
  expectSphere(boxed->sphere(), Maths::Sphere3f(box).centre, Maths::Sphere3f(box).radius);

  JtProtector<JtRegion> plain(new JtRegion);
  // A default cylinder leaves the region with the same bounds as no shape at all: an invalid box
  // and a sphere of radius 0 at the origin.
  JtProtector<JtRegion> tube(new JtRegion(Maths::Cylinder3f()));
  for (const JtProtector<JtRegion>* region : {&plain, &tube}) {
    EXPECT_FALSE((*region)->box().valid());
    expectSphere((*region)->sphere(), Vec(0, 0, 0), 0.0f);
    EXPECT_EQ((*region)->caps(), JtGeomCaps::kBoundsEvent);
  }
}

TEST(RegionTest, ANewRegionIsNotHitByRaysButMeetsSpheresAtOnce) {
  JtProtector<JtRegion> region(new JtRegion(Maths::Box3f(-1, -1, -1, 1, 1, 1)));
  const Maths::Rayf ray(Vec(-5, 0, 0), Vec(1, 0, 0));
  JtIntersection hit;
  hit.dist(100.0f);
  // The ray is aimed straight at the box, so only the region's initial state makes it miss. The
  // same call hits once setIntersectable(true) has been made.
  EXPECT_FALSE(region->rayIntersect(ray, true, 0, hit, 0.0f, 100.0f));
  // The sphere reaches back to x = 3 - 2 = 1 and just touches the box's face, which counts as
  // meeting. Moved to 3.1 it falls short by 0.1.
  EXPECT_TRUE(region->sphereIntersect(Maths::Sphere3f(Vec(3, 0, 0), 2.0f), hit));
  EXPECT_FALSE(region->sphereIntersect(Maths::Sphere3f(Vec(3.1f, 0, 0), 2.0f), hit));
  ASSERT_EQ(region->setIntersectable(true), 0u);
  EXPECT_TRUE(region->rayIntersect(ray, true, 0, hit, 0.0f, 100.0f));
  EXPECT_NEAR(hit.dist(), 4.0f, 1e-5f);
  // A fresh record is needed, since the hit above left its own distance of 4 in the other one.
  JtIntersection inside;
  inside.dist(100.0f);
  // A ray starting inside the box is not a hit, although it leaves through the face at x = 1 well
  // within the limits.
  EXPECT_FALSE(region->rayIntersect(Maths::Rayf(Vec(0, 0, 0), Vec(1, 0, 0)), true, 0, inside, 0.0f, 100.0f));
}

}  // namespace
