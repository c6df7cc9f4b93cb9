// Fuzz target of font import: the input's first byte chooses the image's mip level (0 to 11), the rest is the
// font file that FreeType reads and whose glyphs are packed and stored as a font in a scratch database.
// scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "jserver/database.h"
#include "jserver/font.h"
#include "jserverhelpers/import.h"
#include "jutils/log.h"

namespace {

std::string scratchFolder;

void writeInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) abort();
  if (size && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
}

}  // namespace

// The log's complaints about malformed input would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Utils::Log::theLog()->setLogger(Utils::Ref<Utils::Logger>());
  const char* base = getenv("TMPDIR");
  scratchFolder = std::string(base && *base ? base : "/tmp") + "/font-import-fuzz-XXXXXX";
  if (!mkdtemp(scratchFolder.data())) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string font = scratchFolder + "/input.ttf";
  const std::string volume = scratchFolder + "/scratch.j";
  writeInput(font, data + 1, size - 1);
  {
    const J::Database scratch = J::Database::open(volume.c_str(), J::Database::kReadModifyCreate);
    if (!scratch.valid()) abort();
    J::Font made;
    if (Import::read(font.c_str(), "fuzzed", data[0] % 12, scratch, &made) == 0 && !made.valid()) abort();
  }
  unlink(volume.c_str());
  return 0;
}
