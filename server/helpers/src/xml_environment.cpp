/*
 * Carries an environment between its JML element and the engine object, unpack reading and pack
 * writing. Reading goes through the element's children once: lights are gathered in a list and
 * applied after the last child, while the other known children are applied as they are met.
 * Lights, fog colour, references and zones are compared with what the environment has, and set
 * only where they differ. The name rows for fog and flags serve both directions, so that what pack
 * writes is what unpack looks for.
 */
#include <initializer_list>

#include <vector>

#include "jserver/kinds.h"
#include "jserver/object_iterator.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_audio.h"

namespace JServerHelpers {

namespace {

using Vec3 = Maths::Vec3f;

// One float of the environment under its child's name, with the getter and setter that reach it. A
// row added to kFog is both read and written, as applyChild and pack go through the whole list.
struct FloatChild {
  const char* name;
  float (J::Environment::*get)() const;
  unsigned int (J::Environment::*set)(float);
};

const FloatChild kFog[] = {
    {"fogStart", &J::Environment::fogStart, &J::Environment::setFogStart},
    {"fogEnd", &J::Environment::fogEnd, &J::Environment::setFogEnd},
};

struct BoolChild {
  const char* name;
  bool (J::Environment::*get)() const;
  unsigned int (J::Environment::*set)(bool);
};

// The two flags are single rows and not a list like kFog because pack writes them at different
// places: this one after skyBoxRef, kFogging after fogColor. applyChild joins them in a list of
// pointers when it reads.
const BoolChild kSkyBoxLighting = {"skyBoxLighting", &J::Environment::skyBoxLighting,
                                   &J::Environment::setSkyBoxLighting};
const BoolChild kFogging = {"fogging", &J::Environment::fogging, &J::Environment::setFogging};

struct Light {
  Vec3 direction;
  Vec3 colour;
};

// A light the element gives in full, each component it lacks kept from the environment's light at that number.
bool readLight(const XmlWrap::XmlNode& element, const J::Environment& environment, unsigned int number,
               Light& light) {
  const XmlWrap::XmlNode direction = element.findChildElement("direction");
  const XmlWrap::XmlNode colour = element.findChildElement("color");
  // Both children are required. A light lacking one is left out and takes no number: when the
  // second of three has no "color", the third becomes light 1 and falls back on the environment's
  // light 1.
  if (!direction.valid() || !colour.valid()) return false;
  light.direction = environment.lightDirection(number);
  light.colour = environment.lightColor(number);
  readVec3(direction, light.direction);
  readVec3(colour, light.colour);
  return true;
}

// Makes the environment's lights those of the list, in its order. An empty list counts too: an
// element without a complete light brings an environment that has lights down to a count of 0.
void applyLights(const std::vector<Light>& lights, J::Environment& environment) {
  const unsigned int count = static_cast<unsigned int>(lights.size());
  // The count is set before the lights, so that each number passed to setLight lies below it. From
  // one light to three, the count becomes 3 first, then lights 0 to 2 are compared and set where
  // they differ.
  if (count != environment.lightCount()) environment.setLightCount(count);
  for (unsigned int number = 0; number < count; ++number) {
    const Light& light = lights[number];
    if (differs(environment.lightDirection(number), light.direction) ||
        differs(environment.lightColor(number), light.colour)) {
      environment.setLight(number, light.direction, light.colour);
    }
  }
}

// Compares the handles, not what the objects hold, so a reference already in place makes no setter
// call. Handle is deduced from the cast at the call, which ties the getter and setter to that same
// type.
template <class Handle>
void applyReference(const Handle& read, J::Environment& environment, Handle (J::Environment::*get)() const,
                    unsigned int (J::Environment::*set)(const Handle&)) {
  if (read != (environment.*get)()) (environment.*set)(read);
}

// Applies the child when it is one of the environment's values.
void applyChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, J::Environment& environment) {
  const Utils::String name = child.getName();
  for (const FloatChild& fog : kFog) {
    if (name == fog.name) applyFloat(child, environment, fog.get, fog.set);
  }
  for (const BoolChild* flag : {&kSkyBoxLighting, &kFogging}) {
    if (name == flag->name) applyBool(child, environment, flag->get, flag->set);
  }
  if (name == "fogColor") {
    const Maths::Color4b colour = readColour(child);
    // Compared exactly, as whole colour values, so a change in a single component sets the colour
    // again.
    if (colour.value() != environment.fogColor().value()) environment.setFogColor(colour);
  } else if (name == "sceneAmbient") {
    applyVec3(child, environment, &J::Environment::sceneAmbient, &J::Environment::setSceneAmbient);
  } else if (name == "skyBoxRef") {
    applyReference(J::Group::cast(unpacker.readReference(child)), environment, &J::Environment::skyBox,
                   &J::Environment::setSkyBox);
  } else if (name == "ambientSoundRef") {
    applyReference(J::SimpleSound::cast(unpacker.readReference(child)), environment, &J::Environment::ambientSound,
                   &J::Environment::setAmbientSound);
  } else if (name == "audioEffectRef") {
    applyReference(J::AudioEffect::cast(unpacker.readReference(child)), environment, &J::Environment::audioEffect,
                   &J::Environment::setAudioEffect);
  } else if (name == "zoneParentRef") {
    // The link belongs to the zone, so it is set there and not on the environment. Zones that the
    // element does not name are not touched: one that already uses this environment keeps it.
    J::Zone zone = J::Zone::cast(unpacker.readReference(child));
    if (zone.valid() && zone.environment() != environment) zone.setEnvironment(environment);
  }
}

}  // namespace

