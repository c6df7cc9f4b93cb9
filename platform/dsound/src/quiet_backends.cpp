#include "quiet_backends.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <mutex>

namespace DSound {

namespace {

// ALSA's handler of its error messages: snd_lib_error_handler_t, variadic.
extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

// OpenAL Soft loads the same library later and finds the handler set. The library stays loaded.
void quietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(ignoreAlsaError);
  }
}

}  // namespace

void quietBackends() {
  static std::once_flag once;
  std::call_once(once, [] {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    quietAlsa();
  });
}

}  // namespace DSound
