// Particle sources: geometries that emit the particles of a class sequence at a generation rate, under a
// gravity. A cuboid source emits them from a box around its origin, with velocities spread around a mean;
// effect instances place it in groups.
#pragma once

#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/fx_class.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API FxSource : public Geom {
  J_KIND_MEMBERS(FxSource, Geom)

  // Each setter stores the value and marks the source modified: 0, or a failure for an invalid handle.
  // Particles per second.
  float generationRate() const;
  unsigned int setGenerationRate(float rate);
  Maths::Vec3<float> gravity() const;
  unsigned int setGravity(const Maths::Vec3<float>& gravity);
  // The classes the particles live through; an invalid handle for none (the source emits nothing).
  FxClassSequence fxClassSequence() const;
  unsigned int setFxClassSequence(const FxClassSequence& sequence);
};

class JSERVER_API FxSourceCuboid : public FxSource {
  J_KIND_MEMBERS(FxSourceCuboid, FxSource)

  // A new visible source of rate 1 at a point, without gravity, velocity or sequence (see Database for an
  // empty handle).
  static FxSourceCuboid create(const char* name, const Database& database = Database());

  // Half the box's sides: where particles start, spread around the origin.
  Maths::Vec3<float> locationRange() const;
  unsigned int setLocationRange(const Maths::Vec3<float>& range);
  Maths::Vec3<float> velocity() const;
  unsigned int setVelocity(const Maths::Vec3<float>& mean);
  Maths::Vec3<float> velocityRange() const;
  unsigned int setVelocityRange(const Maths::Vec3<float>& range);
  // Per axis: 0 is x, 1 y and 2 z. The getters give uniform, the setters a failure (nothing changed), for
  // another axis.
  FxClass::distribution locationDist(unsigned int axis) const;
  unsigned int setLocationDist(unsigned int axis, FxClass::distribution spread);
  FxClass::distribution velocityDist(unsigned int axis) const;
  unsigned int setVelocityDist(unsigned int axis, FxClass::distribution spread);
  // Whether the velocity is meant in the world's frame rather than the emitter's (kept, not used in emission).
  bool worldVelocity() const;
  unsigned int setWorldVelocity(bool on);
  // Whether particles also take the emitter's own velocity.
  bool addEmitterVelocity() const;
  unsigned int setAddEmitterVelocity(bool on);
};

}  // namespace J
