// Elements: typed attributes and child elements, the bool rule, escaping, numbers in the C locale, base64 with
// its line layout, the iterator and invalid nodes. What is written and read back holds for the nodes of a
// libxml2 tree and for those of a draft alike.
#include <locale.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jkit_testing/comma_locale.h"
#include "jserverhelpers/xml_document.h"
#include "xml_bytes_element.h"
#include "xml_draft.h"
#include "xml_test_support.h"

namespace {

using XmlTest::LogCapture;
using XmlWrap::XmlJObjectsDocument;
using XmlWrap::XmlNode;
using XmlWrap::XmlNodeIterator;

// The document's content is released by an explicit deleteContent, here in the destructor. Nodes
// are handles into that content, so they must not be used after it.
class XmlNodeTest : public ::testing::Test {
 protected:
  XmlNodeTest() : document_(XmlJObjectsDocument::create()), root_(document_.docRoot()) {}
  ~XmlNodeTest() override { document_.deleteContent(); }

  std::string attribute(const char* name) {
    Utils::String text;
    root_.getAttr(name, text);
    return std::string(text);
  }
  std::string text(const XmlNode& node) {
    Utils::String content;
    node.getElement(content);
    return std::string(content);
  }
  // The element's bytes as a string; "absent" when getElement gives false.
  std::string bytesOf(const XmlNode& node) {
    // The odd starting values show whether getElement sets its outputs: after a failure the size
    // must be 0, and after success the pointer must be null exactly when the size is 0. The caller
    // owns the array and frees it with delete[].
    unsigned char* bytes = reinterpret_cast<unsigned char*>(1);
    unsigned int size = 77;
    if (!node.getElement(&bytes, size)) {
      EXPECT_EQ(size, 0u);
      return "absent";
    }
    EXPECT_EQ(bytes == nullptr, size == 0);
    std::string out(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    return out;
  }
  // Returns the first node under the root. It stays usable only while the parsed document lives,
  // which is why the document is kept in the fixture until TearDown.
  XmlNode parsedChild(const std::string& element) {
    const std::string path = folder_.file("node.xml");
    XmlTest::writeText(path, "<JObjects>" + element + "</JObjects>");
    parsed_ = XmlJObjectsDocument::createFromFile(path.c_str());
    return XmlNodeIterator(parsed_.docRoot()).current();
  }
  void TearDown() override { parsed_.deleteContent(); }

  XmlTest::TempFolder folder_;
  LogCapture log_;
  XmlJObjectsDocument document_;
  // The draft is given the document's address, so it must be declared after the document.
  XmlWrap::XmlDraft draft_{&document_};
  XmlNode root_;
  XmlJObjectsDocument parsed_;
};

// The root is the document's or, with the parameter, an element of the draft (whose own root takes no
// attributes).
class XmlNodeKindTest : public XmlNodeTest, public ::testing::WithParamInterface<bool> {
 protected:
  XmlNodeKindTest() {
    // The base fixture has already set the document's root, and this replaces it for the draft
    // runs. The tests then work on root_ without knowing which kind it is.
    if (GetParam()) root_ = draft_.root().addElement("Element");
  }
};

INSTANTIATE_TEST_SUITE_P(TreeAndDraft, XmlNodeKindTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& kind) { return kind.param ? "Draft" : "Tree"; });

// The argument's type picks the overload, so literals matter. The smallest int is written as
// -2147483647 - 1 because 2147483648 doesn't fit an int, and its negation would have a wider type.
TEST_P(XmlNodeKindTest, EveryTypeIsWrittenAndReadBackAsAttributeAndElement) {
  root_.addAttr("text", "hall");
  root_.addAttr("float", 0.5f);
  root_.addAttr("unsigned", 4294967295u);
  root_.addAttr("int", -2147483647 - 1);
  root_.addAttr("yes", true);
  root_.addAttr("no", false);
  EXPECT_EQ(attribute("float"), "0.500000");
  EXPECT_EQ(attribute("unsigned"), "4294967295");
  EXPECT_EQ(attribute("int"), "-2147483648");
  EXPECT_EQ(attribute("yes"), "true");
  EXPECT_EQ(attribute("no"), "false");

  Utils::String textValue;
  float floatValue = 0;
  unsigned int unsignedValue = 0;
  int intValue = 0;
  // Each flag starts at the opposite of what is expected, so a read that leaves it alone fails.
  // The flag named no is false again after the attributes and must turn true from the bool
  // element.
  bool yes = false, no = true;
  EXPECT_TRUE(root_.getAttr("text", textValue) && root_.getAttr("float", floatValue) &&
              root_.getAttr("unsigned", unsignedValue) && root_.getAttr("int", intValue) &&
              root_.getAttr("yes", yes) && root_.getAttr("no", no));
  EXPECT_EQ(std::string(textValue), "hall");
  EXPECT_EQ(floatValue, 0.5f);
  EXPECT_EQ(unsignedValue, 4294967295u);
  EXPECT_EQ(intValue, -2147483647 - 1);
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);

