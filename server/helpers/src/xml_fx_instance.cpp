/*
 * Converts FxInstance objects to and from XML. Reading first gathers the whole element, because an
 * instance can be created only once its source and group are known, and a change of either
 * replaces a live instance. Flags and generation rate are then applied to whichever instance
 * results. Writing packs the dependencies, then the element with its nested Instance part.
 */
#include "jserver/fx_instance.h"
#include "jserver/group.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_fx.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlfxinstance";

// What the element gives: the source and group of its Instance part, the flags, and the rate of its own.
struct FxInstanceElement {
  J::FxSourceCuboid source;
  J::Group group;
  PartFlags flags;
  // These defaults count as values: an element with no "generationRate" turns the override off and
  // sets the rate to 1.0, even on an existing instance.
  bool overrides = false;
  float rate = 1.0f;
};

// An element of version 1.0 applies none of its flags: its "visible" true leaves a visible instance enabled
// (a hidden one disabled), and hidden.
void applyFirstVersionFlags(const PartFlags& flags, J::FxInstance& instance) {
  if (!flags.has(PartFlags::kVisible) || !flags.value(PartFlags::kVisible)) return;
  // Must come before setVisible(false): asked afterwards, visible() would be false and every
  // instance would end up disabled.
  instance.setDisabled(!instance.visible());
  instance.setVisible(false);
}

}  // namespace

FxInstanceHandler::FxInstanceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FxInstanceHandler::~FxInstanceHandler() = default;

int FxInstanceHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                              XmlWrap::XmlNode& element, const char* name, unsigned int majorVersion,
                              unsigned int minorVersion) {
  FxInstanceElement read;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Instance") {
      J::Geom geom;
      Utils::String geomType;
      const int result = readInstancePart(unpacker, child, read.group, geom, geomType, read.flags);
      if (result < 0) return result;
      // The reference may lead to another kind of geometry, so its type name is checked before the
      // cast. The live instance hasn't been touched at this point.
      if (!geom.valid() || geomType != "FxSourceCuboid") {
        JSH_XML_ERROR(kSourceFile, "Invalid geomRef for FxInstance '%s'", name);
        return objectNotMade();
      }
      read.source = J::FxSourceCuboid::cast(geom);
    } else if (childName == "generationRate") {
      child.getElement(read.rate);
      // The child's presence turns the override on; the "overrideGenRate" child that pack writes
      // isn't consulted.
      read.overrides = true;
    }
  }
  J::FxInstance instance = J::FxInstance::cast(object);
  if (instance.valid() && (read.source != instance.fxSource() || read.group != instance.group())) {
    // Source and group are fixed at creation here, so a change means destroying the instance.
    // Resetting the handle sends control into the creation block below.
    instance.destroy();
    instance = J::FxInstance();
  }
  if (!instance.valid()) {
    // Cleared first, so a failure below doesn't leave the caller holding the destroyed instance.
    object = J::Object();
    if (!read.source.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create FxInstance - invalid FxSource");
      return objectNotMade();
    }
    if (!read.group.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create FxInstance - invalid Group");
      return objectNotMade();
    }
    instance = J::FxInstance::create(name, read.source, read.group, database);
    if (!instance.valid()) return objectNotMade();
  }
  object = instance;
  if (majorVersion == 1 && minorVersion == 0) {
    applyFirstVersionFlags(read.flags, instance);
  } else {
    applyPartFlags(read.flags, instance);
  }
  if (read.overrides != instance.overrideGenRate()) instance.setOverrideGenRate(read.overrides);
  if (differs(instance.generationRate(), read.rate)) instance.setGenerationRate(read.rate);
  return 0;
}

int FxInstanceHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::FxInstance instance = J::FxInstance::cast(object);
  packInstancePartDependencies(packer, instance);
  if (!packer.shouldPack(instance)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(instance, *this);
  addNestedInstancePart(packer, instance, element);
  element.addElement("overrideGenRate", instance.overrideGenRate());
  // Written only under the override, because unpack takes the child's presence to mean that the
  // override is on.
  if (instance.overrideGenRate()) element.addElement("generationRate", instance.generationRate());
  return 0;
}

}  // namespace JServerHelpers
