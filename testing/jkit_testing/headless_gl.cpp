// Linked into the test programs that draw: they draw headless on Mesa's software rasteriser, whatever the
// environment of the run, and Mesa's process-lifetime allocations are not leaks of ours.
#include <stdlib.h>

namespace {

struct HeadlessDrawing {
  HeadlessDrawing() {
    setenv("EGL_PLATFORM", "surfaceless", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  }
};

const HeadlessDrawing theHeadlessDrawing;

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa\n"
         "leak:libgallium\n"
         "leak:libGLX_mesa\n"
         "leak:libLLVM\n"
         "leak:libglapi\n"
         "leak:libEGL.so\n"
         "leak:libGLdispatch\n"
         "leak:libSDL2\n"
         "leak:libdbus\n";
}
