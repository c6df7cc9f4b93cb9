/*
 * Reads one line of input character by character and leaves out both kinds of comment. A block
 * comment swallows line feeds, so one returned line may span several input lines. Whether a block
 * comment is open is kept in the object between calls, and a raised abandon flag clears it along
 * with the text so far.
 */
#include "jds/line_reader.h"

namespace {

void skipRestOfLine(std::FILE* input) {
  int c;
  do {
    c = std::getc(input);
  } while (c != EOF && c != '\n');
}

}  // namespace

bool LineReader::read(std::FILE* input, Utils::String& line, volatile sig_atomic_t* abandon) {
  line = Utils::String();
  for (int c = std::getc(input); c != EOF; c = std::getc(input)) {
    if (abandon && *abandon) {
      *abandon = 0;
      line = Utils::String();
      inBlockComment_ = false;
    }
    if (inBlockComment_) {
      readInBlockComment(input, c);
    } else if (c == '/') {
      if (readAfterSlash(input, line)) break;
    } else if (c == '\n') {
      break;
    } else {
      line += static_cast<char>(c);
    }
  }
  // True can come with text: a last line without a line feed is returned together with the end of
  // input.
  return std::feof(input) != 0;
}

// Everything in a block comment is dropped, line feeds too; a run of "*" followed by "/" ends it.
void LineReader::readInBlockComment(std::FILE* input, int c) {
  if (c != '*') return;
  do {
    c = std::getc(input);
  } while (c == '*');
  if (c == '/') inBlockComment_ = false;
}

bool LineReader::readAfterSlash(std::FILE* input, Utils::String& line) {
  const int next = std::getc(input);
  if (next == '*') {
    inBlockComment_ = true;
    return false;
  }
  if (next == '/') {
    skipRestOfLine(input);
    return true;
  }
  line += '/';
  // The character goes back so that the main loop judges it: in a/b it is added, and a line feed
  // still ends the line.
  if (next != EOF) std::ungetc(next, input);
  return false;
}
