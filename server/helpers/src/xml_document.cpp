/*
 * Wraps libxml2 document trees: parsing them from a file, creating them, replacing their root and
 * saving them. Saving passes the serialised text through a large buffer into a descriptor supplied
 * by the replacing write. On top of this sits a container document with a fixed root name and a
 * version, which counts as valid only if tree, root and version are all acceptable. Destroying a
 * document object does not free its tree; deleteContent() does.
 */
#include "jserverhelpers/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "replacing_write.h"
#include "system_path.h"
#include "xml_entity_guard.h"
#include "xml_log.h"

namespace XmlWrap {

namespace {

const char kSourceFile[] = "server/helpers/xmlwrap";

// This only changes the pointer type and converts nothing; libxml2 expects the text to be UTF-8
// already.
const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Texts may be longer than libxml2's usual limit of ten million characters: a clip's base64 text is one.
xmlDoc* parse(const char* path) {
  if (!path) return nullptr;
  xmlParserCtxt* context = xmlNewParserCtxt();
  if (!context) return nullptr;
  EntityBudget budget;
  // The guard has to be installed on the context before reading starts, because entities are
  // handled during the parse. It matters all the more as XML_PARSE_HUGE lifts the parser's own
  // limits.
  guardEntities(context, budget);
  xmlDoc* doc = xmlCtxtReadFile(context, JServerHelpers::systemPath(path).c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_HUGE);
  xmlFreeParserCtxt(context);
  // A tree can come back although the entity budget was exceeded; it is freed, and the caller sees
  // null as for a file that failed to parse.
  if (doc && budget.exceeded) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

// A new "1.0" document whose names and short texts are kept once in a dictionary, as in a parsed one: a
// mesh repeats a handful of names and numbers many thousand times.
xmlDoc* newDocument() {
  xmlDoc* doc = xmlNewDoc(xml("1.0"));
  // The document owns the dictionary and xmlFreeDoc releases it. If its creation fails the pointer
  // is null and the document merely works without sharing.
  if (doc) doc->dict = xmlDictCreate();
  return doc;
}

// Gathers libxml2's writes of a few kilobytes into large ones: a document of many megabytes reaches the
// descriptor in a few hundred writes.
class GatheredWrites {
 public:
  explicit GatheredWrites(int descriptor) : descriptor_(descriptor) { pending_.reserve(kCapacity); }

  // The callbacks of an xmlOutputBuffer: the count taken or -1; 0 or -1.
  static int write(void* context, const char* bytes, int count) {
    auto* self = static_cast<GatheredWrites*>(context);
    if (count < 0 || !self->accept(bytes, static_cast<size_t>(count))) return -1;
    return count;
  }
  static int close(void* context) { return static_cast<GatheredWrites*>(context)->flush() ? 0 : -1; }

 private:
  static constexpr size_t kCapacity = 1 << 20;

  bool accept(const char* bytes, size_t count) {
    // Flushing comes before the buffer would overflow: with 1,048,000 bytes pending, 4,000 more
    // would pass the capacity of 1,048,576, so the old bytes go out and the 4,000 are then stored.
    if (pending_.size() + count > kCapacity && !flush()) return false;
    // A piece as large as the whole buffer goes straight out. The order of the bytes holds, since
    // anything pending was flushed by the line above.
    if (count >= kCapacity) return writeAll(bytes, count);
    pending_.insert(pending_.end(), bytes, bytes + count);
    return true;
  }

  bool flush() {
    const bool written = writeAll(pending_.data(), pending_.size());
    // The buffer is emptied even after a failed write, so those bytes are not tried again; the
    // failure travels back as -1.
    pending_.clear();
    return written;
  }

  bool writeAll(const char* bytes, size_t count) {
    while (count) {
      const ssize_t written = ::write(descriptor_, bytes, count);
      // A write interrupted by a signal is repeated, and one that takes only part of the bytes
      // continues after them. A result of 0 counts as failure, which keeps the loop from spinning.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      count -= static_cast<size_t>(written);
    }
    return true;
  }

  int descriptor_;
  std::vector<char> pending_;
};

// Serialises the tree into the descriptor, indented or not; the byte count or -1.
int save(xmlDoc* doc, int descriptor, bool indent) {
  GatheredWrites gathered(descriptor);
  xmlOutputBuffer* out = xmlOutputBufferCreateIO(GatheredWrites::write, GatheredWrites::close, &gathered, nullptr);
  if (!out) return -1;
  const int previous = xmlIndentTreeOutput;
  // This is a libxml2 setting outside the document, so the previous value is put back after
  // saving.
  xmlIndentTreeOutput = indent ? 1 : 0;
  // The call also closes the output buffer, which runs the close callback and flushes the last
  // pending bytes; `gathered` must therefore live until it returns.
  const int written = xmlSaveFormatFileTo(out, doc, nullptr, indent ? 1 : 0);
  xmlIndentTreeOutput = previous;
  return written;
}

}  // namespace

XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::create() { return XmlDocument(newDocument()); }

XmlDocument XmlDocument::createFromFile(const char* path) { return XmlDocument(parse(path)); }

XmlNode XmlDocument::createDocNode(const char* name, const char* content) {
  if (!doc_) {
    JSH_XML_ERROR(kSourceFile, "Invalid XmlDocument");
    return XmlNode();
  }
  // libxml2 reads entity references in this content, so a literal ampersand has to arrive escaped.
  xmlNode* node = xmlNewDocNode(doc_, nullptr, xml(name), content ? xml(content) : nullptr);
  if (!node) return XmlNode();
  xmlNode* old = xmlDocSetRootElement(doc_, node);
  // libxml2 unlinks the former root and hands it to the caller, who must free it; node handles
  // into that tree are dead afterwards.
  if (old) xmlFreeNode(old);
  for (xmlNode* other = doc_->children; other;) {
    // The next sibling is fetched before the node is freed. The loop removes whatever else stood
    // beside the root, such as comments, leaving the new root alone in the document.
    xmlNode* following = other->next;
    if (other != node) {
      xmlUnlinkNode(other);
      xmlFreeNode(other);
    }
    other = following;
  }
  return XmlNode(this, node);
}

XmlNode XmlDocument::docRoot() { return XmlNode(this, doc_ ? xmlDocGetRootElement(doc_) : nullptr); }

bool XmlDocument::valid() const { return doc_ != nullptr; }

int XmlDocument::writeToFile(const char* path, bool indent) {
  if (!valid()) {
    JSH_XML_ERROR(kSourceFile, "Invalid XmlDocument");
    return 0;
  }
  return JServerHelpers::writeReplacing(path, [&](int descriptor) { return save(doc_, descriptor, indent); });
}

void XmlDocument::deleteContent() {
  if (!doc_) return;
  xmlFreeDoc(doc_);
  // Clearing the pointer makes valid() false and a second call harmless.
  doc_ = nullptr;
}

const char XmlJObjectsDocument::ContainerName[] = "JObjects";
const char XmlJObjectsDocument::MajorVersionAttr[] = "majorVer";
const char XmlJObjectsDocument::MinorVersionAttr[] = "minorVer";

XmlJObjectsDocument::XmlJObjectsDocument() : major_(0), minor_(0) {}

XmlJObjectsDocument::XmlJObjectsDocument(unsigned int majorVersion, unsigned int minorVersion)
    : XmlDocument(newDocument()), major_(majorVersion), minor_(minorVersion) {
  root_ = createDocNode(ContainerName, nullptr);
  root_.addAttr(MajorVersionAttr, majorVersion);
  root_.addAttr(MinorVersionAttr, minorVersion);
}

XmlJObjectsDocument::XmlJObjectsDocument(_xmlDoc* doc) : XmlDocument(doc), major_(0), minor_(0) {
  if (!doc) return;
  const XmlNode root = XmlDocument::docRoot();
  const Utils::String name = root.getName();
  // With another root name `root_` stays unset, so valid() is false although the tree itself was
  // parsed and remains held.
  if (name != ContainerName) {
    JSH_XML_ERROR(kSourceFile, "XML document root '%s' is not '%s'", static_cast<const char*>(name), ContainerName);
    return;
  }
  root_ = XmlNode(this, root.xmlNode());
  root_.getAttr(MajorVersionAttr, major_);
  root_.getAttr(MinorVersionAttr, minor_);
  if (!validVersion()) {
    JSH_XML_ERROR(kSourceFile, "XML document version '%u.%u' is higher than '%u.%u'", major_, minor_, MajorVersion,
                  MinorVersion);
  }
}

XmlJObjectsDocument::XmlJObjectsDocument(const XmlJObjectsDocument& other)
    : XmlDocument(other), root_(other.root_.valid() ? this : nullptr, other.root_.xmlNode()),
      major_(other.major_), minor_(other.minor_) {}

XmlJObjectsDocument& XmlJObjectsDocument::operator=(const XmlJObjectsDocument& other) {
  XmlDocument::operator=(other);
  root_ = XmlNode(other.root_.valid() ? this : nullptr, other.root_.xmlNode());
  major_ = other.major_;
  minor_ = other.minor_;
  return *this;
}

XmlJObjectsDocument::~XmlJObjectsDocument() = default;

XmlJObjectsDocument XmlJObjectsDocument::create() {
  XmlJObjectsDocument document(MajorVersion, MinorVersion);
  if (document.valid()) return document;
  JSH_XML_ERROR(kSourceFile, "Failed to create new XmlJObjectsDocument");
  // A tree may exist even if its root could not be made, so it is freed before an empty document
  // is returned.
  document.deleteContent();
  return XmlJObjectsDocument();
}

XmlJObjectsDocument XmlJObjectsDocument::createFromFile(const char* path) { return XmlJObjectsDocument(parse(path)); }

// Only the major number counts: a higher minor version under an accepted major version is still
// read.
bool XmlJObjectsDocument::validVersion() const { return major_ <= MajorVersion; }

bool XmlJObjectsDocument::valid() const { return XmlDocument::valid() && root_.valid() && validVersion(); }

XmlNode XmlJObjectsDocument::docRoot() { return root_; }

}  // namespace XmlWrap
