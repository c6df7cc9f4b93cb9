#include "xml_element_stream.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>

#include <climits>

#include "system_path.h"
#include "xml_entity_guard.h"
#include "xml_log.h"

namespace XmlWrap {

namespace {

const char kSourceFile[] = "server/helpers/xmlwrap";
// As the document's parse reads: no network, texts longer than libxml2's usual limit (a clip's base64).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_HUGE;

// The file's bytes as the document's parse reads a file, a compressed one uncompressed: opened through the
// loader of a parser of the same options, which says as the parse says when it cannot be opened.
bool readWhole(const std::string& path, std::string& text) {
  xmlParserCtxt* context = xmlNewParserCtxt();
  if (!context) return false;
  xmlCtxtUseOptions(context, kParseOptions);
  xmlParserInput* input = xmlLoadExternalEntity(path.c_str(), nullptr, context);
  xmlParserInputBuffer* buffer = input ? input->buf : nullptr;
  int read = buffer ? 0 : -1;
  while (buffer && (read = xmlParserInputBufferRead(buffer, 1 << 20)) > 0) continue;
  const bool whole = read == 0 && buffer->buffer;
  if (whole) text.assign(reinterpret_cast<const char*>(xmlBufContent(buffer->buffer)), xmlBufUse(buffer->buffer));
  if (input) xmlFreeInputStream(input);
  xmlFreeParserCtxt(context);
  return whole;
}

// The text parsed as the document's parse parses a file, with its entity guard, but without building the
// tree: whether it is well-formed and within the guard.
bool wellFormed(const std::string& text, const char* url) {
  xmlParserCtxt* context = xmlNewParserCtxt();
  if (!context) return false;
  EntityBudget budget;
  guardEntities(context, budget);
  xmlSAXHandler* sax = context->sax;
  sax->startElementNs = nullptr;
  sax->endElementNs = nullptr;
  sax->characters = nullptr;
  sax->ignorableWhitespace = nullptr;
  sax->cdataBlock = nullptr;
  sax->comment = nullptr;
  sax->processingInstruction = nullptr;
  sax->reference = nullptr;
  xmlDoc* doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), url, nullptr, kParseOptions);
  xmlFreeParserCtxt(context);
  const bool formed = doc && !budget.exceeded;
  xmlFreeDoc(doc);
  return formed;
}

}  // namespace

XmlElementStream::~XmlElementStream() { closeReader(); }

bool XmlElementStream::open(const char* path) {
  closeReader();
  text_.clear();
  if (!path) return false;
  path_ = JServerHelpers::systemPath(path);
  if (!readWhole(path_, text_) || text_.size() > static_cast<size_t>(INT_MAX) || !wellFormed(text_, path_.c_str())) {
    text_.clear();
    return false;
  }
  if (restart()) return true;
  text_.clear();
  return false;
}

bool XmlElementStream::restart() {
  closeReader();
  if (text_.empty()) return false;
  reader_ = xmlReaderForMemory(text_.data(), static_cast<int>(text_.size()), path_.c_str(), nullptr, kParseOptions);
  if (!reader_) return false;
  while (xmlTextReaderRead(reader_) == 1) {
    if (xmlTextReaderNodeType(reader_) != XML_READER_TYPE_ELEMENT) continue;
    xmlNode* root = xmlTextReaderCurrentNode(reader_);
    document_ = XmlJObjectsDocument(root ? root->doc : nullptr);
    if (!document_.valid()) break;
    return true;
  }
  closeReader();
  return false;
}

XmlNode XmlElementStream::next() {
  if (!reader_) return XmlNode();
  // The first call steps into the root; the others past the node handed out last, which the reader frees.
  const int stepped = started_ ? xmlTextReaderNext(reader_) : xmlTextReaderRead(reader_);
  started_ = true;
  if (stepped != 1 || xmlTextReaderDepth(reader_) != 1) return XmlNode();
  xmlNode* node = xmlTextReaderExpand(reader_);
  if (!node) {
    JSH_XML_ERROR(kSourceFile, "XML document '%s' could not be read again", path_.c_str());
    closeReader();
    return XmlNode();
  }
  return XmlNode(&document_, node);
}

void XmlElementStream::closeReader() {
  document_ = XmlJObjectsDocument();
  if (reader_) xmlFreeTextReader(reader_);
  reader_ = nullptr;
  started_ = false;
}

}  // namespace XmlWrap
