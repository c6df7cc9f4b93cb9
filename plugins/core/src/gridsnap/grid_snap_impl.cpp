/*
 * Rounds positions and angles to the steps set on the grid and snap pages. The preferences are
 * held by reference and read on each call, so a changed setting counts from the next snap, and
 * both objects must outlive the tool. snapPosition() goes by the constraint it is passed, not by
 * the one setConstraint() keeps.
 */
#include "gridsnap/grid_snap_impl.h"

#include <cmath>
#include <vector>

#include "gridsnap/grid_snap_app_pref.h"
#include "gridsnap/grid_snap_proj_pref.h"

namespace JEditor {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// The axes (0 X, 1 Y, 2 Z) that a constraint moves along.
std::vector<unsigned int> constrainedAxes(int constraint) {
  switch (constraint) {
    case GridSnap::kX: return {0};
    case GridSnap::kY: return {1};
    case GridSnap::kZ: return {2};
    case GridSnap::kXY: return {0, 1};
    case GridSnap::kYZ: return {1, 2};
    case GridSnap::kXZ: return {0, 2};
    default: return {};
  }
}

// Halves round away from zero: with a step of 1, 2.5 gives 3 and -2.5 gives -3. The step must not
// be 0, which the preference setters ensure.
float roundToMultiple(float value, float step) { return std::round(value / step) * step; }

}  // namespace

Utils::Ref<Tool> GridSnapImpl::create(ToolInfo& info) {
  return Utils::Ref<Tool>(new GridSnapImpl(info, GridSnapAppPref::instance(), GridSnapProjPref::instance()));
}

GridSnapImpl::GridSnapImpl(ToolInfo& info, const GridSnapAppPref& appPrefs, const GridSnapProjPref& projPrefs)
    : info_(info), appPrefs_(appPrefs), projPrefs_(projPrefs) {}

ToolInfo* GridSnapImpl::info() { return &info_; }

void GridSnapImpl::initialise(int) {}

// Axes outside the constraint keep their value: with a spacing of 0.5 and kXY, (1.3, 2.2, 0.7)
// becomes (1.5, 2.0, 0.7).
void GridSnapImpl::snapPosition(Maths::Vec3f& target, int constraint) {
  if (appPrefs_.moveSnap() != GridSnapAppPref::kMoveSnapGrid) return;
  const float spacing = projPrefs_.gridSpacing();
  for (unsigned int axis : constrainedAxes(constraint)) target[axis] = roundToMultiple(target[axis], spacing);
}

// The angle is in radians but the preference in degrees. A step of 15 degrees is about 0.2618, so
// 0.3 snaps to 0.2618.
float GridSnapImpl::snapAngle(float angle) {
  if (!appPrefs_.rotateSnap()) return angle;
  return roundToMultiple(angle, appPrefs_.snapAngle() * kRadiansPerDegree);
}

// A code that yields no axes is stored as kNone.
void GridSnapImpl::setConstraint(int constraint) {
  constraint_ = constrainedAxes(constraint).empty() ? kNone : constraint;
}

}  // namespace JEditor
