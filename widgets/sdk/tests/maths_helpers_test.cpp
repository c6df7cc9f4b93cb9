// The Euler conversions over a table of angles away from the limits, both limit branches, the clamp that keeps
// NaN out, the second convention's sign, and world and group coordinates through a moved, turned and scaled
// group of a real database.
#include <gtest/gtest.h>

#include <cmath>

#include "helpers_test_support.h"
#include "jewidgets/maths_helpers.h"
#include "jmaths/matrix3f.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace {

using JEditor::MathsHelpers;
using Vec3 = Maths::Vec3<float>;

// Checks conversions between Euler angles and quaternions, and between world and group
// coordinates. Most tests convert there and back and compare within a tolerance, component by
// component through expectNear. Where several angle triples name the same rotation, rotation
// matrices are compared instead. The coordinate test builds a small hierarchy in a real database
// and works out by hand where a point must land.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A quaternion holds half the angle: a quarter turn gives x and w both about 0.7071.
Maths::Quat4f aboutX(float angle) {
  Maths::Quat4f q;
  q.x = std::sin(angle / 2.0f), q.y = 0.0f, q.z = 0.0f, q.w = std::cos(angle / 2.0f);
  return q;
}

TEST(MathsHelpersTest, YxzAnglesComeBackAwayFromTheLimits) {
  // In the order x, y, z. The x values stay inside plus or minus a quarter turn, 1.5697 being
  // about 0.0011 short of it; y and z stay within half a turn, so each rotation has one expected
  // triple.
  const Vec3 angles[] = {{0.0f, 0.0f, 0.0f},  {0.3f, -1.2f, 2.5f},  {-1.4f, 3.0f, -3.0f}, {1.5697f, 0.4f, 0.2f},
                         {-0.9f, -2.9f, 0.7f}, {0.01f, 3.14159f, 0.0f}, {1.0f, 0.0f, -1.5f}};
  for (const Vec3& v : angles) {
    const Vec3 back = MathsHelpers::quatToEulerYXZ(MathsHelpers::eulerYXZToQuat(v));
    expectNear(back, v, 2e-3f, "round trip");
  }
}

TEST(MathsHelpersTest, YxzLimitsTakeTheirBranchesAndNeverGiveNaN) {
  const Vec3 identity = MathsHelpers::quatToEulerYXZ(aboutX(0.0f));
  expectNear(identity, Vec3(0.0f, 0.0f, 0.0f), 1e-6f, "identity");
  const Vec3 up = MathsHelpers::quatToEulerYXZ(aboutX(1.5707964f));
  expectNear(up, Vec3(1.5707964f, 0.0f, 0.0f), 1e-3f, "quarter turn up");
  // Compared exactly, since a computed angle would probably be off by some rounding; expectNear
  // alone could not tell the branch apart.
  EXPECT_EQ(up.z, 0.0f) << "the upper-limit branch";
  // At the limits the angles that come back name the same rotation, with z = 0.
  for (const Vec3& v : {Vec3(-1.5707964f, 0.5f, 0.0f), Vec3(1.5707964f, 0.5f, 0.0f), Vec3(1.5707964f, 0.9f, 0.3f),
                        Vec3(-1.5707964f, -0.4f, 0.6f)}) {
    // With x at a quarter turn, y and z turn about the same axis, so only their combination is
    // determined. An input such as (1.5707964, 0.9, 0.3) therefore comes back with another y and z
    // = 0.
    const Vec3 back = MathsHelpers::quatToEulerYXZ(MathsHelpers::eulerYXZToQuat(v));
    EXPECT_NEAR(std::fabs(back.x), 1.5707964f, 1e-3f);
    EXPECT_EQ(back.z, 0.0f) << "a limit branch";
    // Nine matrix entries stand for the rotation itself, whichever triple describes it.
    const Maths::Matrix3f before(MathsHelpers::eulerYXZToQuat(v));
    const Maths::Matrix3f after(MathsHelpers::eulerYXZToQuat(back));
    for (unsigned int i = 0; i < 3; ++i) {
      EXPECT_NEAR(after[i].x, before[i].x, 2e-3f) << v.x << " " << v.y << " " << v.z;
      EXPECT_NEAR(after[i].y, before[i].y, 2e-3f) << v.x << " " << v.y << " " << v.z;
      EXPECT_NEAR(after[i].z, before[i].z, 2e-3f) << v.x << " " << v.y << " " << v.z;
    }
  }

  // A slightly long quaternion puts m[2][1] beyond 1.
  for (float sign : {1.0f, -1.0f}) {
    Maths::Quat4f longer = aboutX(sign * 1.5707964f);
    // Scaling x and w by 1.01 multiplies their product by 1.0201, so 2xw goes from about 1 to
    // about 1.02. The inverse sine of such a number is NaN, which the clamp has to prevent.
    longer.x *= 1.01f, longer.w *= 1.01f;
    const Maths::Matrix3f m(longer);
    // Makes sure the input really leaves the range; otherwise the checks below would prove nothing
    // about the clamp.
    ASSERT_GT(std::fabs(m[2][1]), 1.0f);
    const Vec3 result = MathsHelpers::quatToEulerYXZ(longer);
    EXPECT_FALSE(std::isnan(result.x) || std::isnan(result.y) || std::isnan(result.z)) << sign;
    EXPECT_NEAR(std::fabs(result.x), 1.5707964f, 1e-6f);
  }
}

