// Fuzz target: a parameter file's text read line by line and each line split with and without the blank
// separator: every key is non-empty, at most 511 characters and free of white space at its ends, a value never
// starts with white space, and the value parts and words are read without fault.
#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>

#include "parameter_file.h"

namespace {

bool spaceAt(const std::string& text, size_t at) { return isspace(static_cast<unsigned char>(text[at])) != 0; }

void checkLine(const char* line, bool blankSeparates) {
  char copy[kParameterLineLength];
  memcpy(copy, line, sizeof copy);
  MString key, value;
  if (!splitParameterLine(copy, key, value, sizeof copy, blankSeparates)) return;
  const std::string& k = key.text();
  const std::string& v = value.text();
  if (k.empty() || k.size() >= kParameterLineLength || spaceAt(k, 0) || spaceAt(k, k.size() - 1) || k[0] == '#') {
    abort();
  }
  if (!v.empty() && spaceAt(v, 0)) abort();
  MString parts[2];
  if (splitValueParts(value, parts) > 2) abort();
  bool word = false;
  parseBoolWord(value.asChar(), word);
  keywordIs(kKeyLodInfo, key.asChar());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  char line[kParameterLineLength];
  size_t lines = 0;
  while (readParameterLine(input, line, sizeof line)) {
    if (strnlen(line, sizeof line) >= sizeof line || ++lines > size + 1) abort();
    checkLine(line, true);
    checkLine(line, false);
  }
  return 0;
}
