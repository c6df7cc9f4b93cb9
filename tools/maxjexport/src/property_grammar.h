// The value of a "property" user property: lines of "name = value", where the value is an integer (decimal,
// hexadecimal after 0x, octal after a leading 0), a float, or strings (quoted or bare words) joined with single
// spaces. A run of line ends is one line end, so empty lines count for nothing.
#pragma once

#include "jutils/string.h"

struct PropertyLine {
  enum Class { kNone = 0, kInteger = 1, kFloat = 2, kString = 3 };

  int lineClass = kNone;
  // The line's name, empty when it has none.
  Utils::String key;
  int integer = 0;
  float real = 0.0f;
  Utils::String text;
};

class PropertyGrammar {
 public:
  explicit PropertyGrammar(const char* text) : text_(text ? text : "") {}

  // The lines that can be stepped over from the start of the text; a text that begins with a line end is one
  // line.
  unsigned lineCount() const;
  // Line i, which begins after stepping over i lines; no property for i at or past the count.
  PropertyLine line(unsigned i) const;

 private:
  class Scanner;

  const char* text_;
};