  const XmlNode elements[] = {root_.addElement("text", "hall"), root_.addElement("float", -2.25f),
                              root_.addElement("unsigned", 4294967295u), root_.addElement("int", -7),
                              root_.addElement("bool", true), root_.addElement("empty")};
  EXPECT_EQ(text(elements[1]), "-2.250000");
  EXPECT_EQ(text(elements[2]), "4294967295");
  EXPECT_TRUE(elements[0].getElement(textValue) && elements[1].getElement(floatValue) &&
              elements[2].getElement(unsignedValue) && elements[3].getElement(intValue) &&
              elements[4].getElement(no));
  EXPECT_EQ(std::string(textValue), "hall");
  EXPECT_EQ(floatValue, -2.25f);
  EXPECT_EQ(unsignedValue, 4294967295u);
  EXPECT_EQ(intValue, -7);
  EXPECT_TRUE(no);
  EXPECT_EQ(std::string(elements[5].getName()), "empty");
  // A node lives either in the libxml2 tree or in the draft, so both pointers are compared to make
  // the check hold for either kind.
  EXPECT_TRUE(root_.findChildElement("int").xmlNode() == elements[3].xmlNode() &&
              root_.findChildElement("int").draftNode() == elements[3].draftNode());
  EXPECT_EQ(root_.findChildElement("int").document(), &document_);
}

// The return value tells whether the attribute is there, not whether its text is a number: "many"
// gives true and leaves the old value. The starting values differ from zero, so a reset to zero
// would show as well.
TEST_P(XmlNodeKindTest, AbsentValuesLeaveTheOutputAloneAndUnparsedNumbersToo) {
  float floatValue = 3.0f;
  unsigned int unsignedValue = 9;
  int intValue = -9;
  bool boolValue = true;
  Utils::String textValue("kept");
  // The chain goes on only while each call gives false, so a passing check means that all five
  // were tried.
  EXPECT_FALSE(root_.getAttr("missing", floatValue) || root_.getAttr("missing", unsignedValue) ||
               root_.getAttr("missing", intValue) || root_.getAttr("missing", boolValue) ||
               root_.getAttr("missing", textValue));
  root_.addAttr("word", "many");
  EXPECT_TRUE(root_.getAttr("word", floatValue) && root_.getAttr("word", unsignedValue) &&
              root_.getAttr("word", intValue));
  EXPECT_EQ(floatValue, 3.0f);
  EXPECT_EQ(unsignedValue, 9u);
  EXPECT_EQ(intValue, -9);
  EXPECT_EQ(std::string(textValue), "kept");
  EXPECT_FALSE(XmlNode().getElement(floatValue));
}

TEST_P(XmlNodeKindTest, OnlyExactlyTrueIsTrue) {
  for (const char* word : {"True", "1", "yes", "true ", "", "TRUE"}) {
    SCOPED_TRACE(word);
    root_.addAttr("flag", word);
    // The value starts as true and is set back before the second read, so false can only come from
    // the read itself.
    bool value = true;
    EXPECT_TRUE(root_.getAttr("flag", value));
    EXPECT_FALSE(value);
    value = true;
    EXPECT_TRUE(root_.addElement("flag", word).getElement(value));
    EXPECT_FALSE(value);
  }
}

