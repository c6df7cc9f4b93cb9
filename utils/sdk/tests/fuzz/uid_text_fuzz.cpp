// Fuzz target for the text form of unique identifiers: any text parses without fault, and the text of the
// identifier read parses back to the same identifier.
//
// GCC has no libFuzzer, so this target is not part of the CMake build. Build and run it with clang from the
// top of the tree:
//   clang++ -std=c++17 -g -fsanitize=fuzzer,address,undefined -Iutils/sdk/include -Isys/include \
//     utils/sdk/tests/fuzz/uid_text_fuzz.cpp utils/sdk/src/uid.cpp utils/sdk/src/string.cpp \
//     sys/posix/print.cpp sys/posix/assertion.cpp -o /tmp/uid_text_fuzz
//   /tmp/uid_text_fuzz -max_total_time=60

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jutils/uid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const Utils::UID id(text.c_str());
  const Utils::UID again(static_cast<const char*>(id.asText()));
  if (again != id) abort();

  if (size >= 12) {
    uint32_t words[3];
    memcpy(words, data, sizeof words);
    const Utils::UID made(words[0], words[1], words[2]);
    if (Utils::UID(static_cast<const char*>(made.asText())) != made) abort();
  }
  return 0;
}
