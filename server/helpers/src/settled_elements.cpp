#include "settled_elements.h"

#include <errno.h>
#include <limits.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>

#include "replacing_write.h"
#include "xml_draft.h"

namespace XmlWrap {

namespace {

// The root's children are at the first level of indentation, each on a line of its own.
constexpr char kChildIndent[] = "  ";
constexpr char kEmptyEnd[] = "/>\n";

bool writeAll(int descriptor, const char* bytes, size_t count) {
  while (count) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

int appendToString(void* context, const char* bytes, int count) {
  if (count < 0) return -1;
  try {
    static_cast<std::string*>(context)->append(bytes, static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return count;
}

// Indented output, as the document's save writes it, for the lifetime of the scope.
class IndentedOutput {
 public:
  IndentedOutput() : previous_(xmlIndentTreeOutput) { xmlIndentTreeOutput = 1; }
  ~IndentedOutput() { xmlIndentTreeOutput = previous_; }
  IndentedOutput(const IndentedOutput&) = delete;
  IndentedOutput& operator=(const IndentedOutput&) = delete;

 private:
  int previous_;
};

// The save's indentation: two spaces a level, thirty levels at most.
constexpr size_t kIndentSize = 2;
// Texts of a quarter of a megabyte and more (base64 bytes) are taken over rather than copied.
constexpr size_t kTakenLength = 256 << 10;
constexpr int kIndentLevels = 30;
constexpr char kSpaces[] = "                                                            ";
static_assert(sizeof kSpaces - 1 == kIndentSize * kIndentLevels, "one indentation of the deepest level");

// An element of the root, its indentation and its line's end included, written as libxml2's indented save
// of the whole document writes it, for elements that hold nothing that the save escapes.
class DraftWriter {
 public:
  // With `taken`, long texts that the draft adopted are taken into the text where they stand, and their
  // nodes listed there.
  DraftWriter(SettledElements::Text& text, std::vector<XmlDraftNode*>* taken) : text_(text), taken_(taken) {}

  // False when memory ran out.
  bool write(XmlDraftNode* top) {
    put(kChildIndent, sizeof kChildIndent - 1);
    XmlDraftNode* node = top;
    while (true) {
      if (node->isText()) {
        putText(node);
      } else {
        startElement(node, node == top);
        if (node->children) {
          node = node->children;
          continue;
        }
      }
      // Up to the next node: the line ends after each child of an indented element, and each element left
      // is closed.
      while (true) {
        if (node == top) {
          put("\n", 1);
          return written_;
        }
        if (indented_) put("\n", 1);
        if (node->next) {
          node = node->next;
          break;
        }
        node = node->parent;
        if (level_ > 0) --level_;
        if (indented_) indent();
        put("</", 2);
        put(node->name, node->nameLength);
        put(">", 1);
        if (node == unindented_) {
          indented_ = true;
          unindented_ = nullptr;
        }
      }
    }
  }

 private:
  // The start tag, or the empty element; an element that holds text is written without indentation inside.
  void startElement(const XmlDraftNode* element, bool first) {
    if (!first && indented_) indent();
    put("<", 1);
    put(element->name, element->nameLength);
    for (const XmlDraftAttribute* attribute = element->attributes; attribute; attribute = attribute->next) {
      put(" ", 1);
      put(attribute->name, strlen(attribute->name));
      put("=\"", 2);
      put(attribute->value, attribute->valueLength);
      put("\"", 1);
    }
    if (!element->children) {
      put("/>", 2);
      return;
    }
    if (indented_ && element->holdsText()) {
      indented_ = false;
      unindented_ = element;
    }
    if (indented_) {
      put(">\n", 2);
    } else {
      put(">", 1);
    }
    ++level_;
  }

  void putText(XmlDraftNode* node) {
    if (taken_ && node->adopted && node->length >= kTakenLength) {
      written_ = written_ && text_.take(node->content, node->length);
      if (written_) taken_->push_back(node);
      return;
    }
    put(node->content, node->length);
  }

  void indent() { put(kSpaces, kIndentSize * static_cast<size_t>(level_ < kIndentLevels ? level_ : kIndentLevels)); }
  void put(const char* bytes, size_t count) { written_ = written_ && text_.append(bytes, count); }

  SettledElements::Text& text_;
  int level_ = 1;
  bool indented_ = true;
  const XmlDraftNode* unindented_ = nullptr;
  std::vector<XmlDraftNode*>* taken_;
  bool written_ = true;
};

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The element with its attributes as a libxml2 node of the document, as the tree would have held it.
xmlNode* treeElement(xmlDoc* doc, const XmlDraftNode* element) {
  xmlNode* node = xmlNewDocNode(doc, nullptr, xml(element->name), nullptr);
  for (const XmlDraftAttribute* attribute = element->attributes; node && attribute; attribute = attribute->next) {
    if (xmlSetProp(node, xml(attribute->name), xml(attribute->value))) continue;
    xmlFreeNode(node);
    node = nullptr;
  }
  return node;
}

// The draft's element and everything under it as a libxml2 tree of the document, not linked to it; null
// when libxml2 ran out of memory.
xmlNode* treeOf(xmlDoc* doc, const XmlDraftNode* top) {
  xmlNode* made = nullptr;
  xmlNode* parent = nullptr;
  const XmlDraftNode* node = top;
  while (true) {
    xmlNode* copy = node->isText() ? xmlNewDocText(doc, xml(node->content)) : treeElement(doc, node);
    if (!copy) {
      xmlFreeNode(made);
      return nullptr;
    }
    if (parent) {
      xmlAddChild(parent, copy);
    } else {
      made = copy;
    }
    if (node->children) {
      parent = copy;
      node = node->children;
      continue;
    }
    while (node != top && !node->next) {
      node = node->parent;
      parent = parent->parent;
    }
    if (node == top) return made;
    node = node->next;
  }
}

std::string qualifiedName(const xmlNode* node) {
  std::string name;
  if (node->ns && node->ns->prefix) name = std::string(reinterpret_cast<const char*>(node->ns->prefix)) + ":";
  return name + reinterpret_cast<const char*>(node->name);
}

bool endsWith(const std::string& text, const char* end) {
  const size_t length = strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The document as its indented save writes it.
bool saveWhole(xmlDoc* doc, std::string& text) {
  xmlOutputBuffer* out = xmlOutputBufferCreateIO(appendToString, nullptr, &text, nullptr);
  if (!out) return false;
  const IndentedOutput indented;
  return xmlSaveFormatFileTo(out, doc, nullptr, 1) >= 0;
}

// The document saved with the root's children set aside: the declaration and the root as an empty element.
bool dumpFrame(xmlNode* root, std::string& text) {
  xmlNode* const children = root->children;
  xmlNode* const last = root->last;
  root->children = root->last = nullptr;
  const bool saved = saveWhole(root->doc, text);
  root->children = children;
  root->last = last;
  return saved;
}

// The element as libxml2's save of the whole document writes it, its indentation and its line's end included:
// the save of the document whose root holds the element alone, less what the save of the empty root writes
// before and after it. xmlNodeDumpOutput would write the characters that the save escapes as they are.
bool dumpThroughLibxml2(xmlNode* root, const XmlDraftNode* element, SettledElements::Text& text) {
  std::string frame;
  if (!dumpFrame(root, frame) || !endsWith(frame, kEmptyEnd)) return false;
  const std::string before = frame.substr(0, frame.size() - (sizeof kEmptyEnd - 1)) + ">\n";
  const std::string after = "</" + qualifiedName(root) + ">\n";
  xmlNode* const child = treeOf(root->doc, element);
  if (!child) return false;
  xmlNode* const children = root->children;
  xmlNode* const last = root->last;
  root->children = root->last = child;
  child->parent = root;
  std::string saved;
  const bool written = saveWhole(root->doc, saved);
  root->children = children;
  root->last = last;
  xmlFreeNode(child);
  if (!written || saved.size() < before.size() + after.size() || saved.compare(0, before.size(), before) != 0 ||
      !endsWith(saved, after.c_str())) {
    return false;
  }
  return text.append(saved.data() + before.size(), saved.size() - before.size() - after.size());
}

// Each of the draft's elements as the indented save of the whole document writes them; with `taken`, long
// texts are taken into the text (see DraftWriter). False when libxml2 failed or memory ran out.
bool dumpChildren(xmlNode* root, const XmlDraft& draft, SettledElements::Text& text,
                  std::vector<XmlDraftNode*>* taken) {
  for (XmlDraftNode* child = draft.rootNode().children; child; child = child->next) {
    const bool written = child->escaped ? dumpThroughLibxml2(root, child, text) : DraftWriter(text, taken).write(child);
    if (!written) return false;
  }
  return true;
}

}  // namespace

SettledElements::Text::~Text() {
  for (const Piece& piece : pieces_) {
    if (!piece.taken || piece.kept) delete[] piece.bytes;
  }
}

bool SettledElements::Text::addBlock() {
  char* block = new (std::nothrow) char[kBlock];
  if (!block) return false;
  try {
    pieces_.push_back(Piece{block, 0, false, false});
  } catch (const std::bad_alloc&) {
    delete[] block;
    return false;
  }
  return true;
}

bool SettledElements::Text::appendInNewBlocks(const char* bytes, size_t count) {
  while (count) {
    if ((pieces_.empty() || pieces_.back().taken || pieces_.back().used == kBlock) && !addBlock()) return false;
    Piece& block = pieces_.back();
    const size_t copied = std::min(count, kBlock - block.used);
    memcpy(block.bytes + block.used, bytes, copied);
    block.used += copied;
    size_ += copied;
    bytes += copied;
    count -= copied;
  }
  return true;
}

bool SettledElements::Text::take(const char* text, size_t count) {
  try {
    pieces_.push_back(Piece{const_cast<char*>(text), count, true, false});
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_ += count;
  return true;
}

void SettledElements::Text::keepTaken() {
  for (Piece& piece : pieces_) piece.kept = piece.kept || piece.taken;
}

void SettledElements::Text::truncate(size_t size) {
  while (size_ > size) {
    Piece& piece = pieces_.back();
    const size_t dropped = std::min(size_ - size, piece.used);
    piece.used -= dropped;
    size_ -= dropped;
    if (piece.used != 0) continue;
    if (!piece.taken || piece.kept) delete[] piece.bytes;
    pieces_.pop_back();
  }
}

bool SettledElements::Text::writeTo(int descriptor) const {
  for (const Piece& piece : pieces_) {
    if (!writeAll(descriptor, piece.bytes, piece.used)) return false;
  }
  return true;
}

bool SettledElements::settle(const XmlNode& root, XmlDraft& draft) {
  xmlNode* node = root.xmlNode();
  if (!draft.rootNode().children) return true;
  if (!node || !node->doc) return false;
  const size_t before = text_.size();
  std::vector<XmlDraftNode*> taken;
  if (!dumpChildren(node, draft, text_, &taken)) {
    text_.truncate(before);
    return false;
  }
  for (XmlDraftNode* text : taken) XmlDraft::giveAway(text);
  text_.keepTaken();
  draft.clear();
  return true;
}

int SettledElements::writeToFile(const XmlNode& root, const XmlDraft& draft, const char* path) const {
  xmlNode* node = root.xmlNode();
  if (!node || !node->doc) return -1;
  std::string frame;
  if (!dumpFrame(node, frame)) return -1;
  Text rest;
  if (!dumpChildren(node, draft, rest, nullptr)) return -1;
  const bool empty = text_.size() == 0 && rest.size() == 0;
  if (!empty) {
    if (!endsWith(frame, kEmptyEnd)) return -1;
    frame.replace(frame.size() - (sizeof kEmptyEnd - 1), sizeof kEmptyEnd - 1, ">\n");
  }
  const std::string end = empty ? std::string() : "</" + qualifiedName(node) + ">\n";
  const size_t total = frame.size() + text_.size() + rest.size() + end.size();
  const int count = total > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(total);
  return JServerHelpers::writeReplacing(path, [&](int descriptor) {
    const bool written = writeAll(descriptor, frame.data(), frame.size()) && text_.writeTo(descriptor) &&
                         rest.writeTo(descriptor) && writeAll(descriptor, end.data(), end.size());
    return written ? count : -1;
  });
}

}  // namespace XmlWrap
