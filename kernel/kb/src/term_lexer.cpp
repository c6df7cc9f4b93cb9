/*
 * Splits the text of a term into tokens, one for each call of next(). cut() takes a run of
 * characters by shape alone, and classify() then decides whether it is an operator, a number, a
 * string or a word. The value of a token stays in text_, integer_ or decimal_ until a later token
 * of that kind overwrites it, so it has to be read before the lexer moves on.
 */
#include "jkkb/term_lexer.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum OperatorKind { kPrefix = 1, kBinary = 2 };

struct OperatorRow {
  const char* text;
  const char* canonical;  // null: the text itself
  int level;
  OperatorKind kind;
};

// For binary rows the level is added to kTokenArrow to give the token code, and the parser
// subtracts it again, so levels and token codes must stay in step. "or" yields the same token and
// text as "|".
const OperatorRow kOperators[] = {
    {"->", nullptr, 0, kBinary}, {"=", nullptr, 1, kBinary}, {"|", nullptr, 2, kBinary}, {"or", "|", 2, kBinary},
    {"&", nullptr, 3, kBinary},  {"and", "&", 3, kBinary},   {"+", nullptr, 4, kBinary}, {"*", nullptr, 5, kBinary},
    {"/", nullptr, 5, kBinary},  {"^", nullptr, 6, kBinary}, {"~", nullptr, 0, kPrefix}, {"not", "~", 0, kPrefix},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '.';
}

// The run is not null-terminated, so the lengths must agree first; "order" does not match "or".
bool equals(const char* start, size_t length, const char* text) {
  return strlen(text) == length && memcmp(start, text, length) == 0;
}

// The leading part of a word-character run that forms a decimal number: digits, an optional point and
// digits, an optional exponent letter with digits. The run holds no signs, so an exponent has none.
size_t decimalPrefix(const char* start, size_t length) {
  size_t n = 0;
  while (n < length && isDigit(start[n])) ++n;
  if (n < length && start[n] == '.') {
    ++n;
    while (n < length && isDigit(start[n])) ++n;
  }
  // The exponent counts only if a digit follows the letter: "1.5e3x" gives 5, "1.5e" gives 3.
  if (n + 1 < length && (start[n] == 'e' || start[n] == 'E') && isDigit(start[n + 1])) {
    n += 2;
    while (n < length && isDigit(start[n])) ++n;
  }
  return n;
}

// Keeps the point as the decimal separator whatever locale the process has set.
locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

KBTermLexer::KBTermLexer(const char* text) : input_(text), position_(0), integer_(0), decimal_(0.0) {}

int KBTermLexer::next() { return classify(cut()); }

KBTermLexer::Token KBTermLexer::cut() {
  while (isSpace(input_[position_])) ++position_;
  const char* start = input_ + position_;
  size_t length = 0;
  bool single = false;
  if (start[0] == '\0') {
    length = 0;
  } else if (start[0] == '"') {
    // Both quotes stay in the token; an unclosed string runs to the end of the input.
    length = 1;
    while (start[length] != '\0' && start[length] != '"') ++length;
    if (start[length] == '"') ++length;
  } else if (isWordChar(start[0])) {
    while (isWordChar(start[length])) ++length;
  } else if (start[0] == '-' && start[1] == '>') {
    length = 2;
  } else {
    length = 1;
    single = true;
  }
  // At the end of the input the length is 0, so further calls keep returning kTokenEnd.
  position_ += length;
  return Token{start, length, single};
}

int KBTermLexer::classify(const Token& token) {
  if (token.length == 0) return kTokenEnd;
  for (const OperatorRow& row : kOperators) {
    if (!equals(token.start, token.length, row.text)) continue;
    text_ = row.canonical ? row.canonical : row.text;
    return row.kind == kBinary ? kTokenArrow + row.level : kTokenPrefix;
  }
  // Such a token is its own character code, and text_ keeps its earlier content. The cast keeps
  // bytes above 127 from turning negative.
  if (token.single) return static_cast<unsigned char>(token.start[0]);
  if (isDigit(token.start[0]) || (token.start[0] == '.' && token.length > 1 && isDigit(token.start[1]))) {
    return classifyNumber(token);
  }
  text_.assign(token.start, token.length);
  return token.start[0] == '"' ? kTokenString : kTokenWord;
}

int KBTermLexer::classifyNumber(const Token& token) {
  if (memchr(token.start, '.', token.length)) {
    const std::string number(token.start, decimalPrefix(token.start, token.length));
    decimal_ = strtod_l(number.c_str(), nullptr, cLocale());
    return kTokenDecimal;
  }
  int64_t value = 0;
  for (size_t i = 0; i < token.length && isDigit(token.start[i]); ++i) {
    value = value * 10 + (token.start[i] - '0');
    // Checking after each digit keeps the 64-bit value from overflowing: 2147483647 passes,
    // 2147483648 is invalid.
    if (value > INT32_MAX) return kTokenInvalid;
  }
  integer_ = static_cast<int32_t>(value);
  return kTokenInteger;
}