TEST_F(XmlNodeTest, MarkupCharactersRoundTripInAttributesAndElements) {
  // The last two texts look like escapes already. They must be escaped once more on writing, or
  // "&#65;" would come back as "A" and "&amp; stays" as "& stays".
  const char* const texts[] = {"Salt & Pepper", "<tag>", "a > b", "\"quoted\" 'single'", "&amp; stays", "&#65;"};
  const std::string path = folder_.file("escaped.jml");
  for (const char* value : texts) {
    XmlNode element = root_.addElement("name", value);
    element.addAttr("value", value);
  }
  ASSERT_GT(document_.writeToFile(path.c_str(), true), 0);
  XmlJObjectsDocument read = XmlJObjectsDocument::createFromFile(path.c_str());
  ASSERT_TRUE(read.valid());
  // The iterator gives every kind of node, and formatted output may put white space between
  // elements, so the loop below steps over whatever isn't called "name".
  XmlNodeIterator children(read.docRoot());
  for (const char* value : texts) {
    SCOPED_TRACE(value);
    while (children.current().valid() && children.current().getName() != "name") children.next();
    Utils::String attributeText;
    EXPECT_TRUE(children.current().getAttr("value", attributeText));
    EXPECT_EQ(text(children.current()), value);
    EXPECT_EQ(std::string(attributeText), value);
    children.next();
  }
  read.deleteContent();
}

TEST_F(XmlNodeTest, NumbersUseAPointWhenTheProcessLocaleUsesAComma) {
  if (!JkitTesting::useCommaLocale(LC_ALL, folder_.path())) {
    GTEST_SKIP() << "no locale with a decimal comma can be made here";
  }
  // This proves that printf really writes a comma now. Without it the test could pass under a
  // locale that changes nothing.
  char check[16];
  snprintf(check, sizeof check, "%.1f", 0.5);
  EXPECT_STREQ(check, "0,5");
  root_.addAttr("half", 0.5f);
  XmlNode element = root_.addElement("quarter", 1234.25f);
  // Writing and reading both happen while the comma is in force. The results are checked after the
  // locale is restored, which matters to later tests too, as the setting belongs to the whole
  // process.
  float half = 0, quarter = 0;
  EXPECT_TRUE(root_.getAttr("half", half) && element.getElement(quarter));
  JkitTesting::restoreLocale(LC_ALL);
  EXPECT_EQ(attribute("half"), "0.500000");
  EXPECT_EQ(text(element), "1234.250000");
  EXPECT_EQ(half, 0.5f);
  EXPECT_EQ(quarter, 1234.25f);
}

// Stored documents were written through printf: every number must come out in its very form.
TEST_P(XmlNodeKindTest, NumbersAreWrittenAsPrintfWritesThem) {
  // The values cover signed zero, rounding at the sixth decimal, floats too small to show (1e-45
  // prints as 0.000000), the largest floats, infinities and NaN.
  const float floats[] = {0.0f,     -0.0f,       0.5f,         -1.25f,     1.0000005f, 0.0000005f,
                          2.5e-7f,  0.1f,        123456.789f,  16777217.f, 3.4028235e38f, -3.4028235e38f,
                          1e-45f,   0.0000015f,  -0.0000025f,  HUGE_VALF,  -HUGE_VALF,  NAN};
  for (const float value : floats) {
    // The longest text is that of the lowest float: a sign, 39 digits, a point and six decimals
    // make 47 characters, so 64 are enough.
    char expected[64];
    snprintf(expected, sizeof expected, "%f", static_cast<double>(value));
    EXPECT_EQ(text(root_.addElement("f", value)), expected);
    root_.addAttr("f", value);
    EXPECT_EQ(attribute("f"), expected);
  }
  const int ints[] = {0, -1, 7, 2147483647, -2147483647 - 1};
  for (const int value : ints) {
    EXPECT_EQ(text(root_.addElement("i", value)), std::to_string(value));
    // The same bits read as unsigned cover the upper half of that range: -1 becomes 4294967295.
    EXPECT_EQ(text(root_.addElement("u", static_cast<unsigned int>(value))),
              std::to_string(static_cast<unsigned int>(value)));
  }
}

