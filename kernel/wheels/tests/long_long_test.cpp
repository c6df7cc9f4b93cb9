/*
 * Tests LongLong, a signed 64-bit integer made of a high and a low 32-bit word, by comparing
 * words, decimal text and double value with expected results. One table covers arithmetic, and two
 * tests cover comparisons with int, with unsigned and between two values. Many cases sit where the
 * halves affect each other, through carry, borrow or sign.
 */
#include "jkwheels/long_long.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

LongLong make(uint32_t hi, uint32_t lo) { return LongLong(hi, lo); }

struct Case {
  const char* name;
  std::function<LongLong()> compute;
  uint32_t hi;
  uint32_t lo;
  const char* text;
};

TEST(LongLong, ArithmeticAndText) {
  // Dividing by 0 or 1 gives the value back unchanged. For 2^40+5 by 3 the high word gives 256 / 3
  // = 85 with remainder 1, and the low word then (2^32 + 5) / 3 = 0x55555557. In the product by 4,
  // 0x80000000 * 4 carries 2 into the high word: 1 * 4 + 2 = 6.
  const std::vector<Case> cases = {
      {"int -1", [] { return LongLong(-1); }, 0xFFFFFFFFu, 0xFFFFFFFFu, "-1"},
      {"2^32", [] { return make(1, 0); }, 1, 0, "4294967296"},
      {"zero", [] { return LongLong(0u); }, 0, 0, "0"},
      {"largest", [] { return make(0x7FFFFFFFu, 0xFFFFFFFFu); }, 0x7FFFFFFFu, 0xFFFFFFFFu,
       "9223372036854775807"},
      {"most negative", [] { return make(0x80000000u, 0); }, 0x80000000u, 0, "-9223372036854775808"},
      {"7 / int 0", [] { return LongLong(7) / 0; }, 0, 7, "7"},
      {"7 / int 1", [] { return LongLong(7) / 1; }, 0, 7, "7"},
      {"7 / unsigned 0", [] { return LongLong(7) / 0u; }, 0, 7, "7"},
      {"7 / int -1", [] { return LongLong(7) / -1; }, 0xFFFFFFFFu, 0xFFFFFFF9u, "-7"},
      {"-8 / 2 divides the pattern", [] { return LongLong(-8) / 2; }, 0x7FFFFFFFu, 0xFFFFFFFCu,
       "9223372036854775804"},
      {"2^40+5 / 3", [] { return make(256, 5) / 3u; }, 85, 0x55555557u, "366503875927"},
      {"carry on unsigned add", [] { return make(0, 0xFFFFFFFFu) + 1u; }, 1, 0, "4294967296"},
      {"borrow on unsigned subtract", [] { return make(1, 0) - 1u; }, 0, 0xFFFFFFFFu, "4294967295"},
      {"adding int -5 subtracts", [] { return LongLong(3) + -5; }, 0xFFFFFFFFu, 0xFFFFFFFEu, "-2"},
      {"subtracting int -5 adds", [] { return LongLong(3) - -5; }, 0, 8, "8"},
      {"sum of two values", [] { return make(0, 0xFFFFFFFFu) + make(2, 1); }, 3, 0, "12884901888"},
      {"difference of two values", [] { return make(0, 0) - make(0, 1); }, 0xFFFFFFFFu, 0xFFFFFFFFu, "-1"},
      {"multiply with carry", [] { return make(1, 0x80000000u) * 4u; }, 6, 0, "25769803776"},
      {"multiply by int -3", [] { return LongLong(1000000) * -3; }, 0xFFFFFFFFu, 0xFFD23940u, "-3000000"},
      {"negate 2^32", [] { return make(1, 0).negate(); }, 0xFFFFFFFFu, 0, "-4294967296"},
      {"negate -1", [] { return LongLong(-1).negate(); }, 0, 1, "1"},
      {"assign unsigned clears high", [] { LongLong v(-1); v = 9u; return v; }, 0, 9, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LongLong v = c.compute();
    EXPECT_EQ(v.hi(), c.hi);
    EXPECT_EQ(v.lo(), c.lo);
    EXPECT_STREQ(static_cast<const char*>(v.asString()), c.text);
    // Both sides round the same integer to a double, so equality holds even for values beyond 53
    // bits.
    EXPECT_EQ(v.asDouble(), static_cast<double>(std::stoll(c.text)));
  }
}

TEST(LongLong, ComparisonsWithIntAndUnsigned) {
  LongLong minusOne(-1);
  // The sign counts even against an unsigned operand, unlike the built-in comparison, where -1
  // would first become a large positive number.
  EXPECT_TRUE(minusOne < 0u);
  EXPECT_FALSE(minusOne >= 0u);
  EXPECT_TRUE(minusOne > -2);
  EXPECT_TRUE(minusOne == -1);
  EXPECT_FALSE(minusOne != -1);
  EXPECT_EQ(minusOne.sgn(), -1);

  LongLong allLow(4294967295u);
  // The low word has the same bits as that of -1; only the high word, 0 here, tells them apart.
  EXPECT_FALSE(allLow == -1);
  EXPECT_TRUE(allLow == 4294967295u);
  EXPECT_TRUE(allLow > 0);
  EXPECT_TRUE(allLow >= 4294967295u);
  EXPECT_FALSE(allLow > 4294967295u);
  EXPECT_EQ(allLow.sgn(), 1);

  LongLong big = make(1, 0);
  EXPECT_TRUE(big > 4294967295u);
  EXPECT_TRUE(big > 2147483647);
  EXPECT_FALSE(big <= 2147483647);
  EXPECT_FALSE(big == 0u);
  EXPECT_EQ(LongLong(0).sgn(), 0);
  EXPECT_TRUE(LongLong(0) == 0);
  EXPECT_TRUE(LongLong(-5) <= -5);
  EXPECT_TRUE(LongLong(-5) < -4);
}

TEST(LongLong, ComparisonsOfTwoValuesHoldFarApart) {
  LongLong largest = make(0x7FFFFFFFu, 0xFFFFFFFFu);
  LongLong smallest = make(0x80000000u, 0);
  LongLong minusOne(-1);
  // The difference of these two is 2^63, which does not fit a signed 64-bit value, so the sign of
  // a subtraction would give the wrong order.
  EXPECT_TRUE(largest > minusOne);
  EXPECT_TRUE(minusOne < largest);
  EXPECT_TRUE(smallest < largest);
  EXPECT_TRUE(largest >= smallest);
  EXPECT_FALSE(largest <= smallest);
  EXPECT_TRUE(make(0, 5) >= make(0, 5));
  EXPECT_TRUE(make(0, 5) <= make(0, 5));
  EXPECT_FALSE(make(0, 5) > make(0, 5));
  // Low words compare as unsigned: as a signed word 0x80000000 would be negative and lose to 1.
  EXPECT_TRUE(make(0, 0x80000000u) > make(0, 1));
  EXPECT_TRUE(make(0, 5) == make(0, 5));
  EXPECT_TRUE(make(0, 5) != make(1, 5));
}

}  // namespace
