/*
 * Copies an environment's properties into a values struct and back, calling a setter only where a
 * value differs. write runs the fog, reference, sky-box lighting and light steps in turn and
 * combines what each one reports with the base class's result. Both read and write let the base
 * class act first and go on only if the object casts to a valid environment. create, find and
 * destroy work from the recorded name, so create applies none of these values itself.
 */
#include "environment/env_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jserver/audio_effect.h"
#include "jserver/concept.h"
#include "jserver/environment.h"
#include "jserver/group.h"
#include "jserver/simple_sound.h"

namespace JEditor {

namespace {

bool sameLight(const EnvData::DirectionalLight& a, const EnvData::DirectionalLight& b) {
  return sameVector(a.direction, b.direction) && sameVector(a.colour, b.colour);
}

// Compares by position, so the same lights in another order count as different; two empty lists
// are equal.
bool sameLights(const std::vector<EnvData::DirectionalLight>& a, const std::vector<EnvData::DirectionalLight>& b) {
  if (a.size() != b.size()) return false;
  for (size_t index = 0; index < a.size(); ++index) {
    if (!sameLight(a[index], b[index])) return false;
  }
  return true;
}

EnvData::DirectionalLight lightOf(const J::Environment& environment, unsigned int index) {
  return {environment.lightDirection(index), environment.lightColor(index)};
}

// Every light when the count differs, else only those that differ; true when any was written.
bool writeLights(J::Environment& environment, const std::vector<EnvData::DirectionalLight>& lights) {
  const auto count = static_cast<unsigned int>(lights.size());
  const bool resized = count != environment.lightCount();
  // The count is set before any light, so that each index written below exists. With 2 lights
  // present and 3 recorded, all three are written; with 3 and 3 and only the second different,
  // setLight runs once. Going down to 0 skips the loop but still reports a change.
  if (resized) environment.setLightCount(count);
  bool written = resized;
  for (unsigned int index = 0; index < count; ++index) {
    if (!resized && sameLight(lights[index], lightOf(environment, index))) continue;
    environment.setLight(index, lights[index].direction, lights[index].colour);
    written = true;
  }
  return written;
}

}  // namespace

EnvData::EnvData() = default;
EnvData::~EnvData() = default;

void EnvData::read(const J::Object& object, bool copy) {
  JObjectDataImpl::read(object, copy);
  const J::Environment environment = J::Environment::cast(object);
  // For an object that is no valid environment, the values keep what they held before.
  if (!environment.valid()) return;
  values_.fogEnd = environment.fogEnd();
  values_.fogStart = environment.fogStart();
  values_.fogColour = environment.fogColor();
  values_.fogging = environment.fogging();
  values_.sceneAmbient = environment.sceneAmbient();
  values_.skyBoxName = referenceName(environment.skyBox());
  values_.ambientSoundName = referenceName(environment.ambientSound());
  values_.audioEffectName = referenceName(environment.audioEffect());
  values_.skyBoxLighting = environment.skyBoxLighting();
  // Emptied first, since a second read into the same snapshot would otherwise append another set
  // of lights.
  values_.lights.clear();
  for (unsigned int index = 0; index < environment.lightCount(); ++index) {
    values_.lights.push_back(lightOf(environment, index));
  }
}

bool EnvData::write(const J::Object& object, bool copy) {
  bool changed = JObjectDataImpl::write(object, copy);
  J::Environment environment = J::Environment::cast(object);
  if (!environment.valid()) return changed;
  // The call stands left of the ||, so that an earlier change cannot short-circuit it and leave
  // the fog unwritten.
  changed = writeFog(environment) || changed;
  const bool childrenChanged = writeReferences(environment);
  changed = childrenChanged || changed;
  if (environment.skyBoxLighting() != values_.skyBoxLighting) {
    environment.setSkyBoxLighting(values_.skyBoxLighting);
    changed = true;
  }
  changed = writeLights(environment, values_.lights) || changed;
  // Emitted last, when the lighting and the lights are written too, so that listeners meet the
  // finished environment. The local flag hides the signal's name, hence this->.
  if (childrenChanged) emit this->childrenChanged(environment);
  return changed;
}

bool EnvData::writeFog(J::Environment& environment) const {
  bool changed = false;
  if (!sameFloat(environment.fogEnd(), values_.fogEnd)) {
    environment.setFogEnd(values_.fogEnd);
    changed = true;
  }
  if (!sameFloat(environment.fogStart(), values_.fogStart)) {
    environment.setFogStart(values_.fogStart);
    changed = true;
  }
  // Packed colours are compared exactly, without the helpers used for the floats and the vector.
  if (environment.fogColor().value() != values_.fogColour.value()) {
    environment.setFogColor(values_.fogColour);
    changed = true;
  }
  if (environment.fogging() != values_.fogging) {
    environment.setFogging(values_.fogging);
    changed = true;
  }
  if (!sameVector(environment.sceneAmbient(), values_.sceneAmbient)) {
    environment.setSceneAmbient(values_.sceneAmbient);
    changed = true;
  }
  return changed;
}

bool EnvData::writeReferences(J::Environment& environment) const {
  bool changed = false;
  // Names are resolved only now, and objects rather than names are compared, so a name that leads
  // to the object already in place sets nothing.
  const J::Group skyBox = J::Group::cast(referencedObject(values_.skyBoxName));
  if (!(skyBox == environment.skyBox())) {
    environment.setSkyBox(skyBox);
    changed = true;
  }
  const J::AudioEffect effect = J::AudioEffect::cast(referencedObject(values_.audioEffectName));
  if (!(effect == environment.audioEffect())) {
    environment.setAudioEffect(effect);
    changed = true;
  }
  const J::SimpleSound sound = J::SimpleSound::cast(referencedObject(values_.ambientSoundName));
  if (!(sound == environment.ambientSound())) {
    environment.setAmbientSound(sound);
    changed = true;
  }
  return changed;
}

bool EnvData::equals(const JObjectData& other) const {
  const auto* same = dynamic_cast<const EnvData*>(&other);
  // Another kind of data makes the cast null and ends here, before its values are touched.
  if (!same || !sameLights(values_.lights, same->values_.lights) || !JObjectDataImpl::equals(other)) return false;
  const Values& theirs = same->values_;
  return sameFloat(values_.fogEnd, theirs.fogEnd) && sameFloat(values_.fogStart, theirs.fogStart) &&
         values_.fogColour.value() == theirs.fogColour.value() && values_.fogging == theirs.fogging &&
         sameVector(values_.sceneAmbient, theirs.sceneAmbient) && values_.skyBoxName == theirs.skyBoxName &&
         values_.skyBoxLighting == theirs.skyBoxLighting && values_.audioEffectName == theirs.audioEffectName &&
         values_.ambientSoundName == theirs.ambientSoundName;
}

J::Object EnvData::create() { return J::Environment::create(recordedName(), recordedDatabase()); }

J::Object EnvData::find() { return J::Environment::find(recordedName()); }

void EnvData::destroy() {
  // Looked up afresh by name, so an environment that is already gone is passed over.
  J::Environment environment = J::Environment::find(recordedName());
  if (environment.valid()) environment.destroy();
}

}  // namespace JEditor
