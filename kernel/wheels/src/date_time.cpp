// Calendar arithmetic of Julian day numbers: conversions to and from the calendar (Gregorian from
// 15 October 1582, Julian before), weekday, texts and the phase of the moon.
#include "jkwheels/date_time.h"

#include <cstdint>

#include "jsys/print.h"

namespace {

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The integer part, truncated toward zero.
long whole(double x) { return static_cast<long>(x); }

// Also right for the constructor's shifted months: January 1583 arrives as month 13 of 1582 and
// passes.
bool onOrAfterGregorianReform(int year, int month, double day) {
  return year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
}

bool gregorianLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

JtDateTime::JtDateTime(int year, int month, double day) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month < 3) {
    year -= 1;
    month += 12;
  }
  long b = 0;
  if (onOrAfterGregorianReform(year, month, day)) {
    long a = year / 100;
    b = 2 - a + a / 4;
  }
  // For 1 January 2000 the shifted date is month 13 of 1999 and b is 2 - 19 + 4 = -13; the sum
  // 730134 + 428 - 13 + 1 + 1720994.5 gives 2451544.5.
  jd_ = static_cast<double>(whole(365.25 * year) + whole(30.6001 * (month + 1)) + b) + day + 1720994.5;
}

int JtDateTime::dayOfWeek() const {
  // Julian days start at noon; 1.5 moves the start to midnight and makes Sunday 0. 2451544.5
  // becomes 2451546, whose remainder 6 is Saturday.
  return static_cast<int>(static_cast<uint32_t>(whole(jd_ + 1.5)) % 7);
}

String JtDateTime::dayOfWeekString() const { return String(kDayNames[dayOfWeek()]); }

void JtDateTime::date(int& year, int& month, double& day) const {
  long i = whole(jd_ + 0.5);
  double f = jd_ + 0.5 - static_cast<double>(i);
  long b = i;
  // Day 2299161 is 15 October 1582, so earlier days skip the Gregorian correction.
  if (i > 2299160) {
    long a = whole((static_cast<double>(i) - 1867216.25) * 2.7379070069885075e-05);
    b = i + 1 + a - a / 4;
  }
  long c = b + 1524;
  // The long factors are the reciprocals of 36524.25, 365.25 and 30.6001. Day 2451545 gives c
  // 2453082, d 6715, e 2452653 and g 14, which is day 1 of month 1 in 2000.
  long d = whole((static_cast<double>(c) - 122.1) * 0.0027378507871321013);
  long e = whole(365.25 * static_cast<double>(d));
  long g = whole(static_cast<double>(c - e) * 0.03267963176590926);
  day = static_cast<double>(c - e) + f - static_cast<double>(whole(30.6001 * static_cast<double>(g)));
  month = static_cast<int>(g <= 13 ? g - 1 : g - 13);
  year = static_cast<int>(month > 2 ? d - 4716 : d - 4715);
}

void JtDateTime::date(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
  double d = 0.0;
  date(year, month, d);
  day = static_cast<int>(whole(d));
  double hours = (d - static_cast<double>(day)) * 24.0;
  hour = static_cast<int>(whole(hours));
  double minutes = (hours - static_cast<double>(hour)) * 60.0;
  minute = static_cast<int>(whole(minutes));
  second = static_cast<int>(whole((minutes - static_cast<double>(minute)) * 60.0 + 0.5));
}

String JtDateTime::asString() const {
  int year, month, day, hour, minute, second;
  date(year, month, day, hour, minute, second);
  char text[96];
  JIF_snprintf(text, sizeof text, "%s %d %s %d, %d:%d:%d", kDayNames[dayOfWeek()], day,
               kMonthNames[month - 1], year, hour, minute, second);
  return String(text);
}

String JtDateTime::timeAsString() const {
  int year, month, day, hour, minute, second;
  date(year, month, day, hour, minute, second);
  char text[48];
  JIF_snprintf(text, sizeof text, "%d:%d:%d", hour, minute, second);
  return String(text);
}

int JtDateTime::moonPhase() const {
  int year, month;
  double day;
  date(year, month, day);
  long dayOfYear = 0;
  if (month == 2) {
    dayOfYear = 31;
  } else if (month > 2) {
    // The days before the month in an ordinary year: 59 for March, 90 for April.
    dayOfYear = whole((month - 3) * 30.6 + 59.5);
    if (gregorianLeapYear(year)) dayOfYear += 1;
  }
  dayOfYear += whole(day) - 1;
  // The year's place, from 1, in the 19-year cycle after which the moon's phases return to the
  // same dates.
  long golden = (year - 1900) % 19 + 1;
  long epact = (11 * golden + 18) % 30;
  if ((epact == 25 && golden > 11) || epact == 24) epact += 1;
  // Counted in sixths of a day, 177 make a lunar month of 29.5 days and 22 about an eighth of it.
  // The one remainder that divides to 8, 176, is masked back to phase 0.
  return static_cast<int>((((dayOfYear + epact) * 6 + 11) % 177) / 22 & 7);
}
