/*
 * Parses term texts into a blank class description and checks the resulting code, the fields,
 * methods and constants it refers to, and the warnings logged on failure. ParsedTerm does one
 * parse with its own description and warning recorder; its shape() decodes the words back into
 * prefix text, so most tests compare readable strings, and a few compare raw words. Fields stand
 * for variables, methods for operators and functions, and pool entries for constants. The later
 * tests probe the limits: stack depth, code length and pool index.
 */
#include "jkkb/term_parser.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkit_testing/config_environment.h"
#include "jkstore/constant_info.h"
#include "jkstore/field_info.h"
#include "jkstore/java_class.h"
#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// Keeps each message as formatted text, so that tests can count warnings and compare their
// wording.
class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    // A message that does not fit in these 512 bytes cannot be kept whole, which is why the tests
    // with very long texts look only for the start of the text in the warning.
    char text[512];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

using Code = std::vector<uint16_t>;

// The size test must come first: with a shorter text the unsigned subtraction would wrap to a huge
// position.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Records warnings while it lives.
class WarningCapture {
 public:
  // The current logger is saved before it is replaced. Captures may overlap as long as they end in
  // reverse order of creation, as scoped objects and temporaries do; each then puts back the one
  // before it.
  WarningCapture() : previous_(Utils::Log::theLog()->logger(Utils::MessageClass::Warning)) {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, recorder_);
  }
  ~WarningCapture() {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, previous_);
    // Drops the error a failed parse may have left, so the next test starts without it.
    Utils::clearError();
  }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;

  const std::vector<std::string>& lines() const { return recorder_->lines; }

 private:
  Utils::Ref<Utils::Logger> previous_;
  Utils::Ref<RecordingLogger> recorder_ = new RecordingLogger;
};

// A text parsed into a blank term description.
struct ParsedTerm {
  // The blank description has to be built before parse(), which adds its fields, methods and
  // constants to it.
  explicit ParsedTerm(const std::string& text) : parser(term) {
    term.buildBlank();
    result = parser.parse(text.c_str());
  }

  Code code() const {
    const Utils::Vector<unsigned short>* words = parser.code();
    if (!words) return Code();
    return Code(words->data(), words->data() + words->count());
  }

  // The index here counts from 0, while the numbers in the code count from 1, so callers decoding
  // words subtract one.
  std::string fieldName(uint32_t i) const { return static_cast<const char*>(term.field(i)->nameText()); }
  std::string methodName(uint32_t i) const { return static_cast<const char*>(term.method(i)->nameText()); }

  // The code in prefix form: a variable as its field's name, an integer as its value, a float as "f" and
  // its value, a text as itself, an application as its method's name and its arguments in parentheses.
  // Every number and offset is checked against the term; a mismatch shows as "<bad>".
  std::string shape() const {
    const Code words = code();
    if (words.empty()) return "<none>";
    std::string out;
    const size_t end = decodeNode(words, 0, out);
    // A well-formed code is one node that uses up every word, so words left over after the root
    // are an error too.
    return end == words.size() ? out : out + "<bad: " + std::to_string(words.size() - end) + " more words>";
  }

  // The order of these members matters: the recorder is in place before anything can warn and goes
  // last, and the description exists before the parser that is bound to it and outlives it.
  WarningCapture warnings;
  JavaClass term;
  KBTermParser parser;
  unsigned int result;

