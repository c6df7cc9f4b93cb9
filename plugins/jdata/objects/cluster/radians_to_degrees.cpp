/*
 * Converts vectors of angles between radians and degrees, one component at a time.
 */
#include "cluster/radians_to_degrees.h"

namespace JEditor {

Maths::Vec3f radiansToDegrees(const Maths::Vec3f& radians) {
  constexpr float kDegreesPerRadian = 57.2957763671875f;
  return Maths::Vec3f(radians.x * kDegreesPerRadian, radians.y * kDegreesPerRadian, radians.z * kDegreesPerRadian);
}

// For example, 90 degrees gives about 1.5708. Both factors are rounded, so a round trip may differ
// in the last digits.
Maths::Vec3f degreesToRadians(const Maths::Vec3f& degrees) {
  constexpr float kRadiansPerDegree = 0.01745329238474369f;
  return Maths::Vec3f(degrees.x * kRadiansPerDegree, degrees.y * kRadiansPerDegree, degrees.z * kRadiansPerDegree);
}

}  // namespace JEditor
