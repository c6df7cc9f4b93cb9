/*
 * Geometry that carries a reference to an effect sequence, with a cuboid variant that adds no
 * behaviour here. Ray and sphere queries go to the default tests of the base geometry.
 */
#include "jkworld/media_geoms.h"

// Only the sequence is described as a field; the cuboid's description adds none.
JT_WORLD_DESCRIBE_ABSTRACT(JtFxSource, "LJtGeom;", JT_FIELD(JtFxSource, sequence_, "@LJtFxClassSequence;"))
JT_WORLD_DESCRIBE_IMAGE(JtFxSourceCuboid, "LJtFxSource;")

JtFxSource::JtFxSource() : JtGeom(0x2u) {}

JtFxSource::JtFxSource(JtRegBlank* blank) : JtGeom(blank) {}

JtFxSource::JtFxSource(const JtOIDRef<JtFxClassSequence>& sequence) : JtGeom(0x2u), sequence_(sequence) {}

unsigned int JtFxSource::fxClassSequence(const JtOIDRef<JtFxClassSequence>& sequence) {
  sequence_ = sequence;
  // Marks the geometry as changed, since the reference is one of its described fields.
  modified(true);
  return 0;
}

bool JtFxSource::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                              float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtFxSource::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

JtFxSourceCuboid::JtFxSourceCuboid() {}

JtFxSourceCuboid::JtFxSourceCuboid(JtRegBlank* blank) : JtFxSource(blank) {}

JtFxSourceCuboid::JtFxSourceCuboid(const JtOIDRef<JtFxClassSequence>& sequence) : JtFxSource(sequence) {}
