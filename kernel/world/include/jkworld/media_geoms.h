// The geoms of the world media (particle sources), here as geoms without geometry: no hit but by the default
// tests against an empty box, and nothing to load. Meshes, skins, intersection meshes, transitions, sounds and
// clusters have headers of their own.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkwheels/label.h"
#include "jkworld/cluster.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/imesh.h"
#include "jkworld/mesh.h"
#include "jkworld/skin.h"
#include "jkworld/transition.h"
#include "jkworld/sound_object.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JtFxClassSequence;

class JKWORLD_API JtFxSource : public JtGeom {
  JT_WORLD_ABSTRACT_MEMBERS(JtFxSource, 170)

 public:
  // A new stored object with caps 0x2.
  JtFxSource();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtFxSource(JtRegBlank* blank);
  JtFxSource(const JtFxSource& other) = default;
  JtFxSource& operator=(const JtFxSource& other) = default;
  ~JtFxSource() override = default;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(); }
  void disabled(bool, JtBody*) override {}
  using JtGeomCaps::disabled;

  // A new stored source playing the sequence.
  explicit JtFxSource(const JtOIDRef<JtFxClassSequence>& sequence);

  JtOIDRef<JtFxClassSequence> fxClassSequence() const { return sequence_; }
  // Replaces the sequence and marks the source modified; 0.
  unsigned int fxClassSequence(const JtOIDRef<JtFxClassSequence>& sequence);

  JtOIDRef<JtFxSource> self() const { return JtOIDRef<JtFxSource>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  JtOIDRef<JtFxClassSequence> sequence_;
};

class JKWORLD_API JtFxSourceCuboid : public JtFxSource {
  JT_WORLD_IMAGE_MEMBERS(JtFxSourceCuboid, 3230)

 public:
  // A new stored object with caps 0x2.
  JtFxSourceCuboid();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtFxSourceCuboid(JtRegBlank* blank);
  JtFxSourceCuboid(const JtFxSourceCuboid& other) = default;
  JtFxSourceCuboid& operator=(const JtFxSourceCuboid& other) = default;
  ~JtFxSourceCuboid() override = default;

  explicit JtFxSourceCuboid(const JtOIDRef<JtFxClassSequence>& sequence);

  JtOIDRef<JtFxSourceCuboid> self() const { return JtOIDRef<JtFxSourceCuboid>(JtStorableBase::self()); }
  using JtStorableBase::self;
};

