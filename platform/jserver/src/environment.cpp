/*
 * Reads and edits a world environment: its sky box, fog, ambient colour, lights and two sounds.
 * Most accessors reach the JtEnvironment directly, reading through readFrom with a zero, false or
 * default fallback and writing through writeTo. The ambient sound and the audio effect take
 * another path: each is a fact in the knowledge base that links the environment's concept to the
 * sound's concept under a fixed relation label. associated follows such a fact back to an object,
 * and associate replaces it.
 */
#include "jserver/environment.h"

#include <vector>

#include "jkkb/concept.h"
#include "jkkb/kb.h"
#include "jkkb/kb_query.h"
#include "jkkb/kb_value.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jserver/group.h"
#include "jserver/kinds.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

using Vec3 = Maths::Vec3<float>;

// The relations under which the environment's concept names its ambient sound and its audio effect.
const char kAmbientSound[] = "__AmbientSound";
// Stored facts are found by these exact labels; if one were changed, facts saved under the old
// label would no longer be read.
const char kAudioEffect[] = "__AudioEffectSound";

// The object that the first fact (concept of the object, relation, value) names; null when there is none.
JtOIDRefBase associated(const ObjectBase& object, const char* relationLabel) {
  JtOIDRefBase found;
  if (!object.valid()) return found;
  JtKB& kb = JtKB::theKB();
  JtOIDRef<JtConcept> concept;
  JtOIDRef<JtKBScope> scope;
  kb.findConcept(object.impl()->reference, concept, scope);
  JtOIDRef<JtConcept> relation;
  // Reading only looks the relation up and doesn't intern it. A relation that isn't there means
  // that no such fact exists, so the result stays null.
  if (concept.valid()) kb.findConcept(relationLabel, relation, scope);
  if (!relation.valid()) return found;
  JtKBQuery query(kb, concept, relation);
  if (query.valid()) kb.queryObject(query.current().ifConcept(), found);
  return found;
}

// Replaces the facts (concept of the object, relation, x) with one naming the value's concept; none for a
// value without a concept. A failure for an object without a concept.
unsigned int associate(const ObjectBase& object, const char* relationLabel, const ObjectBase& value) {
  if (!object.valid()) return kRefused;
  JtKB& kb = JtKB::theKB();
  JtOIDRef<JtConcept> concept;
  JtOIDRef<JtKBScope> scope;
  kb.findConcept(object.impl()->reference, concept, scope);
  if (!concept.valid()) return kRefused;
  // The relation's label is interned in the scope where the object's own concept was found, so
  // relation and fact are kept in the same place.
  JtProtector<JtKBScope> writeScope(scope.demand());
  JtOIDRef<JtConcept> relation;
  kb.internConcept(relationLabel, relation, writeScope);
  if (!relation.valid()) return kRefused;
  std::vector<JtKBValue> old;
  // All old values are collected before the first is removed, so that removal doesn't alter the
  // connections under a running query.
  for (JtKBQuery query(kb, concept, relation); query.valid(); query.next()) old.push_back(query.current());
  for (const JtKBValue& entry : old) kb.removeConnection(concept, relation, entry, false);
  JtOIDRef<JtConcept> named;
  if (value.valid()) kb.findConcept(value.impl()->reference, named);
  // The old facts are already gone at this point. An invalid value, or a valid one that has no
  // concept, therefore clears the association and still returns 0.
  if (!named.valid()) return 0;
  return kb.addConnection(concept, relation, JtKBValue(named), false) ? 0 : kRefused;
}

template <class Read>
float floatOf(const Environment& environment, Read read) {
  return readFrom<JtEnvironment>(environment, 0.0f, read);
}

}  // namespace

Environment Environment::create(const char* name, const Database& database) {
  return Environment(recordOfNew(new JtEnvironment, name, database));
}

Group Environment::skyBox() const {
  // The mover reference is widened to JtOIDRefBase inside the lambda to match the fallback's type,
  // so a handle without an environment yields an empty reference for handleOf.
  return handleOf<Group>(
      readFrom<JtEnvironment>(*this, JtOIDRefBase(), [](JtEnvironment& e) { return JtOIDRefBase(e.skyBox()); }));
}

unsigned int Environment::setSkyBox(const Group& group) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  // An invalid group passes and hands the environment an empty reference; a valid group that names
  // no mover is refused before anything is written.
  if (group.valid() && !mover.valid()) return kRefused;
  return writeTo<JtEnvironment>(*this, [&mover](JtEnvironment& e) { return e.skyBox(mover); });
}

bool Environment::skyBoxLighting() const {
  return readFrom<JtEnvironment>(*this, false, [](JtEnvironment& e) { return e.skyBoxLighting(); });
}

