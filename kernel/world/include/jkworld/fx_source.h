// Particle sources and effect instances: a source is a geom that emits the particles of a class sequence at a
// generation rate under a gravity (concretely from a box around its origin), and an instance is the body
// that places a source in the world and may override its rate.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/fxclass.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"
#include "jmaths/matrix4f.h"
#include "jmaths/vec.h"

class JKWORLD_API JtFxSource : public JtGeom {
  JT_WORLD_ABSTRACT_MEMBERS(JtFxSource, 170)

 public:
  // A new stored source with caps 0x2: rate 1, no gravity, no sequence.
  JtFxSource();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtFxSource(JtRegBlank* blank);
  JtFxSource(const JtFxSource& other) = default;
  JtFxSource& operator=(const JtFxSource& other) = default;
  ~JtFxSource() override = default;
  // A new stored source playing the sequence.
  explicit JtFxSource(const JtOIDRef<JtFxClassSequence>& sequence);

  JtOIDRef<JtFxSource> self() const { return JtOIDRef<JtFxSource>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // Particles per second.
  float generationRate() const { return rate_; }
  const Maths::Vec3<float>& gravity() const { return gravity_; }
  JtOIDRef<JtFxClassSequence> fxClassSequence() const { return sequence_; }
  // Each setter marks the source modified and gives 0.
  unsigned int generationRate(float rate);
  unsigned int gravity(const Maths::Vec3<float>& value);
  unsigned int fxClassSequence(const JtOIDRef<JtFxClassSequence>& sequence);

  // The position and velocity of a new atom from the emitter's world matrix and velocity.
  virtual void initialiseAtom(JtFxAtom atom, const Maths::Matrix4f& world, const Maths::Vec3<float>& velocity) = 0;
  // The longest an atom lives: the sum of the uses' lives and ranges, in seconds; 0 without a sequence.
  float maxLifetime() const;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  // The sequence is a dependency of the source.
  void preLoad(JtSimpleLoadObject* loader) override;
  // The texture of the first use's class follows its own post-load.
  void postLoad(Utils::Vector<JtOIDRefBase>& releasable) override;
  // A visible source is enabled, a hidden one disabled.
  unsigned int setVisible(bool on) override;
  // With a body, that body is hidden or shown; without one, the source itself.
  void disabled(bool off, JtBody* body) override;
  using JtGeomCaps::disabled;

 private:
  float rate_ = 1.0f;
  Maths::Vec3<float> gravity_{0.0f, 0.0f, 0.0f};
  JtOIDRef<JtFxClassSequence> sequence_;
};

// A source that emits from a box around its origin, with velocities spread around a mean.
class JKWORLD_API JtFxSourceCuboid : public JtFxSource {
  JT_WORLD_IMAGE_MEMBERS(JtFxSourceCuboid, 3230)

 public:
  // Bits of the flags word.
  static constexpr uint32_t kWorldVelocity = 0x1;
  static constexpr uint32_t kAddEmitterVelocity = 0x2;
  static constexpr unsigned int kInvalidArgument = 0x80000003u;

  // A new stored source: every range, velocity and flag 0.
  JtFxSourceCuboid();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtFxSourceCuboid(JtRegBlank* blank);
  JtFxSourceCuboid(const JtFxSourceCuboid& other) = default;
  JtFxSourceCuboid& operator=(const JtFxSourceCuboid& other) = default;
  ~JtFxSourceCuboid() override = default;
  explicit JtFxSourceCuboid(const JtOIDRef<JtFxClassSequence>& sequence);

  JtOIDRef<JtFxSourceCuboid> self() const { return JtOIDRef<JtFxSourceCuboid>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const Maths::Vec3<float>& locationRange() const { return locationRange_; }
  const Maths::Vec3<float>& velocity() const { return velocity_; }
  const Maths::Vec3<float>& velocityRange() const { return velocityRange_; }
  // Stored and reported only: emission does not read it.
  bool worldVelocity() const { return (flags_ & kWorldVelocity) != 0; }
  bool addEmitterVelocity() const { return (flags_ & kAddEmitterVelocity) != 0; }
  // Per axis 0 to 2; 0 for another axis.
  JtFxClass::distribution locationDist(unsigned int axis) const;
  JtFxClass::distribution velocityDist(unsigned int axis) const;
  const JtFxClass::distribution* locationDist() const { return locationDist_; }
  const JtFxClass::distribution* velocityDist() const { return velocityDist_; }

  // Each setter marks the source modified and gives 0; an axis of 3 or more gives kInvalidArgument.
  unsigned int locationRange(const Maths::Vec3<float>& range);
  unsigned int velocity(const Maths::Vec3<float>& mean);
  unsigned int velocityRange(const Maths::Vec3<float>& range);
  unsigned int worldVelocity(bool on);
  unsigned int addEmitterVelocity(bool on);
  unsigned int locationDist(unsigned int axis, JtFxClass::distribution spread);
  unsigned int velocityDist(unsigned int axis, JtFxClass::distribution spread);
  unsigned int locationDist(const JtFxClass::distribution spread[3]);
  unsigned int velocityDist(const JtFxClass::distribution spread[3]);

  // A point of the box through the matrix, and a spread velocity turned by it (plus the emitter's when the
  // flag says so).
  void initialiseAtom(JtFxAtom atom, const Maths::Matrix4f& world, const Maths::Vec3<float>& velocity) override;
  // In the source's space: every place an atom reaches over its whole life under the gravity, grown by the
  // largest radius it may take.
  Maths::Box3f box() const override;
  // A CacheFxSourceCuboid.
  CacheGeom* createRenderable(JtGeomCache* cache) override;

 private:
  unsigned int setFlag(uint32_t bit, bool on);

  Maths::Vec3<float> locationRange_{0.0f, 0.0f, 0.0f};
  JtFxClass::distribution locationDist_[3] = {JtFxClass::kUniform, JtFxClass::kUniform, JtFxClass::kUniform};
  Maths::Vec3<float> velocity_{0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> velocityRange_{0.0f, 0.0f, 0.0f};
  JtFxClass::distribution velocityDist_[3] = {JtFxClass::kUniform, JtFxClass::kUniform, JtFxClass::kUniform};
  uint32_t flags_ = 0;
};

class JKWORLD_API JtFxInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtFxInstance, 2085)

 public:
  // A new stored instance: rate 1, not overriding.
  JtFxInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxInstance(JtRegBlank* blank);
  // A new stored instance of the source on the mover, with the source's rate (0 without one), not overriding.
  JtFxInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtFxSource>& source);
  JtFxInstance(const JtFxInstance& other) = default;
  JtFxInstance& operator=(const JtFxInstance& other) = default;
  ~JtFxInstance() override = default;

  JtOIDRef<JtFxInstance> self() const { return JtOIDRef<JtFxInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // The own rate when overriding, else the source's rate as it is now.
  float generationRate() const;
  bool overrideGenRate() const { return override_; }
  // Each setter marks the instance modified and gives 0.
  unsigned int generationRate(float rate);
  unsigned int overrideGenRate(bool on);
  // The same source on the mover, with this instance's rate, override and caps.
  JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const override;

 private:
  float rate_ = 1.0f;
  bool override_ = false;
};
