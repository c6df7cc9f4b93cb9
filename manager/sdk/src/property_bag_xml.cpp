/*
 * Stores a property bag as XML and reads it back. Each entry becomes a Property element with an
 * Attribute child, whose text is the key and whose type tells text from nested bag, and a Value
 * child with the content. Both functions call themselves for nested bags.
 */
#include "jemanager/property_bag_xml.h"

#include "jserverhelpers/xml_node.h"
#include "xml_support.h"

namespace JEditor {

namespace {

const char kProperty[] = "Property";
const char kAttribute[] = "Attribute";
const char kValue[] = "Value";
const char kType[] = "type";
const char kString[] = "String";
const char kPropBag[] = "PropBag";

}  // namespace

void writePropertyBag(XmlWrap::XmlNode& parent, const Utils::Ref<PropertyBag>& bag) {
  if (!bag) return;
  for (Utils::Ref<PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    XmlWrap::XmlNode property = parent.addElement(kProperty);
    XmlWrap::XmlNode attribute = property.addElement(kAttribute, xmlText(entry->key()).constData());
    if (entry->item()->isBag()) {
      // An empty nested bag leaves an empty Value; the type attribute is what makes it come back
      // as a bag and not as empty text.
      XmlWrap::XmlNode value = property.addElement(kValue);
      attribute.addAttr(kType, kPropBag);
      writePropertyBag(value, entry->bag());
    } else {
      property.addElement(kValue, xmlText(entry->stringValue()).constData());
      attribute.addAttr(kType, kString);
    }
  }
}

Utils::Ref<PropertyBag> readPropertyBag(const XmlWrap::XmlNode& parent) {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  for (XmlWrap::XmlNodeIterator children(parent); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode property = children.current();
    if (!isElement(property, kProperty)) continue;
    const XmlWrap::XmlNode attribute = firstChildElement(property, kAttribute);
    const XmlWrap::XmlNode value = firstChildElement(property, kValue);
    // A Property lacking either child is skipped and the rest are still read.
    if (!attribute.valid() || !value.valid()) continue;
    Utils::String key;
    attribute.getElement(key);
    // The starting type, for an Attribute that has none.
    Utils::String type(kString);
    attribute.getAttr(kType, type);
    if (type == kString) {
      Utils::String text;
      value.getElement(text);
      bag->setString(key, text);
    } else {
      // Any type other than String is read as a bag.
      bag->setBag(key, readPropertyBag(value));
    }
  }
  return bag;
}

}  // namespace JEditor
