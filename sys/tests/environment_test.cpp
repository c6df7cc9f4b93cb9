/*
 * Checks environment lookup, the system's name and version, the clocks, sleeping, address
 * plausibility and the failed-assertion message. The tests do not depend on one another, and the
 * clock tests allow a tolerance because the two times compared are read at different moments.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cmath>

#include "jsys/assertion.h"
#include "jsys/environment.h"

namespace {

TEST(Environment, GivesTheProcessEnvironmentsOwnText) {
  setenv("JSYS_TEST_VARIABLE", "value", 1);
  const char* value = nullptr;
  EXPECT_EQ(JIF_GetEnvironment("JSYS_TEST_VARIABLE", &value), 0);
  // Compares pointers, not text: the result must be the very string getenv returns. An unset name
  // also gives 0 and shows itself by a null value.
  EXPECT_EQ(value, getenv("JSYS_TEST_VARIABLE"));
  unsetenv("JSYS_TEST_VARIABLE");
  EXPECT_EQ(JIF_GetEnvironment("JSYS_TEST_VARIABLE", &value), 0);
  EXPECT_EQ(value, nullptr);
}

TEST(Environment, NamesTheOperatingSystem) {
  const char* name = nullptr;
  int major = -1;
  int minor = -1;
  EXPECT_EQ(JIF_OperatingSystem(&name, &major, &minor), 0);
  EXPECT_STREQ(name, "Linux");
  EXPECT_GT(major, 0);
  EXPECT_GE(minor, 0);
}

TEST(Environment, WallClockCountsFrom1601) {
  const double unixSeconds = static_cast<double>(time(nullptr));
  EXPECT_NEAR(JIF_CurrentTime() - 11644473600.0, unixSeconds, 2.0);
}

TEST(Environment, NtpStampCountsFrom1900WithABinaryFraction) {
  const uint64_t stamp = JIF_CurrentTimeNTP();
  const double seconds = static_cast<double>(stamp >> 32) + static_cast<double>(stamp & 0xFFFFFFFFu) / 4294967296.0;
  // 1900 lies 9435484800 s after 1601. The stamp keeps whole seconds in its upper 32 bits, so they
  // wrap at 2^32, and fmod wraps the expected value alike.
  const double expected = std::fmod(JIF_CurrentTime() - 9435484800.0, 4294967296.0);
  EXPECT_NEAR(seconds, expected, 1.0);
}

TEST(Environment, PointerPlausibility) {
  EXPECT_EQ(JIF_ValidatePointer(0x10000), 0);
  EXPECT_EQ(JIF_ValidatePointer(0xFFFF), -1);
  EXPECT_EQ(JIF_ValidatePointer(0x10001), -1);
  EXPECT_EQ(JIF_ValidatePointer(0), -1);
  int local = 0;
  EXPECT_EQ(JIF_ValidatePointer(reinterpret_cast<uintptr_t>(&local)), 0);
}

TEST(Environment, SleepRoundsToWholeMillisecondsAndSkipsNegativeTimes) {
  EXPECT_EQ(JIF_Sleep(-1.0), 0);
  // 0.4 ms rounds down to 0 ms. The checks cover the result, not the time slept.
  EXPECT_EQ(JIF_Sleep(0.0004), 0);
  EXPECT_EQ(JIF_Sleep(0.001), 0);
  EXPECT_EQ(JIF_Yield(), 0);
}

TEST(AssertionDeathTest, PrintsTheExactLineAndAborts) {
  EXPECT_DEATH(JfAssert__("x > 0", "utils/sdk/thing.cpp", 17),
               "^Assertion failed: x > 0, file utils/sdk/thing\\.cpp, line 17\n");
  EXPECT_DEATH(JF_ASSERT(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3, file .*environment_test\\.cpp, line");
}

}  // namespace