 private:
  // Decodes the node at `at`, appends its text and gives the position after it. A variable is {1,
  // field number} and a constant {3, pool index}. An application is {2, method number, 0, argument
  // count}, then one offset per argument, then the arguments themselves.
  size_t decodeNode(const Code& words, size_t at, std::string& out) const {
    if (at + 2 > words.size()) return bad(words, out);
    const uint16_t kind = words[at];
    const uint16_t number = words[at + 1];
    if (kind == 1) {
      if (number == 0 || number > term.fieldsCount()) return bad(words, out);
      out += fieldName(number - 1);
      return at + 2;
    }
    if (kind == 3) return decodeConstant(words, number, at, out);
    // The length is tested before words[at + 2] is read; the order of these conditions keeps the
    // read inside the vector.
    if (kind != 2 || at + 4 > words.size() || number == 0 || number > term.methodsCount() || words[at + 2] != 0) {
      return bad(words, out);
    }
    const uint16_t count = words[at + 3];
    // Offsets count from this position, the first word after the offset list. In g(f(a), b) it is
    // 6; f(a) takes seven words, so the offsets are 0 and 7 and b starts at word 13.
    const size_t first = at + 4 + count;
    if (first > words.size()) return bad(words, out);
    out += methodName(number - 1) + "(";
    size_t next = first;
    // Reaching the end with arguments still due enters the loop once more, so that decodeNode()
    // reports the missing one; a position beyond the end means an error already shown.
    for (uint16_t k = 0; k < count && next <= words.size(); ++k) {
      if (words[at + 4 + k] != next - first) return bad(words, out);
      if (k > 0) out += ",";
      next = decodeNode(words, next, out);
    }
    out += ")";
    return next;
  }

  size_t decodeConstant(const Code& words, uint16_t index, size_t at, std::string& out) const {
    CONSTANT_info* constant = term.poolDemand(index);
    if (!constant) return bad(words, out);
    char number[64];
    switch (constant->tag()) {
      case CONSTANT_info::kInteger:
        out += std::to_string(static_cast<CONSTANT_Integer_info*>(constant)->value());
        break;
      case CONSTANT_info::kFloat:
        // Nine significant digits tell any two floats apart, and they reveal the rounding to
        // single precision: 0.1 shows as f0.100000001.
        JIF_snprintf(number, sizeof number, "f%.9g", static_cast<CONSTANT_Float_info*>(constant)->value());
        out += number;
        break;
      case CONSTANT_info::kUtf8:
        out += static_cast<const char*>(static_cast<CONSTANT_Utf8_info*>(constant)->text());
        break;
      default:
        return bad(words, out);
    }
    return at + 2;
  }

  // One past the end is a position no good decoding can give, so it stops the argument loops of
  // all enclosing nodes and fails the final check in shape().
  static size_t bad(const Code& words, std::string& out) {
    out += "<bad>";
    return words.size() + 1;
  }
};

// The product is reduced before the sum, so "*" is method 1 and "+" method 2, although the outer
// node, "+", comes first in the code.
TEST(TermParser, BuildsTheCodeWordForWord) {
  const ParsedTerm t("x + 2 * y");
  ASSERT_EQ(t.result, 0u);
  ASSERT_EQ(t.term.fieldsCount(), 2u);
  EXPECT_EQ(t.fieldName(0), "x");
  EXPECT_EQ(t.fieldName(1), "y");
  EXPECT_EQ(static_cast<const char*>(t.term.field(0)->descriptorText()), std::string("I"));
  ASSERT_EQ(t.term.methodsCount(), 2u);
  EXPECT_EQ(t.methodName(0), "*");
  EXPECT_EQ(t.methodName(1), "+");
  EXPECT_EQ(static_cast<const char*>(t.term.method(1)->descriptorText()), std::string("I"));
  const Code words = t.code();
  ASSERT_EQ(words.size(), 18u);
  // The pool index depends on what the blank description already holds, so it is taken from the
  // code and checked by looking up the constant it leads to.
  const uint16_t p = words[15];
  ASSERT_NE(t.term.poolDemand(p), nullptr);
  ASSERT_EQ(t.term.poolDemand(p)->tag(), CONSTANT_info::kInteger);
  EXPECT_EQ(static_cast<CONSTANT_Integer_info*>(t.term.poolDemand(p))->value(), 2);
  EXPECT_EQ(words, (Code{2, 2, 0, 2, 0, 2, 1, 1, 2, 1, 0, 2, 0, 2, 3, p, 1, 2}));
  EXPECT_EQ(t.parser.message(), nullptr);
  EXPECT_TRUE(t.warnings.lines().empty());
}

