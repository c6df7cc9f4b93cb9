// A calendar instant as a Julian day number (days since noon of 1 January 4713 BC, proleptic Julian
// calendar; the fraction is the time of day from noon), with the calendar conversions and its texts.
#pragma once

#include "jkwheels/export.h"
#include "jutils/kernel_string.h"

class JKWHEELS_API JtDateTime {
 public:
  JtDateTime() : jd_(0.0) {}
  JtDateTime(double julianDay) : jd_(julianDay) {}
  JtDateTime(int year, int month, double day);

  double jd() const { return jd_; }

  JtDateTime& operator+=(double days) { jd_ += days; return *this; }
  JtDateTime& operator-=(double days) { jd_ -= days; return *this; }
  JtDateTime operator+(double days) const { return JtDateTime(jd_ + days); }
  JtDateTime operator-(double days) const { return JtDateTime(jd_ - days); }
  double operator-(const JtDateTime& other) const { return jd_ - other.jd_; }

  int operator==(const JtDateTime& other) const { return jd_ == other.jd_; }
  int operator!=(const JtDateTime& other) const { return jd_ != other.jd_; }
  int operator<=(const JtDateTime& other) const { return jd_ <= other.jd_; }
  int operator<(const JtDateTime& other) const { return jd_ < other.jd_; }
  int operator>=(const JtDateTime& other) const { return jd_ >= other.jd_; }
  int operator>(const JtDateTime& other) const { return jd_ > other.jd_; }
  JtDateTime& operator=(const JtDateTime& other) = default;
  JtDateTime(const JtDateTime& other) = default;

  int dayOfWeek() const;
  String dayOfWeekString() const;
  void date(int& year, int& month, double& day) const;
  void date(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
  String asString() const;
  String timeAsString() const;
  int moonPhase() const;

 private:
  double jd_;
};
