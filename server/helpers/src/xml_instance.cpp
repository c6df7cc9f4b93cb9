/*
 * Reads an instance from its element and writes it back. Reading gathers geometry, group and flags
 * into locals first, so an element that cannot be read returns before the instance is touched;
 * then the instance is kept, replaced or created.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_scene.h"

namespace JServerHelpers {

InstanceHandler::InstanceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

InstanceHandler::~InstanceHandler() = default;

int InstanceHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                            XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Group group;
  J::Geom geom;
  Utils::String geomType;
  PartFlags flags;
  const int result = readInstancePart(unpacker, element, group, geom, geomType, flags);
  if (result < 0) return result;
  J::Instance instance = J::Instance::cast(object);
  // An instance shows one geometry in one group for good: another one is another instance.
  if (instance.valid() && (geom != instance.geom() || group != instance.group())) {
    // The handle is emptied as well, so that the test below creates the replacement.
    instance.destroy();
    instance = J::Instance();
  }
  if (!instance.valid()) instance = J::Instance::create(name, geom, group, database);
  // Assigned before the test: after a failed creation the caller no longer holds the instance
  // destroyed above.
  object = instance;
  if (!instance.valid()) return objectNotMade();
  applyPartFlags(flags, instance);
  return 0;
}

int InstanceHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Instance instance = J::Instance::cast(object);
  // Dependencies go first, even when the instance itself is not to be packed.
  packInstancePartDependencies(packer, instance);
  if (packer.shouldPack(instance)) {
    XmlWrap::XmlNode element = packer.addObjectElement(instance, *this);
    addInstancePart(packer, instance, element);
  }
  return 0;
}

}  // namespace JServerHelpers
