// Assertions of the whole kit. They stay on in release builds: a failed one prints the expression, the file and
// the line to the standard error stream, breaks into an attached debugger and aborts.
#pragma once

#include "jsys/export.h"

JSYS_BEGIN_DECLS

JSYS_API __attribute__((noreturn)) void JfAssert__(const char* expression, const char* file, int line);

JSYS_END_DECLS

#define JF_ASSERT(expression) \
  ((expression) ? static_cast<void>(0) : JfAssert__(#expression, __FILE__, __LINE__))
