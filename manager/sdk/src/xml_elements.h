// The elements among a node's children, by name: comments, texts and processing instructions never count.
#pragma once

#include "jserverhelpers/xml_node.h"

namespace JEditor {

bool isElement(const XmlWrap::XmlNode& node, const char* name);
// The first child element of that name, or an invalid node.
XmlWrap::XmlNode firstChildElement(const XmlWrap::XmlNode& parent, const char* name);

}  // namespace JEditor
