// The value forms of JML beyond the numbers, texts and bytes of an element: vectors and quaternions as "x",
// "y", "z", "w" children, colour words as "red", "green", "blue", "alpha" children, boxes as "min" and "max"
// children, references as "name" and "type" children or one "null" child, and enumerations as words of a
// list; and the update rule, by which a value read is applied only when it differs from the object's.
#pragma once

#include "jmaths/box.h"
#include "jmaths/color.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"

namespace JServerHelpers {

// Geometric values closer than this are the same.
constexpr float kJmlTolerance = 0.001f;

// Each writes a child element of that name under the parent and returns it.
JSERVERHELPERS_API XmlWrap::XmlNode addVec2(XmlWrap::XmlNode& parent, const char* name, const Maths::Vec2f& value);
JSERVERHELPERS_API XmlWrap::XmlNode addVec3(XmlWrap::XmlNode& parent, const char* name, const Maths::Vec3f& value);
JSERVERHELPERS_API XmlWrap::XmlNode addVec4(XmlWrap::XmlNode& parent, const char* name,
                                            const Maths::Vec4<float>& value);
JSERVERHELPERS_API XmlWrap::XmlNode addQuat(XmlWrap::XmlNode& parent, const char* name, const Maths::Quat4f& value);
JSERVERHELPERS_API XmlWrap::XmlNode addColour(XmlWrap::XmlNode& parent, const char* name, Maths::Color4b value);
JSERVERHELPERS_API XmlWrap::XmlNode addBox2(XmlWrap::XmlNode& parent, const char* name,
                                            const Maths::Box2<float>& value);
JSERVERHELPERS_API XmlWrap::XmlNode addBox3(XmlWrap::XmlNode& parent, const char* name, const Maths::Box3f& value);

// Each component is read from its child when the child is present and left as it is otherwise.
JSERVERHELPERS_API void readVec2(const XmlWrap::XmlNode& element, Maths::Vec2f& value);
JSERVERHELPERS_API void readVec3(const XmlWrap::XmlNode& element, Maths::Vec3f& value);
JSERVERHELPERS_API void readVec4(const XmlWrap::XmlNode& element, Maths::Vec4<float>& value);
JSERVERHELPERS_API void readQuat(const XmlWrap::XmlNode& element, Maths::Quat4f& value);
JSERVERHELPERS_API void readBox2(const XmlWrap::XmlNode& element, Maths::Box2<float>& value);
JSERVERHELPERS_API void readBox3(const XmlWrap::XmlNode& element, Maths::Box3f& value);
// Starts from the word 0: a missing channel reads as 0; each channel keeps the low byte of what was read.
JSERVERHELPERS_API Maths::Color4b readColour(const XmlWrap::XmlNode& element);

// A reference element naming an object by its name and type name.
JSERVERHELPERS_API XmlWrap::XmlNode addReferenceElement(XmlWrap::XmlNode& parent, const char* name,
                                                        const char* objectName, const char* typeName);
// A reference element holding one empty "null" child: no object.
JSERVERHELPERS_API XmlWrap::XmlNode addNullReferenceElement(XmlWrap::XmlNode& parent, const char* name);
// Reads the "name" and "type" texts in document order; false as soon as a "null" child comes, whatever
// follows it.
JSERVERHELPERS_API bool readReferenceElement(const XmlWrap::XmlNode& element, Utils::String& objectName,
                                             Utils::String& typeName);

// One word of an enumeration's list and the value it stands for.
struct JmlWord {
  const char* word;
  unsigned int value;
};

// Writes the value's word; a value outside the list writes nothing and gives an invalid node.
JSERVERHELPERS_API XmlWrap::XmlNode addWord(XmlWrap::XmlNode& parent, const char* name, unsigned int value,
                                            const JmlWord* words, unsigned int count);
// The value of the element's word, compared exactly; false, leaving the value alone, for a word outside the
// list or an element without text.
JSERVERHELPERS_API bool readWord(const XmlWrap::XmlNode& element, const JmlWord* words, unsigned int count,
                                 unsigned int& value);

// The update rule. Floats, and each component of 2- and 3-component vectors and 2-D boxes, differ when they
// are more than kJmlTolerance apart; 4-component vectors, quaternions and 3-D boxes when the maths library's
// `equal` says they are not equal within kJmlTolerance. Words, integers, booleans and texts differ when not
// equal, references when the handles name different objects.
JSERVERHELPERS_API bool differs(float current, float read);
JSERVERHELPERS_API bool differs(const Maths::Vec2f& current, const Maths::Vec2f& read);
JSERVERHELPERS_API bool differs(const Maths::Vec3f& current, const Maths::Vec3f& read);
JSERVERHELPERS_API bool differs(const Maths::Vec4<float>& current, const Maths::Vec4<float>& read);
JSERVERHELPERS_API bool differs(const Maths::Quat4f& current, const Maths::Quat4f& read);
JSERVERHELPERS_API bool differs(const Maths::Box2<float>& current, const Maths::Box2<float>& read);
JSERVERHELPERS_API bool differs(const Maths::Box3f& current, const Maths::Box3f& read);

}  // namespace JServerHelpers
