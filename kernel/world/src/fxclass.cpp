/*
 * Turns the settings of an effect class into random starting values and motion for atoms, and
 * keeps ordered lists of such classes with their lives. Random draws go through the generate
 * functions to one generator for the process, so the order of calls decides the values. An atom
 * needs its life set before initialiseAtom, which derives the colour and frame periods from it;
 * evolveAtom then moves it step by step. Plain setters go through store, while those that shape
 * the texture grid go through recal so that the derived scales stay in step.
 */
#include "jkworld/fxclass.h"

#include <cmath>

#include "jkstore/field_info.h"
#include "jutils/log.h"

namespace {

const char kSourceFile[] = "kernel/world/fxclass";

const JtKnowableDescription<JtFxClass> kFxClassKnowable("LJtStorable<JtFxClass>;");
const JtKnowableDescription<JtFxClassSequence> kFxClassSequenceKnowable("LJtStorable<JtFxClassSequence>;");

// The generator shared by every effect of the process: a linear congruential seed, 0 at load and never
// reseeded, and the second value of the last polar gaussian pair.
class FxRandom {
 public:
  // Uniform in [-1, 1): the seed's low 23 bits as the mantissa of a float in [2, 4), less 3.
  float uniform() {
    // The unsigned product wraps at 2^32, which is the modulus of the generator. Low bits of 0
    // give 2.0 and so -1, while 0x400000 gives 3.0 and so 0.
    seed_ = seed_ * 1664525u + 1013904223u;
    const uint32_t bits = (seed_ & 0x7FFFFFu) | 0x40000000u;
    float value;
    memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
  }

  // Normal, by the polar method; every second value is the one kept from the pair before.
  float gaussian() {
    if (hasKept_) {
      hasKept_ = false;
      return kept_;
    }
    float u, v, s;
    // Draws again until the point lies inside the unit circle. An s of 0 is refused too, since it
    // is divided by and its logarithm is infinite.
    do {
      u = 2.0f * uniform() - 1.0f;
      v = 2.0f * uniform() - 1.0f;
      s = v * v + u * u;
    } while (!(s < 1.0f) || s == 0.0f);
    // s is between 0 and 1, so the logarithm is negative and the root is real: s = 0.5 gives a
    // factor of about 1.665. One pair yields two values, v * f for this call and u * f for the
    // next.
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    kept_ = u * f;
    hasKept_ = true;
    return v * f;
  }

