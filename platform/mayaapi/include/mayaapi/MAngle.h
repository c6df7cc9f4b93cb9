// An angle with its unit.
#pragma once

#include "mayaapi/export.h"

class MAYAAPI_API MAngle {
 public:
  enum Unit { kInvalid = 0, kRadians = 1, kDegrees = 2, kAngMinutes = 3, kAngSeconds = 4 };

  MAngle() = default;
  MAngle(double value, Unit unit = kRadians) : value_(value), unit_(unit) {}

  double value() const { return value_; }
  Unit unit() const { return unit_; }
  // The angle in another unit; 0 for an invalid one.
  double as(Unit unit) const;
  double asRadians() const { return as(kRadians); }
  double asDegrees() const { return as(kDegrees); }

 private:
  double value_ = 0.0;
  Unit unit_ = kRadians;
};
