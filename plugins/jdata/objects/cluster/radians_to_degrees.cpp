#include "cluster/radians_to_degrees.h"

namespace JEditor {

Maths::Vec3f radiansToDegrees(const Maths::Vec3f& radians) {
  constexpr float kDegreesPerRadian = 57.2957763671875f;
  return Maths::Vec3f(radians.x * kDegreesPerRadian, radians.y * kDegreesPerRadian, radians.z * kDegreesPerRadian);
}

}  // namespace JEditor
