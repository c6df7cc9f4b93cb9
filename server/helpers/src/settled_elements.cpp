#include "settled_elements.h"

#include <errno.h>
#include <limits.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>

#include "replacing_write.h"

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

// Text that the save writes as it is: printable ASCII but for the characters that it escapes, and in
// element content line feeds and tabs too.
bool writtenAsIs(const xmlChar* text, bool inAttribute) {
  if (!text) return true;
  for (const xmlChar* c = text; *c; ++c) {
    const bool printable = *c >= 0x20 && *c < 0x7f && *c != '<' && *c != '>' && *c != '&';
    if (printable ? inAttribute && *c == '"' : inAttribute || (*c != '\n' && *c != '\t')) return false;
  }
  return true;
}

// Text beside the elements of an element turns the save's indentation off inside it.
bool holdsText(const xmlNode* element) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE || child->type == XML_ENTITY_REF_NODE) {
      return true;
    }
  }
  return false;
}

// An element written as libxml2's indented save writes it at that level, for the trees that the layer
// builds: elements without namespaces, attributes of text, and texts that need no escaping. False, with part
// of the element written, for anything else, which libxml2 must then write itself.
class PlainElementWriter {
 public:
  // With `taken`, long texts that libxml2 allocated for the tree are taken into the text where they stand,
  // and their nodes listed there.
  PlainElementWriter(SettledElements::Text& text, int level, std::vector<xmlNode*>* taken)
      : text_(text), level_(level), taken_(taken) {}

  bool write(const xmlNode* root) {
    const xmlNode* node = root;
    while (true) {
      if (node->type == XML_ELEMENT_NODE) {
        if (!startElement(node, node == root)) return false;
        if (node->children) {
          node = node->children;
          continue;
        }
      } else if (node->type == XML_TEXT_NODE) {
        if (node->content && (node->name != xmlStringText || !writtenAsIs(node->content, false))) return false;
        putText(node);
      } else {
        return false;
      }
      // Up to the next node: the line ends after each child of an indented element, and each element left
      // is closed.
      while (true) {
        if (node == root) return written_;
        if (indented_) put("\n");
        if (node->next) {
          node = node->next;
          break;
        }
        node = node->parent;
        if (level_ > 0) --level_;
        if (indented_) indent();
        put("</");
        put(node->name);
        put(">");
        if (node == unindented_) {
          indented_ = true;
          unindented_ = nullptr;
        }
      }
    }
  }

 private:
  // The start tag, or the empty element; an element that holds text is written without indentation inside.
  bool startElement(const xmlNode* element, bool first) {
    if (element->ns || element->nsDef) return false;
    if (!first && indented_) indent();
    put("<");
    put(element->name);
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
      if (attribute->ns) return false;
      put(" ");
      put(attribute->name);
      put("=\"");
      for (const xmlNode* value = attribute->children; value; value = value->next) {
        if (value->type != XML_TEXT_NODE || !writtenAsIs(value->content, true)) return false;
        put(value->content);
      }
      put("\"");
    }
    if (!element->children) {
      put("/>");
      return true;
    }
    if (indented_ && holdsText(element)) {
      indented_ = false;
      unindented_ = element;
    }
    put(indented_ ? ">\n" : ">");
    ++level_;
    return true;
  }

  // A text long enough to be worth taking, from libxml2's heap and not the document's dictionary, is taken.
  void putText(const xmlNode* node) {
    if (!node->content) return;
    const char* content = reinterpret_cast<const char*>(node->content);
    const size_t length = strlen(content);
    const xmlDict* dict = node->doc ? node->doc->dict : nullptr;
    const bool ownText = node->content != reinterpret_cast<const xmlChar*>(&node->properties) &&
                         (!dict || xmlDictOwns(const_cast<xmlDict*>(dict), node->content) != 1);
    if (taken_ && ownText && length >= kTakenLength) {
      written_ = written_ && text_.take(content, length);
      if (written_) taken_->push_back(const_cast<xmlNode*>(node));
      return;
    }
    put(content, length);
  }

  void indent() { put(kSpaces, kIndentSize * static_cast<size_t>(level_ < kIndentLevels ? level_ : kIndentLevels)); }
  void put(const char* bytes, size_t count) { written_ = written_ && text_.append(bytes, count); }
  void put(const char* text) { put(text, strlen(text)); }
  void put(const xmlChar* text) {
    if (text) put(reinterpret_cast<const char*>(text));
  }

  SettledElements::Text& text_;
  int level_;
  bool indented_ = true;
  const xmlNode* unindented_ = nullptr;
  std::vector<xmlNode*>* taken_;
  bool written_ = true;
};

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

