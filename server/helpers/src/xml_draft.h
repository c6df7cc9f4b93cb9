// An element tree of the layer's own for a document that is written out and not kept: its nodes lie in
// large blocks of memory that are emptied all at once and used again, so that adding an element costs a few
// bytes rather than libxml2's nodes and allocations. XmlNode handles reach it as they reach libxml2 trees;
// SettledElements writes it as libxml2's indented save would write the same tree.
#pragma once

#include <stddef.h>

#include <vector>

#include "jserverhelpers/export.h"
#include "jserverhelpers/xml_node.h"
#include "jutils/string.h"

namespace XmlWrap {

class XmlDraft;

struct XmlDraftAttribute {
  XmlDraftAttribute* next;
  const char* name;
  const char* value;
  size_t valueLength;
};

// An element, or a text (no name). Text is only ever given to an element as it is made, so that it comes
// before the element's child elements.
struct XmlDraftNode {
  XmlDraft* draft;
  XmlDraftNode* parent;
  XmlDraftNode* next;
  XmlDraftNode* children;
  XmlDraftNode* last;
  XmlDraftAttribute* attributes;
  const char* name;
  size_t nameLength;
  const char* content;
  size_t length;
  // An element whose text or attributes hold characters that the save escapes, or any element above one:
  // libxml2 then writes it.
  bool escaped;
  // A text in a buffer of its own, which the draft frees unless it was given away.
  bool adopted;

  bool isText() const { return name == nullptr; }
  bool holdsText() const { return children && children->isText(); }
};

// Visible outside the library for its tests.
class JSERVERHELPERS_API XmlDraft {
 public:
  // Handles to the nodes name that document as the one they were reached through; the draft's root has the
  // name of the document's root.
  explicit XmlDraft(XmlDocument* document);
  ~XmlDraft();
  XmlDraft(const XmlDraft&) = delete;
  XmlDraft& operator=(const XmlDraft&) = delete;

  // The element that stands for the document's root: its children are the draft's content; it takes no
  // attributes.
  XmlNode root() { return XmlNode(document_, &root_); }
  const XmlDraftNode& rootNode() const { return root_; }

  // A child element with a copy of the text, if any, or null when memory ran out.
  XmlDraftNode* addElement(XmlDraftNode* parent, const char* name, const char* text, size_t length);
  // As addElement, the element's text being a buffer of `new char[]` that the draft takes over.
  XmlDraftNode* addElementAdopting(XmlDraftNode* parent, const char* name, char* text, size_t length);
  // Sets the attribute, replacing one of that name where it stands.
  void setAttribute(XmlDraftNode* element, const char* name, const char* value);
  // The text is now someone else's: the draft no longer frees it.
  static void giveAway(XmlDraftNode* text) { text->adopted = false; }
  // Removes every child of the root; the memory is kept for the next elements.
  void clear();

 private:
  struct Block {
    char* bytes;
    size_t size;
  };
  static constexpr size_t kBlockSize = 1 << 20;

  void* allocate(size_t size) {
    size = (size + 7) & ~static_cast<size_t>(7);
    if (size > left_) return allocateInNewBlock(size);
    void* bytes = cursor_;
    cursor_ += size;
    left_ -= size;
    return bytes;
  }
  void* allocateInNewBlock(size_t size);
  const char* copy(const char* text, size_t length);
  XmlDraftNode* newNode(XmlDraftNode* parent, const char* name, size_t nameLength);
  XmlDraftNode* addText(XmlDraftNode* element, const char* text, size_t length, bool adopted);
  static void markEscaped(XmlDraftNode* node);

  XmlDocument* document_;
  Utils::String rootName_;
  XmlDraftNode root_;
  // Blocks of kBlockSize, kept from one clear to the next, and larger ones for single requests, freed by it.
  std::vector<Block> blocks_;
  std::vector<Block> large_;
  size_t current_ = 0;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  std::vector<XmlDraftNode*> adopted_;
};

// Text that libxml2's indented save writes as it is: printable ASCII but for the characters that it
// escapes, and in element content line feeds and tabs too.
bool writtenAsIs(const char* text, size_t length, bool inAttribute);

}  // namespace XmlWrap
