/*
 * Reads and writes a portal instance, which places a portal in a group and may be linked to a
 * neighbouring instance. Reading first collects the element's children, then reuses, replaces or
 * creates the instance, and last applies the flags and the optional values. The order matters
 * because portal and group are needed to create the instance, while the neighbour link needs the
 * instance itself.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_log.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlportalinstance";

// What a portal instance element holds; the children it lacks leave the instance's values as they are.
struct PortalInstanceElement {
  J::Portal portal;
  J::Group group;
  PartFlags flags;
  // These children are kept as nodes and read in apply, once there is an instance to compare with
  // and to set. A node that stays invalid marks a child the element lacks.
  XmlWrap::XmlNode loadThrough;
  XmlWrap::XmlNode neighbourName;
  XmlWrap::XmlNode neighbourRef;
};

// The neighbours name each other, so the link is made from whichever side is read second.
void link(J::PortalInstance& instance, const J::PortalInstance& neighbour) {
  instance.setNeighbour(neighbour);
  // The copy is a handle on which the setter can be called, as the parameter is const. An invalid
  // neighbour clears only this instance's side, and one that already points back is not set again.
  J::PortalInstance other = neighbour;
  if (other.valid() && other.neighbour() != instance) other.setNeighbour(instance);
}

void apply(JXmlUnpacker& unpacker, const PortalInstanceElement& read, J::PortalInstance& instance) {
  applyPartFlags(read.flags, instance);
  if (read.loadThrough.valid()) {
    applyBool(read.loadThrough, instance, &J::PortalInstance::loadThrough, &J::PortalInstance::setLoadThrough);
  }
  Utils::String name;
  // The name is set only if the child is there, can be read and differs from the present one.
  if (read.neighbourName.valid() && read.neighbourName.getElement(name) && instance.neighbourName() != name) {
    instance.setNeighbourName(name);
  }
  if (read.neighbourRef.valid()) {
    const J::PortalInstance neighbour = J::PortalInstance::cast(unpacker.readReference(read.neighbourRef));
    // A reference that yields another neighbour than the present one relinks both sides. If the
    // two are already the same, link is not called at all.
    if (neighbour != instance.neighbour()) link(instance, neighbour);
  }
}

}  // namespace

PortalInstanceHandler::PortalInstanceHandler() { JXmlRegistrar::instance()->registerHandler(this); }

PortalInstanceHandler::~PortalInstanceHandler() = default;

int PortalInstanceHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                  XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  PortalInstanceElement read;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Instance") {
      J::Geom geom;
      Utils::String geomType;
      readInstancePart(unpacker, child, read.group, geom, geomType, read.flags);
      // The type name is checked before the cast, since a geomRef can name a geom of another type.
      if (!geom.valid() || geomType != "Portal") {
        JSH_XML_ERROR(kSourceFile, "Invalid geomRef for PortalInstance '%s'", name);
        return objectNotMade();
      }
      read.portal = J::Portal::cast(geom);
    } else if (childName == "loadThrough") {
      read.loadThrough = child;
    } else if (childName == "neighbourName") {
      read.neighbourName = child;
    } else if (childName == "neighbourRef") {
      read.neighbourRef = child;
    }
  }
  J::PortalInstance instance = J::PortalInstance::cast(object);
  // Portal and group are fixed when the instance is created, so a change of either means a new
  // instance. If the instance shows portal P1 and the element names P2, the old one is destroyed
  // and the creation below runs with P2.
  if (instance.valid() && (read.portal != J::Portal::cast(instance.geom()) || read.group != instance.group())) {
    instance.destroy();
    instance = J::PortalInstance();
  }
  if (!instance.valid()) {
    // The caller's handle is emptied first, so the failure returns below don't leave it pointing
    // at an instance that was just destroyed.
    object = J::Object();
    if (!read.portal.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create PortalInstance - invalid Portal");
      return objectNotMade();
    }
    if (!read.group.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create PortalInstance - invalid Group");
      return objectNotMade();
    }
    instance = J::PortalInstance::create(name, read.portal, read.group, database);
    if (!instance.valid()) return objectNotMade();
  }
  object = instance;
  apply(unpacker, read, instance);
  return 0;
}

int PortalInstanceHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::PortalInstance instance = J::PortalInstance::cast(object);
  // What the instance depends on is handled before shouldPack is asked, so this happens even when
  // the instance itself is not written.
  packInstancePartDependencies(packer, instance);
  if (packer.shouldPack(instance)) {
    XmlWrap::XmlNode element = packer.addObjectElement(instance, *this);
    addNestedInstancePart(packer, instance, element);
    element.addElement("neighbourName", instance.neighbourName());
    // The neighbour is written only as a reference; it is not packed from here.
    packer.addReference(element, instance.neighbour(), "neighbourRef");
    element.addElement("loadThrough", instance.loadThrough());
  }
  return 0;
}

}  // namespace JServerHelpers
