// A capped cylinder or cone: two end points and the radius at each.
#pragma once

#include "jmaths/vec.h"

namespace Maths {

class Cylinder3f {
public:
  Vec3<float> end0;
  Vec3<float> end1;
  float radius0;
  float radius1;

  Cylinder3f() = default;
  Cylinder3f(const Vec3<float>& e0, const Vec3<float>& e1, float r0, float r1)
      : end0(e0), end1(e1), radius0(r0), radius1(r1) {}
};

}  // namespace Maths
