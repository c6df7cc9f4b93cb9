/*
 * Formats a printf-style message and sends it to the shared log as an error in the maths category.
 */
#include "maths_log.h"

#include <cstdarg>

#include "jutils/log.h"

namespace Maths {

void logMathsError(const char* source, int line, const char* format, ...) {
  static const int category = Utils::Log::theLog()->getCategory("maths");
  va_list args;
  va_start(args, format);
  Utils::Log::theLog()->vprint(Utils::MessageClass::Error, category, -3, source, line, format, args);
  va_end(args);
}

}  // namespace Maths
