// Reading a property onto an object under the update rule: the value read starts from the object's own, so
// that a child or a component the element lacks leaves it as it is, and the setter is called only when the
// value read differs.
#pragma once

#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_node.h"
#include "jserverhelpers/xml_values.h"
#include "jutils/result.h"

namespace JServerHelpers {

template <class Handle>
void applyFloat(const XmlWrap::XmlNode& child, Handle& object, float (Handle::*get)() const,
                unsigned int (Handle::*set)(float)) {
  const float current = (object.*get)();
  float value = current;
  if (child.getElement(value) && differs(current, value)) (object.*set)(value);
}

template <class Handle>
void applyBool(const XmlWrap::XmlNode& child, Handle& object, bool (Handle::*get)() const,
               unsigned int (Handle::*set)(bool)) {
  bool value = false;
  if (child.getElement(value) && value != (object.*get)()) (object.*set)(value);
}

template <class Handle>
void applyVec3(const XmlWrap::XmlNode& child, Handle& object, Maths::Vec3f (Handle::*get)() const,
               unsigned int (Handle::*set)(const Maths::Vec3f&)) {
  const Maths::Vec3f current = (object.*get)();
  Maths::Vec3f value = current;
  readVec3(child, value);
  if (differs(current, value)) (object.*set)(value);
}

// A reference to an object without a name, as a zone's root group is written.
inline bool namesUnnamedObject(const XmlWrap::XmlNode& reference) {
  Utils::String name;
  Utils::String type;
  return readReferenceElement(reference, name, type) && !name.size();
}

// The result of a handler that could not make or find what it needs.
inline int objectNotMade() { return static_cast<int>(Utils::raiseError(kJmlObjectNotMade)); }

}  // namespace JServerHelpers
