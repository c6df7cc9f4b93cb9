/*
 * Formats messages into a fixed stack buffer and passes the text to one of two replaceable hooks,
 * one for notices and one for details. Until a hook is set, notices go to standard error and
 * details are dropped. Null given to a setter restores that default, so vreport can call the hook
 * unchecked.
 */
#include "jsys/report.h"

#include <stdarg.h>
#include <stdio.h>

#include <atomic>

#include "jsys/print.h"

namespace {

void reportToStandardError(const char* text) { fprintf(stderr, "%s\n", text); }
void dropDetail(const char*) {}

// Threads other than the one that installs a hook report too.
std::atomic<JIF_ReportHook> noticeHook{reportToStandardError};
std::atomic<JIF_ReportHook> detailHook{dropDetail};

void vreport(const std::atomic<JIF_ReportHook>& hook, const char* format, va_list args) {
  char text[1024];
  JIF_vsnprintf(text, sizeof text, format, args);
  hook.load()(text);
}

}  // namespace

extern "C" JIF_ReportHook JIF_SetReportHook(JIF_ReportHook hook) {
  return noticeHook.exchange(hook ? hook : reportToStandardError);
}

extern "C" JIF_ReportHook JIF_SetDetailHook(JIF_ReportHook hook) {
  return detailHook.exchange(hook ? hook : dropDetail);
}

extern "C" void JIF_Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(noticeHook, format, args);
  va_end(args);
}

extern "C" void JIF_ReportDetail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(detailHook, format, args);
  va_end(args);
}
