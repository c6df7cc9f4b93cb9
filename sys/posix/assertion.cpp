/*
 * Reports a failed assertion on stderr and ends the process, stopping first in a debugger when
 * /proc/self/status names a tracer.
 */
#include "jsys/assertion.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// True when a tracer (a debugger) is attached to the process.
bool debuggerAttached() {
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return false;
  char line[256];
  bool attached = false;
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      attached = atoi(line + 10) != 0;
      break;
    }
  }
  fclose(status);
  return attached;
}

}  // namespace

extern "C" void JfAssert__(const char* expression, const char* file, int line) {
  fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
  fflush(stderr);
  // Without a debugger SIGTRAP would by default end the process itself, before abort could raise
  // SIGABRT.
  if (debuggerAttached()) raise(SIGTRAP);
  abort();
}
