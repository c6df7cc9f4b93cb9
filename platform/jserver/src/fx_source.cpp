/*
 * Lets handles read and change the world's particle sources. Settings common to all sources go
 * straight to JtFxSource, while those of the cuboid kind pass through file-local helpers that take
 * a pointer to a kernel member function. The kernel gives a getter and its setter the same name,
 * so the helper that receives the pointer decides by its parameter type which overload is meant.
 * Reads carry a fallback value, and writes return a status.
 */
#include "jserver/fx_source.h"

#include "jkworld/fx_source.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// Valid axis numbers are 0, 1 and 2.
constexpr unsigned int kAxes = 3;

using Vec3 = Maths::Vec3<float>;

// The lambda's deduced return type drops the reference that the reader returns, so the vector is
// copied out and the result doesn't point into the cuboid.
Vec3 vectorOf(const ObjectBase& source, const Vec3& (JtFxSourceCuboid::*reader)() const) {
  return readFrom<JtFxSourceCuboid>(source, Vec3(0.0f, 0.0f, 0.0f),
                                    [reader](JtFxSourceCuboid& cuboid) { return (cuboid.*reader)(); });
}

// The value is captured by reference, which relies on writeTo running the lambda before it
// returns.
unsigned int store(ObjectBase& source, unsigned int (JtFxSourceCuboid::*writer)(const Vec3&), const Vec3& value) {
  return writeTo<JtFxSourceCuboid>(source, [writer, &value](JtFxSourceCuboid& cuboid) { return (cuboid.*writer)(value); });
}

bool flagOf(const ObjectBase& source, bool (JtFxSourceCuboid::*reader)() const) {
  return readFrom<JtFxSourceCuboid>(source, false, [reader](JtFxSourceCuboid& cuboid) { return (cuboid.*reader)(); });
}

unsigned int setFlag(ObjectBase& source, unsigned int (JtFxSourceCuboid::*writer)(bool), bool on) {
  return writeTo<JtFxSourceCuboid>(source, [writer, on](JtFxSourceCuboid& cuboid) { return (cuboid.*writer)(on); });
}

FxClass::distribution spreadOf(const ObjectBase& source, unsigned int axis,
                               JtFxClass::distribution (JtFxSourceCuboid::*reader)(unsigned int) const) {
  // The cast carries over only the number, so FxClass and JtFxClass must give each distribution
  // the same value. The fallback is the kernel's kUniform, cast in the same way.
  return static_cast<FxClass::distribution>(readFrom<JtFxSourceCuboid>(
      source, JtFxClass::kUniform, [reader, axis](JtFxSourceCuboid& cuboid) { return (cuboid.*reader)(axis); }));
}

unsigned int setSpread(ObjectBase& source, unsigned int axis, FxClass::distribution spread,
                       unsigned int (JtFxSourceCuboid::*writer)(unsigned int, JtFxClass::distribution)) {
  // Axis 2 goes on to the writer; axis 3 is refused here, before the cuboid is reached.
  if (axis >= kAxes) return kRefused;
  return writeTo<JtFxSourceCuboid>(source, [writer, axis, spread](JtFxSourceCuboid& cuboid) {
    // This is the reverse of the cast in spreadOf and depends on the same match between the two
    // enums.
    return (cuboid.*writer)(axis, static_cast<JtFxClass::distribution>(spread));
  });
}

}  // namespace

float FxSource::generationRate() const {
  return readFrom<JtFxSource>(*this, 0.0f, [](JtFxSource& source) { return source.generationRate(); });
}

unsigned int FxSource::setGenerationRate(float rate) {
  return writeTo<JtFxSource>(*this, [rate](JtFxSource& source) { return source.generationRate(rate); });
}

// A zero vector can mean no gravity or a source that couldn't be read; the result doesn't tell
// them apart.
Maths::Vec3<float> FxSource::gravity() const {
  return readFrom<JtFxSource>(*this, Vec3(0.0f, 0.0f, 0.0f), [](JtFxSource& source) { return source.gravity(); });
}

