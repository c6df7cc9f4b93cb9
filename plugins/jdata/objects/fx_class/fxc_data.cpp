/*
 * Holds the property snapshot of an fx class: colours, texture and frames, and physics. read
 * copies the engine's values into one Values struct; write goes through them in groups and sets
 * only what differs, reporting whether anything did. The groups share writeIfChanged, which takes
 * the comparison and the setter as arguments, so each property picks its own idea of sameness. The
 * texture is kept by name and resolved when written, and a new texture is announced through
 * childrenChanged.
 */
#include "fx_class/fxc_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jserver/texture.h"

namespace JEditor {

namespace {

// Sets the engine's value through `set` when `same` says it differs from the stored one; true when it did.
template <class Value, class Same, class Set>
bool writeIfChanged(const Value& engine, const Value& stored, Same same, Set set) {
  // No setter runs for an equal value, so writing back an unchanged snapshot leaves the property
  // alone and does not count as a change.
  if (same(engine, stored)) return false;
  set(stored);
  return true;
}

template <class Value>
bool exactly(const Value& a, const Value& b) {
  // For enumerations, where there is no nearly equal; its callers name the type, since it is
  // passed on as a function.
  return a == b;
}

// Compares all the channels at once through the packed value.
bool samePacked(const Maths::Color4b& a, const Maths::Color4b& b) { return a.value() == b.value(); }

// This and sameVectorOf give the tolerant comparisons the plain two-argument form that
// writeIfChanged calls.
bool sameFloatOf(float a, float b) { return sameFloat(a, b); }

bool sameVectorOf(const Maths::Vec2<float>& a, const Maths::Vec2<float>& b) { return sameVector(a, b); }

}  // namespace

FXCData::FXCData() = default;
FXCData::~FXCData() = default;

// The base reads its part first. For an object that is no fx class, values_ stays as it was.
void FXCData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::FxClass fxClass = J::FxClass::cast(object);
  if (!fxClass.valid()) return;
  Values& v = values_;
  // The engine's float colours are narrowed to bytes here, so finer differences are not part of
  // the snapshot.
  v.startColour = Maths::Color4b(fxClass.startColor());
  v.endColour = Maths::Color4b(fxClass.endColor());
  v.colourInterpolation = fxClass.colorInterpType();
  v.colourCountType = fxClass.colorCountType();
  v.colourLoop = fxClass.colorLoop();
  // A name instead of a handle, so that write can find out whether the texture still exists.
  v.textureName = referenceName(fxClass.texture());
  v.origin = fxClass.origin();
  v.extent = fxClass.extent();
  v.rows = fxClass.rows();
  v.columns = fxClass.columns();
  v.startFrame = fxClass.startFrame();
  v.endFrame = fxClass.endFrame();
  v.frameInterpolation = fxClass.frameInterpType();
  v.frameCountType = fxClass.frameCountType();
  v.frameLoop = fxClass.frameLoop();
  v.restitution = fxClass.restitution();
  v.mass = fxClass.mass();
  v.collide = fxClass.collide();
  v.blend = fxClass.blend();
  v.resist1 = fxClass.resist1();
  v.resist2 = fxClass.resist2();
  v.springStiffness = fxClass.springStiffness();
}

// Calls the base first, then each group in turn. An object that is no fx class gets the base's
// part only, and the base's answer is returned.
bool FXCData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::FxClass fxClass = J::FxClass::cast(object);
  if (!fxClass.valid()) return changed;
  // The call stands to the left of || on purpose. With changed on the left, a change already made
  // would short-circuit the expression and the group would never be written. The helpers below
  // keep the same order.
  changed = writeColours(fxClass) || changed;
  // Kept apart from changed because only a new texture alters the children of the class.
  const bool textureChanged = writeTexture(fxClass);
  changed = writeFrames(fxClass) || textureChanged || changed;
  changed = writePhysics(fxClass) || changed;
  // Sent last, when the frames and physics are written too, so a listener that reads the class
  // sees the whole new state.
  if (textureChanged) emit childrenChanged(fxClass);
  return changed;
}

// Returns true when at least one of the five colour properties was set. The steps are independent:
// one that finds no difference does not stop the next.
bool FXCData::writeColours(J::FxClass& c) const {
  const Values& v = values_;
  // The engine's colour is packed before the comparison, so it is measured in the same form the
  // snapshot stores.
  bool changed = writeIfChanged(Maths::Color4b(c.startColor()), v.startColour, samePacked,
                                [&c](const Maths::Color4b& colour) { c.setStartColor(colour); });
  changed = writeIfChanged(Maths::Color4b(c.endColor()), v.endColour, samePacked,
                           [&c](const Maths::Color4b& colour) { c.setEndColor(colour); }) ||
            changed;
  changed = writeIfChanged(c.colorInterpType(), v.colourInterpolation, exactly<J::FxClass::loopInterpType>,
                           [&c](J::FxClass::loopInterpType type) { c.setColorInterpType(type); }) ||
            changed;
  changed = writeIfChanged(c.colorCountType(), v.colourCountType, exactly<J::FxClass::loopCountType>,
                           [&c](J::FxClass::loopCountType type) { c.setColorCountType(type); }) ||
            changed;
  changed =
      writeIfChanged(c.colorLoop(), v.colourLoop, sameFloatOf, [&c](float loop) { c.setColorLoop(loop); }) || changed;
  return changed;
}

