// A region: the geom of a volume of space that raises bounds events when bodies enter or leave it. A new
// region takes part in bounds events only, neither drawn nor hit until a client sets those bits.
#pragma once

#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/sphere3f.h"

namespace Maths {
class Cylinder3f;
}

class JKWORLD_API JtRegion : public JtGeom {
  JT_WORLD_IMAGE_MEMBERS(JtRegion, 130)

 public:
  // A new stored region with caps 0x20, the empty box and a zero sphere.
  JtRegion();
  // The box, and the sphere around it.
  explicit JtRegion(const Maths::Box3f& box);
  // The sphere, and the box around it.
  explicit JtRegion(const Maths::Sphere3f& sphere);
  // A cylinder gives no shape yet: the empty box and a zero sphere.
  explicit JtRegion(const Maths::Cylinder3f& cylinder);
  // The blank prototype: no record, caps 0, empty bounds.
  explicit JtRegion(JtRegBlank* blank);
  JtRegion(const JtRegion& other) = default;
  JtRegion& operator=(const JtRegion& other) = default;
  ~JtRegion() override = default;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return box_; }
  // The box, and the sphere made from it; marks the region modified.
  unsigned int box(const Maths::Box3f& value);
  Maths::Sphere3f sphere() const override { return sphere_; }
  // With a null body, sets or clears the region's own disabled bit; a body's state is not the region's.
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;

 private:
  Maths::Box3f box_;
  Maths::Sphere3f sphere_;
};
