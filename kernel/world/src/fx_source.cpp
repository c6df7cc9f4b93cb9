/*
 * Emits particles into the world: a source holds a rate, a gravity and a sequence of particle
 * classes, and an instance is the body that puts a source on a mover and may override its rate.
 * For a new atom the cuboid source draws a place and a velocity in its own axes, then turns both
 * into world space. Its box is worked out from the same ranges over the longest life the sequence
 * allows, so a change to how atoms start has to be matched there.
 */
#include "jkworld/fx_source.h"

#include <algorithm>
#include <cmath>

#include "jkstore/field_info.h"
#include "jkworld/cache_texture.h"
#include "jkworld/load_object.h"
#include "stream_values.h"

namespace {

using Vec3 = Maths::Vec3<float>;

Vec3 row(const Maths::Matrix4f& m, unsigned int i) { return Vec3(m[i].x, m[i].y, m[i].z); }

// Vectors are rows here: the result is the sum of the matrix rows weighted by x, y and z, so a row
// 0 of (0, 1, 0) turns (2, 0, 0) into (0, 2, 0). Row 3, the translation, is left out, which suits
// a velocity; a position has to add it.
Vec3 turned(const Vec3& v, const Maths::Matrix4f& m) { return row(m, 0) * v.x + row(m, 1) * v.y + row(m, 2) * v.z; }

float axis(const Vec3& v, unsigned int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The lowest (sign -1) or highest (sign 1) place on one axis over a life of T seconds, starting within
// [-l, l] at a speed of c - w or c + w under the acceleration g.
float extreme(float sign, float l, float c, float w, float g, float T) {
  const float start = sign * l;
  const float speed = c + sign * w;
  auto at = [&](float t) { return start + t * (speed + t * g * 0.5f); };
  auto further = [&](float a, float b) { return sign < 0 ? std::min(a, b) : std::max(a, b); };
  float reached = further(start, at(T));
  // The path is a parabola, so besides its two ends the turning point can be the farthest place,
  // if it falls within the life. With sign 1, l 1, c 4, w 1, g -10 and T 2 the ends are 1 and -9,
  // but the apex at 0.5 s reaches 2.25.
  if (std::fabs(g) > 0.0f) {
    const float apex = -speed / g;
    if (apex >= 0.0f && apex <= T) reached = further(reached, at(apex));
  }
  return reached;
}

}  // namespace

JT_WORLD_DESCRIBE_ABSTRACT(JtFxSource, "LJtGeom;", JT_FIELD(JtFxSource, rate_, "F"),
                           JT_FIELD(JtFxSource, gravity_, "[3F"),
                           JT_FIELD(JtFxSource, sequence_, "@LJtFxClassSequence;"))
JT_WORLD_DESCRIBE_IMAGE(JtFxSourceCuboid, "LJtFxSource;", JT_FIELD(JtFxSourceCuboid, locationRange_, "[3F"),
                        JT_FIELD(JtFxSourceCuboid, locationDist_, "[3I"), JT_FIELD(JtFxSourceCuboid, velocity_, "[3F"),
                        JT_FIELD(JtFxSourceCuboid, velocityRange_, "[3F"),
                        JT_FIELD(JtFxSourceCuboid, velocityDist_, "[3I"), JT_FIELD(JtFxSourceCuboid, flags_, "I"))
JT_WORLD_REGISTER_PACKED(JtFxInstance)

// Sources -------------------------------------------------------------------------------------------------

JtFxSource::JtFxSource() : JtGeom(0x2u) {}

JtFxSource::JtFxSource(JtRegBlank* blank) : JtGeom(blank) {}

JtFxSource::JtFxSource(const JtOIDRef<JtFxClassSequence>& sequence) : JtGeom(0x2u), sequence_(sequence) {}

unsigned int JtFxSource::generationRate(float rate) {
  rate_ = rate;
  modified(true);
  return 0;
}

unsigned int JtFxSource::gravity(const Maths::Vec3<float>& value) {
  gravity_ = value;
  modified(true);
  return 0;
}

unsigned int JtFxSource::fxClassSequence(const JtOIDRef<JtFxClassSequence>& sequence) {
  sequence_ = sequence;
  modified(true);
  return 0;
}

// Adds the uses up because an atom passes through them one after another, each at its longest:
// lives of 2 with range 0.5 and 1 with range 0 give 3.5. A missing or empty sequence gives 0.
float JtFxSource::maxLifetime() const {
  if (!sequence_.valid()) return 0.0f;
  const JtProtector<JtFxClassSequence> sequence(sequence_.demand());
  if (!sequence.valid()) return 0.0f;
  float total = 0.0f;
  for (unsigned int i = 0; i < sequence->size(); ++i) total += sequence->at(i).life + sequence->at(i).lifeRange;
  return total;
}

bool JtFxSource::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                              float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtFxSource::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

void JtFxSource::preLoad(JtSimpleLoadObject* loader) { loader->loadDependency(sequence_); }

// Goes from the sequence to the texture of its first use and stops quietly at the first link that
// is missing, empty or, for the texture, not resident.
void JtFxSource::postLoad(Utils::Vector<JtOIDRefBase>& releasable) {
  if (!sequence_.valid()) return;
  const JtProtector<JtFxClassSequence> sequence(sequence_.demand());
  if (!sequence.valid() || sequence->size() == 0 || !sequence->at(0).fxClass.valid()) return;
  const JtProtector<JtFxClass> first(sequence->at(0).fxClass.demand());
  if (!first.valid() || !first->texture().valid() || !first->texture().resident()) return;
  const JtProtector<JtTexture> texture(first->texture().demand());
  if (texture.valid() && texture->cacheObject()) texture->postLoad(texture->cacheObject()->fill(), releasable);
}

unsigned int JtFxSource::setVisible(bool on) {
  JtGeom::setVisible(on);
  return setDisabled(!on);
}

// With a body given, just that body is hidden or shown and the source keeps its own state.
void JtFxSource::disabled(bool off, JtBody* body) {
  if (body) {
    body->setVisible(!off);
    return;
  }
  setVisible(!off);
  setDisabled(off);
}

// Cuboid sources ------------------------------------------------------------------------------------------

JtFxSourceCuboid::JtFxSourceCuboid() {}

JtFxSourceCuboid::JtFxSourceCuboid(JtRegBlank* blank) : JtFxSource(blank) {}

JtFxSourceCuboid::JtFxSourceCuboid(const JtOIDRef<JtFxClassSequence>& sequence) : JtFxSource(sequence) {}

// An axis past z reads as kUniform, while the setter refuses it with kInvalidArgument and changes
// nothing.
JtFxClass::distribution JtFxSourceCuboid::locationDist(unsigned int axisIndex) const {
  return axisIndex < 3 ? locationDist_[axisIndex] : JtFxClass::kUniform;
}

JtFxClass::distribution JtFxSourceCuboid::velocityDist(unsigned int axisIndex) const {
  return axisIndex < 3 ? velocityDist_[axisIndex] : JtFxClass::kUniform;
}

unsigned int JtFxSourceCuboid::locationRange(const Maths::Vec3<float>& range) {
  locationRange_ = range;
  modified(true);
  return 0;
}

unsigned int JtFxSourceCuboid::velocity(const Maths::Vec3<float>& mean) {
  velocity_ = mean;
  modified(true);
  return 0;
}

unsigned int JtFxSourceCuboid::velocityRange(const Maths::Vec3<float>& range) {
  velocityRange_ = range;
  modified(true);
  return 0;
}

// Sets or clears one bit and leaves the others, so the velocity options stay independent in
// flags_.
unsigned int JtFxSourceCuboid::setFlag(uint32_t bit, bool on) {
  flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
  modified(true);
  return 0;
}

unsigned int JtFxSourceCuboid::worldVelocity(bool on) { return setFlag(kWorldVelocity, on); }

unsigned int JtFxSourceCuboid::addEmitterVelocity(bool on) { return setFlag(kAddEmitterVelocity, on); }

unsigned int JtFxSourceCuboid::locationDist(unsigned int axisIndex, JtFxClass::distribution spread) {
  if (axisIndex >= 3) return kInvalidArgument;
  locationDist_[axisIndex] = spread;
  modified(true);
  return 0;
}

unsigned int JtFxSourceCuboid::velocityDist(unsigned int axisIndex, JtFxClass::distribution spread) {
  if (axisIndex >= 3) return kInvalidArgument;
  velocityDist_[axisIndex] = spread;
  modified(true);
  return 0;
}

unsigned int JtFxSourceCuboid::locationDist(const JtFxClass::distribution spread[3]) {
  std::copy(spread, spread + 3, locationDist_);
  modified(true);
  return 0;
}

unsigned int JtFxSourceCuboid::velocityDist(const JtFxClass::distribution spread[3]) {
  std::copy(spread, spread + 3, velocityDist_);
  modified(true);
  return 0;
}

void JtFxSourceCuboid::initialiseAtom(JtFxAtom atom, const Maths::Matrix4f& world,
                                      const Maths::Vec3<float>& emitterVelocity) {
  // The draw is centred on the origin, so with a uniform spread a range of 2 on x gives places
  // from -2 up to 2 before the turn.
  const Vec3 place = JtFxClass::generate(Vec3(0.0f, 0.0f, 0.0f), locationRange_, locationDist_);
  atom.position(turned(place, world) + row(world, 3));
  Vec3 speed = turned(JtFxClass::generate(velocity_, velocityRange_, velocityDist_), world);
  // Added after the turn, because the emitter's velocity is taken as being in world axes already.
  if (addEmitterVelocity()) speed = speed + emitterVelocity;
  atom.velocity(speed);
}

Maths::Box3f JtFxSourceCuboid::box() const {
  float lifetime = 0.0f;
  float radius = 0.0f;
  // An atom keeps its radius from use to use, so it may grow through all of them.
  float grownThrough = 0.0f;
  // An invalid reference gives an empty protector, which skips the loop: lifetime and radius stay
  // 0 and the box is the location range plus the margin.
  const JtProtector<JtFxClassSequence> sequence(fxClassSequence().valid() ? fxClassSequence().demand()
                                                                          : JtProtectorBase());
  for (unsigned int i = 0; sequence.valid() && i < sequence->size(); ++i) {
    const JtFxClassUse& use = sequence->at(i);
    const float life = use.life + use.lifeRange;
    lifetime += life;
    const JtProtector<JtFxClass> useClass(use.fxClass.valid() ? use.fxClass.demand() : JtProtectorBase());
    if (!useClass.valid() || !jtIsKindOf<JtFxClassParticle>(*useClass)) continue;
    const JtFxClassParticle& particle = static_cast<const JtFxClassParticle&>(*useClass);
    // Two bounds on the size: the radius this use would give a fresh atom, and the one carried on
    // from the first use. Radius 1 growing 0.5 a second for 2 s, then radius 0.5 growing 1 a
    // second for 1 s, gives 2 and 1.5 fresh but 3 carried, and 3 is kept.
    const float growth = life * (particle.radiusDelta() + particle.radiusDeltaRange());
    radius = std::max(radius, growth + particle.radiusInit() + particle.radiusRange());
    if (i == 0) grownThrough = particle.radiusInit() + particle.radiusRange();
    grownThrough += std::max(growth, 0.0f);
    radius = std::max(radius, grownThrough);
  }
  // The small margin keeps the box from being flat when ranges, speeds and radius are 0.
  const float grown = radius + 0.01f;
  float low[3], high[3];
  for (unsigned int i = 0; i < 3; ++i) {
    const float l = axis(locationRange_, i), c = axis(velocity_, i), w = axis(velocityRange_, i);
    const float g = axis(gravity(), i);
    low[i] = extreme(-1.0f, l, c, w, g, lifetime) - grown;
    high[i] = extreme(1.0f, l, c, w, g, lifetime) + grown;
  }
  return Maths::Box3f(low[0], low[1], low[2], high[0], high[1], high[2]);
}

// Instances -----------------------------------------------------------------------------------------------

JtFxInstance::JtFxInstance() {}

JtFxInstance::JtFxInstance(JtRegBlank* blank) : JtBody(blank) {}

// Starts with the source's current rate, or 0 without a source, so switching the override on
// before a rate is set keeps that rate.
JtFxInstance::JtFxInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtFxSource>& source)
    : JtBody(mover, source) {
  const JtProtector<JtFxSource> pinned(source.valid() ? source.demand() : JtProtectorBase());
  rate_ = pinned.valid() ? pinned->generationRate() : 0.0f;
}