// A name that names no texture any more keeps the class's texture: writing would lose it for good.
bool FXCData::writeTexture(J::FxClass& c) const {
  const J::Object named = referencedObject(values_.textureName);
  // Only a non-empty name that resolves to nothing is held back. An empty name passes and is
  // written if the result differs from the class's texture.
  if (!values_.textureName.isEmpty() && !named.valid()) return false;
  const J::Texture texture = J::Texture::cast(named);
  // An unchanged texture returns false, which also spares the tree a childrenChanged.
  if (texture == c.texture()) return false;
  c.setTexture(texture);
  return true;
}

// Covers the region of the texture in use, its grid, the played frames and their loop. The grid is
// set before the start and end frames, which are numbered within it.
bool FXCData::writeFrames(J::FxClass& c) const {
  const Values& v = values_;
  // Counts and frame numbers must match exactly, whereas the origin and extent next to them are
  // floats compared with a tolerance.
  const auto count = [](unsigned int a, unsigned int b) { return a == b; };
  bool changed = writeIfChanged(c.origin(), v.origin, sameVectorOf, [&c](const auto& at) { c.setOrigin(at); });
  changed =
      writeIfChanged(c.extent(), v.extent, sameVectorOf, [&c](const auto& size) { c.setExtent(size); }) || changed;
  changed = writeIfChanged(c.rows(), v.rows, count, [&c](unsigned int n) { c.setRows(n); }) || changed;
  changed = writeIfChanged(c.columns(), v.columns, count, [&c](unsigned int n) { c.setColumns(n); }) || changed;
  changed =
      writeIfChanged(c.startFrame(), v.startFrame, count, [&c](unsigned int n) { c.setStartFrame(n); }) || changed;
  changed = writeIfChanged(c.endFrame(), v.endFrame, count, [&c](unsigned int n) { c.setEndFrame(n); }) || changed;
  changed = writeIfChanged(c.frameInterpType(), v.frameInterpolation, exactly<J::FxClass::loopInterpType>,
                           [&c](J::FxClass::loopInterpType type) { c.setFrameInterpType(type); }) ||
            changed;
  changed = writeIfChanged(c.frameCountType(), v.frameCountType, exactly<J::FxClass::loopCountType>,
                           [&c](J::FxClass::loopCountType type) { c.setFrameCountType(type); }) ||
            changed;
  changed =
      writeIfChanged(c.frameLoop(), v.frameLoop, sameFloatOf, [&c](float loop) { c.setFrameLoop(loop); }) || changed;
  return changed;
}

// Sets the material values, the two flags and the spring stiffness. Blending is written here,
// although the page shows it with the colours.
bool FXCData::writePhysics(J::FxClass& c) const {
  const Values& v = values_;
  const auto flag = [](bool a, bool b) { return a == b; };
  // The first result starts changed; each later step adds its own, so one difference anywhere is
  // enough for true.
  bool changed =
      writeIfChanged(c.restitution(), v.restitution, sameFloatOf, [&c](float value) { c.setRestitution(value); });
  changed = writeIfChanged(c.mass(), v.mass, sameFloatOf, [&c](float value) { c.setMass(value); }) || changed;
  changed = writeIfChanged(c.blend(), v.blend, flag, [&c](bool on) { c.setBlend(on); }) || changed;
  changed = writeIfChanged(c.collide(), v.collide, flag, [&c](bool on) { c.setCollide(on); }) || changed;
  changed = writeIfChanged(c.resist1(), v.resist1, sameFloatOf, [&c](float value) { c.setResist1(value); }) || changed;
  changed = writeIfChanged(c.resist2(), v.resist2, sameFloatOf, [&c](float value) { c.setResist2(value); }) || changed;
  changed = writeIfChanged(c.springStiffness(), v.springStiffness, sameFloatOf,
                           [&c](float value) { c.setSpringStiffness(value); }) ||
            changed;
  return changed;
}

// Tells whether two snapshots hold the same state. It reads stored values only and asks the engine
// for nothing.
bool FXCData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const FXCData*>(&other);
  // A snapshot of another class fails the cast and is unequal; testing that first keeps the null
  // pointer from being used below.
  if (!same || !JObjectDataImpl::equals(other)) return false;
  const Values& a = values_;
  const Values& b = same->values_;
  // Texture names are compared as text, so two names count as different without any lookup of what
  // they refer to.
  return samePacked(a.startColour, b.startColour) && samePacked(a.endColour, b.endColour) &&
         a.colourInterpolation == b.colourInterpolation && a.colourCountType == b.colourCountType &&
         sameFloat(a.colourLoop, b.colourLoop) && a.textureName == b.textureName && sameVector(a.origin, b.origin) &&
         sameVector(a.extent, b.extent) && a.rows == b.rows && a.columns == b.columns && a.startFrame == b.startFrame &&
         a.endFrame == b.endFrame && a.frameInterpolation == b.frameInterpolation &&
         a.frameCountType == b.frameCountType && a.frameLoop == b.frameLoop &&
         sameFloat(a.restitution, b.restitution) && sameFloat(a.mass, b.mass) && a.collide == b.collide &&
         a.blend == b.blend && sameFloat(a.resist1, b.resist1) && sameFloat(a.resist2, b.resist2) &&
         sameFloat(a.springStiffness, b.springStiffness);
}

}  // namespace JEditor
