#include "jserverhelpers/xml_node.h"

#include <libxml/tree.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <type_traits>

#include "base64.h"
#include "jutils/c_locale.h"
#include "xml_bytes_element.h"
#include "xml_draft.h"

namespace XmlWrap {

namespace {

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Takes over text that libxml2 allocated.
bool takeText(xmlChar* allocated, Utils::String& text) {
  if (!allocated) return false;
  text = reinterpret_cast<const char*>(allocated);
  xmlFree(allocated);
  return true;
}

template <class T>
void scan(const char* text, const char* format, T& value) {
  const Utils::CLocaleScope cLocale;
  T scanned;
  if (sscanf(text, format, &scanned) == 1) value = scanned;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits that start at `text`.
const char* digitsEnd(const char* text) {
  while (isDigit(*text)) ++text;
  return text;
}

// The text as written, a sign where the number may have one and up to nine digits, reads without the C
// library: the value is the one sscanf finds, and any other text is left to sscanf.
template <class T>
bool scanShortInteger(const char* text, T& value) {
  const bool negative = std::is_signed<T>::value && *text == '-';
  const char* first = text + negative;
  const char* last = digitsEnd(first);
  if (last == first || last - first > 9) return false;
  T magnitude = 0;
  for (const char* digit = first; digit < last; ++digit) magnitude = magnitude * 10 + (*digit - '0');
  value = negative ? -magnitude : magnitude;
  return true;
}

void scanNumber(const char* text, unsigned int& value) {
  if (!scanShortInteger(text, value)) scan(text, "%u", value);
}

void scanNumber(const char* text, int& value) {
  if (!scanShortInteger(text, value)) scan(text, "%d", value);
}

// A decimal number as "%f" writes it, the whole text, reads through from_chars, which rounds as strtof does;
// any other text is left to sscanf.
void scanNumber(const char* text, float& value) {
  const char* first = text + (*text == '-');
  const char* last = digitsEnd(first);
  if (last != first && *last == '.') last = digitsEnd(last + 1);
  if (last != first && *last == 0 && last[-1] != '.') {
    float read = 0;
    const std::from_chars_result end = std::from_chars(text, last, read);
    if (end.ec == std::errc() && end.ptr == last) {
      value = read;
      return;
    }
  }
  scan(text, "%f", value);
}

bool scanBool(const char* text) { return strcmp(text, "true") == 0; }

// Large enough for "%f" of the largest float.
struct NumberText {
  char text[64];
};

// An integer as "%u" or "%d" writes it: to_chars writes the C locale's form whatever the thread's locale.
template <class T>
NumberText print(T value) {
  NumberText number;
  *std::to_chars(number.text, number.text + sizeof number.text - 1, value).ptr = 0;
  return number;
}

// A float as "%f" writes it, with six decimals.
NumberText print(float value) {
  NumberText number;
  const std::to_chars_result end = std::to_chars(number.text, number.text + sizeof number.text - 1,
                                                 static_cast<double>(value), std::chars_format::fixed, 6);
  *end.ptr = 0;
  return number;
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// Hands the element's text to the reader: straight from its one text node, as elements that hold a value
// have it, or else from the copy that libxml2 puts together. False when there is no text.
template <class Read>
bool withTreeContent(const ::xmlNode* node, Read read) {
  if (!node) return false;
  const ::xmlNode* child = node->children;
  if (child && !child->next && child->type == XML_TEXT_NODE && child->content) {
    read(reinterpret_cast<const char*>(child->content));
    return true;
  }
  xmlChar* copy = xmlNodeGetContent(node);
  if (!copy) return false;
  read(reinterpret_cast<const char*>(copy));
  xmlFree(copy);
  return true;
}

// The texts under the element in document order, as libxml2 gathers an element's content.
std::string gatheredText(const XmlDraftNode* element) {
  std::string text;
  const XmlDraftNode* node = element->children;
  while (node) {
    if (node->isText()) text.append(node->content, node->length);
    if (node->children) {
      node = node->children;
      continue;
    }
    while (node != element && !node->next) node = node->parent;
    node = node == element ? nullptr : node->next;
  }
  return text;
}

// As withTreeContent, for a node of a draft: a text is its own content.
template <class Read>
bool withDraftContent(const XmlDraftNode* node, Read read) {
  const XmlDraftNode* child = node->children;
  if (node->isText() || (child && !child->next && child->isText())) {
    read((node->isText() ? node : child)->content);
    return true;
  }
  read(gatheredText(node).c_str());
  return true;
}

template <class Read>
bool withContent(const XmlNode& node, Read read) {
  if (node.draftNode()) return withDraftContent(node.draftNode(), read);
  return withTreeContent(node.xmlNode(), read);
}

const char* nameOf(const XmlDraftNode* node) { return node->isText() ? "text" : node->name; }

// Frees text given to the tree that no node took over.
void release(const xmlDoc* doc, xmlChar* text) {
  if (!doc || !doc->dict || xmlDictOwns(doc->dict, text) != 1) xmlFree(text);
}

// Appends an element whose text node takes over the content, as libxml2's parser hands over the texts it
// reads: a text of the document's dictionary (left to the dictionary) or a buffer from xmlMalloc (freed with
// the node).
xmlNode* appendAdopting(xmlNode* parent, const char* name, xmlChar* content) {
  xmlNode* element = xmlNewTextChild(parent, nullptr, xml(name), nullptr);
  xmlNode* text = element ? xmlNewDocText(parent->doc, nullptr) : nullptr;
  if (!text) {
    release(parent->doc, content);
    return element;
  }
  text->content = content;
  xmlAddChild(element, text);
  return element;
}

// An element holding base64 text of that length, which `encode` writes with its closing nul into a buffer
// that the element takes over; no element when memory runs out or `encode` fails.
template <class Encode>
XmlNode addEncoded(XmlNode& parent, const char* name, size_t length, Encode encode) {
  if (XmlDraftNode* draft = parent.draftNode()) {
    char* text = new (std::nothrow) char[length + 1];
    if (!text) return XmlNode();
    if (!encode(text)) {
      delete[] text;
      return XmlNode();
    }
    return XmlNode(parent.document(), draft->draft->addElementAdopting(draft, name, text, length));
  }
  if (!parent.xmlNode()) return XmlNode();
  auto* text = static_cast<xmlChar*>(xmlMalloc(length + 1));
  if (!text) return XmlNode();
  if (!encode(reinterpret_cast<char*>(text))) {
    xmlFree(text);
    return XmlNode();
  }
  return XmlNode(parent.document(), appendAdopting(parent.xmlNode(), name, text));
}

}  // namespace

Utils::String XmlNode::getName() const {
  if (draft_) return Utils::String(nameOf(draft_));
  return node_ && node_->name ? Utils::String(reinterpret_cast<const char*>(node_->name)) : Utils::String();
}

bool XmlNode::hasName(const char* name) const {
  if (draft_) return strcmp(nameOf(draft_), name) == 0;
  return node_ && node_->name && strcmp(reinterpret_cast<const char*>(node_->name), name) == 0;
}

bool XmlNode::attribute(const char* name, Utils::String& text) const {
  if (draft_) {
    for (const XmlDraftAttribute* attribute = draft_->attributes; attribute && name; attribute = attribute->next) {
      if (strcmp(attribute->name, name) != 0) continue;
      text = attribute->value;
      return true;
    }
    return false;
  }
  return node_ && takeText(xmlGetProp(node_, xml(name)), text);
}

bool XmlNode::content(Utils::String& text) const {
  return withContent(*this, [&](const char* content) { text = content; });
}

bool XmlNode::getAttr(const char* name, Utils::String& value) const { return attribute(name, value); }

bool XmlNode::getAttr(const char* name, float& value) const {
  Utils::String text;
  if (!attribute(name, text)) return false;
  scanNumber(text, value);
  return true;
}

bool XmlNode::getAttr(const char* name, unsigned int& value) const {
  Utils::String text;
  if (!attribute(name, text)) return false;
  scanNumber(text, value);
  return true;
}

bool XmlNode::getAttr(const char* name, int& value) const {
  Utils::String text;
  if (!attribute(name, text)) return false;
  scanNumber(text, value);
  return true;
}

bool XmlNode::getAttr(const char* name, bool& value) const {
  Utils::String text;
  if (!attribute(name, text)) return false;
  value = scanBool(text);
  return true;
}

bool XmlNode::getElement(Utils::String& value) const { return content(value); }

bool XmlNode::getElement(float& value) const {
  return withContent(*this, [&](const char* text) { scanNumber(text, value); });
}

bool XmlNode::getElement(unsigned int& value) const {
  return withContent(*this, [&](const char* text) { scanNumber(text, value); });
}

bool XmlNode::getElement(int& value) const {
  return withContent(*this, [&](const char* text) { scanNumber(text, value); });
}

bool XmlNode::getElement(bool& value) const {
  return withContent(*this, [&](const char* text) { value = scanBool(text); });
}

bool XmlNode::getElement(unsigned char** bytes, unsigned int& size) const {
  size = 0;
  if (bytes) *bytes = nullptr;
  if (!bytes) return false;
  bool decodedAny = false;
  withContent(*this, [&](const char* text) {
    unsigned char* decoded = nullptr;
    if (!decodeBase64(text, decoded, size)) return;
    *bytes = decoded;
    decodedAny = true;
  });
  return decodedAny;
}

void XmlNode::addAttr(const char* name, const char* value) {
  if (draft_) draft_->draft->setAttribute(draft_, name, value);
  if (node_) xmlSetProp(node_, xml(name), xml(value));
}

void XmlNode::addAttr(const char* name, unsigned int value) { addAttr(name, print(value).text); }

void XmlNode::addAttr(const char* name, int value) { addAttr(name, print(value).text); }

void XmlNode::addAttr(const char* name, float value) { addAttr(name, print(value).text); }

void XmlNode::addAttr(const char* name, bool value) { addAttr(name, boolText(value)); }

XmlNode XmlNode::appendText(const char* name, const char* text) {
  if (draft_) return XmlNode(document_, draft_->draft->addElement(draft_, name, text, text ? strlen(text) : 0));
  if (!node_) return XmlNode();
  return XmlNode(document_, xmlNewTextChild(node_, nullptr, xml(name), xml(text)));
}

XmlNode XmlNode::appendShared(const char* name, const char* text) {
  if (!node_) return appendText(name, text);
  xmlDict* dict = node_->doc ? node_->doc->dict : nullptr;
  const xmlChar* shared = dict ? xmlDictLookup(dict, xml(text), -1) : nullptr;
  if (!shared) return appendText(name, text);
  return XmlNode(document_, appendAdopting(node_, name, const_cast<xmlChar*>(shared)));
}

XmlNode XmlNode::addElement(const char* name) { return appendText(name, nullptr); }

XmlNode XmlNode::addElement(const char* name, const char* value) { return appendText(name, value); }

XmlNode XmlNode::addElement(const char* name, float value) { return appendShared(name, print(value).text); }

XmlNode XmlNode::addElement(const char* name, unsigned int value) {
  return appendShared(name, print(value).text);
}

XmlNode XmlNode::addElement(const char* name, int value) { return appendShared(name, print(value).text); }

XmlNode XmlNode::addElement(const char* name, bool value) { return appendShared(name, boolText(value)); }

XmlNode XmlNode::addElement(const char* name, const unsigned char* bytes, unsigned int count) {
  return addEncoded(*this, name, base64Length(count), [&](char* text) {
    encodeBase64(bytes, count, text);
    return true;
  });
}

XmlNode addBytesElement(XmlNode& parent, const char* name, unsigned int count, const ReadBytes& read,
                        unsigned int& filled) {
  filled = 0;
  return addEncoded(parent, name, base64Length(count), [&](char* text) {
    constexpr unsigned int kPiece = kBase64LineBytes * 16384;
    const unsigned int pieceSize = std::max(1u, std::min(kPiece, count));
    std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[pieceSize]);
    if (!piece) return false;
    *text++ = '\n';
    bool reading = true;
    for (unsigned int offset = 0, size = 0; offset < count; offset += size) {
      size = std::min(kPiece, count - offset);
      const unsigned int got = reading ? std::min(read(offset, piece.get(), size), size) : 0;
      memset(piece.get() + got, 0, size - got);
      filled += got;
      reading = reading && got == size;
      text = encodeBase64Lines(piece.get(), size, text);
    }
    *text = 0;
    return true;
  });
}
XmlNode XmlNode::findChildElement(const char* name) const {
  if (draft_ && name) {
    for (XmlDraftNode* child = draft_->children; child; child = child->next) {
      if (strcmp(nameOf(child), name) == 0) return XmlNode(document_, child);
    }
  }
  if (!node_ || !name) return XmlNode();
  for (::xmlNode* child = node_->children; child; child = child->next) {
    const XmlNode node(document_, child);
    if (node.hasName(name)) return node;
  }
  return XmlNode();
}

XmlNodeIterator::XmlNodeIterator(const XmlNode& parent) : parent_(parent) { reset(); }

void XmlNodeIterator::next() {
  if (current_.draftNode()) {
    current_ = XmlNode(current_.document(), current_.draftNode()->next);
  } else if (current_.valid()) {
    current_ = XmlNode(current_.document(), current_.xmlNode()->next);
  }
}

void XmlNodeIterator::reset() {
  if (parent_.draftNode()) {
    current_ = XmlNode(parent_.document(), parent_.draftNode()->children);
    return;
  }
  _xmlNode* parent = parent_.xmlNode();
  current_ = XmlNode(parent_.document(), parent ? parent->children : nullptr);
}

}  // namespace XmlWrap
