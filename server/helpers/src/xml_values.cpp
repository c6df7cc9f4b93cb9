/*
 * Converts between kernel values and JML elements: vectors, quaternions, colours, boxes, object
 * references and words from a table. The add functions append an element with a child for each
 * part, and the read functions match children by name, so their order in the file is free. The
 * vector and box readers leave a part alone when its child is absent, so a caller can pass in the
 * current value as the default, whereas the colour reader starts from zero. The comparisons use
 * kJmlTolerance, which lets a caller ignore differences as small as those that writing numbers as
 * text may bring.
 */
#include "jserverhelpers/xml_values.h"

#include <math.h>

namespace JServerHelpers {

namespace {

// The order is that of the float arrays below: entry i names components[i]. With four names, a
// count above 4 would read past the end.
const char* const kComponents[] = {"x", "y", "z", "w"};

XmlWrap::XmlNode addComponents(XmlWrap::XmlNode& parent, const char* name, const float* components,
                               unsigned int count) {
  XmlWrap::XmlNode element = parent.addElement(name);
  for (unsigned int i = 0; i < count; ++i) element.addElement(kComponents[i], components[i]);
  return element;
}

// Each component from its child, when present; later children of the same name win.
void readComponents(const XmlWrap::XmlNode& element, float* components, unsigned int count) {
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    for (unsigned int i = 0; i < count; ++i) {
      if (child.hasName(kComponents[i])) child.getElement(components[i]);
    }
  }
}

// The comparison is strict, so a difference of exactly the tolerance still counts as equal.
bool apart(float a, float b) { return fabsf(a - b) > kJmlTolerance; }

}  // namespace

XmlWrap::XmlNode addVec2(XmlWrap::XmlNode& parent, const char* name, const Maths::Vec2f& value) {
  const float components[] = {value.x, value.y};
  return addComponents(parent, name, components, 2);
}

XmlWrap::XmlNode addVec3(XmlWrap::XmlNode& parent, const char* name, const Maths::Vec3f& value) {
  const float components[] = {value.x, value.y, value.z};
  return addComponents(parent, name, components, 3);
}

XmlWrap::XmlNode addVec4(XmlWrap::XmlNode& parent, const char* name, const Maths::Vec4<float>& value) {
  const float components[] = {value.x, value.y, value.z, value.w};
  return addComponents(parent, name, components, 4);
}

XmlWrap::XmlNode addQuat(XmlWrap::XmlNode& parent, const char* name, const Maths::Quat4f& value) {
  const float components[] = {value.x, value.y, value.z, value.w};
  return addComponents(parent, name, components, 4);
}

// The channels are written as separate numbers under their own names, so the file does not depend
// on how the colour is packed.
XmlWrap::XmlNode addColour(XmlWrap::XmlNode& parent, const char* name, Maths::Color4b value) {
  XmlWrap::XmlNode element = parent.addElement(name);
  element.addElement("red", value.red());
  element.addElement("green", value.green());
  element.addElement("blue", value.blue());
  element.addElement("alpha", value.alpha());
  return element;
}

// The flat box members are written as two corners, which gives the same layout as a
// three-dimensional box with one component less.
XmlWrap::XmlNode addBox2(XmlWrap::XmlNode& parent, const char* name, const Maths::Box2<float>& value) {
  XmlWrap::XmlNode element = parent.addElement(name);
  addVec2(element, "min", Maths::Vec2f(value.x0, value.y0));
  addVec2(element, "max", Maths::Vec2f(value.x1, value.y1));
  return element;
}

XmlWrap::XmlNode addBox3(XmlWrap::XmlNode& parent, const char* name, const Maths::Box3f& value) {
  XmlWrap::XmlNode element = parent.addElement(name);
  addVec3(element, "min", value.min);
  addVec3(element, "max", value.max);
  return element;
}

// The readers from here to readQuat treat the value as a float array that starts at x. This holds
// only while the components lie next to each other in the order x, y, z, w.
void readVec2(const XmlWrap::XmlNode& element, Maths::Vec2f& value) { readComponents(element, &value.x, 2); }

void readVec3(const XmlWrap::XmlNode& element, Maths::Vec3f& value) { readComponents(element, &value.x, 3); }

void readVec4(const XmlWrap::XmlNode& element, Maths::Vec4<float>& value) { readComponents(element, &value.x, 4); }

void readQuat(const XmlWrap::XmlNode& element, Maths::Quat4f& value) { readComponents(element, &value.x, 4); }

