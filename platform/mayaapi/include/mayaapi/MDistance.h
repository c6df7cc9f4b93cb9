// A distance with its unit.
#pragma once

#include "mayaapi/export.h"

class MAYAAPI_API MDistance {
 public:
  enum Unit {
    kInvalid = 0,
    kInches = 1,
    kFeet = 2,
    kYards = 3,
    kMiles = 4,
    kMillimeters = 5,
    kCentimeters = 6,
    kKilometers = 7,
    kMeters = 8
  };

  MDistance() = default;
  MDistance(double value, Unit unit = kCentimeters) : value_(value), unit_(unit) {}

  double value() const { return value_; }
  Unit unit() const { return unit_; }
  // The distance in another unit; 0 for an invalid one.
  double as(Unit unit) const;
  double asCentimeters() const { return as(kCentimeters); }
  double asMeters() const { return as(kMeters); }

 private:
  double value_ = 0.0;
  Unit unit_ = kCentimeters;
};
