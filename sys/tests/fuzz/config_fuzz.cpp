// Fuzz target for the reader of the configuration store's file, which reads whatever is on disk. Any bytes
// either give a tree or are refused with a line and a reason; a tree written back reads back to the same
// text. scripts/fuzz builds and runs it with clang.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "posix/config_file.h"

using namespace jsys;

namespace {

// The text of a tree read from `data`; null when it is refused.
char* reformat(const char* data, size_t size, size_t* textSize) {
  ConfigTree tree;
  configTreeInit(&tree);
  ConfigParseError error{};
  const ConfigParseResult result = configParse(data, size, &tree, &error);
  if (result == ConfigParseResult::corrupt && (error.line == 0 || !error.reason)) abort();
  char* text = result == ConfigParseResult::ok ? configFormat(&tree, textSize) : nullptr;
  configTreeFree(&tree);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t textSize = 0;
  char* text = reformat(reinterpret_cast<const char*>(data), size, &textSize);
  if (!text) return 0;
  size_t againSize = 0;
  char* again = reformat(text, textSize, &againSize);
  if (!again || againSize != textSize || memcmp(again, text, textSize) != 0) abort();
  free(again);
  free(text);
  return 0;
}
