// A region: the geom of a volume whose bodies raise bounds events when other bodies enter or leave it.
#pragma once

#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtRegion : public JtGeom {
  JT_WORLD_IMAGE_MEMBERS(JtRegion, 130)

 public:
  // A new stored object with caps 0x20.
  JtRegion();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtRegion(JtRegBlank* blank);
  JtRegion(const JtRegion& other) = default;
  JtRegion& operator=(const JtRegion& other) = default;
  ~JtRegion() override = default;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(); }
  void disabled(bool, JtBody*) override {}
  using JtGeomCaps::disabled;
};
