// The geoms of the world media (skins, transitions, particle sources), here as geoms without geometry: no hit
// but by the default tests against an empty box, and nothing to load. Sounds and clusters have headers of their own.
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
#include "jkworld/sound_object.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JtFxClassSequence;

class JKWORLD_API JtTransition : public JtGeom {
  JT_WORLD_IMAGE_MEMBERS(JtTransition, 310)

 public:
  // A new stored object with caps 0x7E.
  JtTransition();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtTransition(JtRegBlank* blank);
  JtTransition(const JtTransition& other) = default;
  JtTransition& operator=(const JtTransition& other) = default;
  ~JtTransition() override = default;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(); }
  void disabled(bool, JtBody*) override {}
  using JtGeomCaps::disabled;
};

class JKWORLD_API JtLodHolder : public JtTransition {
  JT_WORLD_IMAGE_MEMBERS(JtLodHolder, 370)

 public:
  // A new stored object with caps 0x7E.
  JtLodHolder();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtLodHolder(JtRegBlank* blank);
  JtLodHolder(const JtLodHolder& other) = default;
  JtLodHolder& operator=(const JtLodHolder& other) = default;
  ~JtLodHolder() override = default;
};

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