TEST(TermParser, BuildsSmallNodesWordForWord) {
  const uint16_t kPool = 0xFFFF;  // stands for the pool index of the one constant
  const struct {
    const char* text;
    Code words;
  } cases[] = {
      {"a", {1, 1}},
      {"f()", {2, 1, 0, 0}},
      {"-3", {2, 1, 0, 1, 0, 3, kPool}},
      {"f(a, b, c)", {2, 1, 0, 3, 0, 2, 4, 1, 1, 1, 2, 1, 3}},
      {"g(f(a), b)", {2, 2, 0, 2, 0, 7, 2, 1, 0, 1, 0, 1, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    const ParsedTerm t(c.text);
    ASSERT_EQ(t.result, 0u) << c.text;
    const Code got = t.code();
    Code want = c.words;
    // Copies the actual pool index over the placeholder, so only its position is checked. The
    // bound on both sizes keeps a wrong length from reading outside; the comparison below still
    // reports it.
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
      if (want[i] == kPool) want[i] = got[i];
    }
    EXPECT_EQ(got, want) << c.text;
  }
}

TEST(TermParser, HonoursPrecedenceAssociativityAndTheLexicalRules) {
  // From loosest to tightest the operators bind as ->, =, |, &, + and -, * and /, ^, then the
  // prefix ones. Binary operators group to the left, even ^, and a prefix minus binds tighter than
  // ^, so -a ^ b is (-a) ^ b. An empty first argument is dropped: f(, x) is f(x).
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {"a + b * c", "+(a,*(b,c))"},
      {"(a + b) * c", "*(+(a,b),c)"},
      {"a - b - c", "-(-(a,b),c)"},
      {"a->b->c", "->(->(a,b),c)"},
      {"2^3^2", "^(^(2,3),2)"},
      {"a * b / c", "/(*(a,b),c)"},
      {"a or b and c", "|(a,&(b,c))"},
      {"a = b -> c", "->(=(a,b),c)"},
      {"a -> b = c", "->(a,=(b,c))"},
      {"a = b | c & d + e * f ^ g", "=(a,|(b,&(c,+(d,*(e,^(f,g))))))"},
      {"a ^ b * c + d & e | f = g -> h", "->(=(|(&(+(*(^(a,b),c),d),e),f),g),h)"},
      {"a + b - c + d", "+(-(+(a,b),c),d)"},
      {"-3", "-(3)"},
      {"- -x", "-(-(x))"},
      {"not not x", "~(~(x))"},
      {"-a ^ b", "^(-(a),b)"},
      {"not a & b", "&(~(a),b)"},
      {"-x * y", "*(-(x),y)"},
      {"a - -b", "-(a,-(b))"},
      {"a ^ -b ^ c", "^(^(a,-(b)),c)"},
      {"a->-b", "->(a,-(b))"},
      {"((a))", "a"},
      {"f (x)", "f(x)"},
      {"f()", "f()"},
      {"f(, x)", "f(x)"},
      {"max(a, b) -> c", "->(max(a,b),c)"},
      {"f(x, g(y, h()), 2)", "f(x,g(y,h()),2)"},
      {"f(a + b, -c)", "f(+(a,b),-(c))"},
      {"a ( b )", "a(b)"},
      {"1.5 + .5 + 2", "+(+(f1.5,f0.5),2)"},
      {"1x", "1"},
      {"1.5e-3", "-(f1.5,3)"},
      {"1.5e3", "f1500"},
      {"0.1", "f0.100000001"},
      {"1.0e99", "finf"},
      {"x.y + _tmp + a.or + Or", "+(+(+(x.y,_tmp),a.or),Or)"},
      {"\"hi there\" = s", "=(\"hi there\",s)"},
      {"\"abc", "\"abc"},
      {" \t a\n", "a"},
  };
  for (const auto& c : cases) {
    const ParsedTerm t(c.text);
    EXPECT_EQ(t.result, 0u) << c.text;
    EXPECT_EQ(t.shape(), c.shape) << c.text;
  }
}

