// The grammar of "property" values: the class, key and value of a line, and the counting of lines.
#include <gtest/gtest.h>

#include <string>

#include "property_grammar.h"

namespace {

// Runs property text straight through the grammar, without nodes or files. The text given to the
// constructor is split into lines, and each line asked for by index comes back with a class that
// tells whether its integer, float or string holds the value. The first table covers single lines
// of each class, the second the counting of lines, and a last text checks both together.
TEST(PropertyGrammar, ClassifiesALineByItsValue) {
  // Holds what is expected in all fields, not just the one of the line's class: the others must
  // stay 0 or empty.
  struct Case {
    const char* text;
    int lineClass;
    const char* key;
    int integer;
    float real;
    const char* string;
  };
  // Integers follow their prefix, so 0x1F is 31 and 010 is octal, 8. A value that is not wholly a
  // number, such as 5abc, is a string. Quoted and bare pieces are joined by one blank, and a piece
  // whose quote is not closed is dropped; if nothing else is left the line has no class, whereas
  // "" is a valid empty string. The key keeps its case, and is given even without a value as long
  // as the name is well formed.
  const Case cases[] = {
      {"health = 10", PropertyLine::kInteger, "health", 10, 0.0f, ""},
      {"  Health=-5  ", PropertyLine::kInteger, "Health", -5, 0.0f, ""},
      {"mask = 0x1F", PropertyLine::kInteger, "mask", 31, 0.0f, ""},
      {"mode = 010", PropertyLine::kInteger, "mode", 8, 0.0f, ""},
      {"speed = 1.5", PropertyLine::kFloat, "speed", 0, 1.5f, ""},
      {"far = 1e3", PropertyLine::kFloat, "far", 0, 1000.0f, ""},
      {"near = .25\t", PropertyLine::kFloat, "near", 0, 0.25f, ""},
      {"label = \"Big Door\"", PropertyLine::kString, "label", 0, 0.0f, "Big Door"},
      {"label = door", PropertyLine::kString, "label", 0, 0.0f, "door"},
      {"label = 5abc", PropertyLine::kString, "label", 0, 0.0f, "5abc"},
      {"label = 1 2", PropertyLine::kString, "label", 0, 0.0f, "1 2"},
      {"title = \"The\" big   \"old door\"", PropertyLine::kString, "title", 0, 0.0f, "The big old door"},
      {"title = \"\" a \"\" b", PropertyLine::kString, "title", 0, 0.0f, "a b"},
      {"title = \"\"", PropertyLine::kString, "title", 0, 0.0f, ""},
      {"title = a\tb c", PropertyLine::kString, "title", 0, 0.0f, "a\tb c"},
      {"title = ok \"open", PropertyLine::kString, "title", 0, 0.0f, "ok"},
      {"title = x\"y\"", PropertyLine::kString, "title", 0, 0.0f, "x y"},
      {"_x9 = y", PropertyLine::kString, "_x9", 0, 0.0f, "y"},
      {"title = \"open", PropertyLine::kNone, "title", 0, 0.0f, ""},
      {"empty =", PropertyLine::kNone, "empty", 0, 0.0f, ""},
      {"empty =   ", PropertyLine::kNone, "empty", 0, 0.0f, ""},
      {"novalue", PropertyLine::kNone, "novalue", 0, 0.0f, ""},
      {"= 5", PropertyLine::kNone, "", 0, 0.0f, ""},
      {"9lives = 1", PropertyLine::kNone, "", 0, 0.0f, ""},
  };
  for (const Case& c : cases) {
    const PropertyGrammar grammar(c.text);
    ASSERT_EQ(grammar.lineCount(), 1u) << c.text;
    const PropertyLine line = grammar.line(0);
    EXPECT_EQ(line.lineClass, c.lineClass) << c.text;
    EXPECT_EQ(std::string(line.key), c.key) << c.text;
    EXPECT_EQ(line.integer, c.integer) << c.text;
    // Exact comparison works because 1.5, 1000 and 0.25 have exact float values.
    EXPECT_EQ(line.real, c.real) << c.text;
    EXPECT_EQ(std::string(line.text), c.string) << c.text;
  }
}

TEST(PropertyGrammar, CountsLinesOverRunsOfLineEnds) {
  struct Case {
    const char* text;
    unsigned count;
  };
  // A run of line ends separates only once, and one at the end adds no line. A text that starts
  // with a line end counts as 1 whatever follows it, even two more lines.
  const Case cases[] = {
      {"", 0},
      {"a = 1", 1},
      {"a = 1\n", 1},
      {"a = 1\r\n\r\n\nb = 2", 2},
      {"a = 1\rb = 2\n\n", 2},
      {"\na = 1\nb = 2", 1},
      {"\r\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(PropertyGrammar(c.text).lineCount(), c.count) << c.text;

  const PropertyGrammar grammar("hp = 3\r\n\r\nspeed = 2.5\nname = \"Gate\" two\n");
  ASSERT_EQ(grammar.lineCount(), 3u);
  EXPECT_EQ(grammar.line(0).lineClass, PropertyLine::kInteger);
  EXPECT_EQ(grammar.line(0).integer, 3);
  EXPECT_EQ(grammar.line(1).lineClass, PropertyLine::kFloat);
  EXPECT_EQ(grammar.line(1).real, 2.5f);
  EXPECT_EQ(grammar.line(2).lineClass, PropertyLine::kString);
  EXPECT_EQ(std::string(grammar.line(2).text), "Gate two");
  // The index just past the last line gives a line without a property.
  EXPECT_EQ(grammar.line(3).lineClass, PropertyLine::kNone);

  // A text that begins with a line end is one line, which holds no property.
  const PropertyGrammar leading("\nhp = 3");
  EXPECT_EQ(leading.line(0).lineClass, PropertyLine::kNone);
}

}  // namespace
