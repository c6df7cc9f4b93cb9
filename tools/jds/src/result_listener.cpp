#include "jds/result_listener.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned int kOutOfMemory = 0x80000002u;

// The importers' failures: a file that cannot be opened, an unknown extension, no font library, a mip level
// too low for the glyphs.
bool isImportFailure(unsigned int code) { return code >= 0x80040601u && code <= 0x80040604u; }

}  // namespace

void JDSResultListener::errorRaised(unsigned int code) {
  if (code == kOutOfMemory) {
    std::fputs("Fatal Error: out of memory\n", stdout);
    std::fflush(stdout);
    // Nothing more is attempted, not even the destructors of the process's objects.
    std::_Exit(-1);
  }
  if (isImportFailure(code)) return;
  std::printf("Error %d\n", static_cast<int>(code));
}
