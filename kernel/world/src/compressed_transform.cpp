/*
 * Stores a position, a scale and an orientation held as four 16-bit fixed-point components, and
 * turns them into a matrix. Encoding drops what lies below one fixed-point step, so comparisons
 * take a tolerance.
 */
#include "jkworld/compressed_transform.h"

#include <cmath>

namespace {

// Components of a unit quaternion lie in [-1, 1]; others are held to the 16-bit range, and NaN gives 0.
int16_t encode(float component) {
  float scaled = std::trunc(component * CompressedQuat4f::kScale);
  // NaN would pass both range tests below, and converting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(scaled)) return 0;
  if (scaled < -32768.0f) return -32768;
  if (scaled > 32767.0f) return 32767;
  return static_cast<int16_t>(scaled);
}

float decode(int16_t stored) { return static_cast<float>(stored) / CompressedQuat4f::kScale; }

// The tolerance applies to each axis separately, not to the distance between the points.
bool near(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

bool near(const Maths::Quat4f& a, const Maths::Quat4f& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance &&
         std::fabs(a.w - b.w) <= tolerance;
}

}  // namespace

CompressedQuat4f::CompressedQuat4f(const Maths::Quat4f& q)
    : components_{encode(q.x), encode(q.y), encode(q.z), encode(q.w)} {}

Maths::Quat4f CompressedQuat4f::quat() const {
  return Maths::Quat4f(decode(components_[0]), decode(components_[1]), decode(components_[2]), decode(components_[3]));
}

void CompressedTransform::setValues(const CompressedVec3f& position, const CompressedVec3f& scale,
                                    const CompressedQuat4f& orientation) {
  position_ = position;
  scale_ = scale;
  orientation_ = orientation;
}

Maths::Matrix4f CompressedTransform::matrix() const {
  Maths::Matrix4f m;
  // The setters below each fill in one part, so the matrix starts from the identity.
  m.setIdentity();
  m.setRotation(orientation_.quat());
  m.position(position_.vec());
  m.scale(scale_.vec());
  m.setflags(Maths::kTranslated | Maths::kRotated | Maths::kNonUniformlyScaled);
  return m;
}

bool CompressedTransform::equal(const CompressedTransform& other, float tolerance, bool sameRotation) const {
  const Maths::Quat4f q = orientation_.quat();
  const Maths::Quat4f r = other.orientation_.quat();
  // Without sameRotation the raw components are compared. (0, 0, 0, 1) and (0, 0, 0, -1) then
  // differ by 2 in w, although they describe the same rotation.
  return near(position_.vec(), other.position_.vec(), tolerance) && near(scale_.vec(), other.scale_.vec(), tolerance) &&
         (sameRotation ? q.equal(r, tolerance) : near(q, r, tolerance));
}
