/*
 * Converts distances, angles and times between units, and keeps the interface time unit and the
 * current time in the shared graph of MayaHost. Each conversion goes through a base unit:
 * centimetres, radians or seconds. A factor of 0.0 marks an invalid unit, which the conversions
 * and setUIUnit test for. Setting the current time also evaluates the keyed transforms at that
 * moment.
 */
#include "graph.h"
#include "mayaapi/MAngle.h"
#include "mayaapi/MAnimControl.h"
#include "mayaapi/MDistance.h"
#include "mayaapi/MTime.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double centimetresPer(MDistance::Unit unit) {
  switch (unit) {
    case MDistance::kInches: return 2.54;
    case MDistance::kFeet: return 30.48;
    case MDistance::kYards: return 91.44;
    case MDistance::kMiles: return 160934.4;
    case MDistance::kMillimeters: return 0.1;
    case MDistance::kCentimeters: return 1.0;
    case MDistance::kKilometers: return 100000.0;
    case MDistance::kMeters: return 100.0;
    case MDistance::kInvalid: break;
  }
  return 0.0;
}

double radiansPer(MAngle::Unit unit) {
  switch (unit) {
    case MAngle::kRadians: return 1.0;
    case MAngle::kDegrees: return kPi / 180.0;
    case MAngle::kAngMinutes: return kPi / (180.0 * 60.0);
    case MAngle::kAngSeconds: return kPi / (180.0 * 3600.0);
    case MAngle::kInvalid: break;
  }
  return 0.0;
}

double secondsPer(MTime::Unit unit) {
  switch (unit) {
    case MTime::kHours: return 3600.0;
    case MTime::kMinutes: return 60.0;
    case MTime::kSeconds: return 1.0;
    case MTime::kMilliseconds: return 0.001;
    case MTime::kGames: return 1.0 / 15.0;
    case MTime::kFilm: return 1.0 / 24.0;
    case MTime::kPALFrame: return 1.0 / 25.0;
    case MTime::kNTSCFrame: return 1.0 / 30.0;
    case MTime::kInvalid: break;
  }
  return 0.0;
}

}  // namespace

double MDistance::as(Unit unit) const {
  const double target = centimetresPer(unit);
  // Guards the division when the target unit is invalid; an invalid source gives zero through its
  // own factor. Twelve inches in feet are 12 * 2.54 / 30.48 = 1.
  return target == 0.0 ? 0.0 : value_ * centimetresPer(unit_) / target;
}

double MAngle::as(Unit unit) const {
  const double target = radiansPer(unit);
  return target == 0.0 ? 0.0 : value_ * radiansPer(unit_) / target;
}

double MTime::as(Unit unit) const {
  // Returning early keeps the value exact, with no rounding from multiplying and dividing by the
  // same factor.
  if (unit == unit_) return value_;
  const double target = secondsPer(unit);
  return target == 0.0 ? 0.0 : value_ * secondsPer(unit_) / target;
}

MTime::Unit MTime::uiUnit() { return MayaHost::graph().uiUnit; }

bool MTime::setUIUnit(Unit unit) {
  if (secondsPer(unit) == 0.0) return false;
  MayaHost::graph().uiUnit = unit;
  return true;
}

MTime MAnimControl::currentTime() { return MayaHost::graph().current; }

MStatus MAnimControl::setCurrentTime(const MTime& time) {
  // Checked before anything is stored, so a refused time leaves the current time and the
  // transforms as they were.
  if (time.unit() == MTime::kInvalid) return MStatus::kInvalidParameter;
  MayaHost::graph().current = time;
  // The time is stored in its own unit but evaluated in seconds: 48 in kFilm evaluates at 2.
  MayaHost::evaluateKeyedTransforms(time.as(MTime::kSeconds));
  return MStatus::kSuccess;
}
