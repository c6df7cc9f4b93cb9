// The lexer of knowledge-base term texts ('speed * 2 + offset'): it cuts the text into tokens, one per call,
// and classifies each one as an operator, a word, a number, a quoted string, a single character or the end
// of the text. The term alphabet is 7-bit ASCII: any other byte is a single character no rule accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "jkkb/export.h"

// Token codes. A single-character token has the code of its character (1 to 255).
enum KBTermToken : int {
  kTokenEnd = 0,
  kTokenInvalid = 257,  // an integer outside the 32-bit range: no rule accepts it
  kTokenArrow = 258,    // "->"
  kTokenEqual = 259,    // "="
  kTokenOr = 260,       // "|" or "or"
  kTokenAnd = 261,      // "&" or "and"
  kTokenPlus = 262,     // "+"
  kTokenTimes = 263,    // "*" or "/"
  kTokenPower = 264,    // "^"
  kTokenPrefix = 265,   // "~" or "not"
  // 266 is the precedence of the prefix operators; no token has it.
  kTokenWord = 267,
  kTokenInteger = 268,
  kTokenDecimal = 269,
  kTokenString = 270,
};

class JKKB_API KBTermLexer {
 public:
  // The text must outlive the lexer; reading starts at its first character.
  explicit KBTermLexer(const char* text);

  // Reads the next token and returns its code; its value is then in text(), integer() or decimal().
  int next();

  // Of an operator: its canonical text ("|" for "or", "/" for "/"); of a word: the word; of a string: the
  // token with its quotes.
  const std::string& text() const { return text_; }
  int32_t integer() const { return integer_; }
  double decimal() const { return decimal_; }

 private:
  struct Token {
    const char* start;
    size_t length;
    bool single;
  };

  Token cut();
  int classify(const Token& token);
  int classifyNumber(const Token& token);

  const char* input_;
  size_t position_;
  std::string text_;
  int32_t integer_;
  double decimal_;
};
