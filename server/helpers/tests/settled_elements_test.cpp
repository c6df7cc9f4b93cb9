// A document written in pieces: whatever the root's elements hold, the file has the very bytes of libxml2's
// indented save of the whole tree, however often the elements were settled and the file written.
#include "settled_elements.h"

#include <libxml/tree.h>

#include <string>

#include "jserverhelpers/xml_document.h"
#include "xml_test_support.h"

namespace {

using XmlWrap::SettledElements;
using XmlWrap::XmlJObjectsDocument;
using XmlWrap::XmlNode;

class SettledElementsTest : public ::testing::Test {
 protected:
  ~SettledElementsTest() override {
    whole_.deleteContent();
    pieces_.deleteContent();
  }

  // The same elements added to both documents.
  template <class Build>
  void add(Build build) {
    XmlNode wholeRoot = whole_.docRoot();
    XmlNode piecesRoot = pieces_.docRoot();
    build(wholeRoot);
    build(piecesRoot);
  }

  std::string savedWhole() {
    const std::string path = folder_.file("whole.jml");
    EXPECT_GT(whole_.writeToFile(path.c_str(), true), 0);
    return XmlTest::textOf(path);
  }

  std::string writtenInPieces() {
    const std::string path = folder_.file("pieces.jml");
    const int count = settled_.writeToFile(pieces_.docRoot(), path.c_str());
    const std::string text = XmlTest::textOf(path);
    EXPECT_EQ(count, static_cast<int>(text.size()));
    return text;
  }

  XmlTest::TempFolder folder_;
  XmlJObjectsDocument whole_ = XmlJObjectsDocument::create();
  XmlJObjectsDocument pieces_ = XmlJObjectsDocument::create();
  SettledElements settled_;
};

// Elements that the layer writes as it is, and elements that need libxml2's escaping, nesting and layout.
void addElements(XmlNode& root) {
  XmlNode mesh = root.addElement("Mesh");
  mesh.addAttr("name", "GRID");
  mesh.addAttr("majorVer", 1u);
  XmlNode vertex = mesh.addElement("vertices").addElement("vertex");
  vertex.addElement("index", 7u);
  vertex.addElement("x", -0.5f);
  vertex.addElement("empty");
  vertex.addElement("blank", "");
  vertex.addElement("lines", "one\n\ttwo");
  XmlNode marks = root.addElement("Clip");
  marks.addAttr("name", "a \"quoted\" <name> & more");
  marks.addAttr("lines", "one\ntwo\tthree\rfour");
  marks.addElement("mimeType", "text/x-<&>\r");
  marks.addElement("title", "Caf\xc3\xa9 \xe2\x98\x83");
  marks.addAttr("accent", "\xc3\xa9t\xc3\xa9");
  const unsigned char bytes[] = {0, 1, 2, 250, 251, 252, 253};
  marks.addElement("data", bytes, sizeof bytes);
  XmlNode deep = root.addElement("Group");
  for (int level = 0; level < 40; ++level) deep = deep.addElement(level % 2 ? "inner" : "outer");
  deep.addElement("leaf", 1);
}

// Text beside elements in one element turns indentation off inside it, and back on after it.
void addMixedContent(XmlNode& root) {
  XmlNode group = root.addElement("Group");
  XmlNode mixed = group.addElement("mixed", "text first");
  mixed.addElement("inside").addElement("deeper", 2u);
  group.addElement("after").addElement("x", 1.0f);
  XmlNode comment(group.document(), xmlNewComment(reinterpret_cast<const xmlChar*>(" a note ")));
  xmlAddChild(group.xmlNode(), comment.xmlNode());
}

TEST_F(SettledElementsTest, AnEmptyRootIsWrittenAsTheSaveWritesIt) {
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_EQ(writtenInPieces(), "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\"/>\n");
}

TEST_F(SettledElementsTest, ElementsSettledInStepsAreWrittenAsTheWholeTreeIsSaved) {
  add(addElements);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  EXPECT_EQ(pieces_.docRoot().xmlNode()->children, nullptr);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  add(addMixedContent);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  add(addElements);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  EXPECT_EQ(writtenInPieces(), savedWhole());
}

// Long texts are taken over from the tree, also where libxml2 must write the rest of their element.
TEST_F(SettledElementsTest, TextLongerThanABlockIsWrittenWhole) {
  const std::string text((1u << 20) + 4321, 'q');
  add([&](XmlNode& root) {
    for (int element = 0; element < 2; ++element) root.addElement("long", text.c_str());
    XmlNode clip = root.addElement("Clip");
    clip.addElement("data", text.c_str());
    clip.addElement("title", "Caf\xc3\xa9");
    root.addElement("long", text.c_str());
  });
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  EXPECT_EQ(writtenInPieces(), savedWhole());
}

TEST_F(SettledElementsTest, ARootThatHoldsTextStaysWholeAndIsSavedAsItIs) {
  add([](XmlNode& root) {
    root.addElement("first", 1u);
    xmlAddChild(root.xmlNode(), xmlNewDocText(root.xmlNode()->doc, reinterpret_cast<const xmlChar*>("loose")));
    root.addElement("second").addElement("x", 2.0f);
  });
  EXPECT_FALSE(settled_.settle(pieces_.docRoot()));
  EXPECT_NE(pieces_.docRoot().xmlNode()->children, nullptr);
  EXPECT_EQ(writtenInPieces(), savedWhole());
}

TEST_F(SettledElementsTest, AFileThatCannotBeWrittenIsRefused) {
  add(addElements);
  EXPECT_TRUE(settled_.settle(pieces_.docRoot()));
  EXPECT_EQ(settled_.writeToFile(pieces_.docRoot(), folder_.file("missing/pieces.jml").c_str()), -1);
}

}  // namespace
