// Bounded formatted printing that always terminates its output. Named apart from the C library's own
// functions so that loading jsys never replaces them for the rest of the process.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// Formats at most `size` characters into `buffer`. When the buffer is not null and the size not 0, the last
// byte of the buffer is always 0. Returns the number of characters formatted when they fit in `size`
// characters, else -1.
JSYS_API int JIF_vsnprintf(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
JSYS_API int JIF_snprintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

JSYS_END_DECLS
