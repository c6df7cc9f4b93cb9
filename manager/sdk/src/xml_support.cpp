/*
 * Looks up child elements by name and prepares text for XML by dropping the characters it cannot
 * hold.
 */
#include "xml_support.h"

#include <libxml/tree.h>

#include "log_category.h"

namespace JEditor {

namespace {

bool xmlCanHold(QChar c) {
  const char16_t code = c.unicode();
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  // Surrogate halves pass, so a character beyond U+FFFF, held as two units, stays whole.
  return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

bool isElement(const XmlWrap::XmlNode& node, const char* name) {
  return node.valid() && node.xmlNode()->type == XML_ELEMENT_NODE && node.hasName(name);
}

XmlWrap::XmlNode firstChildElement(const XmlWrap::XmlNode& parent, const char* name) {
  for (XmlWrap::XmlNodeIterator children(parent); children.current().valid(); children.next()) {
    if (isElement(children.current(), name)) return children.current();
  }
  return XmlWrap::XmlNode();
}

QByteArray xmlText(const QString& text) {
  QString held;
  held.reserve(text.size());
  for (QChar c : text) {
    if (xmlCanHold(c)) held.append(c);
  }
  const QByteArray utf8 = held.toUtf8();
  // Characters are only ever dropped, so a shorter result means a loss: three units with one
  // control among them leave two. The warning shows the text as kept.
  if (held.size() != text.size()) {
    JEMANAGER_WARNING("Characters that XML cannot hold were left out of '%s'", utf8.constData());
  }
  return utf8;
}

}  // namespace JEditor
