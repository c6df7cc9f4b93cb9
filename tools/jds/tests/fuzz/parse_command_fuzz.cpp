// Parses arbitrary bytes as one line of the data shell's command language: the scanner and the parser must
// accept or refuse it without a fault, and leave nothing behind but the record, which is freed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "jds/command_language.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The parser's reports go to the standard output, which the fuzzer has no use for.
  return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  if (parseCommand(line.c_str())) freeCommand(currentCommand());
  return 0;
}
