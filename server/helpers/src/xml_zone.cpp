/*
 * Unpacks and packs zones, whose element holds little more than a reference to an environment. In
 * version 1.0 elements the fog and sky box stood in the zone itself, so reading one finds or makes
 * an environment of the zone's name and passes those children on to it. Packing with references
 * writes the environment, then the zone, then the groups and instances directly below the zone's
 * root.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

// The environment that a version 1.0 zone element implies: the one of the zone's name, made when missing.
J::Environment impliedEnvironment(JXmlUnpacker& unpacker, J::Zone& zone, const char* name,
                                  const J::Database& database) {
  J::Environment environment = J::Environment::find(name);
  if (!environment.valid()) {
    environment = J::Environment::create(name, database);
    // The unpacker relates only the element's own object to a package, so an environment made on
    // the side has to be reported here.
    unpacker.recordCreator(environment);
  }
  if (environment != zone.environment()) zone.setEnvironment(environment);
  return environment;
}

// The fog and sky box children of a version 1.0 element, which the environment now holds.
void readImpliedChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, J::Environment& environment) {
  const Utils::String name = child.getName();
  if (name == "farClip") {
    // The old far clip distance becomes the distance at which the fog ends.
    applyFloat(child, environment, &J::Environment::fogEnd, &J::Environment::setFogEnd);
  } else if (name == "fogStart") {
    applyFloat(child, environment, &J::Environment::fogStart, &J::Environment::setFogStart);
  } else if (name == "fogColor") {
    const Maths::Color4b colour = readColour(child);
    // The colours are compared by their packed values, so the setter is called only for a real
    // change.
    if (colour.value() != environment.fogColor().value()) environment.setFogColor(colour);
  } else if (name == "skyBoxRef") {
    // The reference names an instance, but the environment takes that instance's group.
    const J::Group skyBox = J::Instance::cast(unpacker.readReference(child)).group();
    if (skyBox != environment.skyBox()) environment.setSkyBox(skyBox);
  }
}

}  // namespace

ZoneHandler::ZoneHandler() { JXmlRegistrar::instance()->registerHandler(this); }

ZoneHandler::~ZoneHandler() = default;

int ZoneHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                        XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int minorVersion) {
  J::Zone zone = J::Zone::cast(object);
  if (!object.valid()) {
    zone = J::Zone::create(name, database);
    if (!zone.valid()) return objectNotMade();
    object = zone;
  }
  // This also holds for an element without version attributes, since its minor version comes out
  // as 0.
  const bool implies = minorVersion == 0;
  // Fetched before the loop, because the old children are applied to it as they are met.
  J::Environment implied = implies ? impliedEnvironment(unpacker, zone, name, database) : J::Environment();
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (child.getName() == "environmentRef") {
      const J::Environment environment = J::Environment::cast(unpacker.readReference(child));
      if (environment != zone.environment()) zone.setEnvironment(environment);
    } else if (implies) {
      readImpliedChild(unpacker, child, implied);
    }
  }
  return 0;
}

int ZoneHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Zone zone = J::Zone::cast(object);
  const J::Environment environment = zone.environment();
  // Packed before the zone's own element, because a reference resolves on reading only when its
  // object already exists.
  if (packer.packReferenced() && environment.valid()) packer.packEnvironment(environment);
  if (packer.shouldPack(zone)) {
    XmlWrap::XmlNode element = packer.addObjectElement(zone, *this);
    packer.addReference(element, environment, "environmentRef");
  }
  // Reached even when the zone's element was not written, so the contents still get their turn.
  // The root group itself is not passed on, only what hangs directly below it.
  if (!packer.packReferenced()) return 0;
  const J::Group root = zone.root();
  const J::List groups = root.children(0);
  for (unsigned int i = 0; i < groups.size(); ++i) packer.packGroup(J::Group::cast(groups.at(i)));
  const J::List instances = root.instances();
  for (unsigned int i = 0; i < instances.size(); ++i) packer.pack(instances.at(i));
  return 0;
}

}  // namespace JServerHelpers
