/*
 * Gives each ray an id and per-axis reciprocals of its direction, and carries rays between spaces
 * by building new ones.
 */
#include "jmaths/ray.h"

#include "jmaths/matrix4f.h"

namespace Maths {

uint32_t Rayf::nextId = 0;

void Rayf::init() {
  id_ = __atomic_add_fetch(&nextId, 1u, __ATOMIC_RELAXED);
  for (unsigned int i = 0; i < 3; ++i) {
    const float d = direction_[i];
    invDir_[i] = d == 0.0f ? 3.4028235e38f : 1.0f / d;
  }
}

Rayf Rayf::transform(const Matrix4f& m) const { return Rayf(origin_.transform(m), direction_.rotate(m)); }

Rayf Rayf::inverseTransform(const Matrix4f& m) const {
  // Flags above rotation and translation need the full inverse; the transposed rotation undoes
  // only rigid matrices.
  if (m.getflags() > (kTranslated | kRotated)) return transform(m.invert());
  return Rayf(origin_.inverseTransform(m), direction_.inverseRotate(m));
}

}  // namespace Maths
