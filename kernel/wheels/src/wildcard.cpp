/*
 * Matches names against patterns part by part between dots, ignoring ASCII case, and finds the
 * last component of a path. The parts are spans into the caller's strings, so nothing is copied.
 */
#include "jkwheels/wildcard.h"

#include <string.h>

namespace JKwheels {
namespace {

const int kMostParts = 10;

struct Part {
  const char* text;
  size_t length;
};

struct Parts {
  Part part[kMostParts];
  int count;
};

// Splits at every "."; at the tenth "." the splitting stops and the rest is ignored.
Parts splitAtDots(const char* text) {
  Parts parts{};
  const char* start = text;
  for (;;) {
    const char* dot = strchr(start, '.');
    const char* end = dot ? dot : start + strlen(start);
    parts.part[parts.count++] = Part{start, static_cast<size_t>(end - start)};
    if (!dot || parts.count == kMostParts) return parts;
    start = dot + 1;
  }
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool partMatch(const Part& pattern, const Part& name) {
  for (size_t i = 0; i < pattern.length; ++i) {
    // The star ends the comparison of this part and needs at least one character to cover: "ab*"
    // matches "abc" but not "ab".
    if (pattern.text[i] == '*') return i < name.length;
    if (i >= name.length || lowerAscii(pattern.text[i]) != lowerAscii(name.text[i])) return false;
  }
  return pattern.length == name.length;
}

}  // namespace

const char* entryName(const char* fullName) {
  const char* name = fullName;
  for (const char* c = fullName; *c; ++c) {
    if (*c == '\\' || *c == '/') name = c + 1;
  }
  return name;
}

bool wildcardMatch(const char* pattern, const char* name) {
  // A lone star must be handled before the split, since its single part would fail the count test
  // against "a.b".
  if (strcmp(pattern, "*") == 0) return true;
  const Parts patternParts = splitAtDots(pattern);
  const Parts nameParts = splitAtDots(name);
  // "*.*" therefore matches "a.b" but neither "a" nor "a.b.c".
  if (patternParts.count != nameParts.count) return false;
  for (int i = 0; i < patternParts.count; ++i) {
    if (!partMatch(patternParts.part[i], nameParts.part[i])) return false;
  }
  return true;
}

}  // namespace JKwheels
