/*
 * Exposes effect classes, their particle kind and sequences of timed class uses as handles over
 * kernel objects. Getters go through valueOf, which derives its fallback from the type that the
 * lambda returns; setters go through writeTo and pass back the status of the edit. On the way,
 * enums are cast between the handle's and the kernel's versions, handles are exchanged for store
 * references, and a few ranges are tested before the write. Radius and orientation each travel as
 * one Dimension built from six kernel values.
 */
#include "jserver/fx_class.h"

#include <type_traits>

#include "jkworld/fxclass.h"
#include "jkworld/texture.h"
#include "jserver/texture.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// The largest frame number that fits the uint16_t taken by the kernel's frame setters, 65535.
constexpr unsigned int kMostFrame = 0xFFFF;

// What `read` gives of the class behind the handle; a zero value for a handle that names no class of T.
template <class T, class Read>
auto valueOf(const ObjectBase& handle, Read read) {
  using Value = std::decay_t<decltype(read(std::declval<T&>()))>;
  // decay_t strips a reference or const from the getter's result, so Value{} is an independent
  // object: 0 for numbers, false for bool and the default for class types.
  return readFrom<T>(handle, Value{}, read);
}

// The three initial values come before the three delta values. Four of the arguments are plain
// floats, so a mixed-up order at a caller would still compile.
FxClass::Dimension<float> dimension(float initial, float initialRange, JtFxClass::distribution initialSpread,
                                    float delta, float deltaRange, JtFxClass::distribution deltaSpread) {
  FxClass::Dimension<float> value;
  value.initial = initial;
  value.initialRange = initialRange;
  value.initialDistribution = static_cast<FxClass::distribution>(initialSpread);
  value.delta = delta;
  value.deltaRange = deltaRange;
  value.deltaDistribution = static_cast<FxClass::distribution>(deltaSpread);
  return value;
}

// The cast carries the number over unchanged, so both enums must give the same value to the same
// constant. The same holds for the loop enums below.
JtFxClass::distribution spreadOf(FxClass::distribution spread) { return static_cast<JtFxClass::distribution>(spread); }

JtFxClassUse useOf(const FxClassUse& use) {
  // A use whose handle names no JtFxClass is still converted; it then carries an empty class
  // reference.
  return JtFxClassUse(referenceAs<JtFxClass>(use.fxClass), use.life, use.lifeRange, spreadOf(use.lifeDistribution));
}

}  // namespace

Maths::Vec4<float> FxClass::startColor() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.startColor(); });
}
unsigned int FxClass::setStartColor(const Maths::Vec4<float>& colour) {
  // The colour is captured by reference, which is sound only while writeTo runs the edit before it
  // returns, as its returned status implies. Storing the lambda for later would need a copy.
  return writeTo<JtFxClass>(*this, [&colour](JtFxClass& c) { return c.startColor(colour); });
}
Maths::Vec4<float> FxClass::endColor() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.endColor(); });
}
unsigned int FxClass::setEndColor(const Maths::Vec4<float>& colour) {
  return writeTo<JtFxClass>(*this, [&colour](JtFxClass& c) { return c.endColor(colour); });
}

FxClass::loopInterpType FxClass::colorInterpType() const {
  // A handle without a class gives the enumerator numbered 0, which can't be told apart from a
  // class that is really set to it.
  return static_cast<loopInterpType>(valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.colorInterpType(); }));
}
unsigned int FxClass::setColorInterpType(loopInterpType type) {
  return writeTo<JtFxClass>(
      *this, [type](JtFxClass& c) { return c.colorInterpType(static_cast<JtFxClass::loopInterpType>(type)); });
}
FxClass::loopCountType FxClass::colorCountType() const {
  return static_cast<loopCountType>(valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.colorCountType(); }));
}
unsigned int FxClass::setColorCountType(loopCountType type) {
  return writeTo<JtFxClass>(
      *this, [type](JtFxClass& c) { return c.colorCountType(static_cast<JtFxClass::loopCountType>(type)); });
}
float FxClass::colorLoop() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.colorLoop(); });
}
unsigned int FxClass::setColorLoop(float loops) {
  return writeTo<JtFxClass>(*this, [loops](JtFxClass& c) { return c.colorLoop(loops); });
}