EnvironmentHandler::EnvironmentHandler() { JXmlRegistrar::instance()->registerHandler(this); }

EnvironmentHandler::~EnvironmentHandler() = default;

int EnvironmentHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                               XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Environment environment = J::Environment::cast(object);
  if (!object.valid()) {
    environment = J::Environment::create(name, database);
    if (!environment.valid()) return objectNotMade();
    // Hands the new environment back to the caller through the parameter. From here on a new
    // object and an existing one are treated alike.
    object = environment;
  }
  std::vector<Light> lights;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    Light light;
    if (child.getName() != "directionalLight") {
      applyChild(unpacker, child, environment);
    } else if (readLight(child, environment, static_cast<unsigned int>(lights.size()), light)) {
      lights.push_back(light);
    }
  }
  // Done after the loop because the number of lights is known only now, and because readLight
  // takes missing components from the environment's lights, which must still be the old ones while
  // it reads.
  applyLights(lights, environment);
  return 0;
}

int EnvironmentHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Environment environment = J::Environment::cast(object);
  // Comes before the shouldPack test, so the referenced objects are offered to the packer even
  // when the environment itself is not written, and ahead of the element that refers to them.
  if (packer.packReferenced()) {
    if (environment.skyBox().valid()) packer.packGroup(environment.skyBox());
    if (environment.ambientSound().valid()) packer.pack(environment.ambientSound());
    if (environment.audioEffect().valid()) packer.pack(environment.audioEffect());
  }
  if (!packer.shouldPack(environment)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(environment, *this);
  packer.addReference(element, environment.skyBox(), "skyBoxRef");
  element.addElement(kSkyBoxLighting.name, environment.skyBoxLighting());
  for (const FloatChild& fog : kFog) element.addElement(fog.name, (environment.*fog.get)());
  addColour(element, "fogColor", environment.fogColor());
  element.addElement(kFogging.name, environment.fogging());
  addVec3(element, "sceneAmbient", environment.sceneAmbient());
  packer.addReference(element, environment.ambientSound(), "ambientSoundRef");
  packer.addReference(element, environment.audioEffect(), "audioEffectRef");
  // The order is the only record of a light's number: no number is written, and unpack counts the
  // elements as they come.
  for (unsigned int number = 0; number < environment.lightCount(); ++number) {
    XmlWrap::XmlNode light = element.addElement("directionalLight");
    addVec3(light, "direction", environment.lightDirection(number));
    addVec3(light, "color", environment.lightColor(number));
  }
  if (!handlerOptionIsYes("Environment", "PackZoneParents")) return 0;
  // The zones that use this environment are found by asking each zone the iterator gives, so the
  // cost grows with all zones, not just those written. That is paid only when the option is yes.
  for (J::ObjectIterator zones = J::ObjectIterator::create(J::Zone::classType()); zones.valid(); zones.next()) {
    const J::Zone zone = J::Zone::cast(zones.current());
    if (zone.environment() == environment) packer.addReference(element, zone, "zoneParentRef");
  }
  return 0;
}

}  // namespace JServerHelpers