// Works on copies of the two corners, which start from the current box. With a box of (0, 0, 4, 4)
// and an element that holds only a max with x = 6, the result is (0, 0, 6, 4).
void readBox2(const XmlWrap::XmlNode& element, Maths::Box2<float>& value) {
  Maths::Vec2f min(value.x0, value.y0);
  Maths::Vec2f max(value.x1, value.y1);
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const Utils::String name = children.current().getName();
    if (name == "min") readVec2(children.current(), min);
    if (name == "max") readVec2(children.current(), max);
  }
  value = Maths::Box2<float>(min.x, min.y, max.x, max.y);
}

// The corners are vectors already, so they are read in place and a missing corner or component
// keeps its value.
void readBox3(const XmlWrap::XmlNode& element, Maths::Box3f& value) {
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const Utils::String name = children.current().getName();
    if (name == "min") readVec3(children.current(), value.min);
    if (name == "max") readVec3(children.current(), value.max);
  }
}

// Absent channels stay 0, alpha included: an element with only red = 255 gives 255, 0, 0, 0. A
// caller cannot tell a missing channel from a written zero.
Maths::Color4b readColour(const XmlWrap::XmlNode& element) {
  Maths::Color4b colour(0u);
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    unsigned int channel = 0;
    // A channel is set only when its text could be read, so an unreadable one keeps what it had.
    if (child.hasName("red") && child.getElement(channel)) colour.red(channel);
    if (child.hasName("green") && child.getElement(channel)) colour.green(channel);
    if (child.hasName("blue") && child.getElement(channel)) colour.blue(channel);
    if (child.hasName("alpha") && child.getElement(channel)) colour.alpha(channel);
  }
  return colour;
}

XmlWrap::XmlNode addReferenceElement(XmlWrap::XmlNode& parent, const char* name, const char* objectName,
                                     const char* typeName) {
  XmlWrap::XmlNode element = parent.addElement(name);
  element.addElement("name", objectName);
  element.addElement("type", typeName);
  return element;
}

// The explicit null child tells "no object" apart from a reference whose object cannot be found,
// which the unpacker warns about.
XmlWrap::XmlNode addNullReferenceElement(XmlWrap::XmlNode& parent, const char* name) {
  XmlWrap::XmlNode element = parent.addElement(name);
  element.addElement("null");
  return element;
}

// False only for a null reference, and the children after the null are not read. A missing name or
// type still gives true and leaves that string as the caller passed it, so the lookup that follows
// has to deal with it.
bool readReferenceElement(const XmlWrap::XmlNode& element, Utils::String& objectName, Utils::String& typeName) {
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    if (child.hasName("null")) return false;
    if (child.hasName("name")) child.getElement(objectName);
    if (child.hasName("type")) child.getElement(typeName);
  }
  return true;
}

// A value that is not in the table adds no element and returns an invalid node. If a value is
// listed twice, its first word is the one written.
XmlWrap::XmlNode addWord(XmlWrap::XmlNode& parent, const char* name, unsigned int value, const JmlWord* words,
                         unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) {
    if (words[i].value == value) return parent.addElement(name, words[i].word);
  }
  return XmlWrap::XmlNode();
}

// On failure, whether the text is unreadable or not in the table, value is left untouched, so the
// caller's default survives. The comparison is of the whole text.
bool readWord(const XmlWrap::XmlNode& element, const JmlWord* words, unsigned int count, unsigned int& value) {
  Utils::String text;
  if (!element.getElement(text)) return false;
  for (unsigned int i = 0; i < count; ++i) {
    if (text == words[i].word) {
      value = words[i].value;
      return true;
    }
  }
  return false;
}

bool differs(float current, float read) { return apart(current, read); }

bool differs(const Maths::Vec2f& current, const Maths::Vec2f& read) {
  return apart(current.x, read.x) || apart(current.y, read.y);
}

bool differs(const Maths::Vec3f& current, const Maths::Vec3f& read) {
  return apart(current.x, read.x) || apart(current.y, read.y) || apart(current.z, read.z);
}

// Here the type's own tolerance comparison decides, with the same tolerance as the component tests
// above.
bool differs(const Maths::Vec4<float>& current, const Maths::Vec4<float>& read) {
  return !current.equal(read, kJmlTolerance);
}

bool differs(const Maths::Quat4f& current, const Maths::Quat4f& read) { return !current.equal(read, kJmlTolerance); }

// One edge beyond the tolerance is enough for the boxes to differ.
bool differs(const Maths::Box2<float>& current, const Maths::Box2<float>& read) {
  return apart(current.x0, read.x0) || apart(current.y0, read.y0) || apart(current.x1, read.x1) ||
         apart(current.y1, read.y1);
}

bool differs(const Maths::Box3f& current, const Maths::Box3f& read) { return !current.equal(read, kJmlTolerance); }

}  // namespace JServerHelpers
