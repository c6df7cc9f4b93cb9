#include "jkworld/compressed_transform.h"

#include <cmath>

namespace {

// Components of a unit quaternion lie in [-1, 1]; others are held to the 16-bit range, and NaN gives 0.
int16_t encode(float component) {
  float scaled = std::trunc(component * CompressedQuat4f::kScale);
  if (std::isnan(scaled)) return 0;
  if (scaled < -32768.0f) return -32768;
  if (scaled > 32767.0f) return 32767;
  return static_cast<int16_t>(scaled);
}

float decode(int16_t stored) { return static_cast<float>(stored) / CompressedQuat4f::kScale; }

}  // namespace

CompressedQuat4f::CompressedQuat4f(const Maths::Quat4f& q)
    : components_{encode(q.x), encode(q.y), encode(q.z), encode(q.w)} {}

Maths::Quat4f CompressedQuat4f::quat() const {
  return Maths::Quat4f(decode(components_[0]), decode(components_[1]), decode(components_[2]), decode(components_[3]));
}