TEST(TermParser, SpellingsOfOneOperatorGiveOneCode) {
  // Equal codes show equal structure and numbering but not equal names, since each side has its
  // own description; the name is checked separately below.
  EXPECT_EQ(ParsedTerm("a|b").code(), ParsedTerm("a or b").code());
  EXPECT_EQ(ParsedTerm("a&b").code(), ParsedTerm("a and b").code());
  EXPECT_EQ(ParsedTerm("~a").code(), ParsedTerm("not a").code());
  const ParsedTerm t("a or b");
  ASSERT_EQ(t.term.methodsCount(), 1u);
  EXPECT_EQ(t.methodName(0), "|");
}

TEST(TermParser, NumbersFollowTheOrderOfReduction) {
  // A method gets its number when its application is complete, so g and h come before the f that
  // encloses them. The second x reuses field 1.
  const ParsedTerm calls("f(g(x), h(y)) + x");
  ASSERT_EQ(calls.result, 0u);
  ASSERT_EQ(calls.term.methodsCount(), 4u);
  EXPECT_EQ(calls.methodName(0), "g");
  EXPECT_EQ(calls.methodName(1), "h");
  EXPECT_EQ(calls.methodName(2), "f");
  EXPECT_EQ(calls.methodName(3), "+");
  ASSERT_EQ(calls.term.fieldsCount(), 2u);
  EXPECT_EQ(calls.fieldName(0), "x");
  EXPECT_EQ(calls.fieldName(1), "y");

  // One number for a variable or an operator written twice; a word may name a variable and a function.
  const ParsedTerm twice("f(f) - f * -f");
  ASSERT_EQ(twice.result, 0u);
  EXPECT_EQ(twice.shape(), "-(f(f),*(f,-(f)))");
  EXPECT_EQ(twice.term.fieldsCount(), 1u);
  ASSERT_EQ(twice.term.methodsCount(), 3u);
  EXPECT_EQ(twice.methodName(0), "f");
  EXPECT_EQ(twice.methodName(1), "-");
  EXPECT_EQ(twice.methodName(2), "*");
  const Code words = twice.code();
  EXPECT_EQ(words[1], 2);  // the outer "-" shares the prefix minus's method

  // A text written twice is one pool entry.
  const ParsedTerm texts("\"s\" = \"s\"");
  ASSERT_EQ(texts.result, 0u);
  const Code textWords = texts.code();
  // An application of two constants: four head words, two offsets, then {3, index} twice, which
  // puts the pool indexes at words 7 and 9.
  ASSERT_EQ(textWords.size(), 10u);
  EXPECT_EQ(textWords[7], textWords[9]);
}

TEST(TermParser, ConstantsStayInThePoolThroughConsolidation) {
  ParsedTerm t("x + 2 * \"two\" - 2.5 + x");
  ASSERT_EQ(t.result, 0u);
  const std::string before = t.shape();
  // The code refers to constants by index only, so decoding it again afterwards shows whether each
  // index still leads to the same constant.
  ASSERT_EQ(t.term.consolidate(), 0u);
  EXPECT_EQ(t.shape(), before);
  EXPECT_EQ(before, "+(-(+(x,*(2,\"two\")),f2.5),x)");
}

