// Level-of-detail transitions: a geom standing for a list of level geoms of which one is shown at a time, a
// switch of level blending the new one in over the transition time on the game clock. A transition instance
// chooses its level itself; a level-of-detail holder's renderable chooses it from the distance to the camera.
// All three pack themselves.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JKWORLD_API JtTransition : public JtGeom {
  JT_WORLD_PACKED_MEMBERS(JtTransition, 310)

 public:
  // A new transition: visible, intersectable, with the collision caps and lightable; no levels.
  JtTransition();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtTransition(JtRegBlank* blank);
  JtTransition(const JtTransition& other) = default;
  JtTransition& operator=(const JtTransition& other) = default;
  ~JtTransition() override = default;

  JtOIDRef<JtTransition> self() const { return JtOIDRef<JtTransition>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Stores the level, growing the list with null levels; a level 0 that is set gives the transition its caps.
  unsigned int geom(unsigned int level, const JtOIDRef<JtGeom>& geom);
  const JtOIDRef<JtGeom>& geom(unsigned int level) const { return levels_[level]; }
  unsigned int geomCount() const { return levels_.count(); }
  unsigned int transitionTime(float seconds);
  float transitionTime() const { return transitionTime_; }
  // The largest joint count of the level geoms: a skin's own, a transition's or holder's through its levels.
  unsigned int jointCount() const;

  // Geom operations: rays and spheres ask level 0; the box and disabling are the last level's.
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mask, JtIntersection& hit, float tmin,
                    float tmax) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  void preLoad(JtSimpleLoadObject* loader) override;
  void postLoad(Utils::Vector<JtOIDRefBase>& releasable) override;
  Maths::Box3f box() const override;
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;
  CacheGeom* createRenderable(JtGeomCache* cache) override;

 protected:
  unsigned int packLevels(DStream& stream) const;
  unsigned int unpackLevels(DStream& stream);
  unsigned int jointCount(unsigned int depth) const;

 private:
  Utils::Vector<JtOIDRef<JtGeom>> levels_;
  float transitionTime_ = 0.0f;
};

class JKWORLD_API JtLodHolder : public JtTransition {
  JT_WORLD_PACKED_MEMBERS(JtLodHolder, 370)

 public:
  // A new holder: as a new transition, with a distance range of 0.
  JtLodHolder();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtLodHolder(JtRegBlank* blank);
  JtLodHolder(const JtLodHolder& other) = default;
  JtLodHolder& operator=(const JtLodHolder& other) = default;
  ~JtLodHolder() override = default;

  JtOIDRef<JtLodHolder> self() const { return JtOIDRef<JtLodHolder>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Distance units per level step.
  unsigned int lodRange(float range);
  float lodRange() const { return lodRange_; }
  // Stored and copied; the level choice does not use it.
  unsigned int distLODBias(float bias);
  float distLODBias() const { return distLODBias_; }

  CacheGeom* createRenderable(JtGeomCache* cache) override;

 private:
  uint32_t unread_ = 0;
  float lodRange_ = 0.0f;
  float distLODBias_ = 0.0f;
};

class JKWORLD_API JtTransitionInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtTransitionInstance, 2265)

 public:
  // A new stored object without mover or transition.
  JtTransitionInstance();
  // A body of the transition on the mover, at level 0.
  JtTransitionInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtTransition>& transition);
  // The blank prototype: no record, and nothing owned.
  explicit JtTransitionInstance(JtRegBlank* blank);
  JtTransitionInstance(const JtTransitionInstance& other) = default;
  JtTransitionInstance& operator=(const JtTransitionInstance& other) = default;
  ~JtTransitionInstance() override = default;

  JtOIDRef<JtTransitionInstance> self() const {
    return JtOIDRef<JtTransitionInstance>(JtStorableBase::self());
  }
  using JtStorableBase::self;

  unsigned int level() const { return level_; }
  // Stores the level and hands it to the renderable.
  unsigned int level(unsigned int level);

  void render(JtGeomCache* cache, bool clip) override;
  JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const override;

 private:
  void updateLevel();

  uint32_t unread_ = 0;
  uint32_t level_ = 0;
};
