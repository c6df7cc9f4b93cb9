// A body places one geom on a mover: the unit the world indexes in cells, intersects with rays and spheres,
// lights, links with sounds and draws. The geom is shared; the body holds the per-placement state: its boxes,
// capability word, surface overrides, lights, host cell and renderable. Bodies pack themselves: the stream
// holds the capability word, geom brand, mover, geom, box and surface overrides; the rest is run-time state.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/geom_caps.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jutils/vector.h"

class CacheObject;
class JtCell;
class JtGeom;
class JtMover;
class JtSurface;

// A per-body replacement of a surface; a null `from` stands for every surface.
struct JKWORLD_API JtSurfaceOverride {
  bool operator==(const JtSurfaceOverride& other) const { return from == other.from; }
  JtOIDRef<JtSurface> from;
  JtOIDRef<JtSurface> to;
};

struct JtBodyLight;

class JKWORLD_API JtBody : public JtKnowable<JtBody>, public JtGeomCaps {
  JT_WORLD_PACKED_MEMBERS(JtBody, 15)

 public:
  using SurfaceOverrides = Utils::Vector<JtSurfaceOverride>;
  using Lights = Utils::Vector<JtBodyLight>;

  // A new stored body without geom or mover.
  JtBody();
  // A new stored body placing the geom, initialised from it; no mover yet.
  explicit JtBody(const JtOIDRef<JtGeom>& geom);
  // The blank prototype: no record, caps 0, empty references and boxes, no lists, no renderable.
  explicit JtBody(JtRegBlank* blank);
  // Memberwise, but the copy starts without surface overrides and lights: those lists belong to one body.
  JtBody(const JtBody& other);
  JtBody& operator=(const JtBody& other);
  ~JtBody() override;

  // Takes the geom's box, brand and caps word (the zero box and brand 0 without a geom), invalidates the
  // sweep box and clears the renderable and the generation.
  void init();

  // The brand of the geom recorded when the body was initialised; 0 without a geom.
  unsigned int geomBrand() const { return geomBrand_; }
  const JtOIDRef<JtMover>& mover() const { return mover_; }
  const JtOIDRef<JtGeom>& geom() const { return geom_; }
  const Maths::Box3f& box() const { return box_; }
  const Maths::Box3f& sweepBox() const { return sweepBox_; }
  const JtOIDRef<JtCell>& hostCell() const { return hostCell_; }
  int generation() const { return generation_; }
  CacheObject* cacheObject() const { return cacheObject_; }
  const SurfaceOverrides* surfaceOverrides() const { return overrides_; }
  const Lights* lights() const { return lights_; }

 private:
  void freeLists();

  uint32_t geomBrand_;
  JtOIDRef<JtMover> mover_;
  JtOIDRef<JtGeom> geom_;
  Maths::Box3f box_;
  SurfaceOverrides* overrides_;
  Maths::Box3f sweepBox_;
  JtOIDRef<JtCell> hostCell_;
  Lights* lights_;
  int32_t generation_;
  CacheObject* cacheObject_;
};

// A light body that lights a body, and how many times it was added.
struct JKWORLD_API JtBodyLight {
  bool operator==(const JtBodyLight& other) const { return &*light == &*other.light; }
  JtProtector<JtBody> light;
  unsigned int count = 0;
};
