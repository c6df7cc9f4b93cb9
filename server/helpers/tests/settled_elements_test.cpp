// A document written in pieces: whatever the draft's elements hold, the file has the very bytes of libxml2's
// indented save of the same elements in a whole tree, however often they were settled and the file written.
#include "settled_elements.h"

#include <string>

#include "jserverhelpers/xml_document.h"
#include "xml_test_support.h"

namespace {

using XmlWrap::SettledElements;
using XmlWrap::XmlDraft;
using XmlWrap::XmlJObjectsDocument;
using XmlWrap::XmlNode;

class SettledElementsTest : public ::testing::Test {
 protected:
  ~SettledElementsTest() override {
    whole_.deleteContent();
    pieces_.deleteContent();
  }

  // The same elements added to the whole tree and to the draft.
  template <class Build>
  void add(Build build) {
    XmlNode wholeRoot = whole_.docRoot();
    XmlNode draftRoot = draft_.root();
    build(wholeRoot);
    build(draftRoot);
  }

  bool settle() { return settled_.settle(pieces_.docRoot(), draft_); }

  std::string savedWhole() {
    const std::string path = folder_.file("whole.jml");
    EXPECT_GT(whole_.writeToFile(path.c_str(), true), 0);
    return XmlTest::textOf(path);
  }

  std::string writtenInPieces() {
    const std::string path = folder_.file("pieces.jml");
    const int count = settled_.writeToFile(pieces_.docRoot(), draft_, path.c_str());
    const std::string text = XmlTest::textOf(path);
    EXPECT_EQ(count, static_cast<int>(text.size()));
    return text;
  }

  XmlTest::TempFolder folder_;
  XmlJObjectsDocument whole_ = XmlJObjectsDocument::create();
  XmlJObjectsDocument pieces_ = XmlJObjectsDocument::create();
  XmlDraft draft_{&pieces_};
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

// Text beside elements in one element turns indentation off inside it, and back on after it; a changed
// attribute keeps its place.
void addMixedContent(XmlNode& root) {
  XmlNode group = root.addElement("Group");
  group.addAttr("name", "first");
  group.addAttr("kind", "hall");
  group.addAttr("name", "second");
  XmlNode mixed = group.addElement("mixed", "text first");
  mixed.addElement("inside").addElement("deeper", 2u);
  mixed.addElement("escaped", "a < b").addElement("x", 3u);
  group.addElement("after").addElement("x", 1.0f);
}

TEST_F(SettledElementsTest, AnEmptyRootIsWrittenAsTheSaveWritesIt) {
  EXPECT_TRUE(settle());
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_EQ(writtenInPieces(), "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\"/>\n");
}

TEST_F(SettledElementsTest, ElementsSettledInStepsAreWrittenAsTheWholeTreeIsSaved) {
  add(addElements);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settle());
  EXPECT_EQ(draft_.rootNode().children, nullptr);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  add(addMixedContent);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settle());
  add(addElements);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settle());
  EXPECT_TRUE(settle());
  EXPECT_EQ(writtenInPieces(), savedWhole());
}

// Long texts and long base64 texts, which the draft takes over from the element, are written whole, also
// where libxml2 must write the rest of their element, and also when they stay in the draft.
TEST_F(SettledElementsTest, TextLongerThanABlockIsWrittenWhole) {
  const std::string text((1u << 20) + 4321, 'q');
  const std::string bytes(300000, '\xfe');
  add([&](XmlNode& root) {
    for (int element = 0; element < 2; ++element) root.addElement("long", text.c_str());
    root.addElement("data", reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    XmlNode clip = root.addElement("Clip");
    clip.addElement("data", reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    clip.addElement("title", "Caf\xc3\xa9");
    root.addElement("long", text.c_str());
  });
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_TRUE(settle());
  EXPECT_EQ(writtenInPieces(), savedWhole());
}

// Elements kept in the draft are written every time and stay there, after those settled before them.
TEST_F(SettledElementsTest, ElementsStillInTheDraftAreWrittenAfterTheSettledOnes) {
  add(addElements);
  EXPECT_TRUE(settle());
  add(addMixedContent);
  EXPECT_EQ(writtenInPieces(), savedWhole());
  EXPECT_NE(draft_.rootNode().children, nullptr);
  EXPECT_EQ(writtenInPieces(), savedWhole());
}

TEST_F(SettledElementsTest, AFileThatCannotBeWrittenIsRefused) {
  add(addElements);
  EXPECT_TRUE(settle());
  EXPECT_EQ(settled_.writeToFile(pieces_.docRoot(), draft_, folder_.file("missing/pieces.jml").c_str()), -1);
}

}  // namespace
