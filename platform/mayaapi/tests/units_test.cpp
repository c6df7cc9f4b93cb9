// Units and transformations: distances, angles and times between their units, the current time, matrices
// multiplied and inverted, and transformations taken apart into scale, rotation and translation and put back.
#include <gtest/gtest.h>

#include <cmath>

#include "mayaapi/MAngle.h"
#include "mayaapi/MAnimControl.h"
#include "mayaapi/MDistance.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MTime.h"
#include "mayaapi/MTransformationMatrix.h"

namespace {

TEST(Units, ConvertBetweenTheirUnits) {
  EXPECT_DOUBLE_EQ(MDistance(250.0, MDistance::kCentimeters).as(MDistance::kMeters), 2.5);
  EXPECT_DOUBLE_EQ(MDistance(2.0, MDistance::kMeters).asCentimeters(), 200.0);
  EXPECT_DOUBLE_EQ(MDistance(1.0, MDistance::kInches).as(MDistance::kMillimeters), 25.4);
  // An invalid unit converts to 0.
  EXPECT_DOUBLE_EQ(MDistance(1.0, MDistance::kMeters).as(MDistance::kInvalid), 0.0);
  EXPECT_DOUBLE_EQ(MAngle(180.0, MAngle::kDegrees).asRadians(), 3.14159265358979323846);
  EXPECT_DOUBLE_EQ(MAngle(1.0, MAngle::kDegrees).as(MAngle::kAngMinutes), 60.0);
  EXPECT_DOUBLE_EQ(MTime(48.0, MTime::kFilm).as(MTime::kSeconds), 2.0);
  EXPECT_DOUBLE_EQ(MTime(1.0, MTime::kSeconds).as(MTime::kNTSCFrame), 30.0);
  // Comparisons go by real time, not by the count: 24 film frames last one second, and 1/30 s is
  // shorter than 1/24 s.
  EXPECT_TRUE(MTime(24.0, MTime::kFilm) == MTime(1.0, MTime::kSeconds));
  EXPECT_TRUE(MTime(1.0, MTime::kNTSCFrame) < MTime(1.0, MTime::kFilm));
  // The sum takes the unit of its left operand: 2 frames plus 1 s, which is 24 frames, gives 26.
  const MTime sum = MTime(2.0, MTime::kFilm) + MTime(1.0, MTime::kSeconds);
  EXPECT_EQ(sum.unit(), MTime::kFilm);
  EXPECT_DOUBLE_EQ(sum.value(), 26.0);
}

TEST(Units, TheCurrentTimeIsTheScenesAndANewSceneStartsAtZero) {
  // Current time and interface unit are shared by the process; the test starts from a new scene
  // and ends with one, so the unit it sets does not reach other tests.
  MFileIO::newFile(true);
  EXPECT_EQ(MTime::uiUnit(), MTime::kFilm);
  EXPECT_TRUE(MAnimControl::setCurrentTime(MTime(12.0, MTime::kFilm)));
  EXPECT_DOUBLE_EQ(MAnimControl::currentTime().as(MTime::kSeconds), 0.5);
  EXPECT_FALSE(MAnimControl::setCurrentTime(MTime(1.0, MTime::kInvalid)));
  MFileIO::newFile(true);
  EXPECT_DOUBLE_EQ(MAnimControl::currentTime().value(), 0.0);
  EXPECT_TRUE(MTime::setUIUnit(MTime::kNTSCFrame));
  EXPECT_EQ(MTime().unit(), MTime::kNTSCFrame);
  EXPECT_FALSE(MTime::setUIUnit(MTime::kInvalid));
  MFileIO::newFile(true);
}

TEST(Matrices, MultiplyInvertAndTakeApart) {
  MTransformationMatrix built;
  // Three different factors, so that a swapped axis shows.
  const double scale[3] = {2.0, 3.0, 4.0};
  built.setScale(scale, MSpace::kTransform);
  // A quarter turn about z.
  built.setRotationQuaternion(0.0, 0.0, std::sqrt(0.5), std::sqrt(0.5));
  built.setTranslation(MVector(5.0, 6.0, 7.0), MSpace::kTransform);
  const MMatrix matrix = built.asMatrix();
  // A row vector along x is scaled to 2 and turned to +y, then moved.
  const double point[4] = {1.0, 0.0, 0.0, 1.0};
  double moved[4] = {0, 0, 0, 0};
  // Column c sums point[k] * matrix[k][c]; the last 1 in point picks up row 3, the translation. So
  // (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 8, 7).
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 4; ++k) moved[c] += point[k] * matrix[k][c];
  }
  EXPECT_NEAR(moved[0], 5.0, 1e-12);
  EXPECT_NEAR(moved[1], 8.0, 1e-12);
  EXPECT_NEAR(moved[2], 7.0, 1e-12);
  EXPECT_TRUE((matrix * matrix.inverse()).isEquivalent(MMatrix::identity));
  EXPECT_TRUE((matrix * built.asMatrixInverse()).isEquivalent(MMatrix::identity));
  const MTransformationMatrix apart(matrix);
  double x, y, z, w, parts[3];
  apart.getRotationQuaternion(x, y, z, w);
  apart.getScale(parts, MSpace::kWorld);
  EXPECT_NEAR(z, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(w, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(x, 0.0, 1e-12);
  EXPECT_NEAR(parts[0], 2.0, 1e-12);
  EXPECT_NEAR(parts[2], 4.0, 1e-12);
  EXPECT_NEAR(apart.getTranslation(MSpace::kWorld).y, 6.0, 1e-12);
  EXPECT_TRUE(apart.asMatrix().isEquivalent(matrix));
  // A quaternion of length zero cannot be normalised to a rotation, so it is refused.
  EXPECT_FALSE(built.setRotationQuaternion(0.0, 0.0, 0.0, 0.0));
  double singular[4][4] = {};
  EXPECT_TRUE(MMatrix(singular).inverse() == MMatrix::identity) << "a singular matrix inverts to the identity";
  // The product of the scale factors, 2 * 3 * 4; rotation and translation do not change it.
  EXPECT_DOUBLE_EQ(matrix.det4x4(), 24.0);
}

TEST(Matrices, AMirroringTransformKeepsAProperRotation) {
  // The matrix mirrors z and has determinant -1, which no rotation can have, so the sign goes into
  // the scale: z becomes -1 and the rotation stays the identity.
  double values[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
  const MTransformationMatrix apart{MMatrix(values)};
  double scale[3], x, y, z, w;
  apart.getScale(scale, MSpace::kTransform);
  apart.getRotationQuaternion(x, y, z, w);
  EXPECT_DOUBLE_EQ(scale[2], -1.0);
  // A quaternion and its negative are the same rotation, so w may be 1 or -1.
  EXPECT_NEAR(std::fabs(w), 1.0, 1e-12);
  EXPECT_TRUE(apart.asMatrix().isEquivalent(MMatrix(values)));
}

}  // namespace
