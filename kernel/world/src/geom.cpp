/*
 * Gives a geom its default answers to rays, spheres and drawing, with its bounding box standing in
 * for the shape. The ray test looks at the capability bits, then at the box, and then runs the
 * slab test; the box is set on the shared maths manager just before that test, which works on it.
 * Changes to the capability bits also mark the object as modified.
 */
#include "jkworld/geom.h"

#include <cmath>

#include "jkworld/cache_box.h"
#include "jkworld/intersection.h"
#include "jmaths/maths_manager.h"

JT_WORLD_DESCRIBE_ABSTRACT(JtGeom, "LJtKnowable<JtGeom>; LJtGeomCaps;")

namespace {

const JtKnowableDescription<JtGeom> kKnowableGeom("LJtStorable<JtGeom>;");

// The axis whose scaled component is largest in magnitude, the lower axis on a tie, carries the normal.
Maths::Vec3<float> faceNormal(const Maths::Box3f& box, const Maths::Vec3<float>& point) {
  Maths::Vec3<float> centre = box.centre();
  Maths::Vec3<float> half = box.dimensions() * 0.5f;
  Maths::Vec3<float> scaled((point.x - centre.x) / half.x, (point.y - centre.y) / half.y,
                            (point.z - centre.z) / half.z);
  unsigned int axis = 0;
  for (unsigned int i = 1; i < 3; ++i) {
    if (std::fabs(scaled[i]) > std::fabs(scaled[axis])) axis = i;
  }
  Maths::Vec3<float> normal(0.0f, 0.0f, 0.0f);
  // The kept component is the scaled one, so its sign points out of the met face. For a box from
  // (0, 0, 0) to (4, 2, 2) and the point (4, 1.5, 1) the scaled values are 1, 0.5 and 0, which
  // gives (1, 0, 0).
  normal[axis] = scaled[axis];
  return normal;
}

}  // namespace

unsigned int JtGeom::setCaps(unsigned int caps) {
  JtGeomCaps::setCaps(caps);
  modified(true);
  return 0;
}

unsigned int JtGeom::setMarked(unsigned int bit, bool on) {
  setBit(bit, on);
  modified(true);
  return 0;
}

bool JtGeom::defaultRayIntersect(const Maths::Rayf& ray, bool, unsigned int mode, JtIntersection& hit, float near,
                                 float far) const {
  if ((caps() & kIntersectable) == 0) return false;
  // An empty box (a geom without geometry) is never met: the slab test alone would take it for all space.
  Maths::Box3f bounds = box();
  if (!bounds.valid() || bounds.contains(ray.origin())) return false;
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  maths->setBox(bounds);
  float entry = near;
  float exit = far;
  if (!maths->rayIntersectsBox(ray, entry, exit)) return false;
  hit.dist(entry);
  hit.point(ray.origin() + ray.direction() * entry);
  hit.surface(JtOIDRefBase::nullRef());
  if (mode & (kFillWedge | kFillFaceNormal)) {
    hit.wedge().normal(faceNormal(bounds, hit.point()));
    hit.wedge().color(0);
  }
  return true;
}

// The hit record is left untouched; the answer is a plain yes or no.
bool JtGeom::defaultSphereIntersect(const Maths::Sphere3f& sphere, JtIntersection&) const {
  if (!collisionCaps()) return false;
  return box().intersects(sphere);
}

CacheGeom* JtGeom::createRenderable(JtGeomCache* cache) {
  return new CacheBox(cache, JtOIDRef<JtGeom>(JtStorableBase::self()), box());
}
