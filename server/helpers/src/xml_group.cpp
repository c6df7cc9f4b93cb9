/*
 * Converts groups to and from XML: their place in the hierarchy and their local transform. Reading
 * scans the children once but holds back the zone reference and the transforms until the parent is
 * settled, so the order of children in the element doesn't matter for them. Writing can pack the
 * parent or zone first, then the group's own element, and last its child groups and instances,
 * sorted by label.
 */
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

void applyTransform(const XmlWrap::XmlNode& transform, J::Group& group) {
  for (XmlWrap::XmlNodeIterator children(transform); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String name = child.getName();
    if (name == "position") {
      // Each value starts as the group's current one, so a child that leaves it untouched causes
      // no set. The other vector and quaternion branches work the same way.
      Maths::Vec3f position = group.position();
      readVec3(child, position);
      if (differs(group.position(), position)) group.setPosition(position);
    } else if (name == "orientation") {
      Maths::Quat4f orientation = group.orientation();
      readQuat(child, orientation);
      if (differs(group.orientation(), orientation)) group.setOrientation(orientation);
    } else if (name == "scale") {
      applyVec3(child, group, &J::Group::scaleVec, &J::Group::setScale);
    } else if (name == "velocity") {
      Maths::Vec3f velocity = group.velocity();
      readVec3(child, velocity);
      if (differs(group.velocity(), velocity)) group.setVelocity(velocity);
    } else if (name == "rotationAxis") {
      Maths::Vec3f axis = group.rotationAxis();
      readVec3(child, axis);
      if (differs(group.rotationAxis(), axis)) group.setRotationAxis(axis);
    } else if (name == "rotation") {
      applyFloat(child, group, &J::Group::rotation, &J::Group::setRotation);
    }
  }
}

// Writes all six values every time, including those that are still at their defaults.
void addTransform(XmlWrap::XmlNode& element, const J::Group& group) {
  XmlWrap::XmlNode transform = element.addElement("localTransform");
  addVec3(transform, "position", group.position());
  addQuat(transform, "orientation", group.orientation());
  addVec3(transform, "scale", group.scaleVec());
  addVec3(transform, "velocity", group.velocity());
  addVec3(transform, "rotationAxis", group.rotationAxis());
  transform.addElement("rotation", group.rotation());
}

// A stored, named object with the label of its concept, by which the objects of a group are packed.
struct LabelledObject {
  Utils::String label;
  J::Object object;
};

// Inserts each stored, named object of the list in ascending byte order of its concept's label.
void addLabelledObjects(const J::List& objects, std::vector<LabelledObject>& labelled) {
  for (unsigned int i = 0; i < objects.size(); ++i) {
    const J::Object object = objects.at(i);
    if (!object.valid() || !object.isPersistent()) continue;
    const J::Concept concept(object);
    if (!concept.valid()) continue;
    LabelledObject entry{Utils::String(concept.name()), object};
    const auto before = [](const LabelledObject& a, const LabelledObject& b) { return strcmp(a.label, b.label) < 0; };
    // upper_bound puts an entry after those with an equal label, so such objects keep their list
    // order. With "a" and "c" in place, "b" goes in at index 1; byte order puts "Z" before "a".
    // std::move is only a cast, so entry is still whole while upper_bound reads it.
    labelled.insert(std::upper_bound(labelled.begin(), labelled.end(), entry, before), std::move(entry));
  }
}

}  // namespace

GroupHandler::GroupHandler() { JXmlRegistrar::instance()->registerHandler(this); }

GroupHandler::~GroupHandler() = default;

int GroupHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                         XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Group group = J::Group::cast(object);
  if (!object.valid()) {
    // Created with no parent; the parentRef handling below moves it to its place.
    group = J::Group::create(name, J::Group(), database);
    if (!group.valid()) return objectNotMade();
    object = group;
  }
  bool underZoneRoot = false;
  XmlWrap::XmlNode zoneReference;
  std::vector<XmlWrap::XmlNode> transforms;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "parentRef") {
      // A parent without a name stands for the root group of the zone. The zoneRef child may come
      // later in the element, so this case is settled after the loop.
      underZoneRoot = namesUnnamedObject(child);
      if (underZoneRoot) continue;
      const J::Group parent = J::Group::cast(unpacker.readReference(child));
      if (parent != group.parent()) group.setParent(parent);
    } else if (childName == "zoneRef") {
      zoneReference = child;
    } else if (childName == "localTransform") {
      transforms.push_back(child);
    }
  }
  if (underZoneRoot) {
    // With no zoneRef there is no root to find, and the group is given an empty parent.
    const J::Group root = zoneReference.valid() ? J::Zone::cast(unpacker.readReference(zoneReference)).root()
                                                : J::Group();
    if (root != group.parent()) group.setParent(root);
  }
  // Applied last, so no change of parent follows the values the element gives.
  for (const XmlWrap::XmlNode& transform : transforms) applyTransform(transform, group);
  return 0;
}

int GroupHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Group group = J::Group::cast(object);
  const J::Group parent = group.parent();
  const J::Zone zone = group.zone();
  // A zone's root is known by having a zone but no parent. A group with neither is not a root and
  // is packed like any other.
  const bool isZoneRoot = zone.valid() && !parent.valid();
  if (handlerOptionIsYes("Group", "PackParents")) {
    if (isZoneRoot) {
      packer.packZone(zone);
    } else if (parent.valid()) {
      packer.packGroup(parent);
    }
  }
  // A zone's root gets no Group element, yet its children and instances are still packed below.
  if (!isZoneRoot && packer.shouldPack(group)) {
    XmlWrap::XmlNode element = packer.addObjectElement(group, *this);
    packer.addReference(element, parent, "parentRef");
    packer.addReference(element, zone, "zoneRef");
    addTransform(element, group);
  }
  if (!packer.packReferenced()) return 0;
  std::vector<LabelledObject> labelled;
  // Both lists go into one vector, so child groups and instances are mixed in label order, not
  // packed as two runs.
  addLabelledObjects(group.children(0), labelled);
  addLabelledObjects(group.instances(), labelled);
  for (const LabelledObject& entry : labelled) packer.pack(entry.object);
  return 0;
}

}  // namespace JServerHelpers
