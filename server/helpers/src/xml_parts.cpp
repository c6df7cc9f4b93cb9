/*
 * Reads the parts that element types share: the Instance part, with its group, zone and geom
 * references, and the Geom part. Both readers first check the part's version against the handler
 * registered for that type name, and return a failure before any output is touched if it can't be
 * read. Flag children are gathered in a PartFlags, which the caller applies to its object later.
 */
#include "jserverhelpers/xml_parts.h"

#include "jserverhelpers/xml_unpacker.h"
#include "jutils/result.h"
#include "xml_apply.h"
#include "xml_log.h"

namespace JServerHelpers {

namespace {

const char kInstanceSourceFile[] = "server/helpers/xmlinstance";
const char kGeomSourceFile[] = "server/helpers/xmlgeom";

struct FlagChild {
  const char* name;
  PartFlags::Flag flag;
};

const FlagChild kFlagChildren[] = {
    {"visible", PartFlags::kVisible},       {"intersectable", PartFlags::kIntersectable},
    {"collidee", PartFlags::kCollidee},     {"collider", PartFlags::kCollider},
    {"boundsEvent", PartFlags::kBoundsEvent}, {"disabled", PartFlags::kDisabled},
    {"lightable", PartFlags::kLightable},
};

// Whether the part's version can be read by the handler registered under the type name.
bool readableVersion(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, const char* typeName) {
  const JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName(typeName);
  unsigned int majorVersion = 0;
  unsigned int minorVersion = 0;
  // The null test comes first because checkVersion takes the handler by reference. A type name
  // without a registered handler therefore counts as unreadable.
  return handler && unpacker.checkVersion(part, *handler, majorVersion, minorVersion);
}

int partVersionFailure() { return static_cast<int>(Utils::raiseError(kJmlPartVersionUnreadable)); }

}  // namespace

bool PartFlags::read(const XmlWrap::XmlNode& child) {
  const Utils::String name = child.getName();
  for (const FlagChild& flagChild : kFlagChildren) {
    if (name != flagChild.name) continue;
    bool value = false;
    child.getElement(value);
    // A flag's bit in present says it was given, its bit in values what it was. That keeps a flag
    // read as false apart from one the part lacks. If a flag is given twice, the later value
    // replaces the earlier one, as the bit is cleared as well as set.
    present |= flagChild.flag;
    values = static_cast<uint8_t>(value ? values | flagChild.flag : values & ~flagChild.flag);
    return true;
  }
  return false;
}

int readInstancePart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, J::Group& group, J::Geom& geom,
                     Utils::String& geomType, PartFlags& flags) {
  J::Zone zone;
  if (!readableVersion(unpacker, part, "Instance")) {
    JSH_XML_ERROR(kInstanceSourceFile, "Bad InstanceBase version");
    return partVersionFailure();
  }
  bool inZoneRoot = false;
  for (XmlWrap::XmlNodeIterator children(part); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String name = child.getName();
    if (name == "groupRef") {
      inZoneRoot = namesUnnamedObject(child);
      // A groupRef to an unnamed object means the zone's root group. The zoneRef may follow the
      // groupRef, so the group is left empty here and taken from the zone after the loop.
      group = inZoneRoot ? J::Group() : J::Group::cast(unpacker.readReference(child));
    } else if (name == "zoneRef") {
      zone = J::Zone::cast(unpacker.readReference(child));
    } else if (name == "geomRef") {
      Utils::String geomName;
      geom = J::Geom::cast(unpacker.readReference(child, geomName, geomType));
    } else {
      flags.read(child);
    }
  }
  if (inZoneRoot) group = zone.root();
  return 0;
}

int readGeomPart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, PartFlags& flags) {
  if (!readableVersion(unpacker, part, "Geom")) {
    JSH_XML_ERROR(kGeomSourceFile, "Bad GeomBase version");
    return partVersionFailure();
  }
  for (XmlWrap::XmlNodeIterator children(part); children.current().valid(); children.next()) {
    flags.read(children.current());
  }
  return 0;
}

}  // namespace JServerHelpers
