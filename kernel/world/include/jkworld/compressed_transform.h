// The compact transforms that clusters and animations store: a position and a scale kept as plain floats and
// an orientation kept as four 16-bit fixed-point components of resolution 1/16384.
#pragma once

#include <cstdint>

#include "jkworld/export.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"

class JKWORLD_API CompressedVec3f {
 public:
  // Unset.
  CompressedVec3f() {}
  explicit CompressedVec3f(const Maths::Vec3<float>& v) : x_(v.x), y_(v.y), z_(v.z) {}
  CompressedVec3f(const CompressedVec3f& other) = default;
  CompressedVec3f& operator=(const CompressedVec3f& other) = default;

  Maths::Vec3<float> vec() const { return Maths::Vec3<float>(x_, y_, z_); }

 private:
  float x_, y_, z_;
};

class JKWORLD_API CompressedQuat4f {
 public:
  static constexpr float kScale = 16384.0f;

  // Unset.
  CompressedQuat4f() {}
  // Each component times 16384, truncated toward zero.
  explicit CompressedQuat4f(const Maths::Quat4f& q);
  CompressedQuat4f(const CompressedQuat4f& other) = default;
  CompressedQuat4f& operator=(const CompressedQuat4f& other) = default;

  // Each component the stored value / 16384; not renormalised.
  Maths::Quat4f quat() const;
  const int16_t* components() const { return components_; }

 private:
  int16_t components_[4];
};

class JKWORLD_API CompressedTransform {
 public:
  // Unset.
  CompressedTransform() {}
  CompressedTransform(const CompressedVec3f& position, const CompressedVec3f& scale,
                      const CompressedQuat4f& orientation)
      : position_(position), scale_(scale), orientation_(orientation) {}
  CompressedTransform(const CompressedTransform& other) = default;
  CompressedTransform& operator=(const CompressedTransform& other) = default;

  CompressedVec3f position() const { return position_; }
  CompressedVec3f scale() const { return scale_; }
  CompressedQuat4f orientation() const { return orientation_; }
  void setValues(const CompressedVec3f& position, const CompressedVec3f& scale, const CompressedQuat4f& orientation);
  // The rotation of the decoded quaternion with its rows scaled by the scale, then the translation, flagged
  // translated, rotated and non-uniformly scaled: a row vector p maps to p x (R scaled) + position.
  Maths::Matrix4f matrix() const;
  // Positions and scales within the tolerance per component; orientations too, per component or, with
  // `sameRotation`, as rotations (q and -q equal).
  bool equal(const CompressedTransform& other, float tolerance, bool sameRotation) const;

 private:
  CompressedVec3f position_;
  CompressedVec3f scale_;
  CompressedQuat4f orientation_;
};
