#include "maths_log.h"

#include <cstdarg>
#include <cstdio>

#include "jsys/print.h"

namespace Maths {

void logMathsError(const char* source, int line, const char* format, ...) {
  (void)source;
  (void)line;
  char text[480];
  va_list args;
  va_start(args, format);
  JIF_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
}

}  // namespace Maths