TEST(TermParser, FailuresWarnAndKeepTheLeadingExpression) {
  // A complete expression survives when the offending token comes right after it: "a b" keeps a.
  // Once an operator or an open parenthesis waits for more, nothing is kept, so "a -" and "(a b)"
  // give no code.
  const struct {
    const char* text;
    const char* code;  // what the code holds after the failure
  } cases[] = {
      {"", "<none>"},
      {" \t\n", "<none>"},
      {"a # b", "a"},
      {"a $", "a"},
      {"a ; b", "a"},
      {"a b", "a"},
      {"1 2", "1"},
      {"a + b )", "+(a,b)"},
      {"f(x) y", "f(x)"},
      {"(f)(x)", "f"},
      {"(a", "<none>"},
      {"(a b)", "<none>"},
      {")", "<none>"},
      {"a -", "<none>"},
      {"-", "<none>"},
      {"not", "<none>"},
      {"a = = b", "<none>"},
      {"f(x", "<none>"},
      {"f(x,)", "<none>"},
      {"f(,,x)", "<none>"},
      {"f(x y)", "<none>"},
      {"a \xC3\xA9", "a"},
      {"\xC3\xA9", "<none>"},
      {"\x80 + a", "<none>"},
      {"2147483648", "<none>"},
      {"a + 2147483648", "<none>"},
  };
  for (const auto& c : cases) {
    const ParsedTerm t(c.text);
    EXPECT_EQ(t.result, KBTermParser::kSyntaxError) << c.text;
    EXPECT_STREQ(t.parser.message(), "syntax error") << c.text;
    EXPECT_EQ(t.shape(), c.code) << c.text;
    // Exactly one warning per failure, and the check must stop the test here because the next line
    // reads the first entry.
    ASSERT_EQ(t.warnings.lines().size(), 1u) << c.text;
    EXPECT_TRUE(endsWith(t.warnings.lines()[0], std::string("|database|Syntax Error: ") + c.text))
        << t.warnings.lines()[0];
  }
  // The largest integer accepted; one more, in the table above, is a syntax error.
  const ParsedTerm largest("2147483647");
  EXPECT_EQ(largest.result, 0u);
  EXPECT_EQ(largest.shape(), "2147483647");
}

TEST(TermParser, EntriesMadeBeforeAFailureStay) {
  // The sum is already reduced when the missing parenthesis is noticed, so both operators have
  // methods although no code results.
  const ParsedTerm t("(x * y + 3");
  EXPECT_EQ(t.result, KBTermParser::kSyntaxError);
  EXPECT_EQ(t.shape(), "<none>");
  ASSERT_EQ(t.term.fieldsCount(), 2u);
  ASSERT_EQ(t.term.methodsCount(), 2u);
  EXPECT_EQ(t.methodName(0), "*");
  EXPECT_EQ(t.methodName(1), "+");
}

TEST(TermParser, AParserStartsEachParseAfresh) {
  JavaClass term;
  term.buildBlank();
  KBTermParser parser(term);
  const WarningCapture warnings;
  EXPECT_EQ(parser.parse("a b"), KBTermParser::kSyntaxError);
  EXPECT_EQ(parser.parse("c"), 0u);
  EXPECT_EQ(parser.message(), nullptr);
  ASSERT_NE(parser.code(), nullptr);
  // The failed parse left a as field 1 but never made a field for b, so c becomes field 2. Code
  // and message start anew with each parse, while the description keeps growing.
  EXPECT_EQ(Code(parser.code()->data(), parser.code()->data() + parser.code()->count()), (Code{1, 2}));
  EXPECT_EQ(static_cast<const char*>(term.field(1)->nameText()), std::string("c"));
  // takeCode() hands the words over to the caller, who must delete them; the parser then holds
  // none.
  Utils::Vector<unsigned short>* taken = parser.takeCode();
  EXPECT_EQ(parser.code(), nullptr);
  delete taken;
  EXPECT_EQ(warnings.lines().size(), 1u);
}

