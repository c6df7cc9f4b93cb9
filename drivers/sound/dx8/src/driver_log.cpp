/*
 * Sends printf-style error messages to the shared log, under a category looked up once at start-up
 * and reused by every call.
 */
#include "driver_log.h"

#include <cstdarg>

#include "jutils/log.h"

namespace Audio {

namespace {

const int kCategory = Utils::Log::theLog()->getCategory("DXSound8 driver");

}  // namespace

void logError(int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Utils::Log::theLog()->vprint(Utils::MessageClass::Error, kCategory, -3, "drivers/sound/dx8/dx8", line, format,
                               args);
  va_end(args);
}

}  // namespace Audio
