// A time with its unit; frame units count frames at their rate. The user interface's unit follows the open
// file's frame rate (24 or 30 frames a second, else 24).
#pragma once

#include "mayaapi/export.h"

class MAYAAPI_API MTime {
 public:
  enum Unit {
    kInvalid = 0,
    kHours = 1,
    kMinutes = 2,
    kSeconds = 3,
    kMilliseconds = 4,
    kGames = 5,
    kFilm = 6,
    kPALFrame = 7,
    kNTSCFrame = 8
  };

  MTime() : value_(0.0), unit_(uiUnit()) {}
  MTime(double value, Unit unit) : value_(value), unit_(unit) {}

  static Unit uiUnit();
  static bool setUIUnit(Unit unit);

  double value() const { return value_; }
  Unit unit() const { return unit_; }
  // The time in another unit; 0 for an invalid one.
  double as(Unit unit) const;

  MTime operator+(const MTime& other) const { return MTime(value_ + other.as(unit_), unit_); }
  MTime operator-(const MTime& other) const { return MTime(value_ - other.as(unit_), unit_); }
  bool operator==(const MTime& other) const { return seconds() == other.seconds(); }
  bool operator!=(const MTime& other) const { return !(*this == other); }
  bool operator<(const MTime& other) const { return seconds() < other.seconds(); }
  bool operator>(const MTime& other) const { return other < *this; }
  bool operator<=(const MTime& other) const { return !(other < *this); }
  bool operator>=(const MTime& other) const { return !(*this < other); }

 private:
  double seconds() const { return as(kSeconds); }

  double value_;
  Unit unit_;
};