Texture FxClass::texture() const {
  // The texture reference is widened to JtOIDRefBase, so that valueOf's fallback is an empty
  // reference, which handleOf receives in place of a texture.
  return handleOf<Texture>(valueOf<JtFxClass>(*this, [](JtFxClass& c) { return JtOIDRefBase(c.texture()); }));
}
unsigned int FxClass::setTexture(const Texture& texture) {
  // The reference is passed on untested, so a handle that names no texture gives the class an
  // empty reference instead of being refused.
  const JtOIDRef<JtTexture> reference = referenceAs<JtTexture>(texture);
  return writeTo<JtFxClass>(*this, [&reference](JtFxClass& c) { return c.texture(reference); });
}

Maths::Vec2<float> FxClass::origin() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.origin(); });
}
// Corner and size are written by separate calls, so between setOrigin and setExtent the class has
// the new corner with the old size. Neither call compares the two.
unsigned int FxClass::setOrigin(const Maths::Vec2<float>& corner) {
  return writeTo<JtFxClass>(*this, [&corner](JtFxClass& c) { return c.origin(corner); });
}
Maths::Vec2<float> FxClass::extent() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.extent(); });
}
unsigned int FxClass::setExtent(const Maths::Vec2<float>& size) {
  return writeTo<JtFxClass>(*this, [&size](JtFxClass& c) { return c.extent(size); });
}
unsigned int FxClass::rows() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.rows(); });
}
unsigned int FxClass::setRows(unsigned int rows) {
  // Zero is refused before the object is touched, so this setter can't leave a class without rows.
  // rows() does return 0 for a handle without a class.
  if (rows == 0) return kRefused;
  return writeTo<JtFxClass>(*this, [rows](JtFxClass& c) { return c.rows(rows); });
}
unsigned int FxClass::columns() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.columns(); });
}
unsigned int FxClass::setColumns(unsigned int columns) {
  // The same lower limit as for rows; the two counts are tested separately and their product isn't
  // limited here.
  if (columns == 0) return kRefused;
  return writeTo<JtFxClass>(*this, [columns](JtFxClass& c) { return c.columns(columns); });
}

unsigned int FxClass::startFrame() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.startFrame(); });
}
unsigned int FxClass::setStartFrame(unsigned int frame) {
  // The test has to come before the narrowing cast, which would otherwise wrap silently: 70000
  // would be stored as 70000 - 65536 = 4464.
  if (frame > kMostFrame) return kRefused;
  return writeTo<JtFxClass>(*this, [frame](JtFxClass& c) { return c.startFrame(static_cast<uint16_t>(frame)); });
}
unsigned int FxClass::endFrame() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.endFrame(); });
}
unsigned int FxClass::setEndFrame(unsigned int frame) {
  // Only the upper limit is tested. The end frame isn't compared with the start frame, so the two
  // can be set in either order.
  if (frame > kMostFrame) return kRefused;
  return writeTo<JtFxClass>(*this, [frame](JtFxClass& c) { return c.endFrame(static_cast<uint16_t>(frame)); });
}