 private:
  uint32_t seed_ = 0;
  float kept_ = 0.0f;
  bool hasKept_ = false;
};

// Built on first use and then shared, so an extra draw in one place shifts the values that later
// draws get elsewhere.
FxRandom& fxRandom() {
  static FxRandom random;
  return random;
}

// The upper bound is 2^31 itself and excluded, as it does not fit an int32_t. NaN fails the
// comparisons.
bool inIntRange(float value) { return value >= -2147483648.0f && value < 2147483648.0f; }

// Exact comparison, as in colourOf, so a colour period is set in the same cases in which it is
// needed.
bool sameColour(const Maths::Vec4<float>& a, const Maths::Vec4<float>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Ticks of one loop: the life's ticks (or 128) over the loops, in 16 bits.
uint16_t loopPeriod(unsigned int lifeTicks, float loops, JtFxClass::loopCountType countType) {
  const float ticks = countType == JtFxClass::kFrequency ? 128.0f : static_cast<float>(lifeTicks);
  return static_cast<uint16_t>(jtFxRoundToInt(ticks / loops));
}

}  // namespace

int32_t jtFxRoundToInt(float value) {
  return inIntRange(value) ? static_cast<int32_t>(std::nearbyint(value)) : INT32_MIN;
}

int32_t jtFxTruncateToInt(float value) { return inIntRange(value) ? static_cast<int32_t>(value) : INT32_MIN; }

uint16_t jtFxTicks(float seconds) { return static_cast<uint16_t>(jtFxRoundToInt(seconds * 512.0f)); }

// Classes ------------------------------------------------------------------------------------------------

JT_WORLD_DESCRIBE_ABSTRACT(JtFxClass, "LJtKnowable<JtFxClass>;", JT_FIELD(JtFxClass, blend_, "Z"),
                           JT_FIELD(JtFxClass, collide_, "Z"), JT_FIELD(JtFxClass, restitution_, "F"),
                           JT_FIELD(JtFxClass, mass_, "F"), JT_FIELD(JtFxClass, invMass_, "F"),
                           JT_FIELD(JtFxClass, invColumns_, "F"), JT_FIELD(JtFxClass, uScale_, "F"),
                           JT_FIELD(JtFxClass, vScale_, "F"), JT_FIELD(JtFxClass, colorLoop_, "F"),
                           JT_FIELD(JtFxClass, frameLoop_, "F"), JT_FIELD(JtFxClass, startFrame_, "S"),
                           JT_FIELD(JtFxClass, endFrame_, "S"), JT_FIELD(JtFxClass, rows_, "I"),
                           JT_FIELD(JtFxClass, columns_, "I"), JT_FIELD(JtFxClass, colorInterp_, "I"),
                           JT_FIELD(JtFxClass, colorCount_, "I"), JT_FIELD(JtFxClass, frameInterp_, "I"),
                           JT_FIELD(JtFxClass, frameCount_, "I"), JT_FIELD(JtFxClass, startColor_, "[4F"),
                           JT_FIELD(JtFxClass, endColor_, "[4F"), JT_FIELD(JtFxClass, origin_, "[2F"),
                           JT_FIELD(JtFxClass, extent_, "[2F"), JT_FIELD(JtFxClass, texture_, "@LJtTexture;"),
                           JT_FIELD(JtFxClass, resist1_, "F"), JT_FIELD(JtFxClass, resist2_, "F"),
                           JT_FIELD(JtFxClass, springStiffness_, "F"))

JT_WORLD_DESCRIBE_IMAGE(JtFxClassParticle, "LJtFxClass;", JT_FIELD(JtFxClassParticle, radiusInit_, "F"),
                        JT_FIELD(JtFxClassParticle, radiusRange_, "F"), JT_FIELD(JtFxClassParticle, radiusDist_, "I"),
                        JT_FIELD(JtFxClassParticle, radiusDelta_, "F"),
                        JT_FIELD(JtFxClassParticle, radiusDeltaRange_, "F"),
                        JT_FIELD(JtFxClassParticle, radiusDeltaDist_, "I"), JT_FIELD(JtFxClassParticle, oriInit_, "F"),
                        JT_FIELD(JtFxClassParticle, oriRange_, "F"), JT_FIELD(JtFxClassParticle, oriDist_, "I"),
                        JT_FIELD(JtFxClassParticle, oriDelta_, "F"), JT_FIELD(JtFxClassParticle, oriDeltaRange_, "F"),
                        JT_FIELD(JtFxClassParticle, oriDeltaDist_, "I"),
                        JT_FIELD(JtFxClassParticle, aspectRatio_, "F"))

JtFxClass::JtFxClass() {}

JtFxClass::JtFxClass(JtRegBlank* blank) : JtKnowable<JtFxClass>(blank) {}

// With kUniform the range is a bound, value 5 and range 2 giving 3 up to 7; with kGaussian it is
// the standard deviation, and results can lie beyond it. Other spreads return the value and use up
// no random number.
float JtFxClass::generate(float value, float range, distribution spread) {
  switch (spread) {
    case kUniform:
      return value + fxRandom().uniform() * range;
    case kGaussian:
      return value + range * fxRandom().gaussian();
    default:
      return value;
  }
}

// A whole number from low to high, both included, if low is not above high: 2 and 5 give a middle
// of 4 and a half width of 2, so a draw in [2, 6) is truncated to 2, 3, 4 or 5.
uint16_t JtFxClass::generate(uint16_t low, uint16_t high) {
  const float middle = (static_cast<float>(low) + static_cast<float>(high) + 1.0f) / 2.0f;
  const float half = (static_cast<float>(high) - static_cast<float>(low) + 1.0f) / 2.0f;
  return static_cast<uint16_t>(jtFxTruncateToInt(generate(middle, half, kUniform)));
}

// A negative draw, possible when the range exceeds the life, becomes 0, which the particle stack
// takes to mean that no atom starts.
uint16_t JtFxClass::generateLife(float life, float range, distribution spread) {
  const float seconds = generate(life, range, spread);
  return seconds < 0.0f ? 0 : jtFxTicks(seconds);
}

Maths::Vec3<float> JtFxClass::generate(const Maths::Vec3<float>& value, const Maths::Vec3<float>& range,
                                       const distribution spread[3]) {
  // Drawn into locals because C++ does not fix the order in which arguments are evaluated, and x,
  // y and z are to take their random numbers in this order.
  const float x = generate(value.x, range.x, spread[0]);
  const float y = generate(value.y, range.y, spread[1]);
  const float z = generate(value.z, range.z, spread[2]);
  return Maths::Vec3<float>(x, y, z);
}

// Age plus life is the whole life, over which a loop count is spread. Periods are left alone when
// start and end agree, since the colour or frame is then constant.
bool JtFxClass::initialiseAtom(JtFxAtom atom, JtFxAtom) {
  const unsigned int lifeTicks = static_cast<unsigned int>(atom.age()) + atom.life();
  if (!sameColour(startColor_, endColor_)) atom.colorPeriod(loopPeriod(lifeTicks, colorLoop_, colorCount_));
  if (startFrame_ != endFrame_) {
    // The random mode picks one frame for the atom; its frame period then counts down, and at 0
    // the start frame takes over.
    if (frameInterp_ == kRandom) atom.randomFrame(generate(startFrame_, endFrame_));
    atom.framePeriod(loopPeriod(lifeTicks, frameLoop_, frameCount_));
  }
  return true;
}

template <class T>
unsigned int JtFxClass::store(T& field, const T& value) {
  field = value;
  modified(true);
  return 0;
}

// Has to run after a change of rows, columns or extent. An extent of 1 by 1 with 4 columns and 2
// rows gives cells of 0.25 by 0.5. Both counts are divided by, so neither may be 0.
unsigned int JtFxClass::recal() {
  invColumns_ = 1.0f / static_cast<float>(columns_);
  uScale_ = extent_.x * invColumns_;
  vScale_ = extent_.y / static_cast<float>(rows_);
  modified(true);
  return 0;
}

unsigned int JtFxClass::blend(bool on) { return store(blend_, on); }
unsigned int JtFxClass::collide(bool on) { return store(collide_, on); }
unsigned int JtFxClass::restitution(float value) { return store(restitution_, value); }
unsigned int JtFxClass::mass(float value) {
  // Kept in step with mass_, because evolveAtom multiplies by the inverse; a mass of 0 makes it
  // infinite. forceOn multiplies gravity by the mass, so the two cancel and mass does not change
  // how fast atoms fall without drag.
  invMass_ = 1.0f / value;
  return store(mass_, value);
}
unsigned int JtFxClass::colorLoop(float loops) { return store(colorLoop_, loops); }
unsigned int JtFxClass::frameLoop(float loops) { return store(frameLoop_, loops); }
unsigned int JtFxClass::startFrame(uint16_t frame) { return store(startFrame_, frame); }
unsigned int JtFxClass::endFrame(uint16_t frame) { return store(endFrame_, frame); }
unsigned int JtFxClass::rows(uint32_t count) {
  rows_ = count;
  return recal();
}
unsigned int JtFxClass::columns(uint32_t count) {
  columns_ = count;
  return recal();
}
unsigned int JtFxClass::colorInterpType(loopInterpType type) { return store(colorInterp_, type); }
unsigned int JtFxClass::colorCountType(loopCountType type) { return store(colorCount_, type); }
unsigned int JtFxClass::frameInterpType(loopInterpType type) { return store(frameInterp_, type); }
unsigned int JtFxClass::frameCountType(loopCountType type) { return store(frameCount_, type); }
unsigned int JtFxClass::startColor(const Maths::Vec4<float>& colour) { return store(startColor_, colour); }
unsigned int JtFxClass::endColor(const Maths::Vec4<float>& colour) { return store(endColor_, colour); }
unsigned int JtFxClass::origin(const Maths::Vec2<float>& corner) {
  origin_ = corner;
  return recal();
}
unsigned int JtFxClass::extent(const Maths::Vec2<float>& size) {
  extent_ = size;
  return recal();
}
unsigned int JtFxClass::texture(const JtOIDRef<JtTexture>& value) { return store(texture_, value); }
unsigned int JtFxClass::resist1(float coefficient) { return store(resist1_, coefficient); }
unsigned int JtFxClass::resist2(float coefficient) { return store(resist2_, coefficient); }
unsigned int JtFxClass::springStiffness(float stiffness) { return store(springStiffness_, stiffness); }

JtFxClassParticle::JtFxClassParticle() {}

JtFxClassParticle::JtFxClassParticle(JtRegBlank* blank) : JtFxClass(blank) {}

// With a parent the radius and orientation go on from it and just their rates are drawn; parent
// and atom may be the same record. Without one, a drawn radius that is 0, negative or NaN refuses
// the atom by returning false.
bool JtFxClassParticle::initialiseAtom(JtFxAtom atom, JtFxAtom parent) {
  JtFxClass::initialiseAtom(atom, parent);
  if (parent.valid()) {
    atom.radius(parent.radius());
    atom.radiusDelta(generate(radiusDelta_, radiusDeltaRange_, radiusDeltaDist_));
    atom.orientation(parent.orientation());
  } else {
    const float radius = generate(radiusInit_, radiusRange_, radiusDist_);
    if (!(radius > 0.0f)) return false;
    atom.radius(radius);
    atom.radiusDelta(generate(radiusDelta_, radiusDeltaRange_, radiusDeltaDist_));
    atom.orientation(generate(oriInit_, oriRange_, oriDist_));
  }
  atom.orientationDelta(generate(oriDelta_, oriDeltaRange_, oriDeltaDist_));
  return true;
}

// in and out may be the same record, so a field is read before it is written. The position uses
// the velocity from before the step plus half the acceleration term.
bool JtFxClassParticle::evolveAtom(float dt, JtFxAtom in, JtFxAtom out, const Maths::Vec3<float>& force) {
  const Maths::Vec3<float> position = in.position();
  const Maths::Vec3<float> velocity = in.velocity();
  const float squared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
  const float speed = squared > 0.0f ? std::sqrt(squared) : 0.0f;
  const float radius = in.radius();
  // Drag grows with the radius and, through resist2, with the speed: radius 2, resist1 0.5,
  // resist2 0.1 and speed 5 give k = 2 * (0.5 + 1) = 3.
  const float k = radius * (resist1() + resist2() * radius * speed);
  const Maths::Vec3<float> a = (force - velocity * k) * invMass();
  const float half = dt * dt * 0.5f;
  out.position(position + velocity * dt + a * half);
  out.velocity(velocity + a * dt);
  const float radiusDelta = in.radiusDelta();
  const float orientationDelta = in.orientationDelta();
  const float newRadius = radius + dt * radiusDelta;
  out.radius(newRadius);
  out.orientation(in.orientation() + dt * orientationDelta);
  out.radiusDelta(radiusDelta);
  out.orientationDelta(orientationDelta);
  // Shrinking below 0 ends the atom's use; a radius of exactly +0 lets it go on.
  return !std::signbit(newRadius);
}

template <class T>
unsigned int JtFxClassParticle::store(T& field, const T& value) {
  field = value;
  modified(true);
  return 0;
}

unsigned int JtFxClassParticle::radiusInit(float value) { return store(radiusInit_, value); }
unsigned int JtFxClassParticle::radiusRange(float value) { return store(radiusRange_, value); }
unsigned int JtFxClassParticle::radiusDist(distribution value) { return store(radiusDist_, value); }
unsigned int JtFxClassParticle::radiusDelta(float value) { return store(radiusDelta_, value); }
unsigned int JtFxClassParticle::radiusDeltaRange(float value) { return store(radiusDeltaRange_, value); }
unsigned int JtFxClassParticle::radiusDeltaDist(distribution value) { return store(radiusDeltaDist_, value); }
unsigned int JtFxClassParticle::oriInit(float value) { return store(oriInit_, value); }
unsigned int JtFxClassParticle::oriRange(float value) { return store(oriRange_, value); }
unsigned int JtFxClassParticle::oriDist(distribution value) { return store(oriDist_, value); }
unsigned int JtFxClassParticle::oriDelta(float value) { return store(oriDelta_, value); }
unsigned int JtFxClassParticle::oriDeltaRange(float value) { return store(oriDeltaRange_, value); }
unsigned int JtFxClassParticle::oriDeltaDist(distribution value) { return store(oriDeltaDist_, value); }
unsigned int JtFxClassParticle::aspectRatio(float value) { return store(aspectRatio_, value); }

// Sequences ----------------------------------------------------------------------------------------------

JT_WORLD_REGISTER_PACKED(JtFxClassSequence)

JtFxClassSequence::JtFxClassSequence() {}

JtFxClassSequence::JtFxClassSequence(JtRegBlank* blank) : JtKnowable<JtFxClassSequence>(blank) {}

JtFxClassSequence::JtFxClassSequence(const Utils::Vector<JtFxClassUse>& uses) : uses_(uses) {}

JtFxClassSequence::JtFxClassSequence(const JtFxClassUse& use) { uses_.add(use); }

// An index past the end gives a shared default use. Otherwise the reference points into the list,
// so a later change of the list can invalidate it.
const JtFxClassUse& JtFxClassSequence::at(unsigned int i) const {
  static const JtFxClassUse kBlank;
  return i < uses_.count() ? uses_[i] : kBlank;
}

unsigned int JtFxClassSequence::set(const Utils::Vector<JtFxClassUse>& uses) {
  uses_ = uses;
  modified(true);
  return 0;
}

// An index past the end is logged and changes nothing, and the list does not grow; the result is 0
// in both cases.
unsigned int JtFxClassSequence::set(unsigned int i, const JtFxClassUse& use) {
  if (i >= uses_.count()) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "world", -3, kSourceFile, __LINE__,
                                "Vector bounds error");
    return 0;
  }
  uses_[i] = use;
  modified(true);
  return 0;
}