TEST(MathsHelpersTest, TheXyzConventionTurnsTheSignOfY) {
  // This pair of conversions is not a round trip for y: 0.4 comes back as -0.4. Code that converts
  // both ways has to allow for it.
  for (float b : {0.4f, -1.1f}) {
    expectNear(MathsHelpers::quatToEulerXYZ(MathsHelpers::eulerXYZToQuat(Vec3(0.0f, b, 0.0f))), Vec3(0.0f, -b, 0.0f),
               1e-4f, "y turns sign");
  }
  expectNear(MathsHelpers::quatToEulerXYZ(MathsHelpers::eulerXYZToQuat(Vec3(0.5f, 0.0f, 0.0f))),
             Vec3(0.5f, 0.0f, 0.0f), 1e-4f, "x alone comes back");
}

class GroupCoordinatesTest : public HelpersTest::DatabaseFixture {};

TEST_F(GroupCoordinatesTest, WorldAndLocalPositionsAreInverse) {
  const Vec3 p(1.0f, 2.0f, 3.0f);
  // A tolerance of 0 asks for the very same numbers: with an empty group the point passes through
  // unchanged.
  expectNear(MathsHelpers::worldPos(p, J::Group()), p, 0.0f, "empty handle");
  expectNear(MathsHelpers::localPos(p, J::Group()), p, 0.0f, "empty handle");
  const J::Zone zone = J::Zone::create("Hall", database_);
  expectNear(MathsHelpers::worldPos(p, zone.root()), p, 1e-6f, "the root");

  J::Group parent = J::Group::create("Frame", zone.root(), database_);
  parent.setPosition(Vec3(10.0f, 0.0f, 0.0f));
  // The child's origin in the world is the sum of both positions, (10, 5, 0), as the parent is
  // neither turned nor scaled.
  J::Group child = J::Group::create("Door", parent, database_);
  child.setPosition(Vec3(0.0f, 5.0f, 0.0f));
  child.setOrientation(MathsHelpers::eulerYXZToQuat(Vec3(0.0f, 1.5707964f, 0.0f)));
  child.setScale(Vec3(2.0f, 2.0f, 2.0f));

  // By hand: (1, 0, 0) is scaled to (2, 0, 0), turned about y onto the z axis, then moved to (10,
  // 5, 2) or (10, 5, -2). The checks leave the direction of the turn open.
  const Vec3 world = MathsHelpers::worldPos(Vec3(1.0f, 0.0f, 0.0f), child);
  const float length = std::sqrt((world.x - 10.0f) * (world.x - 10.0f) + (world.y - 5.0f) * (world.y - 5.0f) +
                                 world.z * world.z);
  EXPECT_NEAR(length, 2.0f, 1e-4f) << "scaled by 2 about the group's origin at (10, 5, 0)";
  EXPECT_NEAR(world.y, 5.0f, 1e-4f) << "turned about y";
  EXPECT_NEAR(std::fabs(world.z), 2.0f, 1e-4f);
  expectNear(MathsHelpers::localPos(world, child), Vec3(1.0f, 0.0f, 0.0f), 1e-4f, "inverse");
  // The opposite order from the line above, so each function is tried as the inverse of the other.
  expectNear(MathsHelpers::worldPos(MathsHelpers::localPos(p, child), child), p, 1e-4f, "inverse");
}

}  // namespace
