/*
 * Formats a printf-style message within a CLocaleScope into a stack buffer, then keeps an
 * exact-size heap copy.
 */
#include "jutils/problem.h"

#include <stdarg.h>
#include <string.h>

#include "jsys/print.h"
#include "jutils/c_locale.h"

namespace Utils {

namespace {

char* copyText(const char* text) {
  const size_t size = strlen(text) + 1;
  char* const copy = new char[size];
  memcpy(copy, text, size);
  return copy;
}

}  // namespace

Problem::Problem(const char* format, ...) {
  const CLocaleScope cLocale;
  char text[512];
  va_list args;
  va_start(args, format);
  JIF_vsnprintf(text, sizeof text, format, args);
  va_end(args);
  message_ = copyText(text);
}

// Each Problem owns its own array; sharing the pointer would make two destructors delete it.
Problem::Problem(const Problem& other) : message_(copyText(other.message_)) {}

Problem::~Problem() { delete[] message_; }

}  // namespace Utils
