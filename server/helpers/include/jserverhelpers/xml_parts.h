// The two nested parts that many JML types share. The Instance part (the Instance handler's version) holds an
// instance's group and geometry references and its seven flags; an Instance element holds its children
// directly, the other instance kinds inside a nested "Instance" element. The Geom part (the Geom handler's
// version) is a nested "Geom" element with the seven flags of a geometry. While an element is read the flags
// are kept as two masks, the flags present and their values; applying them sets a flag only where it differs.
//
// Writing, dependencies and applying take any handle with the accessors of the run time's instances and
// geometries (group, geom and the flag getters and setters), so that every instance kind and every geometry
// shares them.
#pragma once

#include <stdint.h>

#include "jserver/kinds.h"
#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_node.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jutils/string.h"

namespace JServerHelpers {

class JXmlUnpacker;

struct JSERVERHELPERS_API PartFlags {
  enum Flag : uint8_t {
    kVisible = 0x01,
    kIntersectable = 0x02,
    kCollidee = 0x04,
    kCollider = 0x08,
    kBoundsEvent = 0x10,
    kLightable = 0x20,
    kDisabled = 0x40,
  };

  // Takes the child when it is one of the seven flags: sets its present bit and its value bit; false for
  // any other child.
  bool read(const XmlWrap::XmlNode& child);
  bool has(Flag flag) const { return (present & flag) != 0; }
  bool value(Flag flag) const { return (values & flag) != 0; }
  // A present flag whose value differs from the current one.
  bool changes(Flag flag, bool current) const { return has(flag) && value(flag) != current; }

  uint8_t present = 0;
  uint8_t values = 0;
};

// Reads the Instance part from the element that holds it: its version against the Instance handler
// (0x80040504 after "Bad InstanceBase version" when it cannot be read), then "groupRef" as a group,
// "geomRef" as a geometry with the type text of its reference, and the flags. 0 otherwise. A zone's root
// group has no name to refer to it by: a "groupRef" without a name gives the root of the zone that
// "zoneRef" names.
JSERVERHELPERS_API int readInstancePart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, J::Group& group,
                                        J::Geom& geom, Utils::String& geomType, PartFlags& flags);
// Reads the nested "Geom" part: its version against the Geom handler (0x80040504 after "Bad GeomBase
// version" when it cannot be read), then the flags. 0 otherwise.
JSERVERHELPERS_API int readGeomPart(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& part, PartFlags& flags);

// The seven flags as bool children, in the order visible, intersectable, collidee, collider, boundsEvent,
// disabled, lightable.
template <class Flagged>
void addPartFlags(XmlWrap::XmlNode& element, const Flagged& object) {
  element.addElement("visible", object.visible());
  element.addElement("intersectable", object.intersectable());
  element.addElement("collidee", object.collidee());
  element.addElement("collider", object.collider());
  element.addElement("boundsEvent", object.boundsEvent());
  element.addElement("disabled", object.disabled());
  element.addElement("lightable", object.lightable());
}

// Sets each present flag that differs from the object's, in the order of addPartFlags.
template <class Flagged>
void applyPartFlags(const PartFlags& flags, Flagged& object) {
  if (flags.changes(PartFlags::kVisible, object.visible())) object.setVisible(flags.value(PartFlags::kVisible));
  if (flags.changes(PartFlags::kIntersectable, object.intersectable())) {
    object.setIntersectable(flags.value(PartFlags::kIntersectable));
  }
  if (flags.changes(PartFlags::kCollidee, object.collidee())) object.setCollidee(flags.value(PartFlags::kCollidee));
  if (flags.changes(PartFlags::kCollider, object.collider())) object.setCollider(flags.value(PartFlags::kCollider));
  if (flags.changes(PartFlags::kBoundsEvent, object.boundsEvent())) {
    object.setBoundsEvent(flags.value(PartFlags::kBoundsEvent));
  }
  if (flags.changes(PartFlags::kDisabled, object.disabled())) object.setDisabled(flags.value(PartFlags::kDisabled));
  if (flags.changes(PartFlags::kLightable, object.lightable())) {
    object.setLightable(flags.value(PartFlags::kLightable));
  }
}

// The Instance part's children written into the element: the group and geometry references, then the flags.
// An instance in a zone's root group names the zone after its group.
template <class InstanceHandle>
void addInstancePart(JXmlPacker& packer, const InstanceHandle& instance, XmlWrap::XmlNode& element) {
  const J::Group group = instance.group();
  packer.addReference(element, group, "groupRef");
  if (group.zone().valid() && !group.parent().valid()) packer.addReference(element, group.zone(), "zoneRef");
  packer.addReference(element, instance.geom(), "geomRef");
  addPartFlags(element, instance);
}

// The Instance part of the instance kinds other than Instance: a nested "Instance" element first.
template <class InstanceHandle>
void addNestedInstancePart(JXmlPacker& packer, const InstanceHandle& instance, XmlWrap::XmlNode& element) {
  JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName("Instance");
  if (!handler) return;
  XmlWrap::XmlNode part = packer.addPartElement(instance, element, *handler);
  addInstancePart(packer, instance, part);
}

// What every instance kind packs before its own element: its geometry when referenced objects are packed,
// then its group when the Instance handler's "PackParents" is "yes".
template <class InstanceHandle>
void packInstancePartDependencies(JXmlPacker& packer, const InstanceHandle& instance) {
  const J::Geom geom = instance.geom();
  if (packer.packReferenced() && geom.valid()) packer.pack(geom);
  const J::Group group = instance.group();
  if (group.valid() && handlerOptionIsYes("Instance", "PackParents")) packer.packGroup(group);
}

// The nested "Geom" part with the geometry's flags.
template <class GeomHandle>
void addGeomPart(JXmlPacker& packer, const GeomHandle& geom, XmlWrap::XmlNode& element) {
  JXmlObjectHandler* handler = JXmlRegistrar::instance()->handlerForTypeName("Geom");
  if (!handler) return;
  XmlWrap::XmlNode part = packer.addPartElement(geom, element, *handler);
  addPartFlags(part, geom);
}

}  // namespace JServerHelpers
