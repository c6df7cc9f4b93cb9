#include "jkworld/media_geoms.h"

JT_WORLD_REGISTER_PACKED(JtSkin)
JT_WORLD_DESCRIBE_IMAGE(JtTransition, "LJtGeom;")
JT_WORLD_DESCRIBE_IMAGE(JtLodHolder, "LJtTransition;")
JT_WORLD_DESCRIBE_IMAGE(JtIntersectionMesh, "LJtGeom;")

JtSkin::JtSkin() {}

JtSkin::JtSkin(JtRegBlank* blank) : JtMesh(blank) {}

unsigned int JtSkin::pack(DStream& stream) const { return JtMesh::pack(stream); }

unsigned int JtSkin::unpack(DStream& stream) { return JtMesh::unpack(stream); }

JtTransition::JtTransition() : JtGeom(0x7Eu) {}

JtTransition::JtTransition(JtRegBlank* blank) : JtGeom(blank) {}

bool JtTransition::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit,
                                float near, float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtTransition::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

JtLodHolder::JtLodHolder() {}

JtLodHolder::JtLodHolder(JtRegBlank* blank) : JtTransition(blank) {}

JtIntersectionMesh::JtIntersectionMesh() : JtGeom(0x4u) {}

JtIntersectionMesh::JtIntersectionMesh(JtRegBlank* blank) : JtGeom(blank) {}

bool JtIntersectionMesh::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit,
                                      float near, float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtIntersectionMesh::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}
