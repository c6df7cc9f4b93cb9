// Reads the logical lines of the data shell's input: "//" drops the rest of a line, and a "/*" comment may
// span lines, which then join into one. The reader remembers an open block comment from one line to the next.
#pragma once

#include <cstdio>

#include "jutils/string.h"

class LineReader {
 public:
  // Reads one logical line, without its comments and its line feed; true when the input ended on it.
  bool read(std::FILE* input, Utils::String& line);
  bool inBlockComment() const { return inBlockComment_; }
  // Forgets the line being read, an open block comment too.
  void abandon() { inBlockComment_ = false; }

 private:
  void readInBlockComment(std::FILE* input, int c);
  // After a "/": true when it started a line comment, which completes the line.
  bool readAfterSlash(std::FILE* input, Utils::String& line);

  bool inBlockComment_ = false;
};
