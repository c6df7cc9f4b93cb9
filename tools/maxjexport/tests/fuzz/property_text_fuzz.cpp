// Fuzz target of the node property text parser: the input (up to its first zero byte) is a node's property
// text, parsed in a scratch folder that holds a few property text files, among them a file that includes
// itself and two that include each other, so that "file" lines read real files. Every pair must have a key
// and a value without white space at their edges or line ends, and no pair may be an include line.
// scripts/fuzz builds and runs it with clang, the parser's sources compiled in.
#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "jutils/log.h"
#include "property_keys.h"
#include "property_text.h"

namespace {

class SilentLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char*, va_list) override {}
};

void writeFile(const char* name, const char* text) {
  if (FILE* file = fopen(name, "wb")) {
    fputs(text, file);
    fclose(file);
  }
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool trimmed(const char* text) {
  const size_t length = strlen(text);
  return length > 0 && !isspace(static_cast<unsigned char>(text[0])) &&
         !isspace(static_cast<unsigned char>(text[length - 1])) && !strchr(text, '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Utils::Log::theLog()->setLogger(new SilentLogger);
  const char* temporary = getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/property_text_fuzz-XXXXXX";
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) abort();
  writeFile("a.txt", "x = 1\nfile = b.txt\njignorestart\nz = 0\n");
  writeFile("b.txt", "file: a.txt\r\ny: 2\r\n; comment\r\n");
  writeFile("self.txt", "s = 1\nFILE = self.txt\n");
  writeFile("one", "x");
  writeFile("props", "visible = no\nfile = a.txt\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  UDPPairs pairs;
  parseNodeProperties("Fuzz", text.c_str(), pairs);
  for (uint32_t i = 0; i < pairs.count(); ++i) {
    check(trimmed(pairs[i].key) && trimmed(pairs[i].value));
    check(!keyIs(kKeyFile, pairs[i].key));
  }
  return 0;
}
