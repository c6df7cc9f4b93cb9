/*
 * Converts between a view angle and the width it spans at a distance, by way of the right triangle
 * formed by half of each.
 */
#include "jewidgets/j_camera_helpers.h"

#include <cmath>

namespace JEditor {

float JCameraHelpers::angleToWidth(float distance, float angle) { return 2.0f * distance * std::tan(angle / 2.0f); }

float JCameraHelpers::widthToAngle(float distance, float width) { return 2.0f * std::atan2(width / 2.0f, distance); }

float JCameraHelpers::frustumToFov(const Maths::Box2<float>& frustum, float distance) {
  return widthToAngle(distance, frustum.x1 - frustum.x0) * 57.295776f;
}

// A fov of 90 degrees at distance 1 gives h = tan(45 degrees) = 1, so the box runs from -1 to 1 on
// both axes.
Maths::Box2<float> JCameraHelpers::fovToFrustum(float distance, float fovDegrees) {
  const float h = std::tan(fovDegrees * 0.017453292f / 2.0f) * distance;
  return Maths::Box2<float>(-h, -h, h, h);
}

}  // namespace JEditor
