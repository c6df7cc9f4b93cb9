// Portals for the tests of cells, portals and movers: square portals across the x axis, and the transforms
// that carry a frame through them.
#pragma once

#include "jkworld/polygon.h"
#include "jkworld/portal.h"
#include "jmaths/matrix4f.h"

namespace WorldTest {

inline Maths::Matrix4f translation(const Maths::Vec3<float>& by) {
  Maths::Matrix4f m;
  m.setIdentity();
  m.position(by);
  return m;
}

inline Maths::Matrix4f rotationAboutZ(float angle) {
  Maths::Matrix4f m;
  m.setIdentity();
  m.setRotation(Maths::Vec3<float>(0.0f, 0.0f, 1.0f), angle);
  return m;
}

// A square portal of half-size `half` in the plane x = at; `facing` is the x sign of its normal.
inline JtProtector<JtPortal> squarePortal(float at, float facing, float half = 2.0f) {
  JtPolygon* polygon = new JtPolygon;
  polygon->plane(Maths::Plane4f(Maths::Vec3<float>(facing, 0.0f, 0.0f), -facing * at));
  polygon->add(Maths::Vec3<float>(at, -half, -half));
  polygon->add(Maths::Vec3<float>(at, half, -half));
  polygon->add(Maths::Vec3<float>(at, half, half));
  polygon->add(Maths::Vec3<float>(at, -half, half));
  polygon->init();
  JtProtector<JtPortal> portal(new JtPortal);
  portal->polygon(polygon);
  return portal;
}

}  // namespace WorldTest
