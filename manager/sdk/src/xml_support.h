// What the project and settings files need of XML beyond the wrapper: elements found by name among a node's
// children (comments, texts and processing instructions never count), and texts as XML 1.0 can hold them.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "jserverhelpers/xml_node.h"

namespace JEditor {

bool isElement(const XmlWrap::XmlNode& node, const char* name);
// The first child element of that name, or an invalid node.
XmlWrap::XmlNode firstChildElement(const XmlWrap::XmlNode& parent, const char* name);

// The text in UTF-8 without the characters XML 1.0 cannot hold (controls other than tab, line feed and
// carriage return, U+FFFE and U+FFFF): written as they are, they would make the file unreadable. A warning
// names a text that lost characters.
QByteArray xmlText(const QString& text);

}  // namespace JEditor
