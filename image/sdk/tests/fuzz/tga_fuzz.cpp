// Fuzz target of the TGA reader (see image_fuzz.h).
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ImageFuzz::fuzzReader(data, size, "image/tga");
}