FxClass::loopInterpType FxClass::frameInterpType() const {
  return static_cast<loopInterpType>(valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.frameInterpType(); }));
}
unsigned int FxClass::setFrameInterpType(loopInterpType type) {
  // The frame loop uses kernel setters of its own, so its interpolation, count type and loop
  // number are set separately from those of the colour loop.
  return writeTo<JtFxClass>(
      *this, [type](JtFxClass& c) { return c.frameInterpType(static_cast<JtFxClass::loopInterpType>(type)); });
}
FxClass::loopCountType FxClass::frameCountType() const {
  return static_cast<loopCountType>(valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.frameCountType(); }));
}
unsigned int FxClass::setFrameCountType(loopCountType type) {
  return writeTo<JtFxClass>(
      *this, [type](JtFxClass& c) { return c.frameCountType(static_cast<JtFxClass::loopCountType>(type)); });
}
float FxClass::frameLoop() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.frameLoop(); });
}
unsigned int FxClass::setFrameLoop(float loops) {
  return writeTo<JtFxClass>(*this, [loops](JtFxClass& c) { return c.frameLoop(loops); });
}

float FxClass::restitution() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.restitution(); });
}
unsigned int FxClass::setRestitution(float restitution) {
  return writeTo<JtFxClass>(*this, [restitution](JtFxClass& c) { return c.restitution(restitution); });
}
float FxClass::mass() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.mass(); });
}
unsigned int FxClass::setMass(float mass) {
  return writeTo<JtFxClass>(*this, [mass](JtFxClass& c) { return c.mass(mass); });
}
bool FxClass::collide() const {
  // False also comes back for a handle without a class, so false alone doesn't prove that a class
  // has collision turned off.
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.collide(); });
}
unsigned int FxClass::setCollide(bool on) {
  return writeTo<JtFxClass>(*this, [on](JtFxClass& c) { return c.collide(on); });
}
bool FxClass::blend() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.blend(); });
}
unsigned int FxClass::setBlend(bool on) {
  return writeTo<JtFxClass>(*this, [on](JtFxClass& c) { return c.blend(on); });
}
float FxClass::resist1() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.resist1(); });
}
unsigned int FxClass::setResist1(float coefficient) {
  // The coefficient is passed on as given, with no range applied here; the same goes for mass,
  // restitution and spring stiffness.
  return writeTo<JtFxClass>(*this, [coefficient](JtFxClass& c) { return c.resist1(coefficient); });
}
float FxClass::resist2() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.resist2(); });
}
unsigned int FxClass::setResist2(float coefficient) {
  return writeTo<JtFxClass>(*this, [coefficient](JtFxClass& c) { return c.resist2(coefficient); });
}
float FxClass::springStiffness() const {
  return valueOf<JtFxClass>(*this, [](JtFxClass& c) { return c.springStiffness(); });
}
unsigned int FxClass::setSpringStiffness(float stiffness) {
  return writeTo<JtFxClass>(*this, [stiffness](JtFxClass& c) { return c.springStiffness(stiffness); });
}

FxClassParticle FxClassParticle::create(const char* name, const Database& database) {
  return FxClassParticle(recordOfNew(new JtFxClassParticle, name, database));
}

FxClass::Dimension<float> FxClassParticle::radius() const {
  return valueOf<JtFxClassParticle>(*this, [](JtFxClassParticle& c) {
    // All six values are read in one valueOf call, so they come from the same pinned object. If
    // there is no particle class, the whole Dimension is the default one, never a partly filled
    // one.
    return dimension(c.radiusInit(), c.radiusRange(), c.radiusDist(), c.radiusDelta(), c.radiusDeltaRange(),
                     c.radiusDeltaDist());
  });
}

unsigned int FxClassParticle::setRadius(const Dimension<float>& radius) {
  return writeTo<JtFxClassParticle>(*this, [&radius](JtFxClassParticle& c) {
    // The statuses are joined with a bitwise OR, which doesn't stop early: all six setters run
    // even if one fails. The result is 0 only if all return 0; for instance 0 | 0x80000000 | 0
    // gives 0x80000000. C++ leaves the order of the operands open, so the setters must not depend
    // on one another.
    return c.radiusInit(radius.initial) | c.radiusRange(radius.initialRange) |
           c.radiusDist(spreadOf(radius.initialDistribution)) | c.radiusDelta(radius.delta) |
           c.radiusDeltaRange(radius.deltaRange) | c.radiusDeltaDist(spreadOf(radius.deltaDistribution));
  });
}

