// Portals: the geom of an opening between two cells, and the body that places it in one of them.
#pragma once

#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtPortal : public JtGeom {
  JT_WORLD_IMAGE_MEMBERS(JtPortal, 410)

 public:
  // A new stored object with caps 0x106.
  JtPortal();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtPortal(JtRegBlank* blank);
  JtPortal(const JtPortal& other) = default;
  JtPortal& operator=(const JtPortal& other) = default;
  ~JtPortal() override = default;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(); }
  void disabled(bool, JtBody*) override {}
  using JtGeomCaps::disabled;
};

class JKWORLD_API JtPortalInstance : public JtBody {
  JT_WORLD_IMAGE_MEMBERS(JtPortalInstance, 645)

 public:
  // A new stored object.
  JtPortalInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtPortalInstance(JtRegBlank* blank);
  JtPortalInstance(const JtPortalInstance& other) = default;
  JtPortalInstance& operator=(const JtPortalInstance& other) = default;
  ~JtPortalInstance() override = default;
};
