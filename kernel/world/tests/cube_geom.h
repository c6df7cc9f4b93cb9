// A geom for the tests of geoms and bodies: its box is the cube from -1 to 1, it answers ray and sphere tests
// through the default tests, and it keeps what it was told of bodies switched off and on.
#pragma once

#include <vector>

#include "jkworld/body.h"
#include "jkworld/geom.h"
#include "jkworld/intersection.h"

namespace WorldTest {

class CubeGeom : public JtGeom {
 public:
  explicit CubeGeom(unsigned int caps) : JtGeom(caps) {}
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override {
    return defaultRayIntersect(ray, nearest, mode, hit, near, far);
  }
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override {
    return defaultSphereIntersect(sphere, hit);
  }
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f); }
  void disabled(bool off, JtBody* body) override { told.push_back({off, body}); }

  struct Told {
    bool off;
    JtBody* body;
  };
  std::vector<Told> told;
};

}  // namespace WorldTest
