// Fuzz target for version texts: any text makes a version without fault, keeps its text, and is refused
// ("Invalid argument") exactly when it has fewer than four "."-separated parts. scripts/fuzz builds and runs
// it with clang (GCC has no libFuzzer).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jutils/result.h"
#include "jutils/version.h"

namespace {

constexpr unsigned int kInvalidArgument = 0x80000003;

// The number of non-empty parts between the dots.
int partCount(const std::string& text) {
  int parts = 0;
  bool inPart = false;
  for (char c : text) {
    if (c != '.' && !inPart) ++parts;
    inPart = c != '.';
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Utils::setErrorSuppressed(kInvalidArgument);  // keeps the log quiet; the code is still recorded
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  Utils::clearError();
  Utils::VersionImpl version(text.c_str());
  if (strcmp(version.asText(), text.c_str()) != 0) abort();
  const bool refused = Utils::lastError() == kInvalidArgument;
  if (refused != (partCount(text) < 4)) abort();
  Utils::VersionImpl same(static_cast<unsigned>(version.major()), static_cast<unsigned>(version.minor()),
                          static_cast<unsigned>(version.release()), static_cast<unsigned>(version.build()));
  if (version.compare(same) != 0) abort();
  return 0;
}
