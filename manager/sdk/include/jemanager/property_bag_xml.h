// Property bags in XML documents, as project files and settings files hold them: one "Property" element per
// entry in key order, holding an "Attribute" with the key as text and a "type" of "String" or "PropBag", then
// a "Value" with the text, or with the nested bag's Property elements. Texts are UTF-8.
#pragma once

#include "jemanager/export.h"
#include "jemanager/property_bag.h"

namespace XmlWrap {
class XmlNode;
}  // namespace XmlWrap

namespace JEditor {

// Appends the bag's Property elements to `parent`; an empty reference writes nothing.
JEMANAGER_API void writePropertyBag(XmlWrap::XmlNode& parent, const Utils::Ref<PropertyBag>& bag);
// A new bag of the Property elements among `parent`'s children. An Attribute without "type" is text, any
// type but "String" a nested bag read from the Value's children; a Property lacking its Attribute or its
// Value is skipped, and so are children of other names.
JEMANAGER_API Utils::Ref<PropertyBag> readPropertyBag(const XmlWrap::XmlNode& parent);

}  // namespace JEditor