std::string repeated(const std::string& piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(TermParser, TheStackStopsShortOfTenThousandStates) {
  // The limits agree with one state for each "(" or "-", two for each "f(" and three for each
  // "a+(": 9996, 2 * 4998 and 3 * 3332 are all 9996.
  const struct {
    std::string deepest;  // the deepest text that parses
    std::string tooDeep;  // one level more
  } cases[] = {
      {repeated("(", 9996) + "a" + repeated(")", 9996), repeated("(", 9997) + "a" + repeated(")", 9997)},
      {repeated("-", 9997) + "a", repeated("-", 9998) + "a"},
      {repeated("f(", 4998) + repeated(")", 4998), repeated("f(", 4999) + repeated(")", 4999)},
      {repeated("a+(", 3332) + "a" + repeated(")", 3332), repeated("a+(", 3333) + "a" + repeated(")", 3333)},
  };
  for (const auto& c : cases) {
    const ParsedTerm deepest(c.deepest);
    EXPECT_EQ(deepest.result, 0u) << c.deepest.substr(0, 8);
    const ParsedTerm tooDeep(c.tooDeep);
    EXPECT_EQ(tooDeep.result, KBTermParser::kStackOverflow) << c.tooDeep.substr(0, 8);
    EXPECT_STREQ(tooDeep.parser.message(), "parser stack overflow");
    EXPECT_EQ(tooDeep.shape(), "<none>");
    ASSERT_EQ(tooDeep.warnings.lines().size(), 1u);
    EXPECT_NE(tooDeep.warnings.lines()[0].find("|database|Syntax Error: " + c.tooDeep.substr(0, 8)), std::string::npos);
  }
}

TEST(TermParser, CodeBeyondSixteenBitsIsRefused) {
  // f(a, ..., a, -a) with k arguments is 3k + 9 words long.
  const auto call = [](size_t arguments) { return "f(" + repeated("a, ", arguments - 1) + "-a)"; };
  // 3 * 21842 + 9 is 65535, the most words accepted; one more argument makes 65538. The count must
  // be at least 1, or the subtraction in the helper wraps.
  const ParsedTerm largest(call(21842));
  ASSERT_EQ(largest.result, 0u);
  EXPECT_EQ(largest.code().size(), 65535u);
  EXPECT_EQ(largest.code()[3], 21842);
  // The last offset skips the 21841 plain arguments before it, two words each.
  EXPECT_EQ(largest.code()[4 + 21841], 2 * 21841);

  const ParsedTerm tooLarge(call(21843));
  EXPECT_EQ(tooLarge.result, KBTermParser::kSyntaxError);
  EXPECT_EQ(tooLarge.shape(), "<none>");
  ASSERT_EQ(tooLarge.term.methodsCount(), 1u);  // "-" only: f was never applied
  EXPECT_EQ(tooLarge.warnings.lines().size(), 1u);

  // Each "a + " adds eight words, giving 8 * 11000 + 2 = 88002. Grouping to the left keeps the
  // stack shallow, so the length is what fails here, not the depth.
  const ParsedTerm chain(repeated("a + ", 11000) + "a");
  EXPECT_EQ(chain.result, KBTermParser::kSyntaxError);
  EXPECT_EQ(chain.shape(), "<none>");
}

TEST(TermParser, PoolIndexesBeyondSixteenBitsAreRefused) {
  JavaClass term;
  term.buildBlank();
  std::vector<CONSTANT_info*> held;
  // Fills the pool past 0xFFFF entries, so that a constant added next gets an index that a 16-bit
  // code word cannot hold.
  while (term.poolSize() <= 0xFFFF) {
    CONSTANT_info* filler = new CONSTANT_Integer_info(&term, 0);
    term.intern(filler);
    held.push_back(filler);
  }
  const WarningCapture warnings;
  KBTermParser parser(term);
  EXPECT_EQ(parser.parse("x"), 0u);  // a field's number stays small
  EXPECT_EQ(parser.parse("7"), KBTermParser::kSyntaxError);
  // The code of the successful "x" is gone as well: a failed parse does not leave the previous
  // result behind.
  EXPECT_EQ(parser.code(), nullptr);
  EXPECT_EQ(warnings.lines().size(), 1u);
  // Done while the description the fillers were made for still exists.
  for (CONSTANT_info* filler : held) filler->purge();
}

}  // namespace
