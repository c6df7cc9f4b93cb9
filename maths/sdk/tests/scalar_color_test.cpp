/*
 * Checks the scalar helpers (fixed point, tolerances, sign tricks, inverse square roots) and the
 * packed colour type against values worked out by hand. The tests share no state and can run in
 * any order. Inputs sit on the edges where implementations differ: rounding ties, signed zeros,
 * saturation and zero arguments. Results that a float holds exactly are compared with EXPECT_EQ,
 * and a tolerance appears only for approximate functions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "jmaths/color.h"
#include "jmaths/scalar.h"

namespace {

using Maths::Color4b;

// The value is multiplied by 2^fractionBits and rounded, ties going to the even integer:
// 0.001953125 x 256 = 0.5 gives 0, while 0.005859375 x 256 = 1.5 gives 2. Negative ties behave
// alike: -0.75 x 2 = -1.5 gives -2.
TEST(FixedPointTest, FloatToFixedRoundsToNearestEven) {
  struct Case {
    float value;
    int fractionBits;
    int32_t expected;
  };
  const Case cases[] = {{1.5f, 8, 384},  {-1.0f, 8, -256}, {0.5f, 0, 0},      {1.5f, 0, 2},
                        {2.5f, 0, 2},    {-2.5f, 0, -2},   {0.001953125f, 8, 0}, {0.005859375f, 8, 2},
                        {100.25f, 2, 401}, {-0.75f, 1, -2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Maths::floatToFixed(c.value, c.fractionBits), c.expected) << c.value << " with " << c.fractionBits;
  }
}

TEST(FixedPointTest, FixedToFloatDividesExactly) {
  EXPECT_EQ(Maths::fixedToFloat(255, 8), 0.99609375f);
  EXPECT_EQ(Maths::fixedToFloat(3, 1), 1.5f);
  EXPECT_EQ(Maths::fixedToFloat(0, 8), 0.0f);
  // The bits must be read as unsigned, since a signed reading would give -1. The expected literal
  // itself rounds to 2^32 as a float.
  EXPECT_EQ(Maths::fixedToFloat(0xFFFFFFFFu, 0), 4294967295.0f);
}

TEST(ToleranceTest, ComparesByTheSignOfTheDifference) {
  EXPECT_EQ(Maths::compareWithTolerance(1.0f, 1.05f, 0.1f), 0);
  EXPECT_EQ(Maths::compareWithTolerance(1.0f, 2.0f, 0.1f), -1);
  EXPECT_EQ(Maths::compareWithTolerance(2.0f, 1.0f, 0.1f), 1);
  EXPECT_TRUE(Maths::withinTolerance(0.0f, 0.5f, 0.5f));  // at most, not strictly below
  EXPECT_FALSE(Maths::withinTolerance(0.0f, 0.75f, 0.5f));
  // A gap of exactly the tolerance is enough here.
  EXPECT_TRUE(Maths::lessByTolerance(1.0f, 1.5f, 0.5f));
  EXPECT_FALSE(Maths::lessByTolerance(1.0f, 1.25f, 0.5f));
  // A difference of -0.0 counts as negative.
  EXPECT_FALSE(Maths::notBelow(-0.0f, 0.0f));
  EXPECT_TRUE(Maths::notBelow(0.0f, -0.0f));
}

TEST(ScalarTest, SignsAndBranchFreeMinimumAndMaximum) {
  EXPECT_EQ(Maths::signBit(-2.0f), 1u);
  // The sign is taken from the bit, so -0.0 counts as negative although it compares equal to 0.
  EXPECT_EQ(Maths::signBit(-0.0f), 1u);
  EXPECT_EQ(Maths::signBit(3.0f), 0u);
  EXPECT_EQ(Maths::signMask(-1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(Maths::signMask(1.0f), 0u);

  float low = 2.0f, high = 2.0f;
  Maths::setMin(low, -3.0f);
  Maths::setMax(high, 7.0f);
  EXPECT_EQ(low, -3.0f);
  EXPECT_EQ(high, 7.0f);
  // The first pair of calls had to replace the values; this pair must leave them alone.
  Maths::setMin(low, 5.0f);
  Maths::setMax(high, -5.0f);
  EXPECT_EQ(low, -3.0f);
  EXPECT_EQ(high, 7.0f);
  // The empty-box extremes are replaced by the first value.
  float fresh = 3.4028235e38f;
  Maths::setMin(fresh, 1.0f);
  EXPECT_EQ(fresh, 1.0f);
}

TEST(ScalarTest, InverseSquareRootsAndHelpers) {
  // Zero gives 0 instead of infinity, so a caller that scales by the result gets no infinities or
  // NaNs from it.
  EXPECT_EQ(Maths::invSqrtf(0.0f), 0.0f);
  EXPECT_EQ(Maths::invSqrt(0.0), 0.0);
  EXPECT_EQ(Maths::invSqrtf(4.0f), 0.5f);
  EXPECT_EQ(Maths::invSqrt(16.0), 0.25);
  EXPECT_NEAR(Maths::fastInvSqrtf(2.0f), 0.70710678f, 1e-3f);

  float whole = 0.0f;
  EXPECT_EQ(Maths::modff(3.25f, &whole), 0.25f);
  EXPECT_EQ(whole, 3.0f);
  float cosine = 0.0f;
  // The sine is returned and the cosine comes back through the reference.
  EXPECT_NEAR(Maths::sinCosf(0.5f, cosine), std::sin(0.5f), 1e-7f);
  EXPECT_NEAR(cosine, std::cos(0.5f), 1e-7f);
}

// Floats are scaled by 256, not 255, and clamped to a byte: 1.0 becomes 256 and saturates to 255,
// 0.5 becomes exactly 128, and 0.99 becomes 253.44, hence 0xFD. Going back, 255 yields 255 / 256,
// so 1.0 does not survive a round trip.
TEST(ColorTest, PacksFloatsRoundedAndSaturated) {
  EXPECT_EQ(Color4b(Maths::Vec3<float>(1.0f, 1.0f, 1.0f)).value(), 0xFFFFFFFFu);
  const Color4b half(Maths::Vec4<float>(0.5f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(half.red(), 128u);
  EXPECT_EQ(half.alpha(), 0u);
  EXPECT_EQ(half.value(), 0x00800000u);
  // 0.5 / 256 and 1.5 / 256 are ties: they go to the even byte.
  EXPECT_EQ(Color4b(Maths::Vec4<float>(0.5f / 256, 1.5f / 256, 0.99f, 2.0f)).value(), 0xFF0002FDu);
  EXPECT_EQ(static_cast<Maths::Vec4<float>>(Color4b(255, 0, 0)).x, 0.99609375f);
  // Integer channels are taken as byte values without scaling and clamp at 255.
  EXPECT_EQ(Color4b(Maths::Vec4<unsigned int>(300, 255, 254, 1000)).value(), 0xFFFFFFFEu);
}

TEST(ColorTest, LayoutAndChannelAccess) {
  Color4b c(0x10, 0x20, 0x30, 0x40);
  // The constructor takes red, green, blue, alpha, while the packed value holds alpha in the top
  // byte, then red, green and blue.
  EXPECT_EQ(c.value(), 0x40102030u);
  unsigned char bytes[4];
  std::memcpy(bytes, &c, sizeof bytes);
  EXPECT_EQ(bytes[0], 0x30);  // blue, green, red, alpha in memory
  EXPECT_EQ(bytes[3], 0x40);
  EXPECT_EQ(Color4b(7, 8, 9).alpha(), 255u);
  // A value wider than a byte must not spill into the alpha bits above red.
  c.red(0x1FF);
  c.blue(0);
  EXPECT_EQ(c.value(), 0x40FF2000u);
  const Maths::Vec4<unsigned char> channels = c;
  EXPECT_EQ(channels.x, 0xFF);
  EXPECT_EQ(channels.w, 0x40);
  const Maths::Vec3<float> rgb = Color4b(64, 128, 0);
  EXPECT_EQ(rgb.x, 0.25f);
  EXPECT_EQ(rgb.y, 0.5f);
  EXPECT_EQ(Color4b(Maths::Vec3<unsigned char>(1, 2, 3)).value(), 0xFF010203u);
}

TEST(ColorTest, ChannelArithmetic) {
  EXPECT_EQ((Color4b(200, 10, 0, 0) + Color4b(100, 20, 0, 0)).value(), 0x00FF1E00u);
  // The product is of raw byte values with no division afterwards: 16 x 16 = 256 saturates to 255,
  // and 15 x 16 = 240 is 0xF0.
  EXPECT_EQ((Color4b(16, 15, 1, 0) * Color4b(16, 16, 255, 0)).value(), 0x00FFF0FFu);
  EXPECT_EQ((Color4b(100, 50, 3, 5) - Color4b(40, 50, 1, 5)).value(), 0x003C0002u);
  // byte x s rounded to nearest (ties to even), saturated.
  EXPECT_EQ((Color4b(100, 3, 5, 255) * 0.5f).value(), 0x80320202u);
  EXPECT_EQ((2.0f * Color4b(200, 1, 0, 0)).value(), 0x00FF0200u);
  // s - byte / 256.
  EXPECT_EQ((1.0f - Color4b(64, 0, 128, 192)).value(), 0x40C0FF80u);
}

TEST(ColorTest, InterpolatesPerChannelRoundingToEven) {
  const Color4b black(0, 0, 0, 0);
  const Color4b white(255, 1, 254, 3);
  const Color4b middle = Maths::interpolate(0.5f, black, white);
  EXPECT_EQ(middle.red(), 128u);   // 127.5 goes to the even 128
  EXPECT_EQ(middle.green(), 0u);   // 0.5 goes to 0
  EXPECT_EQ(middle.blue(), 127u);
  EXPECT_EQ(middle.alpha(), 2u);   // 1.5 goes to 2
  // Weights 0 and 1 must return the end colours bit for bit.
  EXPECT_EQ(Maths::interpolate(0.0f, white, black).value(), white.value());
  EXPECT_EQ(Maths::interpolate(1.0f, white, black).value(), black.value());
  // A quarter of the way, red is 63.75 and rounds to 64; the other channels come out whole at 75,
  // 150 and 50.
  EXPECT_EQ(Maths::interpolate(0.25f, Color4b(0, 100, 200, 40), Color4b(255, 0, 0, 80)).value(),
            (50u << 24) | (64u << 16) | (75u << 8) | 150u);
}

}  // namespace
