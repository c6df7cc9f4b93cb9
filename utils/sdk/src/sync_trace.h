// The trace lines of the locks and events: debug messages of category "utils" at a given level, naming the
// source and line they stand for.
#pragma once

#include <stdarg.h>

#include "jutils/log.h"

namespace Utils {

inline void traceUtils(int level, const char* source, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

inline void traceUtils(int level, const char* source, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Log::theLog()->vprint(MessageClass::Debug, "utils", level, source, line, format, args);
  va_end(args);
}

}  // namespace Utils
