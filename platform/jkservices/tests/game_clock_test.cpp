// The game clock: from 0, moved only by its driver, never backwards and never past its last time.
#include "jkservices/game_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(GameClockTest, StartsAtZeroAndMovesOnlyWhenSteppedOrSet) {
  JtGameClock clock;
  EXPECT_EQ(clock.time(), Utils::Time());
  EXPECT_TRUE(clock.step(Utils::Time(0.5)));
  EXPECT_TRUE(clock.step(Utils::Time(0.25)));
  EXPECT_EQ(clock.time(), Utils::Time(0.75));
  // Reading twice shows that a read does not move the clock.
  EXPECT_EQ(clock.time(), Utils::Time(0.75));
  EXPECT_TRUE(clock.set(Utils::Time(10)));
  EXPECT_EQ(clock.time(), Utils::Time(10));
  // A step of 0 is not negative, so it succeeds and leaves the time as it is.
  EXPECT_TRUE(clock.step(Utils::Time()));
  EXPECT_EQ(clock.time(), Utils::Time(10));
}

TEST(GameClockTest, NeverGoesBackwards) {
  JtGameClock clock;
  ASSERT_TRUE(clock.set(Utils::Time(5)));
  EXPECT_FALSE(clock.step(Utils::Time(-1)));
  EXPECT_FALSE(clock.set(Utils::Time(4.5)));
  EXPECT_EQ(clock.time(), Utils::Time(5));
  ASSERT_TRUE(clock.set(Utils::Time::tmax - Utils::Time(1)));
  // From 1 second below tmax, a step of 2 is refused whole, not cut to fit, while a step of 1
  // lands exactly on the last time.
  EXPECT_FALSE(clock.step(Utils::Time(2)));
  EXPECT_EQ(clock.time(), Utils::Time::tmax - Utils::Time(1));
  EXPECT_TRUE(clock.step(Utils::Time(1)));
  EXPECT_EQ(clock.time(), Utils::Time::tmax);
}

TEST(GameClockTest, TheProcessHasOneClock) {
  EXPECT_EQ(&JtGameClock::theGameClock(), &JtGameClock::theGameClock());
}

}  // namespace