// The child as libxml2's save of the whole document writes it, its indentation and its line's end included:
// the save of the document whose root holds the child alone, less what the save of the empty root writes
// before and after it. xmlNodeDumpOutput would write the characters that the save escapes as they are.
bool dumpThroughLibxml2(xmlNode* root, xmlNode* child, SettledElements::Text& text) {
  std::string frame;
  if (!dumpFrame(root, frame) || !endsWith(frame, kEmptyEnd)) return false;
  const std::string before = frame.substr(0, frame.size() - (sizeof kEmptyEnd - 1)) + ">\n";
  const std::string after = "</" + qualifiedName(root) + ">\n";
  xmlNode* const children = root->children;
  xmlNode* const last = root->last;
  xmlNode* const previous = child->prev;
  xmlNode* const next = child->next;
  root->children = root->last = child;
  child->prev = child->next = nullptr;
  std::string saved;
  const bool written = saveWhole(root->doc, saved);
  root->children = children;
  root->last = last;
  child->prev = previous;
  child->next = next;
  if (!written || saved.size() < before.size() + after.size() || saved.compare(0, before.size(), before) != 0 ||
      !endsWith(saved, after.c_str())) {
    return false;
  }
  return text.append(saved.data() + before.size(), saved.size() - before.size() - after.size());
}

// Each of the root's children as the indented save of the whole document writes them; with `taken`, long
// texts are taken into the text (see PlainElementWriter). False when libxml2 failed or memory ran out.
bool dumpChildren(xmlNode* root, SettledElements::Text& text, std::vector<xmlNode*>* taken) {
  for (xmlNode* child = root->children; child; child = child->next) {
    const size_t start = text.size();
    const size_t takenBefore = taken ? taken->size() : 0;
    if (text.append(kChildIndent, sizeof kChildIndent - 1) && PlainElementWriter(text, 1, taken).write(child) &&
        text.append("\n", 1)) {
      continue;
    }
    text.truncate(start);
    if (taken) taken->resize(takenBefore);
    if (!dumpThroughLibxml2(root, child, text)) return false;
  }
  return true;
}

}  // namespace

SettledElements::Text::~Text() {
  for (const Piece& piece : pieces_) {
    if (!piece.taken) {
      delete[] piece.bytes;
    } else if (piece.kept) {
      xmlFree(piece.bytes);
    }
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
    if (!piece.taken) delete[] piece.bytes;
    if (piece.taken && piece.kept) xmlFree(piece.bytes);
    pieces_.pop_back();
  }
}

bool SettledElements::Text::writeTo(int descriptor) const {
  for (const Piece& piece : pieces_) {
    if (!writeAll(descriptor, piece.bytes, piece.used)) return false;
  }
  return true;
}

bool SettledElements::settle(const XmlNode& root) {
  xmlNode* node = root.xmlNode();
  if (!node || !node->children) return true;
  if (holdsText(node)) return false;
  const size_t before = text_.size();
  std::vector<xmlNode*> taken;
  if (!dumpChildren(node, text_, &taken)) {
    text_.truncate(before);
    return false;
  }
  for (xmlNode* text : taken) text->content = nullptr;
  text_.keepTaken();
  xmlNode* const children = node->children;
  node->children = node->last = nullptr;
  xmlFreeNodeList(children);
  return true;
}

int SettledElements::writeToFile(const XmlNode& root, const char* path) const {
  xmlNode* node = root.xmlNode();
  if (!node || !node->doc) return -1;
  std::string frame;
  if (holdsText(node)) {
    // The root's children are not laid out one a line: only a root of which nothing was settled is written.
    if (text_.size() != 0 || !saveWhole(node->doc, frame)) return -1;
    return JServerHelpers::writeReplacing(path, [&](int descriptor) {
      return writeAll(descriptor, frame.data(), frame.size()) ? static_cast<int>(frame.size()) : -1;
    });
  }
  if (!dumpFrame(node, frame)) return -1;
  Text rest;
  if (!dumpChildren(node, rest, nullptr)) return -1;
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
