/*
 * Builds a tree of elements, texts and attributes in memory taken from reusable blocks, so that
 * nodes are never freed one by one. Strings are copied into the same memory, except for adopted
 * texts, whose arrays the draft takes over and lists. While the tree grows, elements holding
 * something that needs escaping are marked together with their ancestors. Clearing drops the whole
 * tree at once and keeps the ordinary blocks for the next one.
 */
#include "xml_draft.h"

#include <string.h>

#include <new>

#include "jserverhelpers/xml_document.h"

namespace XmlWrap {

bool writtenAsIs(const char* text, size_t length, bool inAttribute) {
  for (const char* c = text; c < text + length; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    const bool printable = byte >= 0x20 && byte < 0x7f && byte != '<' && byte != '>' && byte != '&';
    // Printable characters pass, except a double quote in an attribute; of the others only newline
    // and tab pass, and only in text. So a tab between two letters gives true for text and false
    // for an attribute, while a carriage return or a byte from 0x7f up gives false for both.
    if (printable ? inAttribute && byte == '"' : inAttribute || (byte != '\n' && byte != '\t')) return false;
  }
  return true;
}

XmlDraft::XmlDraft(XmlDocument* document)
    : document_(document), rootName_(document ? document->docRoot().getName() : Utils::String()), root_() {
  root_.draft = this;
  // The name points into `rootName_`, which must stay unchanged as long as the root is used.
  root_.name = rootName_;
  root_.nameLength = strlen(rootName_);
}

XmlDraft::~XmlDraft() {
  clear();
  for (const Block& block : blocks_) delete[] block.bytes;
}

void* XmlDraft::allocateInNewBlock(size_t size) {
  // A request above a quarter of a block gets its own array and leaves the cursor alone, so the
  // rest of the current block stays usable for small requests.
  if (size > kBlockSize / 4) {
    char* bytes = new (std::nothrow) char[size];
    if (!bytes) return nullptr;
    try {
      large_.push_back(Block{bytes, size});
    } catch (const std::bad_alloc&) {
      delete[] bytes;
      return nullptr;
    }
    return bytes;
  }
  // Blocks kept by clear() are used again before a new one is allocated.
  if (!blocks_.empty() && current_ + 1 < blocks_.size()) {
    ++current_;
  } else {
    char* bytes = new (std::nothrow) char[kBlockSize];
    if (!bytes) return nullptr;
    try {
      blocks_.push_back(Block{bytes, kBlockSize});
    } catch (const std::bad_alloc&) {
      delete[] bytes;
      return nullptr;
    }
    current_ = blocks_.size() - 1;
  }
  cursor_ = blocks_[current_].bytes + size;
  left_ = kBlockSize - size;
  return blocks_[current_].bytes;
}

const char* XmlDraft::copy(const char* text, size_t length) {
  char* bytes = static_cast<char*>(allocate(length + 1));
  if (!bytes) return nullptr;
  memcpy(bytes, text, length);
  bytes[length] = 0;
  return bytes;
}

XmlDraftNode* XmlDraft::newNode(XmlDraftNode* parent, const char* name, size_t nameLength) {
  auto* node = static_cast<XmlDraftNode*>(allocate(sizeof(XmlDraftNode)));
  if (!node) return nullptr;
  *node = XmlDraftNode();
  node->draft = this;
  node->parent = parent;
  node->name = name;
  node->nameLength = nameLength;
  // The pointer to the last child makes appending cost the same however many children there are,
  // and keeps document order.
  if (parent->last) {
    parent->last->next = node;
  } else {
    parent->children = node;
  }
  parent->last = node;
  return node;
}

void XmlDraft::markEscaped(XmlDraftNode* node) {
  // The walk can stop at the first marked node because marking always continues to the top, so the
  // ancestors of a marked node are marked too.
  for (; node && !node->escaped; node = node->parent) node->escaped = true;
}

XmlDraftNode* XmlDraft::addText(XmlDraftNode* element, const char* text, size_t length, bool adopted) {
  XmlDraftNode* node = newNode(element, nullptr, 0);
  if (!node) return nullptr;
  node->content = text;
  node->length = length;
  node->adopted = adopted;
  if (adopted) adopted_.push_back(node);
  if (!writtenAsIs(text, length, false)) markEscaped(element);
  return node;
}

XmlDraftNode* XmlDraft::addElement(XmlDraftNode* parent, const char* name, const char* text, size_t length) {
  if (!parent || parent->isText() || !name) return nullptr;
  const size_t nameLength = strlen(name);
  const char* nameCopy = copy(name, nameLength);
  XmlDraftNode* element = nameCopy ? newNode(parent, nameCopy, nameLength) : nullptr;
  if (!element || !text) return element;
  const char* textCopy = copy(text, length);
  // If the text cannot be copied, the element is still returned, without text.
  if (textCopy) addText(element, textCopy, length, false);
  return element;
}

XmlDraftNode* XmlDraft::addElementAdopting(XmlDraftNode* parent, const char* name, char* text, size_t length) {
  XmlDraftNode* element = addElement(parent, name, nullptr, 0);
  XmlDraftNode* node = nullptr;
  if (element) {
    try {
      // Room is reserved first so that the push_back in addText() cannot throw once the node holds
      // the text; otherwise the array would be freed below while the tree still pointed to it.
      adopted_.reserve(adopted_.size() + 1);
      node = addText(element, text, length, true);
    } catch (const std::bad_alloc&) {
    }
  }
  // The array belongs to the draft from the call on: it is freed here if no node took it, even for
  // a refused parent, and otherwise by clear().
  if (!node) delete[] text;
  return element;
}

void XmlDraft::setAttribute(XmlDraftNode* element, const char* name, const char* value) {
  if (!element || element == &root_ || element->isText() || !name) return;
  if (!value) value = "";
  const size_t valueLength = strlen(value);
  const char* valueCopy = copy(value, valueLength);
  if (!valueCopy) return;
  // The mark remains even if a plain value later replaces this one.
  if (!writtenAsIs(value, valueLength, true)) markEscaped(element);
  XmlDraftAttribute** link = &element->attributes;
  // `link` is the address of the pointer to be followed, so a new attribute can be hung at the end
  // without a special case for an empty list. A repeated name gets the new value in its old place.
  for (; *link; link = &(*link)->next) {
    if (strcmp((*link)->name, name) == 0) {
      (*link)->value = valueCopy;
      (*link)->valueLength = valueLength;
      return;
    }
  }
  const char* nameCopy = copy(name, strlen(name));
  auto* attribute = static_cast<XmlDraftAttribute*>(nameCopy ? allocate(sizeof(XmlDraftAttribute)) : nullptr);
  if (!attribute) return;
  *attribute = XmlDraftAttribute{nullptr, nameCopy, valueCopy, valueLength};
  *link = attribute;
}

void XmlDraft::clear() {
  // The adopted arrays must be freed first, since the nodes that point to them live in the memory
  // released or reused below.
  for (XmlDraftNode* node : adopted_) {
    if (node->adopted) delete[] node->content;
  }
  adopted_.clear();
  for (const Block& block : large_) delete[] block.bytes;
  large_.clear();
  root_.children = root_.last = nullptr;
  root_.escaped = false;
  current_ = 0;
  cursor_ = blocks_.empty() ? nullptr : blocks_[0].bytes;
  left_ = blocks_.empty() ? 0 : kBlockSize;
}

}  // namespace XmlWrap
