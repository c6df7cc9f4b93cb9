/*
 * Runs the term lexer over short texts and compares a printed form of the token stream with the
 * expected one. tokensOf() calls next() until the end token and reads integer(), decimal() or
 * text() straight after the call that cut the token, before next() moves on. A second test reads a
 * decimal while the process locale writes decimals with a comma.
 */
#include "jkkb/term_lexer.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "jkit_testing/comma_locale.h"
#include "jkit_testing/temporary_folder.h"
#include "jsys/print.h"

namespace {

// The tokens of a text written one after the other: an operator, word or string as code:text, an integer
// as i:value, a decimal as d:value, any other single character as its code.
std::string tokensOf(const char* text) {
  KBTermLexer lexer(text);
  std::string out;
  // Gives up after 64 tokens, so a lexer that never reports the end fails the comparison instead
  // of hanging the test.
  for (int guard = 0; guard < 64; ++guard) {
    const int code = lexer.next();
    if (code == kTokenEnd) return out;
    if (!out.empty()) out += ' ';
    if (code == kTokenInteger) {
      out += "i:" + std::to_string(lexer.integer());
    } else if (code == kTokenDecimal) {
      char number[64];
      JIF_snprintf(number, sizeof number, "d:%.9g", lexer.decimal());
      out += number;
    } else if (code >= kTokenArrow && code != kTokenInvalid) {
      out += std::to_string(code) + ":" + lexer.text();
    } else {
      out += std::to_string(code);
    }
  }
  return out + " ...";
}

struct LexCase {
  const char* text;
  const char* tokens;
};

TEST(TermLexer, CutsAndClassifiesTokens) {
  // An exponent counts only after a point: 1.5e3 is 1500, but 1e5 is the integer 1 with the rest
  // swallowed. A lone .5 is a decimal, while ..5 is a word.
  const LexCase cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"a -> b", "267:a 258:-> 267:b"},
      {"a- >b", "267:a 45 62 267:b"},
      {"= | or & and + * / ^ ~ not", "259:= 260:| 260:| 261:& 261:& 262:+ 263:* 263:/ 264:^ 265:~ 265:~"},
      {"Or a.or nota _x x.y .", "267:Or 267:a.or 267:nota 267:_x 267:x.y 267:."},
      {"f(x, -y)", "267:f 40 267:x 44 45 267:y 41"},
      {"a -", "267:a 45"},
      {"# $ ;", "35 36 59"},
      {"2 1x5 1e5 007", "i:2 i:1 i:1 i:7"},
      {"1.5 .5 1.5e3 1.5E3 1.e2 1x.5 1.2.3", "d:1.5 d:0.5 d:1500 d:1500 d:100 d:1 d:1.2"},
      {"1.5e-3", "d:1.5 45 i:3"},
      {"0x1.8", "d:0"},
      {"..5", "267:..5"},
      {"2147483647 2147483648", "i:2147483647 257"},
      {"\"a b\"c", "270:\"a b\" 267:c"},
      {"\"or\"", "270:\"or\""},
      {"\"abc", "270:\"abc"},
      {"a\xC3\xA9 b", "267:a 195 169 267:b"},
  };
  for (const LexCase& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << "text: " << c.text;
}

TEST(TermLexer, ReadsDecimalsInTheCLocaleWhateverTheProcessLocale) {
  const JkitTesting::TemporaryFolder folder;
  if (!JkitTesting::useCommaLocale(LC_NUMERIC, folder.path())) {
    GTEST_SKIP() << "no locale with a decimal comma can be made here";
  }
  KBTermLexer lexer("2.25");
  const int code = lexer.next();
  const double value = lexer.decimal();
  // Restored before the checks but after both lexer calls, so the comma locale covers the whole
  // reading and does not reach later tests.
  JkitTesting::restoreLocale(LC_NUMERIC);
  EXPECT_EQ(code, kTokenDecimal);
  EXPECT_EQ(value, 2.25);
}

}  // namespace
