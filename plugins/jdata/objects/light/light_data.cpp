/*
 * Moves a light's values between the engine and a snapshot, and compares two snapshots. One table
 * of member pointers drives the reading, writing and comparing of the floats, so a further float
 * needs only a further row; the colour is handled apart. The geometry part runs first in all
 * three.
 */
#include "light/light_data.h"

#include "common/tolerance.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/light.h"

namespace JEditor {

namespace {

// One float of the light: where the snapshot keeps it and how the engine reads and sets it.
struct Field {
  float LightData::Values::*field;
  float (J::Light::*get)() const;
  unsigned int (J::Light::*set)(float);
};

// In the order the engine is written.
const Field kFields[] = {
    {&LightData::Values::radius, &J::Light::radius, &J::Light::setRadius},
    {&LightData::Values::intensityR, &J::Light::intensityR, &J::Light::setIntensityR},
    {&LightData::Values::intensityO, &J::Light::intensityO, &J::Light::setIntensityO},
    {&LightData::Values::minAngle, &J::Light::minAngle, &J::Light::setMinAngle},
    {&LightData::Values::maxAngle, &J::Light::maxAngle, &J::Light::setMaxAngle},
};

// The fields whose change moves the light's reach, and so its instances' boxes.
bool changesReach(const Field& field) {
  return field.field == &LightData::Values::radius || field.field == &LightData::Values::maxAngle;
}

}  // namespace

LightData::LightData() = default;
LightData::~LightData() = default;

void LightData::read(const J::Object& object, bool copy) {
  GeomData::read(object, copy);
  const J::Light light = J::Light::cast(object);
  // An object that is no light still has its geometry part read, while the light's values stay as
  // they were.
  if (!light.valid()) return;
  values_.colour = Maths::Color4b(light.color());
  for (const Field& field : kFields) values_.*field.field = (light.*field.get)();
}

bool LightData::write(const J::Object& object, bool copy) {
  // Starts from the geometry's answer, so a change of its flags alone is reported too.
  bool changed = GeomData::write(object, copy);
  J::Light light = J::Light::cast(object);
  if (!light.valid()) return changed;
  bool reachChanged = false;
  for (const Field& field : kFields) {
    const float wanted = values_.*field.field;
    if (sameFloat((light.*field.get)(), wanted)) continue;
    (light.*field.set)(wanted);
    changed = true;
    // Gathered over the loop so that the boxes are measured once, after the last value is in: a
    // new radius and a new outer angle together make one call.
    reachChanged = reachChanged || changesReach(field);
  }
  // Compared as bytes, so a float colour that already rounds to the wanted bytes keeps its finer
  // value.
  if (Maths::Color4b(light.color()).value() != values_.colour.value()) {
    light.setColor(static_cast<Maths::Vec3<float>>(values_.colour));
    changed = true;
  }
  if (JData* tool = getJData(); tool && reachChanged) tool->resetInstanceBoxes(light);
  return changed;
}

bool LightData::equals(const JObjectData& other) const {
  // Null for a snapshot of another kind, which then counts as unequal.
  const auto* same = dynamic_cast<const LightData*>(&other);
  if (!same || !GeomData::equals(other)) return false;
  for (const Field& field : kFields) {
    if (!sameFloat(values_.*field.field, same->values_.*field.field)) return false;
  }
  return values_.colour.value() == same->values_.colour.value();
}

J::Object LightData::create() { return J::Light::create(recordedName(), recordedDatabase()); }

J::Object LightData::find() { return J::Light::find(recordedName()); }

void LightData::destroy() {
  // Looks the light up by its recorded name at the moment of the call; when none is found, nothing
  // happens.
  J::Light light = J::Light::find(recordedName());
  if (light.valid()) light.destroy();
}

}  // namespace JEditor
