// Where jsys reports what it does on the caller's behalf (libraries it loaded, for one). The utility library
// routes reports into the log; until then they go to the standard error stream.
#pragma once

#include "jsys/export.h"

JSYS_BEGIN_DECLS

typedef void (*JIF_ReportHook)(const char* text);

// Installs `hook` (null restores the standard error stream) and returns the previous one.
JSYS_API JIF_ReportHook JIF_SetReportHook(JIF_ReportHook hook);
JSYS_API void JIF_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

JSYS_END_DECLS
