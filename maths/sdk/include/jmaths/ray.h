// A ray: origin, direction and the per-component reciprocal of the direction, with an id drawn from a
// process-wide counter each time the ray is (re)initialised.
#pragma once

#include <cstdint>

#include "jmaths/export.h"
#include "jmaths/vec.h"

namespace Maths {

class Matrix4f;

class JMATHS_API Rayf {
public:
  // The last id given; incremented atomically, so that rays made on several threads get ids of their own.
  static uint32_t nextId;

  Rayf() = default;
  Rayf(const Vec3<float>& origin, const Vec3<float>& direction) : origin_(origin), direction_(direction) {
    init();
  }

  const Vec3<float>& origin() const { return origin_; }
  const Vec3<float>& direction() const { return direction_; }
  const Vec3<float>& invDir() const { return invDir_; }
  uint32_t id() const { return id_; }
  void origin(const Vec3<float>& o) { origin_ = o; }
  void direction(const Vec3<float>& d) {
    direction_ = d;
    init();
  }

  // Origin as a point, direction by the 3x3 part; the new ray gets a new id.
  Rayf transform(const Matrix4f& m) const;
  Rayf inverseTransform(const Matrix4f& m) const;

private:
  void init();

  Vec3<float> origin_;
  Vec3<float> direction_;
  Vec3<float> invDir_;
  uint32_t id_;
};

}  // namespace Maths
