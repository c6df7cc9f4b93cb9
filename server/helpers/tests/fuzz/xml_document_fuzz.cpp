// Fuzz target of XML documents: parses the input as a file would be parsed, takes it as a JML container, and
// reads every element and every attribute of it through each typed getter, base64 bytes included; decoded
// bytes must lie within their buffer. scripts/fuzz builds and runs it with clang.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "jkit_testing/quiet_fuzzing.h"
#include "jserverhelpers/xml_document.h"

namespace {

void readAttribute(const XmlWrap::XmlNode& node, const char* name) {
  Utils::String text;
  float real = 0;
  unsigned int natural = 0;
  int integer = 0;
  bool flag = false;
  node.getAttr(name, text);
  node.getAttr(name, real);
  node.getAttr(name, natural);
  node.getAttr(name, integer);
  node.getAttr(name, flag);
}

void readElement(const XmlWrap::XmlNode& node) {
  Utils::String text;
  float real = 0;
  unsigned int natural = 0;
  int integer = 0;
  bool flag = false;
  node.getElement(text);
  node.getElement(real);
  node.getElement(natural);
  node.getElement(integer);
  node.getElement(flag);
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  if (node.getElement(&bytes, size)) {
    volatile unsigned char sink = 0;
    for (unsigned int i = 0; i < size; ++i) sink = sink ^ bytes[i];
    if ((bytes == nullptr) != (size == 0)) abort();
    delete[] bytes;
  }
  for (const char* name : {"name", "majorVer", "minorVer", "creatorPackage"}) readAttribute(node, name);
  for (xmlAttr* attribute = node.xmlNode()->properties; attribute; attribute = attribute->next) {
    readAttribute(node, reinterpret_cast<const char*>(attribute->name));
  }
  node.findChildElement(reinterpret_cast<const char*>(node.xmlNode()->name));
}

// Every node under the root, depth first, without recursion.
void readTree(const XmlWrap::XmlNode& root) {
  std::vector<XmlWrap::XmlNode> pending{root};
  while (!pending.empty()) {
    const XmlWrap::XmlNode node = pending.back();
    pending.pop_back();
    readElement(node);
    for (XmlWrap::XmlNodeIterator children(node); children.current().valid(); children.next()) {
      pending.push_back(children.current());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  JkitTesting::silenceXmlAndLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xmlDoc* doc = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.xml", nullptr,
                              XML_PARSE_NONET);
  XmlWrap::XmlJObjectsDocument document(doc);
  XmlWrap::XmlDocument plain(doc);
  if (plain.valid()) readTree(plain.docRoot());
  if (document.valid()) document.docRoot().addElement("Zone", "a & b").addAttr("name", 1.5f);
  plain.deleteContent();
  return 0;
}
