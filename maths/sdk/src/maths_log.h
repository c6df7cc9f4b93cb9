// The one place where the maths library reports a problem: an error line with its source and line.
#pragma once

namespace Maths {

void logMathsError(const char* source, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace Maths