// Without the override the source is asked on each call, so its later changes show through and
// rate_ is ignored. The kind is checked before the cast, as the body refers to a plain JtGeom.
float JtFxInstance::generationRate() const {
  if (override_) return rate_;
  const JtProtector<JtGeom> source(geom().valid() ? geom().demand() : JtProtectorBase());
  if (!source.valid() || !jtIsKindOf<JtFxSource>(*source)) return 0.0f;
  return static_cast<const JtFxSource&>(*source).generationRate();
}

unsigned int JtFxInstance::generationRate(float rate) {
  rate_ = rate;
  modified(true);
  return 0;
}

unsigned int JtFxInstance::overrideGenRate(bool on) {
  override_ = on;
  modified(true);
  return 0;
}

JtOIDRef<JtBody> JtFxInstance::clone(const JtOIDRef<JtMover>& onMover) const {
  // The constructor takes the rate from the source, so the instance's own rate and override have
  // to be written over it afterwards.
  JtProtector<JtFxInstance> copy(new JtFxInstance(onMover, JtOIDRef<JtFxSource>(geom())));
  copy->generationRate(rate_);
  copy->overrideGenRate(override_);
  copy->setCaps(caps());
  return copy->JtBody::self();
}

// The body, then the rate and the override flag.
unsigned int JtFxInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(rate_);
  return stream.put(static_cast<char>(override_ ? 1 : 0));
}

// Reads in the order pack writes. The values go into locals first, so a failed read leaves rate_
// and override_ as they were.
unsigned int JtFxInstance::unpack(DStream& stream) {
  float rate = 0.0f;
  char overriding = 0;
  unsigned int result = JtBody::unpack(stream);
  if (result == 0) result = stream.get(rate);
  if (result == 0) result = stream.get(overriding);
  if (result != 0) return result;
  rate_ = rate;
  override_ = overriding != 0;
  return 0;
}
