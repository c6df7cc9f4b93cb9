// Fixed-point times: conversions, rounding, arithmetic and the bounds.

#include "jutils/time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using Utils::Time;

// A time of `units` 1/65536 seconds.
Time units(int64_t units) {
  // The constructor takes an unsigned count and a rate, so the magnitude goes in first and the
  // sign is applied to the result. With a rate of 65536 the count is the number of units. The
  // lowest int64_t must not be passed, since negating it overflows.
  Time t(static_cast<uint64_t>(units < 0 ? -units : units), uint64_t{65536});
  return units < 0 ? -t : t;
}

TEST(TimeTest, ConstructionTable) {
  struct Case {
    Time made;
    int64_t units;
  };
  // Seconds times 65536 give the units, so 1.5 becomes 98304. The two-argument form divides a
  // count by a rate: 1000 / 1000000 * 65536 = 65.536, cut to 65.
  const Case cases[] = {
      {Time(1.5), 98304},
      {Time(-1.5), -98304},
      {Time(1.5f), 98304},
      {Time(2), 131072},
      {Time(-2), -131072},
      {Time(0xFFFFFFFFu), int64_t{0xFFFFFFFF} << 16},  // unsigned seconds are not sign-extended
      {Time(-1), -65536},
      {Time(1.0 / 131072.0 * 3.0), 1},  // 1.5 units, truncated
      {Time(-3.0 / 131072.0), -1},      // truncated toward zero
      {Time(uint64_t{3}, uint64_t{2}), 98304},
      {Time(uint64_t{1000}, uint64_t{1000000}), 65},  // 65.536 units
      {Time(uint64_t{10000000}, uint64_t{10000000}), 65536},
      {Time(), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.made, units(c.units)) << c.units << " units, got " << double(c.made);
}

TEST(TimeTest, ConversionsRoundDown) {
  struct Case {
    double seconds;
    int asInt;
    double asDouble;
  };
  // The conversion to int goes down, not toward zero, so -0.25 gives -1. The values are multiples
  // of 1/65536, so they come back from double exactly.
  const Case cases[] = {{1.5, 1, 1.5}, {-1.5, -2, -1.5}, {-0.25, -1, -0.25}, {2.0, 2, 2.0}, {0.0, 0, 0.0}};
  for (const Case& c : cases) {
    Time t(c.seconds);
    EXPECT_EQ(static_cast<int>(t), c.asInt) << c.seconds;
    EXPECT_EQ(static_cast<double>(t), c.asDouble);
    EXPECT_EQ(static_cast<float>(t), static_cast<float>(c.asDouble));
  }
  EXPECT_EQ(static_cast<unsigned>(Time(0xFFFFFFFFu)), 0xFFFFFFFFu);
  // Truth depends on the units, not on whole seconds: one unit is true although its int value is
  // 0.
  EXPECT_TRUE(static_cast<bool>(units(1)));
  EXPECT_FALSE(static_cast<bool>(Time(0)));
  EXPECT_TRUE(!Time(0));
  EXPECT_FALSE(!units(-1));
}

TEST(TimeTest, FloorAndCeil) {
  struct Case {
    double t;
    double floor;
    double ceil;
  };
  const Case cases[] = {
      {1.25, 1.0, 2.0}, {-1.25, -2.0, -1.0}, {2.0, 2.0, 2.0}, {-2.0, -2.0, -2.0}, {0.0, 0.0, 0.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Time::floor(Time(c.t)), Time(c.floor)) << c.t;
    EXPECT_EQ(Time::ceil(Time(c.t)), Time(c.ceil)) << c.t;
  }
  // The smallest step above a whole second already goes up to the next one.
  EXPECT_EQ(Time::ceil(units(1)), Time(1));
}

TEST(TimeTest, Arithmetic) {
  EXPECT_EQ(Time(2.0) * Time(3.0), Time(6.0));
  EXPECT_EQ(Time(3.0) / Time(2.0), Time(1.5));
  EXPECT_EQ(-Time(1.5), Time(-1.5));
  EXPECT_EQ(Time(-1.5) * Time(2.0), Time(-3.0));
  EXPECT_EQ(Time(-3.0) / Time(2.0), Time(-1.5));
  // 65536 / 3 is 21845.33, and the fraction is dropped.
  EXPECT_EQ(Time(1.0) / Time(3.0), units(21845));  // truncated toward zero
  EXPECT_EQ(units(3) * units(3), units(0));        // 9 / 65536 units
  EXPECT_EQ(Time(1.5) + Time(2.25), Time(3.75));
  EXPECT_EQ(Time(1.5) - Time(2.25), Time(-0.75));
  // A plain int operand counts as whole seconds, not as units.
  EXPECT_EQ(Time(1.5) + 2, Time(3.5));
  EXPECT_EQ(Time(1.5) - 2, Time(-0.5));
  EXPECT_EQ(Time(1.5) * 3, Time(4.5));
  EXPECT_EQ(Time(4.5) / 3, Time(1.5));
  EXPECT_EQ(Time(-4.5) / 2, Time(-2.25));
  Time t(1.0);
  t += Time(0.5);
  EXPECT_EQ(t, Time(1.5));
  t -= Time(2.0);
  EXPECT_EQ(t, Time(-0.5));
  t *= Time(4.0);
  EXPECT_EQ(t, Time(-2.0));
  t /= Time(-8.0);
  EXPECT_EQ(t, Time(0.25));
  // Division shifts the dividend left by 16 bits first, so its top 16 bits are lost.
  EXPECT_EQ(units(int64_t{1} << 48) / Time(1), Time(0));
  // Sums wrap as 64-bit integers.
  EXPECT_EQ(units(std::numeric_limits<int64_t>::max()) + units(1),
            -units(std::numeric_limits<int64_t>::max()) - units(1));
}

TEST(TimeTest, ComparisonsWithTimesIntsAndFloats) {
  const Time t(1.5);
  EXPECT_TRUE(t > 1 && t < 2 && t >= 1 && t <= 2 && t != 1);
  EXPECT_FALSE(t == 1 || t < 1 || t > 2);
  // 1.5, 1.75 and 1.25 are exact both as float and in units, so equality can be tested without a
  // tolerance.
  EXPECT_TRUE(t == 1.5f && t <= 1.5f && t >= 1.5f);
  EXPECT_TRUE(t < 1.75f && t > 1.25f && t != 1.25f);
  EXPECT_TRUE(Time(-1.5) < -1);
  EXPECT_TRUE(Time(-1.5) > -2);
  EXPECT_TRUE(units(1) > Time(0) && Time(0) < units(1) && units(1) >= units(1) && units(1) <= units(1));
}

TEST(TimeTest, Bounds) {
  // 2^47 units are 2^31 seconds, so the bounds span the range of a 32-bit int. The upper one is a
  // single unit short of 2^31 and rounds down to 2147483647.
  EXPECT_EQ(Time::tmin, -units(int64_t{1} << 47));
  EXPECT_EQ(Time::tmax, units((int64_t{1} << 47) - 1));
  EXPECT_EQ(static_cast<int>(Time::tmin), INT32_MIN);
  EXPECT_EQ(static_cast<int>(Time::tmax), INT32_MAX);
  // The bounds do not clamp sums: one unit more gives exactly 2^31 seconds.
  EXPECT_EQ(Time::tmax + units(1), Time(2147483647) + 1);
}

TEST(TimeTest, RealsOutsideTheRangeGiveTheLowestValue) {
  // Reaches the lowest 64-bit value in two steps, because units() cannot negate it directly. Too
  // large, too small, not a number and a zero rate all give this value, whatever the sign of the
  // input.
  const Time lowest = units(std::numeric_limits<int64_t>::min() + 1) - units(1);
  EXPECT_EQ(Time(1e300), lowest);
  EXPECT_EQ(Time(-1e300), lowest);
  EXPECT_EQ(Time(std::numeric_limits<double>::quiet_NaN()), lowest);
  EXPECT_EQ(Time(uint64_t{1}, uint64_t{0}), lowest);
}

}  // namespace
