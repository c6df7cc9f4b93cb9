/*
 * Splits property text into lines and finds the type of each value by trial. A scanner walks the
 * zero-terminated text; each request for a line counts the lines, steps to the wanted one and
 * tries it as an integer, then a float, then strings. Each trial works on its own copy of the
 * scanner, so a failed trial leaves the line's start untouched. The text is borrowed, not copied,
 * and must outlive the grammar object.
 */
#include "property_grammar.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "jutils/c_locale.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

// A position in the text; each step either moves past what it read or fails and leaves the position where it
// was.
class PropertyGrammar::Scanner {
 public:
  explicit Scanner(const char* at) : at_(at) {}

  const char* position() const { return at_; }

  void blanks() {
    while (isBlank(*at_)) ++at_;
  }

  bool atEndOfLine() const {
    const char* at = at_;
    while (isBlank(*at)) ++at;
    return *at == '\0' || isLineEnd(*at);
  }

  bool endOfLine() {
    if (!atEndOfLine()) return false;
    blanks();
    while (isLineEnd(*at_)) ++at_;
    return true;
  }

  // Steps over the line's characters and the run of line ends after them; fails on an empty line.
  bool stepLine() {
    const char* at = at_;
    while (*at && !isLineEnd(*at)) ++at;
    if (at == at_) return false;
    while (isLineEnd(*at)) ++at;
    at_ = at;
    return true;
  }

  bool name(Utils::String& read) {
    const char* at = at_;
    while (isBlank(*at)) ++at;
    if (!isNameStart(*at)) return false;
    const char* start = at;
    while (isNameChar(*at)) ++at;
    read = Utils::String(start, static_cast<unsigned>(at - start));
    at_ = at;
    return true;
  }

  bool equals() {
    const char* at = at_;
    while (isBlank(*at)) ++at;
    if (*at != '=') return false;
    at_ = at + 1;
    return true;
  }

  bool integer(int& value) {
    const char* start = numberStart();
    if (!start) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: 0x10 gives 16 and 010 gives 8. In 08 only the 0 is
    // read, so the line end check in `line` fails and the value becomes the float 8.
    const long read = strtol(start, &end, 0);
    if (end == start) return false;
    value = static_cast<int>(read);
    at_ = end;
    return true;
  }

  bool real(float& value) {
    const char* start = numberStart();
    if (!start) return false;
    // strtof takes its decimal point from the locale; under one with a decimal comma, 1.5 would
    // stop after the 1.
    Utils::CLocaleScope locale;
    char* end = nullptr;
    const float read = strtof(start, &end);
    if (end == start) return false;
    value = read;
    at_ = end;
    return true;
  }

  bool string(Utils::String& read) {
    if (atEndOfLine()) return false;
    const char* at = at_;
    while (isBlank(*at)) ++at;
    const char* start = at;
    if (*at == '"') {
      start = ++at;
      while (*at && *at != '"' && !isLineEnd(*at)) ++at;
      if (*at != '"') return false;
      read = Utils::String(start, static_cast<unsigned>(at - start));
      at_ = at + 1;
      return true;
    }
    while (*at && *at != '"' && *at != ' ' && !isLineEnd(*at)) ++at;
    // A bare word ends at a space, a quote or a line end, but not at a tab. It holds at least one
    // character here, so repeated calls always move on.
    read = Utils::String(start, static_cast<unsigned>(at - start));
    at_ = at;
    return true;
  }

 private:
  // Where a number begins after the blanks: not at a line end, nor at other white space a number reader would
  // skip into the next line.
  const char* numberStart() const {
    if (atEndOfLine()) return nullptr;
    const char* at = at_;
    while (isBlank(*at)) ++at;
    return isspace(static_cast<unsigned char>(*at)) ? nullptr : at;
  }

  const char* at_;
};

unsigned PropertyGrammar::lineCount() const {
  Scanner scanner(text_);
  unsigned count = 0;
  while (*scanner.position()) {
    ++count;
    // Only a text that begins with a line end fails here, since each step takes the whole run of
    // ends behind a line. Without the break this would loop forever.
    if (!scanner.stepLine()) break;
  }
  return count;
}

PropertyLine PropertyGrammar::line(unsigned i) const {
  PropertyLine read;
  if (i >= lineCount()) return read;
  Scanner start(text_);
  for (unsigned n = 0; n < i; ++n) start.stepLine();

  Scanner integer = start;
  if (integer.name(read.key) && integer.equals() && integer.integer(read.integer) && integer.endOfLine()) {
    read.lineClass = PropertyLine::kInteger;
    return read;
  }
  // The integer trial may store a value before it fails: 1.5 leaves 1 here, which must not stay
  // beside a float.
  read.integer = 0;
  Scanner real = start;
  if (real.name(read.key) && real.equals() && real.real(read.real) && real.endOfLine()) {
    read.lineClass = PropertyLine::kFloat;
    return read;
  }
  read.real = 0.0f;
  Scanner strings = start;
  Utils::String piece;
  if (strings.name(read.key) && strings.equals() && strings.string(piece)) {
    read.lineClass = PropertyLine::kString;
    do {
      // In a do loop, continue goes to the condition, so an empty quoted piece adds no space and
      // the next piece is still read.
      if (piece.size() == 0) continue;
      if (read.text.size() > 0) read.text += " ";
      read.text += piece;
    } while (strings.string(piece));
  }
  return read;
}