// Stored documents were read through scanf: every text must give the value that it gave, or none.
TEST_P(XmlNodeKindTest, NumbersAreReadAsScanfReadsThem) {
  const char* const texts[] = {"0",          "-0",          "7",           "123456789",  "1234567890",
                               "4294967295", "4294967296",  "-1",          "-2147483648", "2147483648",
                               "+5",         " 12",         "12abc",       "0x1A",        "-",
                               "",           "abc",         "0.500000",    "-1.250000",   "1.",
                               ".5",         "1.5e3",       "1.5 ",        "3.4028235e38", "1e39",
                               "0.000000000000000000000000000000000000000000001",      "inf",
                               "-nan",       "16777217.000000",            "0.1000000000000000055511151231257827",
                               "99999999999999999999999999999999999999999999999.5"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // Expected and read values start out equal, so a text that scanf can't convert, such as "abc",
    // must leave both untouched. A partial match counts: "12abc" gives 12, and "1.5e3" gives 1500
    // as a float but 1 as an int.
    float expectedFloat = 3.0f, readFloat = 3.0f;
    unsigned int expectedUnsigned = 9, readUnsigned = 9;
    int expectedInt = -9, readInt = -9;
    sscanf(text, "%f", &expectedFloat);
    sscanf(text, "%u", &expectedUnsigned);
    sscanf(text, "%d", &expectedInt);
    XmlNode element = root_.addElement("n", text);
    EXPECT_TRUE(element.getElement(readFloat) && element.getElement(readUnsigned) && element.getElement(readInt));
    root_.addAttr("n", text);
    float attributeFloat = 3.0f;
    EXPECT_TRUE(root_.getAttr("n", attributeFloat));
    // The bits are compared because == would call NaN unequal to itself and wouldn't tell -0 from
    // 0.
    EXPECT_EQ(memcmp(&readFloat, &expectedFloat, sizeof readFloat), 0) << readFloat << " " << expectedFloat;
    EXPECT_EQ(memcmp(&attributeFloat, &expectedFloat, sizeof attributeFloat), 0);
    EXPECT_EQ(readUnsigned, expectedUnsigned);
    EXPECT_EQ(readInt, expectedInt);
  }
}