FxClass::Dimension<float> FxClassParticle::orientation() const {
  return valueOf<JtFxClassParticle>(*this, [](JtFxClassParticle& c) {
    // The argument order has to follow dimension(): start value, its range and distribution, then
    // the change, its range and distribution.
    return dimension(c.oriInit(), c.oriRange(), c.oriDist(), c.oriDelta(), c.oriDeltaRange(), c.oriDeltaDist());
  });
}

unsigned int FxClassParticle::setOrientation(const Dimension<float>& orientation) {
  return writeTo<JtFxClassParticle>(*this, [&orientation](JtFxClassParticle& c) {
    // Joined as in setRadius. A failure in one part doesn't undo the others, so after a nonzero
    // result some of the values may already be changed.
    return c.oriInit(orientation.initial) | c.oriRange(orientation.initialRange) |
           c.oriDist(spreadOf(orientation.initialDistribution)) | c.oriDelta(orientation.delta) |
           c.oriDeltaRange(orientation.deltaRange) | c.oriDeltaDist(spreadOf(orientation.deltaDistribution));
  });
}

float FxClassParticle::aspectRatio() const {
  return valueOf<JtFxClassParticle>(*this, [](JtFxClassParticle& c) { return c.aspectRatio(); });
}
unsigned int FxClassParticle::setAspectRatio(float ratio) {
  return writeTo<JtFxClassParticle>(*this, [ratio](JtFxClassParticle& c) { return c.aspectRatio(ratio); });
}

bool FxClassUse::operator==(const FxClassUse& other) const {
  // The life values are compared exactly, with no tolerance, so two uses that differ only in the
  // last bit of a life are unequal.
  return fxClass == other.fxClass && life == other.life && lifeRange == other.lifeRange &&
         lifeDistribution == other.lifeDistribution;
}

FxClassSequence FxClassSequence::create(const char* name, const Database& database) {
  return FxClassSequence(recordOfNew(new JtFxClassSequence, name, database));
}

unsigned int FxClassSequence::size() const {
  // Gives 0 for an empty sequence and also for a handle that names no sequence.
  return valueOf<JtFxClassSequence>(*this, [](JtFxClassSequence& sequence) { return sequence.size(); });
}

FxClassUse FxClassSequence::at(unsigned int position) const {
  // The sequence is pinned for the whole method instead of going through valueOf, because the
  // position must be tested first and the use below refers into the sequence while it is copied
  // out.
  const JtProtector<JtFxClassSequence> sequence = pinnedAs<JtFxClassSequence>(*this);
  // In a sequence of three, positions 0 to 2 give their use and position 3 gives a default one,
  // the same answer as for an invalid handle.
  if (!sequence.valid() || position >= sequence->size()) return FxClassUse();
  const JtFxClassUse& use = sequence->at(position);
  return FxClassUse(handleOf<FxClass>(use.fxClass), use.life, use.lifeRange,
                    static_cast<FxClass::distribution>(use.lifeDist));
}

unsigned int FxClassSequence::clear() {
  return writeTo<JtFxClassSequence>(*this, [](JtFxClassSequence& sequence) { return sequence.clear(); });
}

unsigned int FxClassSequence::add(const FxClassUse& use) {
  // The use is converted inside the edit, so its class reference is looked up only once there is a
  // sequence to write to.
  return writeTo<JtFxClassSequence>(*this, [&use](JtFxClassSequence& sequence) { return sequence.add(useOf(use)); });
}

unsigned int FxClassSequence::set(unsigned int position, const FxClassUse& use) {
  return writeTo<JtFxClassSequence>(*this, [position, &use](JtFxClassSequence& sequence) {
    // Replaces an existing entry and can't append: in a sequence of three, position 3 is refused,
    // and a new last entry has to go through add.
    return position < sequence.size() ? sequence.set(position, useOf(use)) : kRefused;
  });
}

}  // namespace J
