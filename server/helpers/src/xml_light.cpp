/*
 * Reads a light from its element and writes it back. One table of names, getters and setters
 * serves both directions for the float properties, while the geometry part and the colour are
 * handled by hand. An existing light is updated in place, child by child.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

// One float property: the name of its child element with the member functions that read and change
// it. A new row is both read and written without further code.
struct LightFloat {
  const char* child;
  float (J::Light::*get)() const;
  unsigned int (J::Light::*set)(float);
};

const LightFloat kLightFloats[] = {
    {"radius", &J::Light::radius, &J::Light::setRadius},
    {"intensityR", &J::Light::intensityR, &J::Light::setIntensityR},
    {"intensityO", &J::Light::intensityO, &J::Light::setIntensityO},
    {"minAngle", &J::Light::minAngle, &J::Light::setMinAngle},
    {"maxAngle", &J::Light::maxAngle, &J::Light::setMaxAngle},
};

void readLightChild(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& child, J::Light& light) {
  const Utils::String name = child.getName();
  if (name == "Geom") {
    PartFlags flags;
    readGeomPart(unpacker, child, flags);
    applyPartFlags(flags, light);
  } else if (name == "color") {
    applyVec3(child, light, &J::Light::color, &J::Light::setColor);
  } else {
    // A name that matches no row falls through the loop, so an unknown child is ignored.
    for (const LightFloat& property : kLightFloats) {
      if (name == property.child) applyFloat(child, light, property.get, property.set);
    }
  }
}

}  // namespace

LightHandler::LightHandler() { JXmlRegistrar::instance()->registerHandler(this); }

LightHandler::~LightHandler() = default;

int LightHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                         XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Light light = J::Light::cast(object);
  if (!object.valid()) {
    light = J::Light::create(name, database);
    if (!light.valid()) return objectNotMade();
    // Handed back before the children are read, so the caller has the new light from here on.
    object = light;
  }
  // A property whose child is missing from the element is not touched: an existing light keeps its
  // value.
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    readLightChild(unpacker, children.current(), light);
  }
  return 0;
}

int LightHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Light light = J::Light::cast(object);
  if (!packer.shouldPack(light)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(light, *this);
  addGeomPart(packer, light, element);
  addVec3(element, "color", light.color());
  // The children come out in the order of the table, "radius" first and "maxAngle" last.
  for (const LightFloat& property : kLightFloats) element.addElement(property.child, (light.*property.get)());
  return 0;
}

}  // namespace JServerHelpers
