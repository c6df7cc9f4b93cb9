// Capability words, the default ray and sphere tests of geoms, and lights: defaults, derived attenuation,
// generations, the readers of a disabled light and both boxes.
#include "jkworld/geom.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jkworld/intersection.h"
#include "jkworld/light.h"
#include "cube_geom.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using WorldTest::CubeGeom;

Maths::Vec3<float> v(float x, float y, float z) { return Maths::Vec3<float>(x, y, z); }

// EXPECT_FLOAT_EQ allows four units in the last place, which is next to nothing around zero, so a
// component expected to be 0 has to come out practically exact.
void expectVec(const Maths::Vec3<float>& actual, const Maths::Vec3<float>& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The cube reaches from -1 to 1 and starts with the intersectable bit alone: ray tests can hit it,
// while the sphere test refuses it until a collision bit is set.
class GeomTest : public ::testing::Test {
 protected:
  JtProtector<CubeGeom> cube{new CubeGeom(JtGeomCaps::kIntersectable)};
  JtIntersection hit;
};

TEST_F(GeomTest, SettersChangeTheirBitAndMarkTheGeomModified) {
  // `marks` tells whether the setter must flag the geom as modified; the audible and listener bits
  // change without doing so.
  struct Case {
    unsigned int (JtGeomCaps::*set)(bool);
    unsigned int bit;
    bool marks;
  };
  const Case cases[] = {
      {&JtGeomCaps::setVisible, JtGeomCaps::kVisible, true},
      {&JtGeomCaps::setIntersectable, JtGeomCaps::kIntersectable, true},
      {&JtGeomCaps::setCollider, JtGeomCaps::kCollider, true},
      {&JtGeomCaps::setCollidee, JtGeomCaps::kCollidee, true},
      {&JtGeomCaps::setBoundsEvent, JtGeomCaps::kBoundsEvent, true},
      {&JtGeomCaps::setLightable, JtGeomCaps::kLightable, true},
      {&JtGeomCaps::setDisabled, JtGeomCaps::kDisabled, true},
      {&JtGeomCaps::setAudible, JtGeomCaps::kAudible, false},
      {&JtGeomCaps::setListener, JtGeomCaps::kListener, false},
  };
  JtGeomCaps& caps = *cube;
  for (const Case& c : cases) {
    // The word is emptied before the modified flag is cleared, so that a flag found set afterwards
    // can only come from the setter under test.
    caps.JtGeomCaps::setCaps(0);
    cube->modified(false);
    EXPECT_EQ((caps.*c.set)(true), 0u);
    EXPECT_EQ(caps.caps(), c.bit);
    EXPECT_EQ(cube->modified(), c.marks) << c.bit;
    (caps.*c.set)(false);
    EXPECT_EQ(caps.caps(), 0u);
  }
  cube->modified(false);
  // The word is stored unmasked: the top bit survives, and kCollidee supplies the 0x10.
  EXPECT_EQ(caps.setCaps(0x80000000u | JtGeomCaps::kCollidee), 0u);
  EXPECT_EQ(caps.caps(), 0x80000010u);
  EXPECT_TRUE(cube->modified());
  EXPECT_TRUE(caps.collisionCaps());
  EXPECT_FALSE(JtGeomCaps(JtGeomCaps::kVisible | JtGeomCaps::kPortal).collisionCaps());
}

TEST_F(GeomTest, DefaultRayTestFillsDistancePointAndFaceNormal) {
  // Surface and colour are filled with leftovers first, to show that a hit resets them instead of
  // keeping values from an earlier test.
  hit.surface(cube->JtStorableBase::self());
  hit.wedge().color(0x12345678u);
  Maths::Rayf ray(v(-5.0f, 0.5f, 0.0f), v(1.0f, 0.0f, 0.0f));
  ASSERT_TRUE(cube->rayIntersect(ray, true, JtGeom::kFillFaceNormal, hit, 0.0f, 100.0f));
  // From x = -5 to the face at x = -1 is a distance of 4, and the normal points back against the
  // ray.
  EXPECT_FLOAT_EQ(hit.dist(), 4.0f);
  expectVec(hit.point(), v(-1.0f, 0.5f, 0.0f));
  expectVec(hit.wedge().normal(), v(-1.0f, 0.0f, 0.0f));
  EXPECT_EQ(hit.wedge().color().value(), 0u);
  EXPECT_FALSE(hit.surface().valid());
}

TEST_F(GeomTest, DefaultRayTestClampsTheEntryToTheNearBound) {
  Maths::Rayf ray(v(-5.0f, 0.0f, 0.0f), v(1.0f, 0.0f, 0.0f));
  // The ray enters at 4, before the near bound of 5, so the distance becomes 5 and the point -5 +
  // 5 = 0, the cube's centre. That point lies on no face, and the normal expected is zero.
  ASSERT_TRUE(cube->rayIntersect(ray, false, JtGeom::kFillWedge, hit, 5.0f, 100.0f));
  EXPECT_FLOAT_EQ(hit.dist(), 5.0f);
  expectVec(hit.point(), v(0.0f, 0.0f, 0.0f));
  expectVec(hit.wedge().normal(), v(0.0f, 0.0f, 0.0f));
}

TEST_F(GeomTest, DefaultRayTestGivesTheLowerAxisOnAnEdge) {
  // The x and y faces are reached together, both going from -5 to -1. The tie goes to x, so the
  // normal is a face's and not a diagonal.
  Maths::Rayf ray(v(-5.0f, -5.0f, 0.0f), v(1.0f, 1.0f, 0.0f));
  ASSERT_TRUE(cube->rayIntersect(ray, true, JtGeom::kFillWedge, hit, 0.0f, 100.0f));
  expectVec(hit.point(), v(-1.0f, -1.0f, 0.0f));
  expectVec(hit.wedge().normal(), v(-1.0f, 0.0f, 0.0f));
}

TEST_F(GeomTest, DefaultRayTestMisses) {
  const Maths::Rayf outward(v(0.0f, 0.0f, 0.0f), v(1.0f, 0.0f, 0.0f));
  const Maths::Rayf toward(v(-5.0f, 0.0f, 0.0f), v(1.0f, 0.0f, 0.0f));
  const Maths::Rayf past(v(-5.0f, 3.0f, 0.0f), v(1.0f, 0.0f, 0.0f));
  // A miss must leave the caller's intersection alone, which the 7 checked at the end proves for
  // all four cases.
  hit.dist(7.0f);
  // The cases in turn: a start at the cube's centre, an entry at 4 beyond the far bound of 3, a
  // line at y = 3 above the top at 1, and a cube without the intersectable bit.
  EXPECT_FALSE(cube->rayIntersect(outward, true, 0, hit, 0.0f, 100.0f));
  EXPECT_FALSE(cube->rayIntersect(toward, true, 0, hit, 0.0f, 3.0f));
  EXPECT_FALSE(cube->rayIntersect(past, true, 0, hit, 0.0f, 100.0f));
  cube->JtGeomCaps::setCaps(JtGeomCaps::kVisible | JtGeomCaps::kCollider);
  EXPECT_FALSE(cube->rayIntersect(toward, true, 0, hit, 0.0f, 100.0f));
  EXPECT_EQ(hit.dist(), 7.0f);
}

TEST_F(GeomTest, DefaultSphereTestNeedsACollisionCap) {
  // The first sphere reaches down to x = 2 - 1.5 = 0.5, inside the face at 1; the second stops at
  // 1.5. A sphere around the cube's corners, of radius about 1.73, would meet the second too, so
  // the box is what counts.
  const Maths::Sphere3f touching(v(2.0f, 0.0f, 0.0f), 1.5f);
  const Maths::Sphere3f apart(v(3.0f, 0.0f, 0.0f), 1.5f);
  EXPECT_FALSE(cube->sphereIntersect(touching, hit));
  for (unsigned int cap : {JtGeomCaps::kCollider, JtGeomCaps::kCollidee, JtGeomCaps::kBoundsEvent}) {
    cube->JtGeomCaps::setCaps(cap);
    EXPECT_TRUE(cube->sphereIntersect(touching, hit)) << cap;
    EXPECT_FALSE(cube->sphereIntersect(apart, hit)) << cap;
  }
  Maths::Sphere3f bounding = cube->sphere();
  expectVec(bounding.centre, v(0.0f, 0.0f, 0.0f));
}

TEST(Light, DefaultsAndDerivedAttenuation) {
  JtProtector<JtLight> light(new JtLight);
  EXPECT_EQ(light->caps(), JtGeomCaps::kLightSource);
  EXPECT_EQ(light->flags(), JtLight::kPoint);
  EXPECT_TRUE(light->point());
  EXPECT_FALSE(light->spot());
  expectVec(light->color(), v(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(light->radius(), 10.0f);
  EXPECT_EQ(light->minAngle(), 0.0f);
  EXPECT_EQ(light->maxAngle(), 0.0f);
  EXPECT_EQ(light->falloff1(), 2.5f);
  EXPECT_EQ(light->falloff2(), 0.5f);
  // The defaults fit (1 / falloff2 - 1 / falloff1) / radius², that is (2 - 0.4) / 100 = 0.016.
  // With 1 / 2.5 = 0.4 as the constant term, the light at its radius is 1 / (0.4 + 1.6) = 0.5,
  // which is falloff2.
  EXPECT_FLOAT_EQ(light->falloff3(), 0.016f);
  expectVec(light->attenuation(), v(0.4f, 0.0f, 0.016f));
  EXPECT_EQ(light->generation(), 0);
}

TEST(Light, AZeroDivisorGivesNoInfinity) {
  JtProtector<JtLight> light(new JtLight);
  // Equal falloffs give a true zero, as the difference vanishes. The next cases put a zero in a
  // divisor, each after the earlier value is restored, so that one input at a time is degenerate.
  light->falloff2(2.5f);
  EXPECT_EQ(light->falloff3(), 0.0f);
  light->falloff2(0.5f);
  light->radius(0.0f);
  EXPECT_EQ(light->falloff3(), 0.0f);
  light->radius(10.0f);
  light->falloff1(0.0f);
  EXPECT_EQ(light->falloff3(), 0.0f);
  expectVec(light->attenuation(), v(0.0f, 0.0f, 0.0f));
}

TEST(Light, ValueSettersStartAGenerationAndFlagSettersDoNot) {
  JtProtector<JtLight> light(new JtLight);
  // The names are shared by getters and setters; the array's type picks the overload that takes a
  // float.
  unsigned int (JtLight::*const floatSetters[])(float) = {&JtLight::radius, &JtLight::minAngle, &JtLight::maxAngle,
                                                          &JtLight::falloff1, &JtLight::falloff2};
  int generation = 0;
  for (auto set : floatSetters) {
    light->modified(false);
    // The result is 0 although the old values were not all 0, so it is not the previous value.
    EXPECT_EQ(((*light).*set)(4.0f), 0u);
    // The generation shares a word with the flags and moves in steps of 4, leaving the two lowest
    // bits to point and spot.
    generation += 4;
    EXPECT_EQ(light->generation(), generation);
    EXPECT_TRUE(light->modified());
  }
  light->color(v(0.5f, 0.25f, 1.0f));
  EXPECT_EQ(light->generation(), generation + 4);
  // Radius and both falloffs are now 4, so (1/4 - 1/4) / 16 gives 0.
  EXPECT_FLOAT_EQ(light->falloff3(), 0.0f);
  light->modified(false);
  light->spot(true);
  light->point(false);
  EXPECT_EQ(light->flags(), generation + 4 + JtLight::kSpot);
  EXPECT_FALSE(light->modified());
  // Writing the flags replaces the whole word, so the generation counted so far is lost as well.
  light->flags(1);
  EXPECT_EQ(light->generation(), 0);
  EXPECT_FALSE(light->modified());
}

TEST(Light, ADisabledLightIsDarkAndKeepsItsValues) {
  JtProtector<JtLight> light(new JtLight);
  light->modified(false);
  light->disabled(true, nullptr);
  EXPECT_TRUE(light->disabled());
  EXPECT_TRUE(light->modified());
  EXPECT_EQ(light->generation(), 4);
  // The getters answer zero while the light is disabled; the stored values are untouched and
  // return on enabling.
  EXPECT_EQ(light->radius(), 0.0f);
  expectVec(light->color(), v(0.0f, 0.0f, 0.0f));
  light->disabled(false, nullptr);
  EXPECT_EQ(light->radius(), 10.0f);
  expectVec(light->color(), v(1.0f, 1.0f, 1.0f));
  int unused = 0;
  // With a body given, the light itself stays enabled, yet a generation still starts: 4, 8 and now
  // 12.
  light->disabled(true, reinterpret_cast<JtBody*>(&unused));
  EXPECT_FALSE(light->disabled());
  EXPECT_EQ(light->generation(), 12);
}

TEST(Light, PointAndSpotBoxes) {
  JtProtector<JtLight> light(new JtLight);
  EXPECT_TRUE(light->box() == Maths::Box3f(-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f));
  light->point(false);
  // With neither flag set the box stays that of a point light.
  EXPECT_EQ(light->flags(), 0);
  EXPECT_TRUE(light->box() == Maths::Box3f(-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f));
  light->spot(true);
  light->maxAngle(0.5f);
  // Half the width is about 4.64. The boxes are compared exactly, so this must be computed in
  // float just as the light does it.
  const float w = 10.0f * std::atan(0.5f);
  EXPECT_TRUE(light->box() == Maths::Box3f(-w, -w, 0.0f, w, w, 10.0f));
  // Spot wins when both flags are set: the box still starts at z = 0 and runs to the radius along
  // +z.
  light->point(true);
  EXPECT_TRUE(light->box() == Maths::Box3f(-w, -w, 0.0f, w, w, 10.0f));
}

TEST(Light, LoadingDerivesFalloff3) {
  // The cast selects the constructor for blank objects, which leaves the capabilities empty and
  // gives no valid reference; init() and then loaded() bring the light to its usual derived value.
  JtLight blank(static_cast<JtRegBlank*>(nullptr));
  EXPECT_EQ(blank.caps(), 0u);
  EXPECT_FALSE(blank.JtStorableBase::self().valid());
  blank.init();
  blank.loaded();
  EXPECT_FLOAT_EQ(blank.falloff3(), 0.016f);
}

}  // namespace