unsigned int Environment::setSkyBoxLighting(bool on) {
  return writeTo<JtEnvironment>(*this, [on](JtEnvironment& e) { return e.setSkyBoxLighting(on); });
}

float Environment::fogStart() const {
  return floatOf(*this, [](JtEnvironment& e) { return e.fogStart(); });
}

unsigned int Environment::setFogStart(float distance) {
  return writeTo<JtEnvironment>(*this, [distance](JtEnvironment& e) { return e.fogStart(distance); });
}

float Environment::fogEnd() const {
  return floatOf(*this, [](JtEnvironment& e) { return e.fogEnd(); });
}

unsigned int Environment::setFogEnd(float distance) {
  return writeTo<JtEnvironment>(*this, [distance](JtEnvironment& e) { return e.fogEnd(distance); });
}

Maths::Color4b Environment::fogColor() const {
  return readFrom<JtEnvironment>(*this, Maths::Color4b(), [](JtEnvironment& e) { return e.fogColor(); });
}

unsigned int Environment::setFogColor(Maths::Color4b colour) {
  return writeTo<JtEnvironment>(*this, [colour](JtEnvironment& e) { return e.fogColor(colour); });
}

bool Environment::fogging() const {
  return readFrom<JtEnvironment>(*this, false, [](JtEnvironment& e) { return e.fogging(); });
}

unsigned int Environment::setFogging(bool on) {
  return writeTo<JtEnvironment>(*this, [on](JtEnvironment& e) { return e.fogging(on); });
}

Vec3 Environment::sceneAmbient() const {
  return readFrom<JtEnvironment>(*this, Vec3(0.0f, 0.0f, 0.0f), [](JtEnvironment& e) { return e.sceneAmbient(); });
}

unsigned int Environment::setSceneAmbient(const Vec3& colour) {
  return writeTo<JtEnvironment>(*this, [&colour](JtEnvironment& e) { return e.sceneAmbient(colour); });
}

// The fact yields an untyped reference, so the object is first wrapped as a plain Object and then
// cast to the sound type.
SimpleSound Environment::ambientSound() const { return SimpleSound::cast(handleOf<Object>(associated(*this, kAmbientSound))); }

unsigned int Environment::setAmbientSound(const SimpleSound& sound) {
  // The pin serves only as a kind test. associate accepts any object that has a concept, so
  // without this test a handle of another kind could be given the fact.
  return pinnedAs<JtEnvironment>(*this).valid() ? associate(*this, kAmbientSound, sound) : kRefused;
}

AudioEffect Environment::audioEffect() const { return AudioEffect::cast(handleOf<Object>(associated(*this, kAudioEffect))); }

unsigned int Environment::setAudioEffect(const AudioEffect& effect) {
  // The kind of the object is tested here for the same reason as in setAmbientSound.
  return pinnedAs<JtEnvironment>(*this).valid() ? associate(*this, kAudioEffect, effect) : kRefused;
}

unsigned int Environment::lightCount() const {
  return readFrom<JtEnvironment>(*this, 0u, [](JtEnvironment& e) { return e.lightCount(); });
}

unsigned int Environment::setLightCount(unsigned int count) {
  return writeTo<JtEnvironment>(*this, [count](JtEnvironment& e) { return e.setLightCount(count); });
}

Vec3 Environment::lightDirection(unsigned int light) const {
  return readFrom<JtEnvironment>(*this, Vec3(0.0f, 0.0f, 0.0f), [light](JtEnvironment& e) {
    // Lights are numbered from 0: with a count of 2, lights 0 and 1 are read and light 2 gives the
    // zero vector. The index is tested inside the lambda, against the count of the object being
    // read.
    return light < e.lightCount() ? e.lightDirection(light) : Vec3(0.0f, 0.0f, 0.0f);
  });
}

Vec3 Environment::lightColor(unsigned int light) const {
  return readFrom<JtEnvironment>(*this, Vec3(0.0f, 0.0f, 0.0f), [light](JtEnvironment& e) {
    // A zero colour can therefore mean a black light, an index past the count or a handle without
    // an environment; compare with lightCount() to tell them apart.
    return light < e.lightCount() ? e.lightColor(light) : Vec3(0.0f, 0.0f, 0.0f);
  });
}

unsigned int Environment::setLight(unsigned int light, const Vec3& direction, const Vec3& colour) {
  return writeTo<JtEnvironment>(*this, [&](JtEnvironment& e) {
    // Setting a light doesn't raise the count, so setLightCount has to come first. With a count of
    // 2, writing light 2 is refused.
    return light < e.lightCount() ? e.setLight(light, direction, colour) : kRefused;
  });
}

}  // namespace J
