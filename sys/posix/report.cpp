#include "jsys/report.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "jsys/print.h"

namespace {

void reportToStandardError(const char* text) { fprintf(stderr, "%s\n", text); }

// Threads other than the one that installs the hook report too.
std::atomic<JIF_ReportHook> reportHook{reportToStandardError};

}  // namespace

extern "C" JIF_ReportHook JIF_SetReportHook(JIF_ReportHook hook) {
  return reportHook.exchange(hook ? hook : reportToStandardError);
}

extern "C" void JIF_Report(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  JIF_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  reportHook.load()(text);
}
