/*
 * Breaks parameter text into lines, keys and values. A line is read into a fixed buffer and then
 * cut up in place, so the buffer's contents are changed by the split. Keywords and truth words are
 * compared without regard to case.
 */
#include "parameter_file.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <limits>

namespace {

// Indexed by ParameterKeyword, so the order here must match the enum.
const char* const kKeywords[kKeywordCount] = {
    "end",         "lodinfo",      "visible",     "lightable",   "collider",      "collidee",  "intersectable",
    "defbbox",     "exportinfo",   "markup",      "bindpoint",   "controlpoint",  "framesample",
    "epsrotation", "epsposition",  "epsscale",    "epsquality",  "heartSeparate", "mesh",      "skin"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// isspace is undefined for negative values, which a plain char above 127 can be; hence the cast.
bool isSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

void trimEnd(char* text) {
  for (size_t length = strlen(text); length > 0 && isSpace(text[length - 1]); --length) text[length - 1] = '\0';
}

char* skipSpace(char* text) {
  while (*text && isSpace(*text)) ++text;
  return text;
}

}  // namespace

// strtok_r merges neighbouring separators: "a,-b" gives "a" and "b", while "," gives 0 parts. It
// writes into its input, so it works on a copy.
int splitValueParts(const MString& value, MString parts[2]) {
  std::string text = value.text();
  char* rest = nullptr;
  int found = 0;
  for (char* token = strtok_r(&text[0], ",-", &rest); token && found < 2; token = strtok_r(nullptr, ",-", &rest)) {
    char* start = skipSpace(token);
    trimEnd(start);
    parts[found++] = MString(start);
  }
  return found;
}

const char* keywordText(ParameterKeyword keyword) { return kKeywords[keyword]; }

bool keywordIs(ParameterKeyword keyword, const char* key) { return strcasecmp(kKeywords[keyword], key) == 0; }

bool parseBoolWord(const char* word, bool& out) {
  for (const char* yes : {"yes", "true", "y", "t", "1"}) {
    if (strcasecmp(word, yes) == 0) return out = true;
  }
  for (const char* no : {"no", "false", "n", "f", "0"}) {
    if (strcasecmp(word, no) == 0) {
      out = false;
      return true;
    }
  }
  return false;
}

bool readParameterLine(std::istream& input, char* buffer, size_t length) {
  input.getline(buffer, static_cast<std::streamsize>(length));
  if (input.bad()) return false;
  if (input.fail()) {
    // getline also fails on an overlong line, but then it has extracted characters; nothing
    // extracted means the end.
    if (input.gcount() == 0) return false;
    input.clear();
    input.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return true;
}

bool splitParameterLine(char* line, MString& key, MString& value, size_t length, bool blankSeparates) {
  if (length == 0) return false;
  if (strnlen(line, length) >= length) line[length - 1] = '\0';
  char* text = skipSpace(line);
  trimEnd(text);
  if (*text == '\0' || *text == '#') return false;
  // A colon wins even behind an equals sign: "a=b:c" gives key "a=b" and value "c".
  char* separator = strchr(text, ':');
  if (!separator) separator = strchr(text, '=');
  if (!separator && blankSeparates) separator = std::find_if(text, text + strlen(text), isBlank);
  // find_if returns the end of the text when there is no blank, so the terminator also counts as
  // no separator.
  if (!separator || *separator == '\0') {
    key = MString(text);
    value = MString();
    return true;
  }
  *separator = '\0';
  trimEnd(text);
  if (*text == '\0') return false;
  key = MString(text);
  value = MString(skipSpace(separator + 1));
  return true;
}