unsigned int JtFxClassSequence::add(const JtFxClassUse& use) {
  uses_.add(use);
  modified(true);
  return 0;
}

unsigned int JtFxClassSequence::clear() {
  uses_.clear();
  modified(true);
  return 0;
}

// A count, then per use its class, life, range and distribution.
unsigned int JtFxClassSequence::pack(DStream& stream) const {
  // The order and types written here are the stream format and must match what unpack reads.
  unsigned int result = stream.put(uses_.count());
  for (unsigned int i = 0; result == 0 && i < uses_.count(); ++i) {
    stream.put(uses_[i].fxClass);
    stream.put(uses_[i].life);
    stream.put(uses_[i].lifeRange);
    result = stream.put(static_cast<uint32_t>(uses_[i].lifeDist));
  }
  return result;
}

// Reads into a local list and replaces uses_ at the end, so a failed read leaves the old list
// whole.
unsigned int JtFxClassSequence::unpack(DStream& stream) {
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 4);
  Utils::Vector<JtFxClassUse> read;
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    JtFxClassUse use;
    uint32_t spread = 0;
    result = stream.get(use.fxClass);
    if (result == 0) result = stream.get(use.life);
    if (result == 0) result = stream.get(use.lifeRange);
    if (result == 0) result = stream.get(spread);
    use.lifeDist = static_cast<JtFxClass::distribution>(spread);
    read.add(use);
  }
  if (result == 0) uses_ = read;
  return result;
}
