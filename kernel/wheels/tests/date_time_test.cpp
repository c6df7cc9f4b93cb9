/*
 * Checks JtDateTime against fixed dates: the way from year, month and fractional day to a Julian
 * day number and back, the texts and weekday made from that number, the moon phase, and arithmetic
 * in days. The tests share no state; a value built one way is read back through another accessor.
 */
#include "jkwheels/date_time.h"

#include <gtest/gtest.h>

namespace {

TEST(JtDateTime, CalendarRoundTrip) {
  JtDateTime noon(2000, 1, 1.5);
  // Julian days begin at noon, so noon on 1 January 2000 is a whole number and the double can be
  // compared exactly.
  EXPECT_EQ(noon.jd(), 2451545.0);
  EXPECT_EQ(noon.dayOfWeek(), 6);
  EXPECT_STREQ(static_cast<const char*>(noon.dayOfWeekString()), "Saturday");
  int year, month;
  double day;
  noon.date(year, month, day);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 1.5);

  // The calendar goes from 4 straight to 15 October 1582, so these dates are one day apart, not
  // eleven.
  EXPECT_EQ(JtDateTime(1582, 10, 15) - JtDateTime(1582, 10, 4), 1.0);
  JtDateTime(1582, 10, 4).date(year, month, day);
  EXPECT_EQ(year, 1582);
  EXPECT_EQ(month, 10);
  EXPECT_EQ(day, 4.0);
  JtDateTime(-100, 3, 1).date(year, month, day);
  EXPECT_EQ(year, -100);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 1.0);
}

TEST(JtDateTime, Texts) {
  // The fraction counts from noon: 0.87882 of a day is 21.0917 hours, which ends at 9:05:30 the
  // next morning. The texts write minutes and seconds without a leading zero.
  JtDateTime t(2453444.87882);
  EXPECT_STREQ(static_cast<const char*>(t.asString()), "Tuesday 15 March 2005, 9:5:30");
  EXPECT_STREQ(static_cast<const char*>(t.timeAsString()), "9:5:30");
  int year, month, day, hour, minute, second;
  t.date(year, month, day, hour, minute, second);
  EXPECT_EQ(day, 15);
  EXPECT_EQ(hour, 9);
  EXPECT_EQ(minute, 5);
  EXPECT_EQ(second, 30);
  EXPECT_STREQ(static_cast<const char*>(JtDateTime(2451545.0).asString()), "Saturday 1 January 2000, 12:0:0");
}

TEST(JtDateTime, DayOfWeekAcrossAWeek) {
  const char* names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  JtDateTime sunday(2000, 1, 2.0);
  for (int i = 0; i < 7; ++i) {
    JtDateTime d = sunday + i;
    EXPECT_EQ(d.dayOfWeek(), i);
    EXPECT_STREQ(static_cast<const char*>(d.dayOfWeekString()), names[i]);
  }
}

TEST(JtDateTime, MoonPhase) {
  EXPECT_EQ(JtDateTime(2000, 1, 6).moonPhase(), 0);
  EXPECT_EQ(JtDateTime(2000, 1, 21).moonPhase(), 4);
  // 3 March falls in phase 0 only when 29 February is counted, as in 2000 and not in 1900 (phase 7 and 0).
  EXPECT_EQ(JtDateTime(2000, 3, 3).moonPhase(), 0);
  EXPECT_EQ(JtDateTime(2000, 3, 2).moonPhase(), 7);
  EXPECT_EQ(JtDateTime(1900, 3, 3).moonPhase(), 0);
  EXPECT_EQ(JtDateTime(1900, 3, 4).moonPhase(), 1);
}

TEST(JtDateTime, ArithmeticAndComparisons) {
  JtDateTime a(2451545.0);
  JtDateTime b = a + 1.25;
  EXPECT_EQ(b - a, 1.25);
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b);
  b -= 1.25;
  EXPECT_TRUE(a == b);
  a += 2;
  EXPECT_EQ((a - 2.0).jd(), 2451545.0);
  EXPECT_EQ(JtDateTime().jd(), 0.0);
}

}  // namespace
