// Fuzz target for the text form of unique identifiers: any text parses without fault, and the text of the
// identifier read parses back to the same identifier. scripts/fuzz builds and runs it with clang (GCC has no
// libFuzzer).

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
