// Fuzz target: a batch file's text gives Maya file names that are never empty and hold no line end, and each
// one's output name and absolute form are made without fault.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : batchFileNames(text)) {
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) abort();
    const MString output = defaultOutputName(MString(name));
    if (output.length() < 2) abort();
    makeAbsolutePath("/work", MString(name));
  }
  return 0;
}