TEST_P(XmlNodeKindTest, Base64TextIsALineFeedThenLinesOf76Characters) {
  struct Case {
    unsigned int count;
    std::string expected;
  };
  const std::string line76(76, '*');
  // A star stands for any character of the base64 alphabet. 57 bytes fill a line exactly, since 57
  // / 3 * 4 is 76. With 58 the last byte gets a line of its own, padded to four characters, and no
  // bytes at all still give one line feed.
  const Case cases[] = {
      {0, "\n"},
      {1, "\n**==\n"},
      {2, "\n***=\n"},
      {3, "\n****\n"},
      {57, "\n" + line76 + "\n"},
      {58, "\n" + line76 + "\n**==\n"},
      {114, "\n" + line76 + "\n" + line76 + "\n"},
      {115, "\n" + line76 + "\n" + line76 + "\n**==\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::string bytes;
    for (unsigned int i = 0; i < c.count; ++i) bytes += static_cast<char>(i * 37 + 11 * (i > 2));
    XmlNode element =
        root_.addElement("data", reinterpret_cast<const unsigned char*>(bytes.data()), c.count);
    const std::string encoded = text(element);
    // The lengths are asserted first because the loop indexes both strings.
    ASSERT_EQ(encoded.size(), c.expected.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
      if (c.expected[i] == '*') {
        EXPECT_TRUE(isalnum(static_cast<unsigned char>(encoded[i])) || encoded[i] == '+' || encoded[i] == '/');
      } else {
        EXPECT_EQ(encoded[i], c.expected[i]) << "at " << i;
      }
    }
    EXPECT_EQ(bytesOf(element), bytes);
  }
  EXPECT_EQ(text(root_.addElement("data", reinterpret_cast<const unsigned char*>("ABCD"), 4)), "\nQUJDRA==\n");
  EXPECT_TRUE(log_.errors->lines.empty());
}

TEST_P(XmlNodeKindTest, Base64DecodingSkipsEveryOtherCharacterAndChecksTheCount) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  // Characters outside the alphabet are dropped before groups of four are formed. Padding ends its
  // group but not the data, so "QQ==QUJD" gives A and then ABC. In "QU=DQUJD" the first group has
  // one padding sign and gives two bytes, A and @. Three or five characters don't fill their
  // groups, which is an error.
  const Case cases[] = {
      {"QUJD", "ABC"},
      {"  QU\r\nJD\tRA==  ", "ABCD"},
      {"Q U * J D ! R E U =", "ABCDE"},
      {"", ""},
      {" \n\t ", ""},
      {"====", ""},
      {"QQ==QUJD", "AABC"},
      {"QU=DQUJD", "A@ABC"},
      {"QUJDQUJD\nQU JDQUJD", "ABCABCABCABC"},
      {"QUJ", "absent"},
      {"QUJDR", "absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is emptied for each case, so an error from an earlier text can't satisfy the check
    // below.
    log_.clear();
    EXPECT_EQ(bytesOf(root_.addElement("data", c.text)), c.bytes);
    EXPECT_EQ(log_.errorMentions("Corrupted input base64 data."), c.bytes == "absent");
  }
  EXPECT_EQ(bytesOf(XmlNode()), "absent");
  unsigned int size = 5;
  // Without a place for the bytes the call fails even on good data, and the size is still set to
  // zero.
  EXPECT_FALSE(root_.addElement("data", "QUJD").getElement(nullptr, size));
  EXPECT_EQ(size, 0u);
}

// Text and comments count as nodes and go by the names "text" and "comment". Stepping past the end
// keeps the iterator invalid, and a copy moves on without moving the one it was made from.
TEST_F(XmlNodeTest, TheIteratorVisitsEveryChildNodeAndStartsAgainOnReset) {
  XmlNode parent = parsedChild("<Zone>text<!-- note --><name>hall</name><name>second</name></Zone>");
  ASSERT_EQ(std::string(parent.getName()), "Zone");
  XmlNodeIterator children(parent);
  std::string names;
  for (; children.current().valid(); children.next()) names += std::string(children.current().getName()) + ",";
  EXPECT_EQ(names, "text,comment,name,name,");
  children.next();
  EXPECT_FALSE(children.current().valid());
  children.reset();
  EXPECT_EQ(std::string(children.current().getName()), "text");
  XmlNodeIterator copy(children);
  copy.next();
  EXPECT_EQ(std::string(copy.current().getName()), "comment");
  EXPECT_EQ(std::string(children.current().getName()), "text");
  EXPECT_EQ(text(parent.findChildElement("name")), "hall");
  EXPECT_FALSE(parent.findChildElement("Name").valid());
  EXPECT_FALSE(XmlNodeIterator(XmlNode()).current().valid());
}

// Bytes read piece by piece make the text of the same bytes given whole; from a short read on they are zeros
// and nothing more is read.
TEST_P(XmlNodeKindTest, BytesReadInPiecesMakeTheTextOfTheWholeBytes) {
  // The piece is a multiple of 57 bytes, so each full piece ends with a full line of 76 characters
  // and can be encoded without regard to the next. The largest count takes two full pieces and
  // five bytes more.
  constexpr unsigned int kPiece = 57 * 16384;
  for (const unsigned int count : {0u, 1u, 58u, 2 * kPiece + 5}) {
    for (const unsigned int shortAt : {count, count / 2}) {
      SCOPED_TRACE(std::to_string(count) + " " + std::to_string(shortAt));
      std::string bytes(count, 0);
      for (unsigned int i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 131 + i / 7);
      std::vector<unsigned int> offsets;
      unsigned int filled = 99;
      XmlNode pieced = XmlWrap::addBytesElement(
          root_, "data", count,
          [&](unsigned int offset, unsigned char* buffer, unsigned int size) {
            offsets.push_back(offset);
            // Gives what was asked for up to shortAt and less from there on, which is how the
            // source signals that it has run out.
            const unsigned int given = std::min(size, shortAt > offset ? shortAt - offset : 0u);
            memcpy(buffer, bytes.data() + offset, given);
            return given;
          },
          filled);
      std::string expected = bytes.substr(0, shortAt) + std::string(count - shortAt, '\0');
      EXPECT_EQ(filled, shortAt);
      // A complete read takes one call a piece, rounded up: 0, 1, 1 and 3 calls for the four
      // counts. A short one stops at the call that falls short: half of the largest count is two
      // bytes beyond the first piece, so the second call is the last.
      EXPECT_EQ(offsets.size(), shortAt == count ? (count + kPiece - 1) / kPiece : shortAt / kPiece + 1);
      EXPECT_EQ(text(pieced),
                text(root_.addElement("data", reinterpret_cast<const unsigned char*>(expected.data()), count)));
    }
  }
}

// Built elements read back as libxml2 reads its own: the text comes first among the children, an element's
// content gathers the texts under it, and a text takes no attributes or children.
TEST_P(XmlNodeKindTest, BuiltChildrenAreVisitedAndReadBackInTheirOrder) {
  XmlNode zone = root_.addElement("Zone", "text");
  // addElement returns the new child, so "inner" lands inside the first "name" and not beside it.
  // That is why the text of that name includes " and more".
  zone.addElement("name", "hall").addElement("inner", " and more");
  zone.addElement("name", "second");
  zone.addElement("empty");
  zone.addAttr("kind", "a");
  zone.addAttr("level", 2u);
  // Adding an attribute again replaces its value and doesn't make a second one.
  zone.addAttr("kind", "b");
  std::string names;
  for (XmlNodeIterator children(zone); children.current().valid(); children.next()) {
    names += std::string(children.current().getName()) + ",";
  }
  EXPECT_EQ(names, "text,name,name,empty,");
  EXPECT_EQ(text(zone), "texthall and moresecond");
  EXPECT_EQ(text(zone.findChildElement("name")), "hall and more");
  EXPECT_EQ(text(zone.findChildElement("empty")), "");
  // Despite its name, findChildElement also matches a text node by the name "text".
  EXPECT_TRUE(zone.findChildElement("text").hasName("text"));
  EXPECT_FALSE(zone.findChildElement("Name").valid());
  Utils::String value;
  EXPECT_TRUE(zone.getAttr("kind", value));
  EXPECT_EQ(std::string(value), "b");
  XmlNode textNode = XmlNodeIterator(zone).current();
  EXPECT_EQ(text(textNode), "text");
  textNode.addAttr("name", "x");
  EXPECT_FALSE(textNode.getAttr("name", value));
  EXPECT_FALSE(textNode.addElement("child").valid());
}

// Adding to an invalid node gives an invalid node again, so a chain of calls may go on without a
// check at each step. Failed reads leave the output as it was.
TEST_F(XmlNodeTest, OperationsOnAnInvalidNodeDoNothing) {
  XmlNode invalid;
  invalid.addAttr("name", "x");
  invalid.addAttr("count", 3u);
  EXPECT_FALSE(invalid.addElement("child").valid());
  EXPECT_FALSE(invalid.addElement("child", 1.0f).valid());
  EXPECT_FALSE(invalid.addElement("data", reinterpret_cast<const unsigned char*>("ab"), 2).valid());
  EXPECT_FALSE(invalid.findChildElement("child").valid());
  EXPECT_EQ(std::string(invalid.getName()), "");
  Utils::String value("kept");
  EXPECT_FALSE(invalid.getAttr("name", value));
  EXPECT_EQ(std::string(value), "kept");
  // The text node is reached through a temporary parent handle, which works because the fixture
  // keeps the parsed document alive.
  XmlNode textNode = XmlNodeIterator(parsedChild("<a>words</a>")).current();
  ASSERT_EQ(std::string(textNode.getName()), "text");
  textNode.addAttr("name", "x");
  EXPECT_FALSE(textNode.getAttr("name", value));
  EXPECT_FALSE(textNode.addElement("child").valid());
}

}  // namespace
