// Elements of an XML document as small value handles: an XmlNode reads and writes its attributes and child
// elements as text, numbers ("%f" with six decimals, "%u", "%d", in the C locale), booleans ("true" and
// "false") and base64 bytes; an XmlNodeIterator visits the child nodes of a node in document order, text and
// comment nodes included. Copies share the node. Every operation on an invalid node does nothing. A node is
// one of a libxml2 tree or one of the layer's own drafts, which a packer writes its document into.
#pragma once

#include "jserverhelpers/export.h"
#include "jutils/string.h"

struct _xmlNode;

namespace XmlWrap {

class XmlDocument;
struct XmlDraftNode;

class JSERVERHELPERS_API XmlNode {
 public:
  XmlNode() : node_(nullptr), document_(nullptr), draft_(nullptr) {}
  XmlNode(XmlDocument* document, _xmlNode* node) : node_(node), document_(document), draft_(nullptr) {}
  XmlNode(XmlDocument* document, XmlDraftNode* node) : node_(nullptr), document_(document), draft_(node) {}

  bool valid() const { return node_ != nullptr || draft_ != nullptr; }
  // The document through which the node was reached.
  XmlDocument* document() const { return document_; }
  // The libxml2 node, for the layer's own use; null for a node of a draft.
  _xmlNode* xmlNode() const { return node_; }
  // The draft's node, for the layer's own use; null for a node of a libxml2 tree.
  XmlDraftNode* draftNode() const { return draft_; }

  // "text" for a text node, "comment" for a comment.
  Utils::String getName() const;
  // Whether the node's name is that one, compared in place.
  bool hasName(const char* name) const;

  // False, leaving the value alone, when the attribute is absent. A number that does not parse leaves the
  // value alone too; a bool is true only for exactly "true".
  bool getAttr(const char* name, Utils::String& value) const;
  bool getAttr(const char* name, float& value) const;
  bool getAttr(const char* name, unsigned int& value) const;
  bool getAttr(const char* name, int& value) const;
  bool getAttr(const char* name, bool& value) const;

  // The text content of this element, read as getAttr reads an attribute.
  bool getElement(Utils::String& value) const;
  bool getElement(float& value) const;
  bool getElement(unsigned int& value) const;
  bool getElement(int& value) const;
  bool getElement(bool& value) const;
  // The content decoded from base64 into a buffer that the caller frees with delete[]. False for a node
  // without content or text that is not base64; empty text gives true, no buffer and size 0.
  bool getElement(unsigned char** bytes, unsigned int& size) const;

  // Sets the attribute, replacing one of that name; the text is escaped as XML needs.
  void addAttr(const char* name, const char* value);
  void addAttr(const char* name, unsigned int value);
  void addAttr(const char* name, int value);
  void addAttr(const char* name, float value);
  void addAttr(const char* name, bool value);

  // Appends a child element, empty or holding the value as text (escaped as XML needs), and returns it.
  XmlNode addElement(const char* name);
  XmlNode addElement(const char* name, const char* value);
  XmlNode addElement(const char* name, float value);
  XmlNode addElement(const char* name, unsigned int value);
  XmlNode addElement(const char* name, int value);
  XmlNode addElement(const char* name, bool value);
  // The bytes as base64 text in lines of 76 characters.
  XmlNode addElement(const char* name, const unsigned char* bytes, unsigned int count);

  // The first child node of that name in document order; an invalid node when there is none.
  XmlNode findChildElement(const char* name) const;

 private:
  // The attribute's text, or false when it is absent.
  bool attribute(const char* name, Utils::String& text) const;
  bool content(Utils::String& text) const;
  XmlNode appendText(const char* name, const char* text);
  // As appendText, the text kept once in the document's dictionary: numbers repeat throughout a mesh.
  XmlNode appendShared(const char* name, const char* text);

  _xmlNode* node_;
  XmlDocument* document_;
  XmlDraftNode* draft_;
};

class JSERVERHELPERS_API XmlNodeIterator {
 public:
  explicit XmlNodeIterator(const XmlNode& parent);

  // An invalid node after the last child.
  XmlNode current() const { return current_; }
  void next();
  void reset();

 private:
  XmlNode parent_;
  XmlNode current_;
};

}  // namespace XmlWrap
