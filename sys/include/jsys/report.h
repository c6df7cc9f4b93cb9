// Where jsys reports what it does on the caller's behalf. A notice is for whoever runs the program (a call
// made on the wrong thread, for one); a detail is for whoever traces it (a library loaded, for one). The
// utility library routes both into the log; until then notices go to the standard error stream and details
// are dropped.
#pragma once

#include "jsys/export.h"

JSYS_BEGIN_DECLS

typedef void (*JIF_ReportHook)(const char* text);

// Install `hook` for notices or for details (null restores the default) and return the previous one.
JSYS_API JIF_ReportHook JIF_SetReportHook(JIF_ReportHook hook);
JSYS_API JIF_ReportHook JIF_SetDetailHook(JIF_ReportHook hook);
JSYS_API void JIF_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
JSYS_API void JIF_ReportDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));

JSYS_END_DECLS
