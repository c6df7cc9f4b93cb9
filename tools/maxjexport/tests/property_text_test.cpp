// The line rules of node property text, the per-node cache, the key table and the value readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maxsdk/scene.h"
#include "property_keys.h"
#include "props_testing.h"
#include "user_props.h"
#include "value_readers.h"

namespace {

// The pairs of a buffer as "key=value" lines.
std::string pairsOf(const UDPBuffer& buffer) {
  std::string text;
  for (uint32_t i = 0; i < buffer.count(); ++i) {
    // A value may itself hold an equals sign, so the key's end cannot be told from this text
    // alone.
    text += std::string(buffer.key(i)) + "=" + std::string(buffer.value(i)) + "\n";
  }
  return text;
}

// Builds the buffer directly on a node that belongs to no scene, so no manager's cache takes part.
std::string pairsOfText(const std::string& text) {
  MaxHost::SceneNode node("Crate", nullptr);
  node.setUserProperties(text);
  return pairsOf(UDPBuffer(&node));
}

TEST(PropertyLines, GiveTheirPairsInReadingOrder) {
  struct Case {
    const char* text;
    const char* pairs;
  };
  // A colon splits before an equals sign does: "a=b:c" has the key "a=b" and the value "c", while
  // "property: health=5" keeps "health=5" whole. An empty key or value gives no pair, and a
  // repeated key is kept twice, in its own case. Block markers may have words after them, but a
  // commented marker neither opens nor closes a block. Outside a block, "jignoreend = x" is an
  // ordinary pair.
  const Case cases[] = {
      {"visible = no", "visible=no\n"},
      {"visible: no", "visible=no\n"},
      {"visible:no", "visible=no\n"},
      {"a:b", "a=b\n"},
      {"ab", ""},
      {"a:", ""},
      {": value", ""},
      {"key =   \t", ""},
      {"   =value", ""},
      {"no separator here", ""},
      {"# visible = no", ""},
      {"; visible = no", ""},
      {"  \tvisible = no \t ", "visible=no\n"},
      {"title = big old door  ", "title=big old door\n"},
      {"visible = no\r\nlightable = yes\r\n", "visible=no\nlightable=yes\n"},
      {"\n\n  \nvisible = no\n\n", "visible=no\n"},
      {"jignorestart\nvisible = no\ncollider = no\njignoreend\nlightable = yes", "lightable=yes\n"},
      {"JIgnoreStart here\nvisible = no\nJIGNOREEND now\nlightable = yes", "lightable=yes\n"},
      {"jignorestart\nvisible = no", ""},
      {"jignoreend = x", "jignoreend=x\n"},
      {"#jignorestart\nvisible = no", "visible=no\n"},
      {"jignorestart\n; jignoreend\nvisible = no\njignoreend\nx = 1", "x=1\n"},
      {"a=b:c", "a=b=c\n"},
      {"url: http://host", "url=http://host\n"},
      {"visible = no\nVisible = yes", "visible=no\nVisible=yes\n"},
      {"property: health=5", "property=health=5\n"},
  };
  PropsTesting::Messages messages;
  for (const Case& c : cases) EXPECT_EQ(pairsOfText(c.text), c.pairs) << c.text;
}

TEST(PropertyLines, AFileLineAddsNoPairAndAMissingFileIsAnError) {
  PropsTesting::Messages messages;
  // The failed include adds nothing and does not stop the reading: the line after it still gives
  // its pair.
  EXPECT_EQ(pairsOfText("visible = no\nFILE = missing.txt\nlightable = yes"), "visible=no\nlightable=yes\n");
  const std::vector<std::string> expected = {
      "info|exporter|Node Crate: Reading User Properties text file 'missing.txt'",
      "info|exporter|Could not open properties file 'missing.txt' : [2]No such file or directory",
      "error|exporter|Node Crate: Problem with User Properties text file 'missing.txt'",
  };
  EXPECT_EQ(messages.lines(), expected);
}

TEST(UserPropMgr, ParsesANodeOnceUntilItIsForgotten) {
  MaxHost::SceneNode node("Crate", nullptr);
  node.setUserProperties("visible = no");
  UserPropMgr manager;
  const Utils::Ref<UDPBuffer> first = manager.buffer(&node);
  // The changed text must not show yet, since the manager still holds the buffer parsed from the
  // old one.
  node.setUserProperties("visible = yes");
  EXPECT_EQ(manager.buffer(&node), first);
  EXPECT_EQ(first->node, &node);
  manager.forget(&node);
  const Utils::Ref<UDPBuffer> again = manager.buffer(&node);
  // The first buffer is still held here, so the new one cannot lie at the same address and the
  // comparison means something.
  EXPECT_NE(again, first);
  EXPECT_EQ(pairsOf(*again), "visible=yes\n");
  // Forgetting drops only the manager's hold: a buffer someone still refers to keeps its old
  // pairs.
  EXPECT_EQ(pairsOf(*first), "visible=no\n");

  MaxHost::SceneNode bare("Bare", nullptr);
  // A node without text still gets a buffer, an empty one, so it can be counted without a null
  // check.
  EXPECT_EQ(manager.buffer(&bare)->count(), 0u);
}

TEST(PropertyKeys, MatchIgnoringCase) {
  // Ties the test to the size of the key table: adding or removing a key means changing this
  // number too.
  EXPECT_EQ(kPropertyKeyCount, 37);
  EXPECT_TRUE(keyIs(kKeyFile, "FILE"));
  EXPECT_TRUE(keyIs(kKeyBoundsEvent, "boundsevent"));
  EXPECT_TRUE(keyIs(kKeyAnimSeg, "ANIMSEG"));
  // The whole key has to match; a shortened one or one with a blank behind it does not.
  EXPECT_FALSE(keyIs(kKeyVisible, "visibl"));
  EXPECT_FALSE(keyIs(kKeyVisible, "visible "));
  // A free key is one that is not in the table, and that lookup ignores case as well.
  EXPECT_TRUE(isFreeKey("health"));
  EXPECT_FALSE(isFreeKey("VertexColors"));
  EXPECT_FALSE(isFreeKey("loadthroughportal"));
}

TEST(ValueReaders, ReadBoolsFloatsAndIntegers) {
  struct BoolCase {
    const char* text;
    bool valid;
    bool value;
  };
  // The whole text must be one of the accepted words or digits. Nothing is trimmed, so "1 " and "
  // 1" fail.
  const BoolCase bools[] = {
      {"1", true, true},    {"0", true, false},   {"yes", true, true},  {"YeS", true, true},
      {"Y", true, true},    {"tRUE", true, true}, {"t", true, true},    {"No", true, false},
      {"n", true, false},   {"FALSE", true, false}, {"f", true, false}, {"2", false, false},
      {"1 ", false, false}, {" 1", false, false}, {"+1", false, false}, {"1.0", false, false},
      {"", false, false},   {"yess", false, false},
  };
  for (const BoolCase& c : bools) {
    // Starts from the opposite of the expected value, so a reader that reports success without
    // writing is caught.
    bool value = !c.value;
    EXPECT_EQ(parseBool(c.text, value), c.valid) << c.text;
    // For a refused text the variable must still hold what it held before the call.
    EXPECT_EQ(value, c.valid ? c.value : !c.value) << c.text;
  }

  PropsTesting::Messages messages;
  float real = 7.0f;
  // Leading blanks are skipped and reading stops at the first character that does not belong to
  // the number.
  EXPECT_TRUE(parseFloat("  2.5 metres", real));
  EXPECT_EQ(real, 2.5f);
  EXPECT_TRUE(parseFloat("-1e2", real));
  EXPECT_EQ(real, -100.0f);
  EXPECT_TRUE(messages.lines().empty());
  EXPECT_FALSE(parseFloat("far", real));
  // The failed read leaves the -100 of the call before.
  EXPECT_EQ(real, -100.0f);
  EXPECT_EQ(messages.lines(), std::vector<std::string>{"error|exporter|Failed to convert text 'far' to float"});

  int integer = 3;
  EXPECT_TRUE(parseInt("42 frames", integer));
  EXPECT_EQ(integer, 42);
  // Unlike the float reader, this one reports success for a text without a number, overwrites the
  // old value with 0 and logs nothing.
  EXPECT_TRUE(parseInt("many", integer));
  EXPECT_EQ(integer, 0);
  EXPECT_TRUE(parseInt(" -7", integer));
  EXPECT_EQ(integer, -7);
}

TEST(ValueReaders, ReadColoursAsAlphaRedGreenBlue) {
  PropsTesting::Messages messages;
  uint32_t colour = 1;
  EXPECT_TRUE(parseColor("255,128,0", colour));
  // Alpha is filled in as 0xFF, then follow 255, 128 and 0 as FF, 80 and 00.
  EXPECT_EQ(colour, 0xFFFF8000u);
  EXPECT_TRUE(parseColor("1, 2, 3", colour));
  EXPECT_EQ(colour, 0xFF010203u);
  // Red keeps its low byte; green and blue outside a byte reach into the bytes above them.
  EXPECT_TRUE(parseColor("300,1,1", colour));
  // 300 is 0x12C, of which the low byte 0x2C is left.
  EXPECT_EQ(colour, 0xFF2C0101u);
  EXPECT_TRUE(parseColor("0,256,0", colour));
  // Green is shifted up by 8 bits, so 256 becomes 0x10000 and shows as a red of 1.
  EXPECT_EQ(colour, 0xFF010000u);
  EXPECT_TRUE(messages.lines().empty());
  // Set to a known value, to show that a failed read leaves the colour alone. Blanks by themselves
  // do not separate the parts.
  colour = 5;
  EXPECT_FALSE(parseColor("255 128 0", colour));
  EXPECT_EQ(colour, 5u);
  EXPECT_EQ(messages.lines(), std::vector<std::string>{
                                  "error|exporter|Failed to convert text '255 128 0' to color, expect 'r,g,b'"});
}

TEST(ValueReaders, SplitListsAtBlanksCommasAndColons) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // A run of separators splits once, and those at either end give no empty item, so ",,," yields
  // an empty list. A semicolon does not separate.
  const Case cases[] = {
      {"no yes region", {"no", "yes", "region"}},
      {" no, yes ,\tmesh: ", {"no", "yes", "mesh"}},
      {"a:b\tc,,d", {"a", "b", "c", "d"}},
      {",,,", {}},
      {"", {}},
      {"1.5;2", {"1.5;2"}},
  };
  for (const Case& c : cases) {
    const Utils::Vector<Utils::String> items = splitValue(c.text);
    // Copied into standard types so that the lists can be compared and printed on failure.
    std::vector<std::string> read;
    for (uint32_t i = 0; i < items.count(); ++i) read.push_back(std::string(items[i]));
    EXPECT_EQ(read, c.items) << c.text;
  }
}

TEST(UDPBuffer, ReadsValuesWithTheReaders) {
  MaxHost::SceneNode node("Crate", nullptr);
  // The readers are called by index, and the pairs keep the order of the lines: showbones is 0 and
  // bad is 4.
  node.setUserProperties("showbones = Yes\nbonerad = 0.25\nskinweights = 3\nfogcolor = 10,20,30\nbad = maybe");
  const UDPBuffer buffer(&node);
  bool flag = false;
  float real = 0.0f;
  int integer = 0;
  uint32_t colour = 0;
  EXPECT_TRUE(buffer.boolValue(0, flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(buffer.floatValue(1, real));
  EXPECT_EQ(real, 0.25f);
  EXPECT_TRUE(buffer.intValue(2, integer));
  EXPECT_EQ(integer, 3);
  EXPECT_TRUE(buffer.colorValue(3, colour));
  // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal.
  EXPECT_EQ(colour, 0xFF0A141Eu);
  EXPECT_FALSE(buffer.boolValue(4, flag));
  // Still true from the first read, as "maybe" is refused and leaves the flag untouched.
  EXPECT_TRUE(flag);
}

}  // namespace
