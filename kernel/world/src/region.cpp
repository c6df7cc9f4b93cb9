/*
 * Holds a box and a sphere as two bounds of one volume and passes ray and sphere tests on to
 * default routines. Setting a new box also rebuilds the sphere.
 */
#include "jkworld/region.h"

JT_WORLD_DESCRIBE_IMAGE(JtRegion, "LJtGeom;", JT_FIELD(JtRegion, box_, "[6F"), JT_FIELD(JtRegion, sphere_, "[4F"))

JtRegion::JtRegion() : JtGeom(kBoundsEvent), sphere_(Maths::Vec3<float>(0.0f, 0.0f, 0.0f), 0.0f) {}

JtRegion::JtRegion(const Maths::Box3f& box) : JtGeom(kBoundsEvent), box_(box), sphere_(box) {}

JtRegion::JtRegion(const Maths::Sphere3f& sphere) : JtGeom(kBoundsEvent), box_(sphere.box()), sphere_(sphere) {}

JtRegion::JtRegion(const Maths::Cylinder3f&) : JtRegion() {}

JtRegion::JtRegion(JtRegBlank* blank) : JtGeom(blank), sphere_(Maths::Vec3<float>(0.0f, 0.0f, 0.0f), 0.0f) {}

bool JtRegion::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                            float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtRegion::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

void JtRegion::disabled(bool off, JtBody* body) {
  // A call that names a body changes nothing here; the region's own flag follows calls without
  // one.
  if (!body) setDisabled(off);
}

unsigned int JtRegion::box(const Maths::Box3f& value) {
  box_ = value;
  sphere_ = Maths::Sphere3f(value);
  // Announced after both bounds are set, so that they agree by then.
  modified(true);
  return 0;
}
