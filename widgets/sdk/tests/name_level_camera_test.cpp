// Name suggestions by text key and by class type, audio levels against slider positions and fractions with
// the empty range, negative fractions and out-of-range levels that the conversions refuse, the level text, and
// the camera's angle, width and frustum conversions.
#include <gtest/gtest.h>

#include <cmath>

#include "jewidgets/j_camera_helpers.h"
#include "jewidgets/j_helpers.h"
#include "jewidgets/last_name_map.h"
#include "jserver/kinds.h"

namespace {

using JEditor::JCameraHelpers;
using JEditor::JHelpers;
using JEditor::LastNameMap;

// Tests small value helpers: name suggestions, audio levels, and camera angles and frustums.
// LastNameMap remembers a name under a text key or a class type and counts its trailing number up
// on request. The level helpers turn a slider position into a fraction and then into decibels,
// with -999 standing for silence, and back again. Most checks are pairs of input and expected
// output; the camera ones also go there and back.
TEST(LastNameMapTest, CountsUpTheTrailingNumberKeepingItsWidth) {
  // The number keeps its leading zeros until it outgrows them: "Box099" gives "Box100", "Box999"
  // gives "Box1000". Digits must end the name, so "Room12a" has no suggestion. The largest 32-bit
  // unsigned number wraps to 0.
  const struct {
    const char* last;
    const char* suggestion;  // null: none
  } cases[] = {{"Light07", "Light08"}, {"Box1", "Box2"},       {"Box09", "Box10"},         {"Box0", "Box1"},
               {"Box099", "Box100"},   {"Box999", "Box1000"},  {"Box9", "Box10"},          {"Room12a", nullptr},
               {"Box", nullptr},       {"", nullptr},          {"Cam 4294967295", "Cam 0"}, {"7", "8"}};
  for (const auto& c : cases) {
    LastNameMap names;
    names.setLastName(QStringLiteral("light"), QString::fromUtf8(c.last));
    names.setLastName(J::Group::classType(), QString::fromUtf8(c.last));
    const QString byKey = names.suggestName(QStringLiteral("light"));
    const QString byType = names.suggestName(J::Group::classType());
    if (c.suggestion) {
      EXPECT_EQ(byKey, QString::fromUtf8(c.suggestion)) << c.last;
      EXPECT_EQ(byType, QString::fromUtf8(c.suggestion)) << c.last;
    } else {
      // No suggestion is a null string, not merely an empty one.
      EXPECT_TRUE(byKey.isNull()) << c.last;
      EXPECT_TRUE(byType.isNull()) << c.last;
    }
  }
}

TEST(LastNameMapTest, KeysAreSeparateAndCopiesAreIndependent) {
  LastNameMap names;
  EXPECT_TRUE(names.suggestName(QStringLiteral("unknown")).isNull());
  EXPECT_TRUE(names.suggestName(J::Zone::classType()).isNull());
  names.setLastName(QStringLiteral("door"), QStringLiteral("Door1"));
  names.setLastName(J::Zone::classType(), QStringLiteral("Hall3"));
  EXPECT_EQ(names.suggestName(QStringLiteral("door")), "Door2");
  // Asking twice gives "Door2" twice: the count moves on when setLastName stores a name, not when
  // one is suggested.
  EXPECT_EQ(names.suggestName(QStringLiteral("door")), "Door2") << "suggesting leaves the map";
  EXPECT_TRUE(names.suggestName(J::Group::classType()).isNull());

  LastNameMap copy(names);
  // Changed after the copy was made, so a map shared between the two would show up as "Door6" in
  // the copy.
  names.setLastName(QStringLiteral("door"), QStringLiteral("Door5"));
  EXPECT_EQ(copy.suggestName(QStringLiteral("door")), "Door2");
  EXPECT_EQ(copy.suggestName(J::Zone::classType()), "Hall4");
  copy = names;
  EXPECT_EQ(copy.suggestName(QStringLiteral("door")), "Door6");
}

TEST(JHelpersTest, LevelsAgainstPositionsAndFractions) {
  EXPECT_EQ(JHelpers::decibelsToInt(0.0f, 0, 100), 100);
  EXPECT_EQ(JHelpers::decibelsToInt(-999.0f, 0, 100), 0);
  // The inverse of 25 * ln(fraction): exp(-25 / 25) is 0.3679, which is 36.79 on a scale of 100
  // and is cut to 36, not rounded to 37.
  EXPECT_EQ(JHelpers::decibelsToInt(-25.0f, 0, 100), 36);
  EXPECT_EQ(JHelpers::decibelsToInt(400.0f, 0, 100), 100) << "a bad stored level is clamped";
  // The exponential of this level overflows, so the limit has to apply before the conversion to
  // int. NaN, which no comparison catches as too large or too small, must give the minimum.
  EXPECT_EQ(JHelpers::decibelsToInt(3.0e38f, -10, 10), 10);
  EXPECT_EQ(JHelpers::decibelsToInt(NAN, 0, 100), 0);

  EXPECT_FLOAT_EQ(JHelpers::fracToDecibels(1.0f), 0.0f);
  // The formula would give about -190 here, so small fractions are cut to silence before the
  // logarithm's own value gets that low; 0.01 still follows the formula, 25 * ln(0.01) = -115.13.
  EXPECT_FLOAT_EQ(JHelpers::fracToDecibels(0.0005f), -999.0f);
  EXPECT_FLOAT_EQ(JHelpers::fracToDecibels(-0.0005f), -999.0f);
  EXPECT_FLOAT_EQ(JHelpers::fracToDecibels(-0.5f), -999.0f) << "no logarithm of a negative fraction";
  EXPECT_NEAR(JHelpers::fracToDecibels(0.01f), -115.13f, 0.01f);
  EXPECT_FLOAT_EQ(JHelpers::fracToDecibels(1.0e-30f), -999.0f);

  EXPECT_NEAR(JHelpers::intToDecibels(50, 0, 100), 25.0f * std::log(0.5f), 1e-4f);
  EXPECT_FLOAT_EQ(JHelpers::intToDecibels(0, 0, 100), -999.0f);
  // The range 5 to 5 has width 0, which cannot serve as a divisor for the fraction.
  EXPECT_FLOAT_EQ(JHelpers::intToDecibels(7, 5, 5), -999.0f) << "an empty range is silence";
}

TEST(JHelpersTest, VolumeTextAndInstanceClassTypes) {
  EXPECT_EQ(JHelpers::volumeText(-6.0f), "-6.00 dB");
  // Levels below -999 are shown as -999, and the text has two decimals.
  EXPECT_EQ(JHelpers::volumeText(-1500.0f), "-999.00 dB");
  EXPECT_EQ(JHelpers::volumeText(0.0f), "0.00 dB");
  EXPECT_EQ(JHelpers::volumeText(-17.329f), "-17.33 dB");

  const Utils::Vector<unsigned int> types = JHelpers::instanceClassTypes();
  const unsigned int expected[] = {J::Instance::classType(),        J::FxInstance::classType(),
                                   J::Camera::classType(),          J::Microphone::classType(),
                                   J::ClusterInstance::classType(), J::TransitionInstance::classType(),
                                   J::SoundInstance::classType(),   J::PortalInstance::classType()};
  ASSERT_EQ(types.count(), 8u);
  // The order counts as well as the content, since the types are compared index by index.
  for (unsigned int i = 0; i < 8; ++i) EXPECT_EQ(types[i], expected[i]) << i;
}

TEST(JCameraHelpersTest, AnglesWidthsAndFrustums) {
  // Radians here: 2 * 10 * tan(1.5707964 / 2) is 20.
  EXPECT_NEAR(JCameraHelpers::angleToWidth(10.0f, 1.5707964f), 20.0f, 1e-4f);
  EXPECT_NEAR(JCameraHelpers::widthToAngle(10.0f, 20.0f), 1.5707964f, 1e-6f);
  EXPECT_NEAR(JCameraHelpers::widthToAngle(5.0f, JCameraHelpers::angleToWidth(5.0f, 0.7f)), 0.7f, 1e-6f);
  // Degrees here, unlike the two functions above: half the side is 10 * tan(45 degrees) = 10, on
  // both sides of the centre.
  const Maths::Box2<float> frustum = JCameraHelpers::fovToFrustum(10.0f, 90.0f);
  EXPECT_NEAR(frustum.x0, -10.0f, 1e-4f);
  EXPECT_NEAR(frustum.y0, -10.0f, 1e-4f);
  EXPECT_NEAR(frustum.x1, 10.0f, 1e-4f);
  EXPECT_NEAR(frustum.y1, 10.0f, 1e-4f);
  EXPECT_NEAR(JCameraHelpers::frustumToFov(frustum, 10.0f), 90.0f, 1e-3f);
  EXPECT_NEAR(JCameraHelpers::frustumToFov(JCameraHelpers::fovToFrustum(3.0f, 40.0f), 3.0f), 40.0f, 1e-3f);
}

}  // namespace
