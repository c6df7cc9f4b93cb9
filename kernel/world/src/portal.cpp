#include "jkworld/portal.h"

JT_WORLD_DESCRIBE_IMAGE(JtPortal, "LJtGeom;")
JT_WORLD_DESCRIBE_IMAGE(JtPortalInstance, "LJtBody;")

JtPortal::JtPortal() : JtGeom(0x106u) {}

JtPortal::JtPortal(JtRegBlank* blank) : JtGeom(blank) {}

bool JtPortal::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit,
                          float near, float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtPortal::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

JtPortalInstance::JtPortalInstance() {}

JtPortalInstance::JtPortalInstance(JtRegBlank* blank) : JtBody(blank) {}
