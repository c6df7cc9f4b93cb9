// Bounded printing over the C library's formatter.
#include "jsys/print.h"

#include <stdio.h>

extern "C" int JIF_vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  const int formatted = vsnprintf(buffer, buffer ? size : 0, format, args);
  if (buffer && size != 0) buffer[size - 1] = '\0';
  // Text is cut when it does not fit, and a result equal to `size` is still returned: "abcd" in 4
  // bytes leaves "abc" and returns 4, in 3 bytes it returns -1.
  if (formatted < 0 || static_cast<size_t>(formatted) > size) return -1;
  return formatted;
}

extern "C" int JIF_snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int formatted = JIF_vsnprintf(buffer, size, format, args);
  va_end(args);
  return formatted;
}