unsigned int FxSource::setGravity(const Maths::Vec3<float>& gravity) {
  return writeTo<JtFxSource>(*this, [&gravity](JtFxSource& source) { return source.gravity(gravity); });
}

FxClassSequence FxSource::fxClassSequence() const {
  return handleOf<FxClassSequence>(readFrom<JtFxSource>(
      *this, JtOIDRefBase(), [](JtFxSource& source) { return JtOIDRefBase(source.fxClassSequence()); }));
}

// The reference is handed on without a validity check, so a null one reaches the source's own
// setter rather than ending in kRefused.
unsigned int FxSource::setFxClassSequence(const FxClassSequence& sequence) {
  const JtOIDRef<JtFxClassSequence> reference = referenceAs<JtFxClassSequence>(sequence);
  return writeTo<JtFxSource>(*this, [&reference](JtFxSource& source) { return source.fxClassSequence(reference); });
}

// Nothing is configured here: ranges, distributions and flags stay as the kernel's default
// constructor leaves them until the setters below are called.
FxSourceCuboid FxSourceCuboid::create(const char* name, const Database& database) {
  return FxSourceCuboid(recordOfNew(new JtFxSourceCuboid, name, database));
}

// The same member name serves this getter and the setter after it: vectorOf accepts only the
// overload without arguments, and store only the one that takes a vector.
Maths::Vec3<float> FxSourceCuboid::locationRange() const { return vectorOf(*this, &JtFxSourceCuboid::locationRange); }
unsigned int FxSourceCuboid::setLocationRange(const Maths::Vec3<float>& range) {
  return store(*this, &JtFxSourceCuboid::locationRange, range);
}
Maths::Vec3<float> FxSourceCuboid::velocity() const { return vectorOf(*this, &JtFxSourceCuboid::velocity); }
unsigned int FxSourceCuboid::setVelocity(const Maths::Vec3<float>& mean) {
  return store(*this, &JtFxSourceCuboid::velocity, mean);
}
Maths::Vec3<float> FxSourceCuboid::velocityRange() const { return vectorOf(*this, &JtFxSourceCuboid::velocityRange); }
unsigned int FxSourceCuboid::setVelocityRange(const Maths::Vec3<float>& range) {
  return store(*this, &JtFxSourceCuboid::velocityRange, range);
}

FxClass::distribution FxSourceCuboid::locationDist(unsigned int axis) const {
  return spreadOf(*this, axis, &JtFxSourceCuboid::locationDist);
}
// For example, axis 1 ends in the cuboid's locationDist(1, spread), while axis 3 comes back as
// kRefused from setSpread.
unsigned int FxSourceCuboid::setLocationDist(unsigned int axis, FxClass::distribution spread) {
  return setSpread(*this, axis, spread, &JtFxSourceCuboid::locationDist);
}
FxClass::distribution FxSourceCuboid::velocityDist(unsigned int axis) const {
  return spreadOf(*this, axis, &JtFxSourceCuboid::velocityDist);
}
unsigned int FxSourceCuboid::setVelocityDist(unsigned int axis, FxClass::distribution spread) {
  return setSpread(*this, axis, spread, &JtFxSourceCuboid::velocityDist);
}

// False is also the fallback of flagOf, so it doesn't prove that the flag was read.
bool FxSourceCuboid::worldVelocity() const { return flagOf(*this, &JtFxSourceCuboid::worldVelocity); }
unsigned int FxSourceCuboid::setWorldVelocity(bool on) { return setFlag(*this, &JtFxSourceCuboid::worldVelocity, on); }
bool FxSourceCuboid::addEmitterVelocity() const { return flagOf(*this, &JtFxSourceCuboid::addEmitterVelocity); }
unsigned int FxSourceCuboid::setAddEmitterVelocity(bool on) {
  return setFlag(*this, &JtFxSourceCuboid::addEmitterVelocity, on);
}

}  // namespace J
