// Reads the logical lines of the data shell's input: "//" drops the rest of a line, and a "/*" comment may
// span lines, which then join into one. The reader remembers an open block comment from one line to the next.
#pragma once

#include <signal.h>

#include <cstdio>

#include "jutils/string.h"

class LineReader {
 public:
  // Reads one logical line, without its comments and its line feed; true when the input ended on it. When the
  // flag is set as a character arrives, what was read of the line is forgotten, an open block comment too,
  // the flag is cleared and the line starts with that character.
  bool read(std::FILE* input, Utils::String& line, volatile sig_atomic_t* abandon = nullptr);
  bool inBlockComment() const { return inBlockComment_; }

 private:
  void readInBlockComment(std::FILE* input, int c);
  // After a "/": true when it started a line comment, which completes the line.
  bool readAfterSlash(std::FILE* input, Utils::String& line);

  bool inBlockComment_ = false;
};
