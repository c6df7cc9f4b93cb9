#include "jkworld/region.h"

JT_WORLD_DESCRIBE_IMAGE(JtRegion, "LJtGeom;")

JtRegion::JtRegion() : JtGeom(0x20u) {}

JtRegion::JtRegion(JtRegBlank* blank) : JtGeom(blank) {}

bool JtRegion::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit,
                          float near, float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtRegion::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}
