/*
 * Finds the first direct child element of a given name, in document order.
 */
#include "xml_elements.h"

#include <libxml/tree.h>

namespace JEditor {

bool isElement(const XmlWrap::XmlNode& node, const char* name) {
  // Validity comes first because the node is then dereferenced.
  return node.valid() && node.xmlNode()->type == XML_ELEMENT_NODE && node.hasName(name);
}

XmlWrap::XmlNode firstChildElement(const XmlWrap::XmlNode& parent, const char* name) {
  for (XmlWrap::XmlNodeIterator children(parent); children.current().valid(); children.next()) {
    if (isElement(children.current(), name)) return children.current();
  }
  return XmlWrap::XmlNode();
}

}  // namespace JEditor
